#pragma once
// Fakes of what a game start asks around the logic: a sides list that keeps each side and team as
// text, start services that make the harness's fake players from the sides and record the client's
// part (camera, props, load screen), and a partition that finds the ring spot half-way between the
// radii it is asked for. A start on a real map goes through StartFixture: the logic harness, the
// terrain logic over a MapWriter map in a temporary folder and these fakes in their slots.

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameLogic/Map/Y3DTerrainLogic.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"
#include "Tests/Support/LogicFrameFakes.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/MapWriter/MapWriter.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Tests {

inline std::string dictionaryText(const NameKeyDictionary& dictionary, const char* name)
{
    const NameKeyType key = TheNameKeyGenerator->nameToKey(name);
    switch (dictionary.getType(key)) {
    case NameKeyDictionary::DICT_BOOL: return dictionary.getBool(key) ? "true" : "false";
    case NameKeyDictionary::DICT_INT: return std::to_string(dictionary.getInt(key));
    case NameKeyDictionary::DICT_ASCIISTRING: return dictionary.getAsciiString(key).str();
    case NameKeyDictionary::DICT_UNICODESTRING: {
        std::string text;
        for (const char16_t c : std::u16string(dictionary.getUnicodeString(key).str()))
            text += static_cast<char>(c);
        return text;
    }
    default: return "-";
    }
}

class RecordingSidesList : public SidesList {
public:
    void prepareForMultiplayer() override { log.push_back("prepare"); }
    void addSide(const NameKeyDictionary& side) override
    {
        sides.push_back(side);
        log.push_back("side " + dictionaryText(side, "playerName"));
    }
    void addTeam(const NameKeyDictionary& team) override
    {
        log.push_back("team " + dictionaryText(team, "teamName") + " of " + dictionaryText(team, "teamOwner"));
    }
    int32_t getNumSides() const override
    {
        return sideCountOverride >= 0 ? sideCountOverride : static_cast<int32_t>(sides.size());
    }
    bool validateSides() override
    {
        log.push_back("validate");
        return false;
    }
    bool addMultiplayerScripts(ChunkFileReader&) override
    {
        log.push_back("multiplayer scripts");
        return scriptsReadable;
    }
    // The side of that player name.
    const NameKeyDictionary* side(const char* playerName) const
    {
        for (const NameKeyDictionary& entry : sides)
            if (dictionaryText(entry, "playerName") == playerName)
                return &entry;
        return nullptr;
    }

    std::vector<NameKeyDictionary> sides;
    std::vector<std::string> log;
    bool scriptsReadable = true;
    int32_t sideCountOverride = -1;
};

class RecordingLoadScreen : public LoadScreen {
public:
    RecordingLoadScreen(std::vector<int32_t>& steps, std::vector<std::string>& log) : m_steps(steps), m_log(log) {}
    ~RecordingLoadScreen() override { m_log.push_back("load screen gone"); }
    void init(const GameInfo* setup) override
    {
        m_log.push_back(setup != nullptr ? "load screen init setup" : "load screen init");
    }
    void update(int32_t step) override { m_steps.push_back(step); }

private:
    std::vector<int32_t>& m_steps;
    std::vector<std::string>& m_log;
};

// The harness's fake players stand for the players made from the sides: side "playerN" is fake
// player N (the harness names them so), every other one is not made.
class FakeStartServices : public GameStartServices {
public:
    explicit FakeStartServices(FakePlayerList& players) : m_players(players) {}

    GameInfo* networkGameInfo() override { return networkSetup; }
    GameInfo* replayGameInfo() override { return replaySetup; }
    GameInfo* skirmishGameInfo() override { return skirmishSetup; }
    MapDecorationDetail mapDecorationDetail() override { return decorationDetail; }
    GameInfo* challengeGameInfo() override { return challengeSetup; }
    bool hasCurrentCampaign() override { return campaign; }
    bool isChallengeCampaign() override { return challenge; }
    bool isInSaveFolder(const AsciiString& path) override { return std::string(path.str()) == saveFolderPath; }
    AsciiString currentMapPath() override { return AsciiString(currentMap.c_str()); }
    void setCurrentMapPath(const AsciiString& path) override { currentMap = path.str(); }

