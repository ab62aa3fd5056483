// The team factory's save block with its prototypes and teams: any bytes loaded into a game of
// three sides and a prototype of three teams with members must load or be refused with a save code, a
// transfer status or an engine error code, never crash, corrupt a member list or allocate beyond
// the bounds. A load that succeeds runs the post-load steps (member order, counters), a frame of
// team updates and a save.
//
// The first input byte chooses: even, the next two bytes give how much of a valid block comes
// before the rest of the input; odd, the bytes are the whole block.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/LoadRefusal.h"
#include "Fuzz/Support/SmallQuarantine.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TeamFixture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Tests;

// The game every input loads into: the neutral side, a human and a computer, and "teamRaid" of the
// computer with three active teams of two crates each.
void startGame(TeamFixture& world)
{
    world.harness.logic.reset();
    world.teams.reset();
    world.players.newGame();
    for (int i = 0; i < 3; ++i) {
        GameTeam* team = world.teams.createActiveTeam(AsciiString("teamRaid"));
        world.members("Crate", team, 2);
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

// Every member list holds its own members with matching links, and no two teams share an id.
void checkLists(const GameTeamFactory& teams)
{
    std::vector<uint32_t> ids;
    for (const auto& [id, prototype] : teams.prototypesById())
        for (const GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam()) {
            Fuzz::check(team->getTeamID() != 0 && std::find(ids.begin(), ids.end(), team->getTeamID()) == ids.end());
            ids.push_back(team->getTeamID());
            const Object* previous = nullptr;
            for (const Object* member = team->getFirstMember(); member != nullptr;
                 member = member->getNextTeamMember()) {
                Fuzz::check(member->getTeam() == team && member->getPrevTeamMember() == previous);
                previous = member;
            }
        }
}

// Ends an input with the heap as the input found it: no objects, no teams, empty records.
void endInput(TeamFixture& game)
{
    game.harness.logic.reset();
    game.teams.reset();
    game.harness.scripts.debugMessages.clear();
    game.harness.scripts.subroutineCalls.clear();
    game.harness.scripts.evaluatedScripts.clear();
    game.harness.scripts.executedActions.clear();
    Fuzz::endSteadyLogicInput(game.harness);
}

// Whether the bytes load (post-load steps included).
bool loads(TeamFixture& game, const std::vector<uint8_t>& bytes)
{
    return Fuzz::loadsOrRefuses([&] {
        SnapshotXfer<ReplayXfer> in(bytes);
        game.teams.xfer(in);
        for (const auto& [id, prototype] : game.teams.prototypesById())
            for (GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam())
                team->loadPostProcess();
        game.teams.loadPostProcess();
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<uint8_t> bytes = Fuzz::withValidPrefix(data, size, validBlock());
    Fuzz::beginSteadyInput();
    TeamFixture& game = world();
    startGame(game);
    if (loads(game, bytes)) {
        checkLists(game.teams);
        game.players.updateTeams();
        SnapshotXfer<RecordingXfer> out;
        game.teams.xfer(out);
    }
    endInput(game);
    return 0;
}
