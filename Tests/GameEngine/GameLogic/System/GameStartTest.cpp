// The start of a game on a map: the sides of the setup, the map's objects (walls first), the
// starting buildings and units, the camera, the multiplayer scripts, the starts that cannot go on,
// the watchdog and the pathfinder's map.
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/Watchdog.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/StartTestFakes.h"
#include "Tests/Support/ThrownErrorCode.h"
#include "Tools/MapWriter/ChunkFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

using namespace Tests;

// Must equal GeometryMajorRadius of TestHQ in startObjectTypes(), because the expected search
// rings and the soldier's position are worked out from it.
constexpr float HQ_RADIUS = 40.0f;

const char* startObjectTypes()
{
    // The kinds decide the route of each object through the start: the wall piece is made first,
    // and the tree and the rock become no logic objects. The building's radius and its view angle
    // of 90 return in the skirmish test's expected numbers.
    return "Object TestHQ\n"
           "  KindOf = STRUCTURE COMMANDCENTER\n"
           "  Geometry = CYLINDER\n"
           "  GeometryMajorRadius = 40\n"
           "  PlacementViewAngle = 90\n"
           "End\n"
           "Object WallPiece\n"
           "  KindOf = STRUCTURE WALK_ON_TOP_OF_WALL\n"
           "End\n"
           "Object Tree\n"
           "  KindOf = OPTIMIZED_TREE\n"
           "End\n"
           "Object Rock\n"
           "  KindOf = PROP\n"
           "End\n";
}

// 64 x 64 cells of flat ground; start spots 1 to 4 at the corners of a square (spot 3 missing on
// request), a tank of "teamplayer1", a wall piece listed after it, a tree and a rock.
MapWriter startMap(bool withThirdSpot = true, bool withCamera = false)
{
    constexpr int32_t border = 4;
    // The height samples include the border on both sides, 64 + 2 * 4 = 72, while the playable
    // area stays 64 cells wide.
    constexpr int32_t side = 64 + 2 * border;
    MapWriter map;
    map.setHeights(side, side, border, std::vector<uint8_t>(static_cast<std::size_t>(side * side), 20));
    const float spots[4][2] = {{100, 100}, {500, 100}, {100, 500}, {500, 500}};
    // Waypoint names count from 1 and slots' start positions from 0, so index 2 is
    // "Player_3_Start".
    for (int i = 0; i < 4; ++i)
        if (withThirdSpot || i != 2)
            map.addWaypoint({"Player_" + std::to_string(i + 1) + "_Start", spots[i][0], spots[i][1], {}, false});
    if (withCamera)
        map.addWaypoint({"InitialCameraPosition", 320.0f, 320.0f, {}, false});
    // The owner names the team of the second slot's side. The tank comes before the wall piece in
    // the list on purpose, so that creation in list order would be noticed.
    map.addObject(
        {"Tank", {300.0f, 200.0f, 0.0f}, 0.0f, 0, {ChunkDictionaryEntry::string("originalOwner", "teamplayer1")}});
    map.addObject({"WallPiece", {300.0f, 300.0f, 0.0f}, 0.0f, 0, {}});
    map.addObject({"Tree", {200.0f, 300.0f, 0.0f}, 0.0f, 0, {}});
    map.addObject({"Rock", {250.0f, 300.0f, 0.0f}, 0.0f, 0, {}});
    return map;
}

// One empty script list is enough for the start to accept the file as readable scripts.
void writeMultiplayerScripts(const TempFolder& folder)
{
    ChunkFileWriter out;
    out.openChunk("PlayerScriptsList", 1);
    out.closeChunk();
    folder.makeFolder("Data/Scripts");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a start reads it.
    std::ofstream(folder.path("Data/Scripts/MultiplayerScripts.scb"), std::ios::binary) << out.finish();
}

// The start fixture with the test's object types and two factions (one playable, the observers').
class GameStartFixture : public StartFixture {
public:
    GameStartFixture()
    {
        // The types have to be known before any map or faction that names them is used.
        harness.load(logicObjectTypes());
        harness.load(startObjectTypes());
        StartFaction faction;
        faction.name = "FactionTest";
        faction.startingBuilding = "TestHQ";
        faction.startingUnits[0] = "Soldier";
        // Entries 1 and 2 stay empty between the two soldiers, so the start must skip gaps and not
        // stop at the first one. Two units per player are expected.
        faction.startingUnits[3] = "Soldier";
        services.factions.push_back(faction);
        // With no starting building this faction cannot be drawn for a random slot; the test of
        // unresolvable setups clears the other faction's building to the same effect.
        StartFaction observer;
        observer.name = "FactionObserver";
        services.factions.push_back(observer);
    }