    int32_t factionCount() override { return static_cast<int32_t>(factions.size()); }
    const StartFaction* faction(int32_t index) override
    {
        return index >= 0 && index < factionCount() ? &factions[static_cast<std::size_t>(index)] : nullptr;
    }

    // The map's strings go to the string table, as the engine's own services do.
    void loadMapStrings(const AsciiString& path) override
    {
        if (TheGameText != nullptr)
            TheGameText->loadMapStrings(path);
    }
    void resetTeamFactory() override { log.push_back("teams reset"); }
    void createPlayersFromSides() override { log.push_back("players from sides"); }
    Team* findTeamByName(const AsciiString& name) override
    {
        for (int32_t i = 0; i < m_players.getPlayerCount(); ++i)
            if ("teamplayer" + std::to_string(i) == name.str())
                return m_players.player(i).getDefaultTeam();
        return nullptr;
    }
    void activateTeam(Team&) override {}
    void onStructureCompleted(Player& player, Object& structure) override
    {
        log.push_back("structure " + std::to_string(player.getPlayerIndex()) + " " +
                      structure.getTemplate()->getName().str());
    }
    void onUnitProduced(Player& player, Object& unit) override
    {
        log.push_back("unit " + std::to_string(player.getPlayerIndex()) + " " + unit.getTemplate()->getName().str());
    }
    void playersNewGame() override { log.push_back("players new game"); }
    void addSkillPoints(Player& player, int32_t points) override
    {
        log.push_back("skill points " + std::to_string(player.getPlayerIndex()) + " " + std::to_string(points));
    }
    void addTree(const ThingTemplate& thing, const Coord3D&, float) override
    {
        log.push_back(std::string("tree ") + thing.getName().str());
    }
    void addTerrainProp(const ThingTemplate& thing, const Coord3D&, float) override
    {
        log.push_back(std::string("prop ") + thing.getName().str());
    }
    std::unique_ptr<LoadScreen> makeLoadScreen(LoadScreen::Kind kind) override
    {
        log.push_back("load screen " + std::to_string(kind));
        return std::make_unique<RecordingLoadScreen>(progress, log);
    }
    void lookAt(const Coord3D& position) override { camera = position; }
    void fadeInScreen() override { log.push_back("fade"); }
    void enterGame(int32_t mode) override { log.push_back("enter game " + std::to_string(mode)); }
    void networkLoadComplete() override { log.push_back("network loaded"); }

    std::vector<StartFaction> factions;
    GameInfo* networkSetup = nullptr;
    GameInfo* replaySetup = nullptr;
    GameInfo* skirmishSetup = nullptr;
    GameInfo* challengeSetup = nullptr;
    MapDecorationDetail decorationDetail;
    bool campaign = false;
    bool challenge = false;
    std::string saveFolderPath;
    std::string currentMap;
    std::vector<std::string> log;
    std::vector<int32_t> progress;
    Coord3D camera{-1.0f, -1.0f, -1.0f};

private:
    FakePlayerList& m_players;
};

// Ring searches find the spot at the middle radius east of the centre.
class RingSpotPartition : public RecordingPartition {
public:
    bool findClearPositionInRings(const Coord3D* centre, const SpotSearchOptions* options, Coord3D* result) override
    {
        searches.push_back(*options);
        *result = *centre;
        result->x += (options->minRadius + options->maxRadius) / 2.0f;
        return true;
    }
    std::vector<SpotSearchOptions> searches;
};

