#pragma once
// The engine's own game-start services (TheGameStartServices): what a new-game start asks of the
// subsystems around the logic. Each service forwards to its subsystem when that exists (the string
// table, the game client, the tactical view, the player-template store, the player list, the team
// factory, the recorder, the campaign manager, the challenge personas); every other hook keeps the base's do-nothing answer
// until its subsystem is built.

#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/System/SimulationThread.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Menus/LoadScreens.h"
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/GameClient/TerrainVisual.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"
#include "GameEngine/GameLogic/System/GameState.h"

#include <memory>

#include <vector>

class EngineStartServices final : public GameStartServices {
public:
    // The map's own strings go to the string table.
    void loadMapStrings(const AsciiString& path) override
    {
        if (TheGameText != nullptr)
            TheGameText->loadMapStrings(path);
    }
    // The client's warm-up for the time of day: models, the command bar's and the particles' textures.
    void preloadAssets(int32_t timeOfDay) override
    {
        if (TheGameClient != nullptr)
            TheGameClient->warmUpAssets(timeOfDay);
    }
    // The other players learn that this machine finished loading the match.
    void networkLoadComplete() override
    {
        if (TheNetwork != nullptr)
            TheNetwork->loadProgressComplete();
    }
    // Every drawable learns that the game started.
    void drawablesGameStarted() override
    {
        if (TheGameClient != nullptr)
            TheGameClient->notifyDrawablesGameStarted();
    }

    // The radar takes the new map's extent and terrain.
    void radarNewMap() override
    {
        if (TheRadar != nullptr)
            TheRadar->newMap(TheTerrainLogic);
    }

    // The tactical view: its reset, and the camera on the start position.
    void resetCamera() override
    {
        if (TheTacticalView != nullptr)
            TheTacticalView->reset();
    }
    void lookAt(const Coord3D& position) override
    {
        if (TheTacticalView != nullptr)
            TheTacticalView->lookAt(position);
    }

    // The player templates as the start needs them, in store order.
    int32_t factionCount() override
    {
        refreshFactions();
        return static_cast<int32_t>(m_factions.size());
    }
    const StartFaction* faction(int32_t index) override
    {
        refreshFactions();
        return index >= 0 && index < static_cast<int32_t>(m_factions.size())
                   ? &m_factions[static_cast<std::size_t>(index)]
                   : nullptr;
    }
    int32_t findFaction(const AsciiString& name) override
    {
        return ThePlayerTemplateStore != nullptr ? ThePlayerTemplateStore->indexOfName(name) : -1;
    }

    // The teams: the factory starts empty for each game; the start finds teams by prototype name
    // and activates them.
    void resetTeamFactory() override
    {
        if (TheTeamFactory != nullptr)
            TheTeamFactory->reset();
    }
    Team* findTeamByName(const AsciiString& name) override
    {
        return TheTeamFactory != nullptr ? TheTeamFactory->findOrCreateTeam(name) : nullptr;
    }
    void activateTeam(Team& team) override
    {
        if (auto* made = dynamic_cast<GameTeam*>(&team))
            made->setActive();
    }

    // The replay's setup, held by the recorder.
    // The map's props go to the terrain visual (trees wait for their draw module).
    void addTerrainProp(const ThingTemplate& thing, const Coord3D& position, float angle) override
    {
        if (TheTerrainVisual != nullptr)
            TheTerrainVisual->addProp(&thing, &position, angle);
    }
    GameInfo* replayGameInfo() override
    {
        ReplayRecorder* recorder = theReplayRecorder();
        return recorder != nullptr ? recorder->getReplayGameInfo() : nullptr;
    }
    // The skirmish setup of the game being started (a test's headless match sets one; null when none).
    GameInfo* skirmishGameInfo() override { return m_skirmish; }
    void setSkirmishGameInfo(GameInfo* setup) { m_skirmish = setup; }
    // Starts the skirmish of `setup` (its slots and map filled in) with `seed` as the skirmish
    // screen does: the seed goes into the setup and every generator, the setup becomes the start's
    // (it must outlive the game), and the new-game message of mode 2 is queued.
    void startSkirmish(GameInfo& setup, int32_t seed)
    {
        setup.setSeed(seed);
        setup.startGame(0);
        seedRandom(static_cast<uint32_t>(seed));
        setSkirmishGameInfo(&setup);
        if (TheWritableGlobalData != nullptr)
            TheWritableGlobalData->pendingMapName = setup.getMap();
        if (TheMessageStream == nullptr)
            return;
        GameMessage* newGame = TheMessageStream->newMessage(MSG_NEW_GAME);
        newGame->pushInteger(GAME_SKIRMISH);
        newGame->pushInteger(1);
        newGame->pushInteger(0);
        newGame->pushInteger(30);
    }
    // A save game's load makes the setup it reads (kept until destroyed or replaced).
    GameInfo* makeSkirmishGameInfo() override
    {
        m_ownedSkirmish = std::make_unique<SkirmishGameInfo>();
        m_ownedSkirmish->reset();
        m_ownedSkirmish->closeAllSlots();
        m_skirmish = m_ownedSkirmish.get();
        return m_skirmish;
    }
    void destroySkirmishGameInfo() override
    {
        m_skirmish = nullptr;
        m_ownedSkirmish.reset();
    }

