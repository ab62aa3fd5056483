// The lobby's match start: the remembered choices, one start record for every peer, the match's
// network with the lobby's game transport and keys, the map transfer and the new game; and the
// network's end when the player leaves a running match.

#include "GameEngine/Network/Lobby/GameLobby.h"

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Network/Lobby/LobbyMatchStart.h"
#include "GameEngine/Network/Lobby/LobbyMessageKinds.h"
#include "GameEngine/Network/Lobby/LobbyScreens.h"
#include "GameEngine/Network/Lobby/MapTransfer.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngine/Settings/SettingsStore.h"

namespace {

// Stays null until setLobbyMatchStart is called, and startGame then refuses to start. The pointer
// is borrowed: nothing here deletes it, so the object must outlive its use or be replaced with
// null first.
LobbyMatchStart* installedMatchStart = nullptr;

constexpr int DefaultReturnWindowSeconds = 300;

} // namespace

LobbyMatchStart* lobbyMatchStart()
{
    return installedMatchStart;
}

void setLobbyMatchStart(LobbyMatchStart* start)
{
    installedMatchStart = start;
}

// Needs a current game, which startGame has checked. Everyone's template and color are saved, but
// the map and the rules only at the host, since a member's record holds the host's choices.
void GameLobby::rememberStartChoices()
{
    const GameSlot* own = m_currentGame->slotAt(m_currentGame->getLocalSlot());
    if (own != nullptr) {
        setPlayerTemplate(false, own->getPlayerTemplate());
        setPlayerColor(false, own->getColor());
    }
    if (isLocalHostGame(m_currentGame)) {
        setPreferredMap(false, m_currentGame->getMap());
        // The setting is a plain yes or no, so any limit other than 0 is saved as true.
        setSuperweaponRestrict(false, m_currentGame->getSuperweaponRestriction() != 0);
        setStartingCash(false, m_currentGame->getStartingMoney().countMoney());
        setGracePeriod(false, m_currentGame->getGracePeriodMinutes());
        setMaxZoom(false, m_currentGame->getMaxZoom());
    }
    saveUserSettings();
}

bool GameLobby::becomeStartRecord()
{
    // Host and members start from the text's reading of the setup, so names and values are cut and
    // converted alike on every peer (and in the replays).
    const AsciiString text = formatGameInfoText(m_currentGame);
    // The local address belongs to this machine and not to the shared setup, so it is kept aside
    // and put back after the reset and the parse, even when the parse fails. The text must be made
    // before enterSetup starts the record afresh.
    const uint32_t localAddress = m_currentGame->getLocalAddress();
    m_currentGame->enterSetup();
    const bool parsed = parseGameInfoText(m_currentGame, text.str());
    m_currentGame->setLocalAddress(localAddress);
    if (!parsed)
        logFormat(LogCategory::Net, LogLevel::Error,
                  "lobby: the match's setup text does not read back; the match is not started");
    return parsed;
}

