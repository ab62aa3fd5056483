// Save files come from disk (and from other people): any bytes, read as a save file's information
// (the header and the first blocks) and loaded as a whole save (the block walk with skips by size,
// the game state's own block, the real map block with its path checks and extraction, and stand-in
// blocks of the other names), must be answered with a save code or a status, never a crash, a read
// past a block or an allocation by an unchecked size. A load that extracted a map leaves it only
// inside the save folder.
#include "Fuzz/Support/SteadyHeap.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "GameEngine/GameLogic/System/GameStateMap.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Platform/Os/NativeFiles.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/UserDataEnvironment.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A block of the other subsystems: a length byte, then that many bytes.
class FuzzBlock : public Snapshot {
public:
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        uint8_t length = 0;
        xfer.xferUnsignedByte(length);
        uint8_t bytes[255];
        if (length != 0)
            xfer.xferUser(bytes, length);
    }
    void loadPostProcess() override {}
};

class NoNotices : public GameStateNotices {
public:
    void message(const AsciiString&, const UnicodeString&) override {}
    void messageBoxOk(const AsciiString&, const AsciiString&, const UnicodeString&) override {}
};

struct World {
    World() : global(Tests::userDataEnvironment(documents))
    {
        TheWritableGlobalData = &global;
        state.setNotices(&notices);
        state.addBlock(AsciiString("CHUNK_GameState"), &state);
        state.addBlock(AsciiString("CHUNK_Campaign"), &blocks[0]);
        state.addBlock(AsciiString("CHUNK_GameStateMap"), &map);
        state.addBlock(AsciiString("CHUNK_TerrainLogic"), &blocks[1]);
        state.addBlock(AsciiString("CHUNK_Players"), &blocks[2]);
        state.addBlock(AsciiString("CHUNK_GameLogic"), &blocks[3]);
        Os::createFolders(state.saveFolder().str());
    }
    Tests::TempFolder documents;
    Tests::LogicTestHarness harness;
    GlobalData global;
    GameState state;
    GameStateMap map;
    FuzzBlock blocks[4];
    NoNotices notices;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::beginSteadyInput();
    static World* world = new World;
    // The input goes to the file in place, without the synced write through a temporary file that
    // real saves take: that write took most of each input's time and is not what is fuzzed here.
    const AsciiString path = world->state.savePath(AsciiString("input.sav"));
    if (const Os::FileHandle file = Os::openFileByPath(path.str(), "wb")) {
        if (size != 0 && std::fwrite(data, 1, size, file.get()) != size)
            std::abort();
    } else {
        std::abort();
    }

    SaveGameInfo info;
    try {
        world->state.readSaveGameInfo(path, &info);
    } catch (SaveCode) {
    } catch (XferStatus) {
    }
    SaveGameEntry entry;
    entry.fileName = "input.sav";
    const SaveCode code = world->state.loadGame(entry);
    if (code != SAVE_CODE_OK && code != SAVE_CODE_INVALID_DATA && code != SAVE_CODE_FILE_NOT_FOUND)
        std::abort();
    // Whatever the map block extracted lies in the save folder, as a ".map" file.
    for (const Os::FolderEntry& found : Os::listFolder(world->state.saveFolder().str(), "*"))
        if (found.name != "input.sav" && !AsciiString(found.name.c_str()).endsWithNoCase(".map"))
            std::abort();
    GameStateMap::deleteExtractedMaps();
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
