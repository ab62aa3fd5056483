// The map inside a save: the paths it is extracted to, the map bytes it carries and extracts, the
// loading flag and the start around it, and the skirmish setup beside it.
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/BigSource.h"
#include "GameEngine/GameLogic/System/GameStateMap.h"
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"
#include "Tests/GameEngine/GameLogic/System/SaveGameFixture.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/StartTestFakes.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace Tests;

// The start's fakes with a skirmish setup the block can make and delete, the game state's save
// folder, and what the start found when it began.
class MapStartServices : public FakeStartServices {
public:
    using FakeStartServices::FakeStartServices;
    // The fake owns the setup through made and hands out only the raw pointer, so both are set
    // together here.
    GameInfo* makeSkirmishGameInfo() override
    {
        made = std::make_unique<SkirmishGameInfo>();
        skirmishSetup = made.get();
        return skirmishSetup;
    }
    // skirmishSetup can also point to a setup that made does not own, such as the local one in the
    // last test. Then only the pointer is cleared, and resetting the empty made does nothing.
    void destroySkirmishGameInfo() override
    {
        skirmishSetup = nullptr;
        made.reset();
    }
    bool isInSaveFolder(const AsciiString& path) override { return TheGameState->isInSaveFolder(path); }
    // Serves as a probe of the moment the start begins. An extracted map of 0 bytes and a map that
    // is not there would look alike by size, so mapAtStart records separately whether the file
    // could be read.
    void clearCampaignPending() override
    {
        std::string bytes;
        mapAtStart =
            Os::readRegularFile(TheWritableGlobalData->mapName.str(), 1u << 20, bytes) == Os::RegularFileRead::Read;
        mapBytesAtStart = bytes.size();
        loadingAtStart = TheGameLogic->isLoadingGame();
        // Counted rather than flagged, so a test can tell a refused load (0) from exactly one
        // start (1).
        ++starts;
    }
    std::unique_ptr<SkirmishGameInfo> made;
    bool mapAtStart = false;
    std::size_t mapBytesAtStart = 0;
    bool loadingAtStart = false;
    int starts = 0;
};

// The harness and the save helpers come from the fixture bases. Bases are built before members, so
// harness.players exists when mapServices is made from it.
class SaveMapBlockTest : public ::testing::Test, public StartFixture, public SaveGameFixture {
protected:
    SaveMapBlockTest()
    {
        harness.load(logicObjectTypes());
        TheGameStartServices = &mapServices;
        // The name must equal the one the hand-written saves below give their map block.
        state.addBlock(AsciiString("CHUNK_GameStateMap"), &mapBlock);
    }

    // A save whose map block names `savePathText` (as stored) and holds `map`.
    void writeMapSave(const std::string& name, const char* savePathText, const std::string& map,
                      int32_t mode = GAME_SINGLE_PLAYER)
    {
        // Writes the fields in the order the map block reads them: version, save path, pristine
        // path, game mode, the map bytes in a block of their own, then the object and drawable
        // IDs. The xfer calls take references because the same calls fill the values on load,
        // hence a named local for each one.
        writeSave(name, [&](XferSave& out) {
            rawBlock(out, "CHUNK_GameStateMap", [&](XferSave& o) {
                XferVersion version = 2;
                o.xferVersion(version, 2);
                AsciiString path(savePathText);
                o.xferAsciiString(path);
                AsciiString pristine("maps\\test\\test.map");
                o.xferAsciiString(pristine);
                o.xferInt(mode);
                o.beginBlock();
                // xferUser wants a writable pointer since it also reads into the buffer on load,
                // so the const is cast away. An empty map skips the call and leaves an inner block
                // of length 0.
                if (!map.empty())
                    o.xferUser(const_cast<char*>(map.data()), static_cast<int32_t>(map.size()));
                o.endBlock();
                ObjectID next = static_cast<ObjectID>(40);
                o.xferObjectID(next);
                DrawableID drawable = static_cast<DrawableID>(0);
                o.xferDrawableID(drawable);
            });
            end(out);
        });
    }
    // Matches the text anywhere in the name and in two spellings only, so "x.Map" would not be
    // listed. Folders are listed too, which the test with "kept.map" relies on.
    std::vector<std::string> savedMaps() const
    {
        std::vector<std::string> names;
        for (const Os::FolderEntry& entry : Os::listFolder(saveFolder(), "*"))
            if (entry.name.find(".map") != std::string::npos || entry.name.find(".MAP") != std::string::npos)
                names.push_back(entry.name);
        return names;
    }

