// The script engine's save block loaded over any bytes, after the script demo map's game started
// (its sides and scripts, the real player list and team factory, the condition evaluator and the
// action executor, a named object, a watched transport, a camera move that holds time): a load
// either succeeds and saves again, or is refused with a transfer status, and a refused load leaves
// the engine saving exactly as before it; a loaded engine runs a few frames. Never a crash or an
// allocation beyond the bounds.
//
// The first input byte chooses: bit 1 clear, the engine's block, set, the sides list's block (the
// scripts' state and their conditions' caches) loaded and run the same way. Bit 0 clear, the next
// two bytes give how much of the started valid block comes before the rest of the input; set,
// the bytes are the whole block.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditions.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TeamFixture.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace Tests;

struct World {
    TeamFixture game;
    ScriptConditions conditions;
    ScriptActions actions;
    GameScriptEngine engine;
    std::vector<uint8_t> started; // the block of the started engine
    std::vector<uint8_t> sides;   // the sides list's block then (the scripts' state)
};

std::vector<uint8_t> saved(GameScriptEngine& engine)
{
    SaveMemoryXfer out;
    out.setOptions(XFER_OPTION_NO_POST_PROCESS);
    out.xferSnapshot(&engine);
    return out.bytes();
}

void load(GameScriptEngine& engine, const std::vector<uint8_t>& bytes)
{
    LoadMemoryXfer in(bytes);
    in.setOptions(XFER_OPTION_NO_POST_PROCESS);
    in.xferSnapshot(&engine);
}

World& world()
{
    static World* made = [] {
        auto* w = new World();
        TheGameLogic = &w->game.harness.logic;
        TheScriptEngine = &w->engine;
        TheScriptConditions = &w->conditions;
        TheScriptActions = &w->actions;
        w->engine.init();     // before the map: its reset empties the sides' scripts
        w->game.sides.init(); // the templates the map's scripts are read with
        CachedFileInputStream stream;
        const std::string map = SampleMaps::scriptDemo().write();
        Fuzz::check(stream.openBytes(map));
        ChunkFileReader file(stream);
        w->game.sides.registerParsers(file);
        Fuzz::check(file.parse());
        w->game.sides.finishMapRead(AsciiString("Maps\\ScriptDemo\\ScriptDemo.map"));
        w->game.players.newGame();
        w->engine.newMap();
        Object* hero = w->game.harness.create("Crate", w->game.players.playerAt(1)->getDefaultTeam());
        hero->setName(AsciiString("Hero"));
        // The evaluator watches the hero for an emptying: the block carries one watched unit.
        Condition emptied(w->engine.templates(), ScriptConditionType::UNIT_EMPTIED);
        emptied.getParameter(0)->string = AsciiString("Hero");
        // 20 frames: the new map's fade-in still runs, so the block loads back to the same bytes (a
        // finished fade would start again).
        for (uint32_t frame = 1; frame <= 20; ++frame) {
            w->game.harness.logic.setFrame(frame);
            // A move of 61 frames with time frozen for it: still held at frame 20.
            if (frame == 5) {
                w->engine.startScriptedCameraMove(2000);
                w->engine.freezeTimeForCameraMove();
            }
            w->engine.update();
        }
        w->conditions.evaluateCondition(emptied);
        w->started = saved(w->engine);
        SaveMemoryXfer out;
        out.setOptions(XFER_OPTION_NO_POST_PROCESS);
        w->game.sides.xfer(out);
        w->sides = out.bytes();
        return w;
    }();
    return *made;
}

bool isRefusal(XferStatus status)
{
    return status == XFER_STATUS_BAD_VALUE || status == XFER_STATUS_READ_FAILED ||
           status == XFER_STATUS_VERSION_TOO_NEW || status == XFER_STATUS_UNKNOWN_NAME;
}

void loadSides(World& w, const std::vector<uint8_t>& bytes)
{
    LoadMemoryXfer in(bytes);
    in.setOptions(XFER_OPTION_NO_POST_PROCESS);
    w.game.sides.xfer(in);
}

std::vector<uint8_t> savedSides(World& w)
{
    SaveMemoryXfer out;
    out.setOptions(XFER_OPTION_NO_POST_PROCESS);
    w.game.sides.xfer(out);
    return out.bytes();
}

// The started game's frames 21 to 25 with `engine`.
void runFrames(World& w, GameScriptEngine& engine)
{
    TheScriptEngine = &engine;
    for (uint32_t frame = 21; frame <= 25; ++frame) {
        w.game.harness.logic.setFrame(frame);
        engine.update();
    }
    TheScriptEngine = &w.engine;
}

void fuzzEngineBlock(World& w, const std::vector<uint8_t>& bytes)
{
    // A fresh engine in the started state for each input.
    GameScriptEngine engine;
    load(engine, w.started);
    const std::vector<uint8_t> before = saved(engine);
    Fuzz::check(before == w.started);
    try {
        load(engine, bytes);
        saved(engine);
        runFrames(w, engine);
    } catch (XferStatus status) {
        Fuzz::check(isRefusal(status));
        Fuzz::check(saved(engine) == before);
    }
}

void fuzzSidesBlock(World& w, const std::vector<uint8_t>& bytes)
{
    GameScriptEngine engine;
    load(engine, w.started);
    try {
        loadSides(w, bytes);
        savedSides(w);
        runFrames(w, engine);
    } catch (XferStatus status) {
        Fuzz::check(isRefusal(status));
    } catch (SaveCode code) {
        // A save of another map's sides.
        Fuzz::check(code == SAVE_CODE_INVALID_DATA);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = world();
    const bool sidesBlock = size > 0 && (data[0] & 2) != 0;
    const std::vector<uint8_t> bytes = Fuzz::withValidPrefix(data, size, sidesBlock ? w.sides : w.started);
    Fuzz::beginSteadyInput();
    if (sidesBlock)
        fuzzSidesBlock(w, bytes);
    else
        fuzzEngineBlock(w, bytes);
    // The scripts' state of the start again.
    loadSides(w, w.sides);
    Fuzz::endSteadyLogicInputKeepingObjects(w.game.harness);
    return 0;
}
