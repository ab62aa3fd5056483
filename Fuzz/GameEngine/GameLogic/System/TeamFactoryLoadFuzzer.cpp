// The team factory's save block with its prototypes and teams: any bytes loaded into a game of
// three sides and a prototype of three manned teams must load or be refused with a save code, a
// transfer status or an engine error code, never crash, corrupt a member list or allocate beyond
// the bounds. A load that succeeds runs the post-load steps (member order, counters), a frame of
// team updates and a save.
//
// The first input byte chooses: even, the next two bytes give how much of a valid block comes
// before the rest of the input; odd, the bytes are the whole block.
#include "Fuzz/Support/ValidPrefix.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TeamFixture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Tests;

// The game every input loads into: the neutral side, a human and a computer, and "teamRaid" of the
// computer with three active teams of two tanks each.
void startGame(TeamFixture& world)
{
    world.harness.logic.reset();
    world.teams.reset();
    world.players.newGame();
    for (int i = 0; i < 3; ++i) {
        GameTeam* team = world.teams.createActiveTeam(AsciiString("teamRaid"));
        world.members("Tank", team, 2);
    }
}

TeamFixture& world()
{
    static TeamFixture* made = [] {
        auto* fixture = new TeamFixture();
        fixture->addSide("", false);
        fixture->addSide("PlyrHuman", true);
        fixture->addSide("PlyrComputer", false);
        fixture->addTeam("teamRaid", "PlyrComputer", false);
        return fixture;
    }();
    return *made;
}

const std::vector<uint8_t>& validBlock()
{
    static const std::vector<uint8_t> bytes = [] {
        startGame(world());
        SnapshotXfer<RecordingXfer> out;
        world().teams.xfer(out);
        return out.bytes();
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<uint8_t> bytes = Fuzz::withValidPrefix(data, size, validBlock());
    TeamFixture& game = world();
    startGame(game);
    try {
        SnapshotXfer<ReplayXfer> in(bytes);
        game.teams.xfer(in);
        for (const auto& [id, prototype] : game.teams.prototypesById())
            for (GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam())
                team->loadPostProcess();
        game.teams.loadPostProcess();
    } catch (SaveCode) {
        return 0;
    } catch (XferStatus) {
        return 0;
    } catch (ErrorCode) {
        return 0;
    }
    game.players.updateTeams();
    SnapshotXfer<RecordingXfer> out;
    game.teams.xfer(out);
    return 0;
}