    MapStartServices mapServices{harness.players};
    GameStateMap mapBlock;
};

TEST_F(SaveMapBlockTest, ASaveMapPathOutsideThePlainSaveFolderIsRefusedBeforeAnyFileIsWritten)
{
    const std::string userFolder = SaveGameFixture::global.getUserDataFolder();
    const std::string subfolder = userFolder + "Save\\sub\\x.map";
    // Each path breaks the rule in its own way: dots or separators inside the name, a colon,
    // another extension, an empty name, or a place other than the save folder. The last one lies
    // below the save folder, which is not enough: the map must be directly in it.
    for (const char* path : {"save\\x..map", "save\\a/b.map", "save\\a:b.map", "save\\x.txt", "save\\.map", "..\\x.map",
                             "c:\\x.map", "x.map", subfolder.c_str()}) {
        SCOPED_TRACE(path);
        writeMapSave("bad.sav", path, "MAPBYTES");
        EXPECT_EQ(load("bad.sav"), SAVE_CODE_INVALID_DATA);
        EXPECT_TRUE(savedMaps().empty());
        // The count is not reset between passes, so it stays 0 only if none of the nine paths
        // reached the start.
        EXPECT_EQ(mapServices.starts, 0);
        EXPECT_FALSE(harness.logic.isLoadingGame());
    }
    // These two targets lie outside the save folder itself, so they are checked by full path
    // instead of through savedMaps().
    EXPECT_FALSE(Os::fileExists(userFolder + "Save\\sub\\x.map"));
    EXPECT_FALSE(Os::fileExists(userFolder + "x.map"));
}

TEST_F(SaveMapBlockTest, TheMapIsExtractedWhileTheLoadingFlagIsSetAndBeforeTheStart)
{
    // The empty map matters as well: it must still be extracted as a file of 0 bytes, not skipped.
    for (const std::string& map : {std::string(), std::string("MAPBYTES")}) {
        SCOPED_TRACE(map.size());
        mapServices.starts = 0;
        writeMapSave("m.sav", "save\\00000003.map", map);
        load("m.sav"); // the start fails on these bytes; what it found is what is checked
        ASSERT_EQ(mapServices.starts, 1);
        EXPECT_TRUE(mapServices.mapAtStart);
        EXPECT_EQ(mapServices.mapBytesAtStart, map.size());
        EXPECT_TRUE(mapServices.loadingAtStart);
        // The flag must be cleared even though the start failed.
        EXPECT_FALSE(harness.logic.isLoadingGame());
        // The game's map is the extracted file (the real form of a portable path is lower case).
        AsciiString extracted = state.savePath(AsciiString("00000003.map"));
        extracted.toLower();
        EXPECT_EQ(std::string(SaveGameFixture::global.mapName.str()), std::string(extracted.str()));
        EXPECT_EQ(std::string(state.info().pristineMapPath.str()), "maps\\test\\test.map");
    }
    // The next load deletes the maps earlier loads extracted.
    writeText(savePath("notes.MAP"), "x");
    // A folder with a map's name: the clean-up deletes files only, so this one has to survive.
    Os::createFolders(savePath("kept.map"));
    // The refused path makes this load extract nothing of its own, so what is left afterwards
    // shows the clean-up alone, which happens even in a load that fails.
    writeMapSave("none.sav", "save\\x..map", "");
    load("none.sav");
    EXPECT_EQ(savedMaps(), std::vector<std::string>{"kept.map"});
}

