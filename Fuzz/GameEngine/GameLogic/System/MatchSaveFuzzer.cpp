// Saved games come from disk: any bytes read as the match's block (GameLogic::xfer, with its
// object blocks, the caves, the overrides and the wake order) into a game of the logic test harness
// must load or be refused with a save code, a transfer status or an engine error code, never crash
// or allocate by an unchecked count. A load that succeeds runs its post-load steps and a frame.
//
// The first input byte chooses: even, the next two bytes give how much of a valid save (a small
// match of three object types and a structure being sold, whose entry the build assistant's sell
// list adds to the block) comes before the rest of the input, so the fuzzer reaches the object
// blocks at once; odd, the bytes are the whole block.
#include "Fuzz/Support/SmallQuarantine.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/System/GameBuildAssistant.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace Tests;

// The match's build assistant: its sell list is part of the block.
GameBuildAssistant& assistant()
{
    static GameBuildAssistant instance;
    TheBuildAssistant = &instance;
    return instance;
}

std::unique_ptr<LogicTestHarness> makeGame()
{
    auto game = std::make_unique<LogicTestHarness>();
    game->load(logicObjectTypes());
    game->load("Object Stand\n  KindOf = STRUCTURE IMMOBILE\n  BuildCost = 100\nEnd\n");
    return game;
}

const std::vector<uint8_t>& validSave()
{
    static const std::vector<uint8_t> bytes = [] {
        std::unique_ptr<LogicTestHarness> game = makeGame();
        game->create("Ticker", &game->players.player(1).team);
        game->create("Clock", &game->players.player(2).team);
        game->create("Crate")->setStatus(objectStatusBit(OBJECT_STATUS_SOLD), true);
        assistant().sellObject(game->create("Stand", &game->players.player(1).team));
        for (int i = 0; i < 5; ++i) {
            assistant().update();
            game->runFrame();
        }
        SaveMemoryXfer out;
        out.xferSnapshot(&game->logic);
        assistant().reset();
        return out.bytes();
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::beginSteadyInput();
    std::vector<uint8_t> bytes = Fuzz::withValidPrefix(data, size, validSave());

    static std::unique_ptr<LogicTestHarness> game = makeGame();
    try {
        LoadMemoryXfer in(std::move(bytes));
        in.xferSnapshot(&game->logic);
        game->upgrades.runPostProcess();
        game->logic.applyLoadedRandomState();
        assistant().update();
        game->runFrame();
    } catch (SaveCode) {
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    game->upgrades.postProcessQueue.clear();
    assistant().reset();
    game->logic.reset();
    Fuzz::endSteadyLogicInput(*game);
    return 0;
}