    // The game state: the map the game was first started from, and the save folder.
    void setCurrentMapPath(const AsciiString& path) override
    {
        if (TheGameState != nullptr)
            TheGameState->info().pristineMapPath = path;
    }
    AsciiString currentMapPath() override
    {
        return TheGameState != nullptr ? TheGameState->info().pristineMapPath : AsciiString();
    }
    bool isInSaveFolder(const AsciiString& path) override
    {
        return TheGameState != nullptr && TheGameState->isInSaveFolder(path);
    }
    uint32_t nextDrawableId() override
    {
        return TheGameClient != nullptr ? static_cast<uint32_t>(TheGameClient->nextDrawableId()) : 0;
    }
    void setNextDrawableId(uint32_t id) override
    {
        if (TheGameClient != nullptr)
            TheGameClient->setNextDrawableId(static_cast<DrawableID>(id));
    }
    // The setup of the network game the lobby started (not owned; null outside one).
    GameInfo* networkGameInfo() override { return m_network; }
    void setNetworkGameInfo(GameInfo* setup) { m_network = setup; }

    // The campaign being played, from the campaign manager.
    bool hasCurrentCampaign() override
    {
        return TheCampaignManager != nullptr && TheCampaignManager->currentCampaign() != nullptr;
    }
    bool isChallengeCampaign() override
    {
        return TheCampaignManager != nullptr && TheCampaignManager->isChallengeCampaign();
    }
    void clearCampaignPending() override
    {
        if (TheCampaignManager != nullptr)
            TheCampaignManager->setCampaignPending(false);
    }
    void clearCampaignVictorious() override
    {
        if (TheCampaignManager != nullptr)
            TheCampaignManager->setVictorious(false);
    }
    GameInfo* challengeGameInfo() override
    {
        return TheCampaignManager != nullptr ? TheCampaignManager->challengeGameInfo() : nullptr;
    }

    // The menus' load screen of the kind; none where nothing is drawn on this thread: without a
    // window manager or a display, and while the logic runs on its own thread (the main thread
    // alone draws).
    std::unique_ptr<LoadScreen> makeLoadScreen(LoadScreen::Kind kind) override
    {
        if (TheWindowManager == nullptr || TheDisplay == nullptr ||
            (TheSimulationThread != nullptr && TheSimulationThread->enabled()))
            return nullptr;
        return makeMenuLoadScreen(kind);
    }

    // The players of the sides list.
    void createPlayersFromSides() override
    {
        if (ThePlayerList != nullptr)
            ThePlayerList->newGame();
    }

private:
    // Copies of the store's records (the store changes only while definitions load).
    void refreshFactions()
    {
        const int32_t count = ThePlayerTemplateStore != nullptr ? ThePlayerTemplateStore->templateCount() : 0;
        if (static_cast<int32_t>(m_factions.size()) == count &&
            (count == 0 || m_factions.front().name == ThePlayerTemplateStore->templateAt(0)->getName()))
            return;
        m_factions.clear();
        for (int32_t i = 0; i < count; ++i) {
            const PlayerTemplate* entry = ThePlayerTemplateStore->templateAt(i);
            StartFaction made;
            made.name = entry->getName();
            made.startingBuilding = entry->getStartingBuilding();
            for (int32_t unit = 0; unit < StartFaction::STARTING_UNITS; ++unit)
                made.startingUnits[static_cast<std::size_t>(unit)] = entry->getStartingUnit(unit);
            made.oldFaction = entry->isOldFaction();
            // The challenge persona of the template (the first naming it), when there is one.
            const GeneralPersona* persona =
                TheChallengeValdors != nullptr ? TheChallengeValdors->findPersonaByTemplate(made.name) : nullptr;
            made.hasUnplayablePersona = persona != nullptr && !persona->m_startsEnabled;
            m_factions.push_back(made);
        }
    }

    std::vector<StartFaction> m_factions;
    GameInfo* m_skirmish = nullptr;
    std::unique_ptr<SkirmishGameInfo> m_ownedSkirmish;
    GameInfo* m_network = nullptr;
};
