#pragma once
// A skirmish on the sample map with two sides, started as the game starts one: the real sides list,
// player list, team factory and faction store over the start fixture's recording fakes. A human
// (slot 0, "SampleBlue", this machine's) plays a computer (slot 1, "SampleRed").
//
// ORVANE_SAMPLE_DATA names the source tree's sample data; the test target defines it.

#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/StartTestFakes.h"
#include "Tools/MapWriter/ChunkFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tests {

// The start's players, teams and factions come from the real player list, team factory and
// faction store; everything else stays with the recording fakes.
class RealListsStartServices : public FakeStartServices {
public:
    RealListsStartServices(FakePlayerList& fakes, GamePlayerList& players, GameTeamFactory& teams)
        : FakeStartServices(fakes), m_players(players), m_teams(teams)
    {}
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
        std::filesystem::copy_file(ORVANE_SAMPLE_DATA "/Maps/TwoSides/TwoSides.map",
                                   folder.path("Maps/TwoSides/TwoSides.map"));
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

} // namespace Tests