TEST_F(SaveMapBlockTest, AMapBlockAbove64MiBIsRefusedBeforeItIsRead)
{
    const std::string path = writeSave("huge.sav", [&](XferSave& out) {
        AsciiString name("CHUNK_GameStateMap");
        out.xferAsciiString(name);
        out.beginBlock();
        XferVersion version = 2;
        out.xferVersion(version, 2);
        AsciiString map("save\\huge.map");
        out.xferAsciiString(map);
        out.xferAsciiString(map);
        int32_t mode = GAME_SINGLE_PLAYER;
        out.xferInt(mode);
        // Written as a plain number where beginBlock() would put the inner block's length, so the
        // save claims 65 MiB (68,157,440 bytes) without writing them. That is 1 MiB over the
        // limit.
        int32_t size = 65 << 20;
        out.xferInt(size);
        out.endBlock();
    });
    // The file holds the block's bytes (sparse), so only the limit refuses it.
    ASSERT_EQ(::truncate(Os::diskPath(path).c_str(), (66 << 20)), 0);
    EXPECT_EQ(load("huge.sav"), SAVE_CODE_INVALID_DATA);
    EXPECT_TRUE(savedMaps().empty());
    EXPECT_EQ(mapServices.starts, 0);
}

TEST_F(SaveMapBlockTest, ASaveEmbedsTheMapFileLooseOrArchivedAndKeepsTheFirstPristinePathOfAGameLoadedFromASave)
{
    folder.writeFile("Maps/Test/Test.map", "LOOSE MAP");
    TheArchiveFileSystem->mountSource(
        Engine::Vfs::BigSource::mount("Maps.big", std::make_shared<Engine::Vfs::MemoryByteSource>(
                                                      Tests::makeBig({{"Maps\\Arch\\Arch.map", "ARCHIVED MAP"}}))),
        MountGroup::BaseArchive);
    writeText(savePath("00000003.map"), "EXTRACTED MAP");
    SkirmishGameInfo existing;
    // Points to a local that made does not own. The first pass has to clear it, and the later
    // passes check that none comes back.
    mapServices.skirmishSetup = &existing;
    struct Case {
        std::string mapName;
        std::string pristineBefore;
        std::string savePath;
        std::string pristine;
        std::string bytes;
    };
    // The first two maps come from the game's own folders, so the pristine path is the map's name
    // in lower case and the save path keeps only the file name. The third already lies in the save
    // folder: its pristine path must stay the Alpine one, not become "save\\00000003.map".
    const Case cases[] = {
        {"Maps\\Test\\Test.map", "", "save\\test.map", "maps\\test\\test.map", "LOOSE MAP"},
        {"Maps\\Arch\\Arch.map", "", "save\\arch.map", "maps\\arch\\arch.map", "ARCHIVED MAP"},
        {state.savePath(AsciiString("00000003.map")).str(), "Maps\\Alpine\\Alpine.map", "save\\00000003.map",
         "maps\\alpine\\alpine.map", "EXTRACTED MAP"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mapName);
        SaveGameFixture::global.mapName = test.mapName.c_str();
        state.info().pristineMapPath = test.pristineBefore.c_str();
        harness.logic.setGameMode(GAME_SINGLE_PLAYER);
        ASSERT_EQ(state.saveGame(AsciiString("s.sav"), UnicodeString(), 0), SAVE_CODE_OK);
        XferLoad in;
        in.open(AsciiString(savePath("s.sav").c_str()));
        AsciiString text;
        int32_t number = 0;
        // The file is read strictly in sequence, so the values ahead of the map block's name are
        // read and dropped to reach it.
        in.xferAsciiString(text);
        in.xferInt(number);
        in.xferAsciiString(text);
        in.xferAsciiString(text);
        EXPECT_EQ(std::string(text.str()), "CHUNK_GameStateMap");
        in.beginBlock();
        XferVersion version = 0;
        in.xferVersion(version, 2);
        in.xferAsciiString(text);
        EXPECT_EQ(std::string(text.str()), test.savePath);
        in.xferAsciiString(text);
        EXPECT_EQ(std::string(text.str()), test.pristine);
        in.xferInt(number);
        EXPECT_EQ(number, GAME_SINGLE_PLAYER);
        // On load beginBlock() returns the stored length, which sizes the buffer for the map
        // bytes.
        const int32_t size = in.beginBlock();
        std::string bytes(static_cast<std::size_t>(size), '\0');
        in.xferUser(bytes.data(), size);
        EXPECT_EQ(bytes, test.bytes);
        in.endBlock();
        in.close();
        // Not a skirmish: a setup that exists is deleted.
        EXPECT_EQ(mapServices.skirmishSetup, nullptr);
    }
}

} // namespace
