// Saved games come from disk: any bytes read as a computer opponent's block (its two queues of teams
// with their work orders, versions 1 and 2) must load or be refused with a save code, a transfer
// status or an engine error code, never crash or allocate by an unchecked count. A block that loads
// plays two updates with what it loaded (build times, activation, production) and is saved again.
// With bit 2 of the first byte set the block is a skirmish opponent's (versions 1 and 2: the mission
// block, the defence counts and angles, the enemy index and the next choice frame); with bit 3 set
// it is a commander's (versions 1 to 20: the skirmish block, then the commander's fields and, from
// version 5, its planner's block; a loaded commander resubmits its planner's job).
//
// Input as Fuzz::withValidPrefix reads it; the valid block is that of Fuzz::OpponentWorld, whose
// games hold the teams it names (the skirmish one with a skirmish input).

#include "Fuzz/Support/LoadRefusal.h"
#include "Fuzz/Support/OpponentWorld.h"
#include "Fuzz/Support/SmallQuarantine.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

bool loads(AIPlayer& opponent, const std::vector<uint8_t>& bytes)
{
    return Fuzz::loadsOrRefuses([&] {
        Tests::LoadMemoryXfer in(bytes);
        opponent.xfer(in);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fuzz::OpponentWorld* world = new Fuzz::OpponentWorld();
    if (size == 0)
        return 0;
    const bool commander = (data[0] & 8) != 0;
    const bool skirmish = commander || (data[0] & 4) != 0;
    const std::vector<uint8_t>& valid = commander ? world->commander : (skirmish ? world->skirmish : world->valid);
    const std::vector<uint8_t> bytes = Fuzz::withValidPrefix(data, size, valid);
    Fuzz::beginSteadyInput();
    world->start(true);
    std::unique_ptr<AISkirmishPlayer> skirmishOpponent;
    if (commander)
        skirmishOpponent =
            std::make_unique<AICommanderPlayer>(world->computer().getPlayerIndex(), 0, 1, &world->computer());
    else if (skirmish)
        skirmishOpponent =
            std::make_unique<AISkirmishPlayer>(world->computer().getPlayerIndex(), 0, 0, 1, &world->computer());
    AIPlayer& opponent = skirmish ? *skirmishOpponent : world->opponent();
    if (loads(opponent, bytes)) {
        if (commander)
            opponent.loadPostProcess(); // the planner's job again from the loaded block
        world->computer().setCanBuildUnits(true);
        for (int frame = 0; frame < 2; ++frame) {
            world->harness.logic.setFrame(world->harness.logic.getFrame() + 1);
            opponent.update();
        }
        Tests::SaveMemoryXfer out;
        opponent.xfer(out);
    }
    skirmishOpponent.reset();
    world->harness.logic.reset();
    world->teams.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