// The logic harness with the terrain logic over maps written into a temporary folder, which is also
// the game file system's only source, and the start's fakes in their slots.
class StartFixture {
public:
    StartFixture()
    {
        m_local = std::make_unique<LocalFileSystem>(folder.path());
        TheLocalFileSystem = m_local.get();
        TheArchiveFileSystem = &m_archives;
        TheFileSystem = &m_fileSystem;
        m_previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        TheTerrainLogic = &terrain;
        TheThingTerrain = &terrain;
        ThePartitionManager = &partition;
        TheSidesList = &sides;
        TheGameStartServices = &services;
        TheMultiplayerSettings = &multiplayer;
        TheMessageStream = &stream;
        for (const char* name : {"Red", "Blue", "Green", "Gold"})
            multiplayer.newColorDefinition()->tooltipName = name;
        for (int i = 0; i < MAX_SLOTS; ++i)
            setup.attachSlot(i, &slots[static_cast<std::size_t>(i)]);
        setup.enterSetup();
        setup.setLocalAddress(1);
        setup.setMap(AsciiString("Maps\\Test\\Test.map"));
    }
    ~StartFixture()
    {
        // A start stopped half-way keeps its load screen: it goes while the services it reports to
        // still exist (no load screen is made without a game mode).
        harness.logic.setGameMode(GAME_NONE);
        harness.logic.createLoadScreen(false);
        harness.logic.reset();
        TheGameInfo = nullptr;
        TheSidesList = nullptr;
        TheGameStartServices = nullptr;
        TheMultiplayerSettings = nullptr;
        TheMessageStream = nullptr;
        TheRecorder = nullptr;
        TheNetwork = nullptr;
        ThePartitionManager = &harness.partition;
        TheTerrainLogic = &harness.terrain;
        TheThingTerrain = &harness.terrain;
        TheWritableGlobalData = m_previousGlobal;
        TheFileSystem = nullptr;
        TheArchiveFileSystem = nullptr;
        TheLocalFileSystem = nullptr;
    }
    StartFixture(const StartFixture&) = delete;
    StartFixture& operator=(const StartFixture&) = delete;

    // Writes the map under "Maps\Test\Test.map" and makes it the map of the next game.
    void useMap(const MapWriter& map)
    {
        folder.makeFolder("Maps/Test");
        map.writeFile(folder.path("Maps/Test/Test.map"));
        global.mapName = AsciiString("Maps\\Test\\Test.map");
    }
    // A slot with a player: a human for SLOT_PLAYER, a computer otherwise; slot i has address i + 1
    // (slot 0 is this machine's unless the setup's local address changes).
    GameSlot& slot(int index, int32_t state, int32_t team = -1, int32_t start = -1, int32_t faction = 0,
                   const char16_t* name = u"Player")
    {
        GameSlot& entry = slots[static_cast<std::size_t>(index)];
        entry.setState(state, UnicodeString(name), static_cast<uint32_t>(index + 1));
        entry.setTeam(team);
        entry.setPlayerTemplate(faction);
        entry.setStartPosition(start);
        entry.setColor(index);
        return entry;
    }
    // Both phases of a new game in `mode`.
    void startGame(int32_t mode)
    {
        harness.logic.setGameMode(mode);
        harness.logic.startNewGame(false);
        harness.logic.startNewGame(false);
    }
    // The messages the start posted, by type.
    std::vector<int32_t> postedMessages()
    {
        std::vector<int32_t> types;
        for (GameMessage* message = stream.getFirstMessage(); message != nullptr; message = message->next())
            types.push_back(message->getType());
        return types;
    }

    LogicTestHarness harness;
    TempFolder folder;
    GlobalData global;
    Y3DTerrainLogic terrain;
    RingSpotPartition partition;
    RecordingSidesList sides;
    FakeStartServices services{harness.players};
    MultiplayerSettings multiplayer;
    MessageStream stream;
    GameInfo setup;
    std::array<GameSlot, MAX_SLOTS> slots;

private:
    GlobalData* m_previousGlobal = nullptr;
    std::unique_ptr<LocalFileSystem> m_local;
    ArchiveFileSystem m_archives;
    FileSystem m_fileSystem;
};

} // namespace Tests