    // A skirmish of a human (slot 0, spot 0) and a computer (slot 1, spot 1) on two teams.
    void skirmish()
    {
        useMap(startMap());
        // Both slots have team -1 and so count as two sides against each other, a setup for which
        // the start needs the scripts file.
        writeMultiplayerScripts(folder);
        slot(0, SLOT_PLAYER, -1, 0);
        GameSlot& computer = slot(1, SLOT_MED_AI, -1, 1);
        // Kind and personality are packed into the side's skirmishDifficulty, which the skirmish
        // test checks.
        computer.setComputerKind(COMPUTER_KIND_NEW);
        computer.setComputerPersonality(3);
        services.skirmishSetup = &setup;
    }

    std::vector<Object*> objects() const
    {
        std::vector<Object*> list;
        // The logic's list begins with the newest object, hence the reversal below.
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            list.push_back(object);
        std::reverse(list.begin(), list.end()); // oldest first
        return list;
    }
    // Returns the oldest object of the type, or null when there is none; the tests use null to
    // show that a type was never made.
    Object* firstOfType(const char* name) const
    {
        for (Object* object : objects())
            if (object->getTemplate()->getName() == name)
                return object;
        return nullptr;
    }
    // An abandoned start has posted the message that clears the game, has not entered the game and
    // is no longer loading. The log is searched from its beginning, so a test that already
    // finished a skirmish must clear services.log first.
    bool abandoned()
    {
        const std::vector<int32_t> posted = postedMessages();
        return std::find(posted.begin(), posted.end(), MSG_CLEAR_GAME_DATA) != posted.end() &&
               std::find(services.log.begin(), services.log.end(), "enter game 2") == services.log.end() &&
               !harness.logic.isLoadingGame();
    }
};

// The fixture is kept apart from the test base so that the plain TESTs can build a fresh
// GameStartFixture for each case of a loop.
class GameStartTest : public ::testing::Test, public GameStartFixture {};