void GameLobby::startGame()
{
    if (m_currentGame == nullptr)
        return;
    // The host logs its own revision and a member the last one it heard, so logs from two peers
    // can be compared.
    logFormat(LogCategory::Net, LogLevel::Info, "lobby: the match starts with setup revision %u",
              isHost() ? m_hostState.revision : m_lastHostSetupSequence);
    rememberStartChoices();
    m_lobbyScreenActive = false;
    // A network left from an earlier match is drained and freed before m_network is filled again.
    deleteMatchNetwork();

    LobbyMatchStart* start = lobbyMatchStart();
    if (start == nullptr)
        logFormat(LogCategory::Net, LogLevel::Error, "lobby: no match start is installed; the match is not started");
    // Each stage runs only if the one before it succeeded. Any failure falls through to the return
    // to the lobby below.
    bool ready = start != nullptr && becomeStartRecord();
    if (ready) {
        m_network = start->makeNetwork();
        ready = m_network != nullptr;
    }
    if (ready) {
        m_network->init();
        // With a game transport from the lobby the network goes on using it under the player's
        // lobby id. Without one the network opens its own on the bind address.
        std::unique_ptr<Transport> transport = takeGameTransport();
        if (transport) {
            m_network->setLocalAddress(m_localId, m_gamePort);
            // release() hands the transport to the network, so the lobby must not free it
            // afterwards.
            m_network->attachTransport(transport.release());
        } else {
            m_network->setLocalAddress(m_bindAddress, m_gamePort);
            m_network->initTransport();
        }
        // Keys, key pair and match record are put in place before setupFromGameInfo reads the
        // game.
        m_peerTable.exportKeysToGame(*m_currentGame);
        m_currentGame->setLocalKeyPair(reinterpret_cast<const uint8_t*>(&m_identityKeys));
        TheGameInfo = m_currentGame;
        start->setMatchRecord(m_currentGame);
        m_network->setupFromGameInfo(m_currentGame);
        m_network->setReturnWindow(uint32_t(getSettingInt("Network.ReturnWindow", DefaultReturnWindowSeconds)));
        TheNetwork = m_network.get();
        writeRejoinRecord();
        start->endRunningGame();
        ready = transferMapToPlayers(*m_currentGame, *m_network, screens(), m_clock);
        // The refresh lets the cache see a map file that has just arrived. Without it the lookup
        // below could miss the map and the start would fail.
        if (TheMapCache != nullptr)
            TheMapCache->refresh();
        ready = ready && TheMapCache != nullptr && TheMapCache->entryForPath(m_currentGame->getMap().str()) != nullptr;
    }
    if (ready) {
        m_currentGame->startGame(0);
        // Only the host stamps a start time; members hold 0.
        m_matchStartTime = isHost() ? stampTime(now()) : 0;
        if (TheWritableGlobalData != nullptr) {
            // The map name is set before postNewGame asks for the new game.
            TheWritableGlobalData->pendingMapName = m_currentGame->getMap();
            TheWritableGlobalData->useFPSLimit = false;
        }
        start->postNewGame();
        // The seed comes from the shared record, so every peer's logic random numbers begin alike.
        seedLogicRandom(uint32_t(m_currentGame->getSeed()));
        return;
    }

    // Back to the lobby: the map did not reach everyone (or the match could not be set up).
    onPlayerLeft(m_playerName);
    LANGameInfo* game = m_currentGame;
    withdrawMatchRecord(game);
    m_currentGame = nullptr;
    m_games.removeGame(game);
    m_inLobby = true;
    m_lobbyScreenActive = true;
    // TheNetwork points at the object m_network owns, so it is cleared before the object goes.
    clearSingleton(TheNetwork, m_network.get());
    m_network.reset();
    m_localId = defaultLocalAddress();
    dropGameTransport();
    resetSession();
    showChatLine(UnicodeString(), 0, gameText("GUI:CouldNotTransferMap"), ChatKindSystem);
}

void GameLobby::withdrawMatchRecord(LANGameInfo* game)
{
    // Withdraws only the record that is installed, leaving another game's alone. The null test
    // keeps a null game from matching an empty TheGameInfo.
    if (TheGameInfo == game && game != nullptr) {
        TheGameInfo = nullptr;
        if (LobbyMatchStart* start = lobbyMatchStart())
            start->setMatchRecord(nullptr);
    }
}

void GameLobby::deleteMatchNetwork()
{
    if (!m_network)
        return;
    // What the player sent last (his leave above all) goes out before the network does.
    const uint32_t begin = m_clock.multimediaTimeMs();
    // The wait ends when the queues are empty or LeaveDrainMs has passed, so a peer that no longer
    // answers cannot hold the player here.
    while (!m_network->areAllQueuesEmpty() &&
           Os::elapsedMilliseconds(m_clock.multimediaTimeMs(), begin) < LeaveDrainMs) {
        m_network->update();
        m_clock.sleepMilliseconds(LeaveDrainPassMs);
    }
    clearSingleton(TheNetwork, m_network.get());
    m_network.reset();
}
