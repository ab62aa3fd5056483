// A skirmish on the sample map with two sides, started as the game starts one (the real sides list,
// player list and team factory), saved and loaded: it continues with the unsaved run's checksums and
// its player list and team factory save again to the same bytes.

#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/MatchSave.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/StartTestFakes.h"
#include "Tools/MapWriter/ChunkFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace Tests;

// The start's players, teams and factions come from the real player list, team factory and
// faction store; everything else stays with the recording fakes.
class RealListsStartServices : public FakeStartServices {
public:
    RealListsStartServices(FakePlayerList& fakes, GamePlayerList& players, GameTeamFactory& teams)
        : FakeStartServices(fakes), m_players(players), m_teams(teams)
    {
    }
    int32_t findFaction(const AsciiString& name) override { return ThePlayerTemplateStore->indexOfName(name); }
    void resetTeamFactory() override { m_teams.reset(); }
    Team* findTeamByName(const AsciiString& name) override { return m_teams.findOrCreateTeam(name); }
    void activateTeam(Team& team) override { dynamic_cast<GameTeam&>(team).setActive(); }
    void createPlayersFromSides() override { m_players.newGame(); }

private:
    GamePlayerList& m_players;
    GameTeamFactory& m_teams;
};

// A human (slot 0, "SampleBlue") against a computer (slot 1, "SampleRed") on the sample map.
class SampleSkirmish : public StartFixture {
public:
    SampleSkirmish()
    {
        harness.load(logicObjectTypes());
        for (const char* file : {"/Data/INI/Default/PlayerTemplate.ini", "/Data/INI/PlayerTemplate.ini"})
            EXPECT_EQ(loadDefinitions(readFileText(std::string(ORVANE_SAMPLE_DATA) + file)), "") << file;
        for (int32_t i = 0; i < store.templateCount(); ++i) {
            StartFaction faction;
            faction.name = store.templateAt(i)->getName();
            services.factions.push_back(faction);
        }
        ThePlayerList = &players;
        TheTeamFactory = &teams;
        TheSidesList = &sides;
        TheGameStartServices = &realServices;

        folder.makeFolder("Maps/TwoSides");
        std::filesystem::copy_file(ORVANE_SAMPLE_DATA "/Maps/TwoSides/TwoSides.map", folder.path("Maps/TwoSides/TwoSides.map"));
        global.mapName = AsciiString("Maps\\TwoSides\\TwoSides.map");
        setup.setMap(global.mapName);
        folder.makeFolder("Data/Scripts");
        ChunkFileWriter scripts;
        scripts.openChunk("PlayerScriptsList", 1);
        scripts.closeChunk();
        std::ofstream(folder.path("Data/Scripts/MultiplayerScripts.scb"), std::ios::binary) << scripts.finish();

        slot(0, SLOT_PLAYER, -1, -1, store.indexOfName(AsciiString("SampleBlue")));
        GameSlot& computer = slot(1, SLOT_MED_AI, -1, -1, store.indexOfName(AsciiString("SampleRed")));
        computer.setComputerKind(COMPUTER_KIND_NEW);
        realServices.skirmishSetup = &setup;
        realServices.factions = services.factions;
    }
    ~SampleSkirmish()
    {
        harness.logic.setGameMode(GAME_NONE);
        harness.logic.createLoadScreen(false);
        harness.logic.reset();
        teams.clear();
        TheGameStartServices = &services;
    }

    void start(bool loadingSave)
    {
        harness.logic.setGameMode(GAME_SKIRMISH);
        harness.logic.startNewGame(loadingSave);
        if (!loadingSave)
            harness.logic.startNewGame(false);
    }
    // Each frame the human earns what a script would give it; `states` gets the frame's CRC and
    // the player list's block (money is saved, not checksummed).
    struct FrameState {
        uint32_t crc;
        std::vector<uint8_t> playerBlock;
        bool operator==(const FrameState&) const = default;
    };
    void runTo(uint32_t frame, std::vector<FrameState>* states = nullptr)
    {
        while (harness.logic.getFrame() < frame) {
            if (harness.logic.getFrame() % 10 == 0)
                players.playerAt(1)->depositMoney(harness.logic.getFrame(), false);
            harness.runFrame();
            players.updateTeams();
            if (states != nullptr)
                states->push_back({harness.logic.getCRC(), playerBlock()});
        }
    }
    // The blocks in the game's order: teams, players, then the logic.
    std::vector<uint8_t> teamBlock()
    {
        SaveMemoryXfer out;
        out.xferSnapshot(&teams);
        return out.bytes();
    }
    std::vector<uint8_t> playerBlock()
    {
        SaveMemoryXfer out;
        out.xferSnapshot(&players);
        return out.bytes();
    }

    PlayerTemplateStore store;
    SidesList sides;
    GamePlayerList players;
    GameTeamFactory teams;
    RealListsStartServices realServices{harness.players, players, teams};
};

TEST(TeamsResume, SavedSkirmishContinuesWithTheSameCRCs)
{
    constexpr uint32_t SAVE_FRAME = 30;
    constexpr uint32_t LAST_FRAME = 120;
    std::vector<uint8_t> teamBytes;
    std::vector<uint8_t> playerBytes;
    std::vector<uint8_t> logicBytes;
    std::vector<SampleSkirmish::FrameState> uninterrupted;
    {
        SampleSkirmish game;
        game.start(false);
        // The neutral player, the two slots' players and the replay observer.
        ASSERT_EQ(game.players.getPlayerCount(), 4);
        EXPECT_FALSE(game.players.playerAt(1)->isComputerPlayer());
        EXPECT_TRUE(game.players.playerAt(2)->isSkirmishAIPlayer());
        // Objects whose state changes every frame, on both players' default teams.
        for (int i = 0; i < 2; ++i)
            game.harness.create("Ticker", game.players.playerAt(1)->getDefaultTeam());
        game.harness.create("Clock", game.players.playerAt(2)->getDefaultTeam());
        game.runTo(SAVE_FRAME);
        teamBytes = game.teamBlock();
        playerBytes = game.playerBlock();
        logicBytes = saveMatch(game.harness.logic);
        game.runTo(LAST_FRAME, &uninterrupted);
    }
    SampleSkirmish game;
    game.start(true);
    LoadMemoryXfer teamsIn(teamBytes);
    teamsIn.xferSnapshot(&game.teams);
    LoadMemoryXfer playersIn(playerBytes);
    playersIn.xferSnapshot(&game.players);
    loadMatch(game.harness, logicBytes);
    EXPECT_EQ(game.teamBlock(), teamBytes);
    EXPECT_EQ(game.playerBlock(), playerBytes);
    std::vector<SampleSkirmish::FrameState> resumed;
    game.runTo(LAST_FRAME, &resumed);
    ASSERT_EQ(resumed.size(), uninterrupted.size());
    for (std::size_t i = 0; i < resumed.size(); ++i)
        ASSERT_TRUE(resumed[i] == uninterrupted[i]) << "frame " << SAVE_FRAME + 1 + i;
}

} // namespace