TEST_F(GameStartTest, ASkirmishMakesItsSidesTheMapObjectsWallsFirstAndTheStartingObjects)
{
    skirmish();
    startGame(GAME_SKIRMISH);

    const std::vector<std::string> sideLog(sides.log.begin(), sides.log.end());
    // The order matters here: the observer's side follows those of the slots, and the scripts are
    // read only after the sides have been validated.
    EXPECT_EQ(sideLog, (std::vector<std::string>{"prepare", "side player0", "team teamplayer0 of player0",
                                                 "side player1", "team teamplayer1 of player1", "side ReplayObserver",
                                                 "team teamReplayObserver of ReplayObserver", "validate",
                                                 "multiplayer scripts"}));
    const NameKeyDictionary& human = *sides.side("player0");
    const NameKeyDictionary& computer = *sides.side("player1");
    EXPECT_EQ(dictionaryText(human, "playerEnemies"), "player1");
    EXPECT_EQ(dictionaryText(human, "playerAllies"), "");
    EXPECT_EQ(dictionaryText(human, "multiplayerIsLocal"), "true");
    EXPECT_EQ(dictionaryText(computer, "multiplayerIsLocal"), "false");
    EXPECT_EQ(dictionaryText(computer, "playerFaction"), "FactionTest");
    // Three values share one number: 1 in the low byte, the computer kind from bit 8 and
    // personality 3 from bit 16, which adds 3 * 65536 = 196608.
    EXPECT_EQ(dictionaryText(computer, "skirmishDifficulty"), std::to_string(1 | COMPUTER_KIND_NEW << 8 | 3 << 16));
    EXPECT_EQ(dictionaryText(computer, "playerColor"),
              std::to_string(static_cast<int>(multiplayer.colorByIndex(1)->color)));
    EXPECT_EQ(dictionaryText(*sides.side("ReplayObserver"), "playerFaction"), "FactionObserver");

    // The wall is made before the tank listed ahead of it; the tree and the rock are the client's.
    Object* wall = firstOfType("WallPiece");
    Object* tank = firstOfType("Tank");
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(tank, nullptr);
    // IDs rise in order of creation, so the smaller ID shows which object was made first.
    EXPECT_LT(wall->getID(), tank->getID());
    EXPECT_EQ(tank->getTeam(), harness.players.player(1).getDefaultTeam());
    EXPECT_EQ(firstOfType("Tree"), nullptr);
    EXPECT_EQ(firstOfType("Rock"), nullptr);

    // Each player's building on its start spot and two units in the rings round it.
    for (int32_t player = 0; player < 2; ++player) {
        const std::string structure = "structure " + std::to_string(player) + " TestHQ";
        EXPECT_EQ(std::count(services.log.begin(), services.log.end(), structure), 1) << player;
        EXPECT_EQ(std::count(services.log.begin(), services.log.end(), "unit " + std::to_string(player) + " Soldier"),
                  2);
    }
    Object* hq = firstOfType("TestHQ");
    ASSERT_NE(hq, nullptr);
    EXPECT_FLOAT_EQ(hq->getPosition()->x, 100.0f);
    EXPECT_FLOAT_EQ(hq->getPosition()->y, 100.0f);
    // The type's PlacementViewAngle of 90 degrees, in radians.
    EXPECT_NEAR(hq->getOrientation(), 3.14159265f / 2.0f, 1e-5f);
    // One search for each starting unit: two players with two soldiers each.
    ASSERT_EQ(partition.searches.size(), 4u);
    // The ring runs from 0.7 * 40 = 28 to 1.3 * 40 = 52 round the building's centre.
    EXPECT_FLOAT_EQ(partition.searches[0].minRadius, 0.7f * HQ_RADIUS);
    EXPECT_FLOAT_EQ(partition.searches[0].maxRadius, 1.3f * HQ_RADIUS);
    EXPECT_FLOAT_EQ(partition.searches[0].startAngle, SpotSearchOptions::RANDOM_START_ANGLE);
    Object* soldier = firstOfType("Soldier");
    ASSERT_NE(soldier, nullptr);
    // 100 - 40 / 2 = 80.
    EXPECT_FLOAT_EQ(soldier->getPosition()->y, 100.0f - HQ_RADIUS / 2.0f); // the centre below the building

    // The camera on the local player's spot; the pathfinder has the map; progress ran to 100.
    EXPECT_FLOAT_EQ(services.camera.x, 100.0f);
    EXPECT_FLOAT_EQ(services.camera.y, 100.0f);
    EXPECT_TRUE(harness.ai.gridPathfinder().isMapReady());
    // The 64 cells are numbered 0 to 63; the border is not part of the extent.
    EXPECT_EQ(harness.ai.gridPathfinder().getExtent().hi.x, 63);
    // 64 cells of 10 units each.
    EXPECT_FLOAT_EQ(harness.logic.getMapWidth(), 640.0f);
    ASSERT_FALSE(services.progress.empty());
    EXPECT_EQ(services.progress.front(), 0);
    EXPECT_EQ(services.progress.back(), 100);
    // Progress may repeat a value but never falls back.
    EXPECT_TRUE(std::is_sorted(services.progress.begin(), services.progress.end()));
    EXPECT_FALSE(harness.logic.isLoadingGame());
    EXPECT_FALSE(global.loading);
    EXPECT_NE(std::find(services.log.begin(), services.log.end(), "load screen gone"), services.log.end());
    EXPECT_EQ(TheGameInfo, &setup);
}

TEST(GameStart, MultiplayerScriptsAreReadOnlyForTwoTeamsAndAnUnreadableFileStopsTheStartThere)
{
    enum class File { Missing, Scripts, NotAChunkFile };
    struct Case {
        int32_t computerTeam;
        File file;
        bool scriptsRead;
        const char* reason; // null: the start finishes
    };
    // In the first row both slots are on team 0, so the missing file goes unnoticed. With teams 0
    // and 1 the file is needed, and the reason logged tells a missing file from one with the wrong
    // content.
    const Case cases[] = {
        {0, File::Missing, false, nullptr},
        {1, File::Scripts, true, nullptr},
        {1, File::Missing, false, "(the file is missing or cannot be opened)"},
        {1, File::NotAChunkFile, false, "(it is not a chunk file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.computerTeam) + " " + std::to_string(static_cast<int>(c.file)));
        GameStartFixture f;
        f.useMap(startMap());
        if (c.file == File::Scripts)
            writeMultiplayerScripts(f.folder);
        if (c.file == File::NotAChunkFile) {
            f.folder.makeFolder("Data/Scripts");
            std::ofstream(f.folder.path("Data/Scripts/MultiplayerScripts.scb"), std::ios::binary) << "no chunks here";
        }
        f.slot(0, SLOT_PLAYER, 0, 0);
        f.slot(1, SLOT_MED_AI, c.computerTeam, 1);
        f.services.skirmishSetup = &f.setup;
        // The engine log is shared by all cases, so a marker line separates this case's messages
        // from those of earlier ones.
        const std::string marker = "multiplayer scripts case " + std::to_string(static_cast<int>(c.file));
        logText(LogCategory::Logic, LogLevel::Info, marker);
        f.startGame(GAME_SKIRMISH);
        EXPECT_EQ(std::count(f.sides.log.begin(), f.sides.log.end(), "multiplayer scripts"), c.scriptsRead ? 1 : 0);
        const bool finished = c.reason == nullptr;
        EXPECT_EQ(std::count(f.services.log.begin(), f.services.log.end(), "enter game 2"), finished ? 1 : 0);
        // A stopped start made nothing after the scripts (no starting buildings) and is not abandoned.
        EXPECT_EQ(f.firstOfType("TestHQ") != nullptr, finished);
        const std::vector<int32_t> posted = f.postedMessages();
        EXPECT_EQ(std::find(posted.begin(), posted.end(), MSG_CLEAR_GAME_DATA), posted.end());
        if (!finished) {
            const std::vector<std::string> lines = theEngineLog().recentLines();
            // The search runs backwards from the newest line. The range from rbegin() to since
            // then holds just the lines written after the marker.
            const auto since = std::find_if(lines.rbegin(), lines.rend(), [&](const std::string& line) {
                return line.find(marker) != std::string::npos;
            });
            ASSERT_NE(since, lines.rend());
            const bool logged = std::any_of(lines.rbegin(), since, [&](const std::string& line) {
                return line.find("Data\\Scripts\\MultiplayerScripts.scb") != std::string::npos &&
                       line.find(c.reason) != std::string::npos;
            });
            EXPECT_TRUE(logged);
        }
    }
}

TEST(GameStart, SetupsThatCannotBeResolvedAndMapPathsOutsideTheGameAbandonTheStart)
{
    struct Case {
        const char* name;
        std::function<void(GameStartFixture&)> arrange;
    };
    const Case cases[] = {
        {"no playable faction", [](GameStartFixture& f) { f.services.factions[0].startingBuilding = ""; }},
        {"more players than spots",
         [](GameStartFixture& f) {
             // The cache entry allows one player on the map, while the skirmish has two. Slot 1
             // also gives up its fixed spot, so that a spot has to be looked for.
             MapCacheEntry entry;
             entry.numPlayers = 1;
             TheMapCache->store(f.setup.getMap().str(), entry);
             f.slots[1].setStartPosition(-1);
         }},
        {"path with ..", [](GameStartFixture& f) { f.global.mapName = AsciiString("Maps\\..\\..\\Test.map"); }},
        {"rooted path", [](GameStartFixture& f) { f.global.mapName = AsciiString("/tmp/Test.map"); }},
        {"missing map", [](GameStartFixture& f) { f.global.mapName = AsciiString("Maps\\Test\\Missing.map"); }},
        {"damaged map",
         [](GameStartFixture& f) {
             // The explicit length keeps the zero bytes, at which a plain C string would end. The
             // file has the opening of a chunk file and nothing after it.
             std::ofstream(f.folder.path("Maps/Test/Test.map"), std::ios::binary) << std::string("CkMp\1\0\0\0", 8);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the fixture so that it outlives it; the case with too many players
        // stores its entry through TheMapCache.
        MapCache cache;
        GameStartFixture f;
        f.skirmish();
        // A random faction for slot 0 forces a draw, without which the case with no playable
        // faction would have nothing to fail on.
        f.slots[0].setPlayerTemplate(-1);
        // Runs after skirmish(), because each case spoils one thing in an otherwise valid setup.
        c.arrange(f);
        f.startGame(GAME_SKIRMISH);
        EXPECT_TRUE(f.abandoned());
        EXPECT_EQ(f.firstOfType("TestHQ"), nullptr);
    }
}

TEST_F(GameStartTest, ASinglePlayerGameWithoutCameraWaypointLooksAt50x50AndGivesRankPointsToHumansOnly)
{
    useMap(startMap());
    // Gives the game a computer player, so that the check below can tell humans from computers:
    // player 0 gets the 7 points and player 3 gets none.
    harness.players.player(3).type = PLAYER_COMPUTER;
    harness.logic.prepareNewGame(GAME_SINGLE_PLAYER, 1, 7);
    startGame(GAME_SINGLE_PLAYER);
    EXPECT_FLOAT_EQ(services.camera.x, 50.0f);
    EXPECT_FLOAT_EQ(services.camera.y, 50.0f);
    EXPECT_EQ(std::count(services.log.begin(), services.log.end(), "skill points 0 7"), 1);
    EXPECT_EQ(std::count(services.log.begin(), services.log.end(), "skill points 3 7"), 0);
    EXPECT_NE(firstOfType("Tank"), nullptr);
    EXPECT_EQ(TheGameInfo, nullptr);

    // A skirmish is no single-player game: no rank points.
    services.log.clear();
    // The logic is reset and the log cleared so that the second start is judged by its own
    // entries; "skill points 0 7" from the first would otherwise be counted.
    harness.logic.reset();
    skirmish();
    startGame(GAME_SKIRMISH);
    EXPECT_EQ(std::count_if(services.log.begin(), services.log.end(),
                            [](const std::string& line) { return line.rfind("skill points", 0) == 0; }),
              0);
}

TEST_F(GameStartTest, TheMapsStringsComeWithTheStartAndGoWithTheLogicReset)
{
    FakeGameText text;
    TheGameText = &text;
    const MapCache cache; // the map's own files are read only while a map cache exists
    skirmish();
    // The strings file lies beside Test.map, and the start derives its path from the map's own
    // folder.
    folder.writeFile("Maps/Test/map.str", "MAP:Name\n\"Test\"\nEND\n");
    startGame(GAME_SKIRMISH);
    EXPECT_EQ(text.mapStrings, std::vector<std::string>{"Maps\\Test\\map.str"});
    harness.logic.reset();
    EXPECT_TRUE(text.mapStrings.empty());
    // The global must not outlive the local object it points to.
    TheGameText = nullptr;
}

TEST_F(GameStartTest, LoadingASaveMakesOnlyTheWallsFromTheMapAndNoStartingUnits)
{
    skirmish();
    harness.logic.setGameMode(GAME_SKIRMISH);
    // The argument true marks a start that serves a loaded save.
    harness.logic.startNewGame(true);
    // The wall piece is made (the save's own replaces it); every other map object comes from the save.
    const std::vector<Object*> made = objects();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front()->getTemplate()->getName(), AsciiString("WallPiece"));
    // The tree is still handed to the client, although the logic makes no object for it.
    EXPECT_NE(std::find(services.log.begin(), services.log.end(), "tree Tree"), services.log.end());
    EXPECT_EQ(std::count_if(services.log.begin(), services.log.end(),
                            [](const std::string& line) { return line.rfind("structure", 0) == 0; }),
              0);
    EXPECT_TRUE(harness.ai.gridPathfinder().isMapReady());
}

const char* decorationTypes()
{
    return "Object StoneSpan\n"
           "  KindOf = BRIDGE LANDMARK_BRIDGE\n  IsBridge = Yes\n"
           "  Geometry = BOX\n  GeometryMajorRadius = 50\n  GeometryMinorRadius = 20\n"
           "End\n"
           "Object Shrub\n  KindOf = SHRUBBERY\nEnd\n"
           "Object Fluff\n  KindOf = CLEARED_BY_BUILD\nEnd\n";
}

std::vector<uint8_t> saveMatch(GameLogic& logic)
{
    SaveMemoryXfer out;
    out.xferSnapshot(&logic);
    return out.bytes();
}

TEST(GameStart, ALandmarkBridgeIsOnTheTerrainAgainAfterALoadAndTheGameRunsOnAlike)
{
    MapWriter map = startMap();
    map.addObject({"StoneSpan", {300.0f, 450.0f, 0.0f}, 0.0f, 0, {}});
    // The point is 30 along and 10 across from the bridge's centre at (300, 450), inside its box
    // radii of 50 and 20.
    const Coord3D onDeck{330.0f, 460.0f, 0.0f};
    struct Deck {
        bool found = false;
        int32_t layer = 0;
        AsciiString objectType;
        bool operator==(const Deck&) const = default;
    };
    // Collects what can be compared across two separate games. No bridge leaves found false, and a
    // bridge whose object ID leads to no object leaves objectType empty, so a stale link after
    // loading shows up as a difference.
    const auto deckOf = [&onDeck](GameStartFixture& f) {
        Deck deck;
        const Bridge* bridge = f.terrain.findBridgeAt(onDeck);
        if (bridge == nullptr)
            return deck;
        deck.found = true;
        deck.layer = bridge->getLayer();
        if (const Object* object = f.harness.logic.findObjectByID(bridge->getInfo().bridgeObjectID))
            deck.objectType = object->getTemplate()->getName();
        return deck;
    };
    constexpr uint32_t SAVE_FRAME = 20;
    constexpr uint32_t LAST_FRAME = 60;

    // Both games on the same map; the tank's weapon is found by name when the tank loads.
    const auto prepare = [&map](GameStartFixture& f) {
        std::string message;
        EXPECT_EQ(loadDefinitionText(definitionBlockTable(), "Weapon TankGun\n  PrimaryDamage = 1\nEnd\n", &message,
                                     INI_LOAD_NORMAL, "Weapon.ini"),
                  ErrorCode{})
            << message;
        f.harness.load(decorationTypes());
        f.skirmish();
        // Has to follow skirmish(), which installs the plain start map; this call replaces it with
        // the one that has the bridge.
        f.useMap(map);
    };
    Deck before;
    std::vector<uint8_t> saved;
    std::vector<uint32_t> uninterrupted;
    {
        // The store must exist before prepare() loads the weapon definition. The inner scope ends
        // this first game completely before the second one is built.
        WeaponStore weapons;
        GameStartFixture f;
        prepare(f);
        f.startGame(GAME_SKIRMISH);
        while (f.harness.logic.getFrame() < SAVE_FRAME)
            f.harness.runFrame();
        before = deckOf(f);
        // The same game runs on after saving, and its checksums up to frame 60 are what the loaded
        // game has to reproduce.
        saved = saveMatch(f.harness.logic);
        while (f.harness.logic.getFrame() < LAST_FRAME) {
            f.harness.runFrame();
            uninterrupted.push_back(f.harness.logic.getCRC());
        }
    }
    ASSERT_TRUE(before.found);
    EXPECT_GT(before.layer, LAYER_GROUND);
    EXPECT_EQ(before.objectType, AsciiString("StoneSpan"));

    WeaponStore weapons;
    GameStartFixture f;
    prepare(f);
    f.harness.logic.setGameMode(GAME_SKIRMISH);
    // The map is loaded first, in the mode for saves, so that the terrain stands before the
    // snapshot is read over the logic.
    f.harness.logic.startNewGame(true);
    LoadMemoryXfer in(saved);
    in.xferSnapshot(&f.harness.logic);
    // These steps follow the snapshot because they work on what it restored. The random state
    // comes last before the frames run, so that the draws of the resumed game match those of the
    // first.
    f.harness.upgrades.runPostProcess();
    f.terrain.loadPostProcess();
    f.harness.logic.applyLoadedRandomState();
    EXPECT_EQ(deckOf(f), before);
    std::vector<uint32_t> resumed;
    while (f.harness.logic.getFrame() < LAST_FRAME) {
        f.harness.runFrame();
        resumed.push_back(f.harness.logic.getCRC());
    }
    // Compares the number of frames as well as each frame's checksum, so a single difference after
    // the load fails the test.
    EXPECT_EQ(resumed, uninterrupted);
}

TEST(GameStart, ShrubsAndFluffFollowASinglePlayerGamesOwnDetailAndNoDetailOfOtherGames)
{
    struct Case {
        const char* name;
        int32_t mode;
        MapDecorationDetail detail;
        bool shrubIsObject;
        bool fluffIsProp;
    };
    // The detail rows read as trees, level and shadow volumes. In single player the fluff is an
    // object at levels 2 and 3 and at 4 with shadow volumes, otherwise a client prop; the shrub
    // follows the trees flag alone. The skirmish row has settings that would change both in single
    // player, yet both results stay at full detail.
    const Case cases[] = {
        {"single player with trees", GAME_SINGLE_PLAYER, {true, 0, false}, true, true},
        {"single player without trees", GAME_SINGLE_PLAYER, {false, 0, false}, false, true},
        {"single player at detail 2", GAME_SINGLE_PLAYER, {true, 2, false}, true, false},
        {"single player at detail 3", GAME_SINGLE_PLAYER, {true, 3, false}, true, false},
        {"single player at detail 4 with shadow volumes", GAME_SINGLE_PLAYER, {true, 4, true}, true, false},
        {"single player at detail 4 without shadow volumes", GAME_SINGLE_PLAYER, {true, 4, false}, true, true},
        {"skirmish whatever the detail", GAME_SKIRMISH, {false, 2, false}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameStartFixture f;
        f.harness.load(decorationTypes());
        MapWriter map = startMap();
        map.addObject({"Shrub", {150.0f, 300.0f, 0.0f}, 0.0f, 0, {}});
        map.addObject({"Fluff", {160.0f, 300.0f, 0.0f}, 0.0f, 0, {}});
        if (c.mode == GAME_SKIRMISH)
            f.skirmish();
        // Set after skirmish(), which would otherwise put its own map in place of the one with the
        // shrub and the fluff.
        f.useMap(map);
        f.global.mapFluffAsClientProps = true;
        f.global.useTrees = !c.detail.useTrees; // this machine's own setting decides nothing
        f.services.decorationDetail = c.detail;
        f.startGame(c.mode);
        EXPECT_EQ(f.firstOfType("Shrub") != nullptr, c.shrubIsObject);
        EXPECT_EQ(std::count(f.services.log.begin(), f.services.log.end(), "prop Fluff"), c.fluffIsProp ? 1 : 0);
        // The fluff is either a prop or a logic object, never both and never neither.
        EXPECT_EQ(f.firstOfType("Fluff") != nullptr, !c.fluffIsProp);
    }
}

TEST_F(GameStartTest, TheLocalSideIsTheSetupsLocalSlotNotEveryPlayerOfTheSameName)
{
    useMap(startMap());
    // Both humans have the same name, so a comparison by name would mark two sides as local. Slot
    // 1 starts at index 3, far from slot 0, which lets the camera show whose spot was used.
    slot(0, SLOT_PLAYER, -1, 0, 0, u"Same");
    slot(1, SLOT_PLAYER, -1, 3, 0, u"Same");
    setup.setLocalAddress(2); // slot 1
    services.skirmishSetup = &setup;
    startGame(GAME_SKIRMISH);
    EXPECT_EQ(dictionaryText(*sides.side("player0"), "multiplayerIsLocal"), "false");
    EXPECT_EQ(dictionaryText(*sides.side("player1"), "multiplayerIsLocal"), "true");
    EXPECT_FLOAT_EQ(services.camera.x, 500.0f); // Player_4_Start
    EXPECT_FLOAT_EQ(services.camera.y, 500.0f);
}

TEST_F(GameStartTest, TheWatchdogRestsDuringTheStartAndResumesOnEveryWayOut)
{
    FakeClock clock;
    Watchdog watchdog(clock, [](Watchdog::Subject, uint32_t) {});
    // The global is put back at the end because this watchdog is local to the test.
    Watchdog* previous = TheWatchdog;
    TheWatchdog = &watchdog;
    const auto resting = [&] {
        return watchdog.isSuspended(Watchdog::MainThreadSubject) &&
               watchdog.isSuspended(Watchdog::SimulationThreadSubject);
    };
    skirmish();
    // Finished.
    startGame(GAME_SKIRMISH);
    EXPECT_FALSE(resting());
    // Abandoned.
    harness.logic.reset();
    // Removes the "enter game 2" of the finished start, which abandoned() would take for this
    // one's.
    services.log.clear();
    global.mapName = AsciiString("Maps\\Test\\Missing.map");
    startGame(GAME_SKIRMISH);
    EXPECT_TRUE(abandoned());
    EXPECT_FALSE(resting());
    // Thrown: multiplayer scripts for a sides list without sides.
    harness.logic.reset();
    useMap(startMap());
    // With no sides to attach them to, the scripts make the start throw and not merely stop.
    sides.sideCountOverride = 0;
    harness.logic.setGameMode(GAME_SKIRMISH);
    // The first call only leaves the start pending. The second does the loading, and it is called
    // directly so that its exception can be caught here.
    harness.logic.startNewGame(false);
    EXPECT_EQ(thrownErrorCode([&] { harness.logic.startNewGame(false); }), ERROR_TEMPLATE_MISSING);
    EXPECT_FALSE(resting());
    // The loading state and the load screen have to be undone on the exception's path too.
    EXPECT_FALSE(harness.logic.isLoadingGame());
    EXPECT_EQ(services.log.back(), "load screen gone");
    TheWatchdog = previous;
}

TEST_F(GameStartTest, ANetworkGameWaitsForThePeersUntilTheirTimeOutAndOnlyADisplayFades)
{
    useMap(startMap());
    writeMultiplayerScripts(folder);
    slot(0, SLOT_PLAYER, -1, 0);
    slot(1, SLOT_PLAYER, -1, 1);
    FakeNetwork network;
    TheNetwork = &network;
    services.networkSetup = &setup;
    FakeClock clock;
    clock.advanceMilliseconds(1000);
    // The fake clock lets the wait of a minute pass without real time.
    harness.logic.setClock(&clock);
    startGame(GAME_LAN);
    // Slot 1 never reports: the wait sleeps 100 ms at a time until it has been silent for 60 s.
    EXPECT_NE(std::find(services.log.begin(), services.log.end(), "network loaded"), services.log.end());
    EXPECT_TRUE(harness.logic.isStoppedWaitingForLoads());
    // 60 s in steps of 100 ms make about 600 sleeps; the bound of 590 leaves some room.
    EXPECT_GE(clock.sleeps().size(), 590u);
    EXPECT_TRUE(std::all_of(clock.sleeps().begin(), clock.sleeps().end(), [](uint32_t ms) { return ms == 100; }));
    // A network start reports a value beyond the 100 at which the skirmish's progress ends.
    EXPECT_NE(std::find(services.progress.begin(), services.progress.end(), 101), services.progress.end());
    EXPECT_EQ(std::count(services.log.begin(), services.log.end(), "fade"), 0); // nothing to draw on
    // From here on the logic no longer uses the local clock, so the second start runs without it.
    harness.logic.setClock(nullptr);

    // With a window manager and a display the new game fades in.
    TheNetwork = nullptr;
    harness.logic.reset();
    services.log.clear();
    RecordingWindowManager windows;
    FakeDisplay display;
    TheWindowManager = &windows;
    TheDisplay = &display;
    // Fills both slots again, which turns slot 1 from a silent human into a computer nobody has to
    // wait for.
    skirmish();
    startGame(GAME_SKIRMISH);
    EXPECT_EQ(std::count(services.log.begin(), services.log.end(), "fade"), 1);
    // Both globals point to objects of this test and are cleared before these go out of scope.
    TheWindowManager = nullptr;
    TheDisplay = nullptr;
}

TEST_F(GameStartTest, TheFirstPhaseLeavesTheStartPendingAndTheFrameFinishesIt)
{
    useMap(startMap(true, true));
    services.campaign = true;
    harness.logic.setGameMode(GAME_SINGLE_PLAYER);
    // The first phase shows the load screen and sets the loading flag, but makes nothing from the
    // map yet.
    harness.logic.startNewGame(false);
    EXPECT_TRUE(harness.logic.isNewGamePending());
    EXPECT_EQ(services.log.front(), "load screen 1");
    EXPECT_TRUE(global.loading);
    EXPECT_EQ(firstOfType("Tank"), nullptr);
    // A single update carries out the pending start to its end, including the map's objects and
    // the camera.
    harness.logic.update();
    EXPECT_FALSE(harness.logic.isNewGamePending());
    // The screen of the first phase goes on loading: built once.
    EXPECT_EQ(std::count(services.log.begin(), services.log.end(), "load screen 1"), 1);
    EXPECT_EQ(std::count(services.log.begin(), services.log.end(), "load screen init"), 1);
    EXPECT_NE(firstOfType("Tank"), nullptr);
    EXPECT_FLOAT_EQ(services.camera.x, 320.0f); // InitialCameraPosition
    EXPECT_FALSE(global.loading);
}

} // namespace
