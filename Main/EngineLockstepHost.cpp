/*
 * Answers the lockstep layer's questions and passes its events on to the engine's global
 * subsystems. Pointers are read afresh on each call, so subsystems may come and go while the one
 * host stays; an absent one gives null, an empty value or no action. What the host keeps itself is
 * the local slot, the settings copy and the disconnect menu with its factory. In-game messages
 * take a detour through a stateless target object that finds the interface again for each message.
 */
#include "Main/EngineLockstepHost.h"

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Network/Lobby/GameLobby.h"

#include <algorithm>
#include <cstdio>

Os::Clock& EngineLockstepHost::clock()
{
    return engineClock();
}

uint32_t EngineLockstepHost::logicFrame() const
{
    // Zero stands both for the first frame and for no game logic, so callers cannot tell the two
    // apart.
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

MessageStream* EngineLockstepHost::messageStream()
{
    return TheMessageStream;
}

CommandList* EngineLockstepHost::commandList()
{
    return TheCommandList;
}

GameInfo* EngineLockstepHost::gameInfo()
{
    return TheGameInfo;
}

std::optional<LockstepSetupSlot> EngineLockstepHost::setupSlot(int slot)
{
    // One null check covers both a missing game record and a slot number for which the record has
    // no slot.
    const GameSlot* record = TheGameInfo != nullptr ? TheGameInfo->slotAt(slot) : nullptr;
    if (record == nullptr)
        return std::nullopt;
    LockstepSetupSlot setup;
    setup.human = record->isHumanPlayer();
    setup.muted = record->isMuted();
    setup.name = record->getName();
    setup.address = record->getAddress();
    setup.port = record->getPort();
    setup.observer = record->getPlayerTemplate() == PLAYERTEMPLATE_OBSERVER;
    // The key stays unset when the game has none for this slot. The array is emplaced first
    // because its size sets how many bytes are copied, so the source must hold at least that many.
    if (const uint8_t* keys = TheGameInfo->pairKey(slot)) {
        setup.pairKey.emplace();
        std::copy(keys, keys + setup.pairKey->size(), setup.pairKey->begin());
    }
    return setup;
}

std::optional<LockstepPlayer> EngineLockstepHost::slotPlayer(int slot)
{
    if (ThePlayerList == nullptr)
        return std::nullopt;
    // Slot 3 is looked up as "player3". The match goes by name because a player's position in the
    // list need not equal the slot number.
    char name[16];
    std::snprintf(name, sizeof(name), "player%d", slot);
    for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i) {
        const Player* player = ThePlayerList->getNthPlayer(i);
        if (player != nullptr && player->getPlayerName() == AsciiString(name))
            return LockstepPlayer{player->isInPlay(), player->getPlayerColor()};
    }
    return std::nullopt;
}

bool EngineLockstepHost::localPlayerInPlay()
{
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    // Without a player list or a local player the answer is false, the same as for a player who is
    // out of the game.
    return local != nullptr && local->isInPlay();
}

UnicodeString EngineLockstepHost::networkPlayerName(int slot)
{
    // Goes through setupSlot, so the name comes from the game record and not from the player list;
    // an unknown slot gives an empty name.
    const std::optional<LockstepSetupSlot> record = setupSlot(slot);
    return record ? record->name : UnicodeString();
}

void EngineLockstepHost::setLoadProgress(int slot, int32_t percent)
{
    if (TheGameLogic != nullptr)
        TheGameLogic->onNetworkLoadProgress(slot, percent);
}

void EngineLockstepHost::setPlayerLoaded(int slot)
{
    if (TheGameLogic != nullptr)
        TheGameLogic->onNetworkLoadComplete(slot);
}

void EngineLockstepHost::stopWaitingForLoad()
{
    if (TheGameLogic != nullptr)
        TheGameLogic->stopWaitingForNetworkLoads();
}

RecorderClass* EngineLockstepHost::recorder()
{
    return TheRecorder;
}

void EngineLockstepHost::markReplayDisconnect(int slot)
{
    if (ReplayRecorder* replay = theReplayRecorder())
        replay->markDisconnect(slot);
}

// Each step checks its own subsystem, so a missing one does not keep the others from running; the
// log line is written in every case.
void EngineLockstepHost::reportCRCMismatch()
{
    logText(LogCategory::Net, LogLevel::Error, "The players' game states differ (checksum mismatch)");
    // The game ends 120 frames later; the replay being written is marked. No script result window
    // opens over the mismatch screen. (No window manager shows the mismatch screen yet.)
    if (TheScriptActions != nullptr)
        TheScriptActions->suppressWindows();
    if (TheScriptEngine != nullptr)
        TheScriptEngine->beginEndOfGameCountdown();
    if (ReplayRecorder* replay = theReplayRecorder())
        replay->markDesync();
}

float EngineLockstepHost::displayFrameRate()
{
    return TheDisplay != nullptr ? TheDisplay->averageFps() : 0.0f;
}

const LockstepNetworkSettings& EngineLockstepHost::networkSettings()
{
    // Copied again on each call, so changed global data takes effect at the next one. Without
    // global data the previous values remain. The returned reference points at this member, so a
    // later call changes what an earlier caller sees.
    if (const GlobalData* data = TheWritableGlobalData) {
        m_settings.fpsHistoryLength = data->networkFPSHistoryLength;
        m_settings.latencyHistoryLength = data->networkLatencyHistoryLength;
        m_settings.runAheadMetricsTime = data->networkRunAheadMetricsTime;
        m_settings.cushionHistoryLength = data->networkCushionHistoryLength;
        m_settings.runAheadSlack = data->networkRunAheadSlack;
        m_settings.keepAliveDelay = data->networkKeepAliveDelay;
        m_settings.disconnectTime = data->networkDisconnectTime;
        m_settings.playerTimeoutTime = data->networkPlayerTimeoutTime;
        m_settings.disconnectScreenNotifyTime = data->networkDisconnectScreenNotifyTime;
    }
    // The frame limit comes from the running engine and not from the global data, so it is
    // refreshed on its own.
    if (TheGameEngine != nullptr)
        m_settings.framesPerSecondLimit = TheGameEngine->getFramesPerSecondLimit();
    return m_settings;
}

UnicodeString EngineLockstepHost::fetchText(const char* label)
{
    if (TheGameText != nullptr)
        return TheGameText->lookUp(label);
    // Without a string table the label itself becomes the text, so something readable still
    // appears; %hs takes the narrow string into the wide one.
    UnicodeString text;
    text.format(u"%hs", label);
    return text;
}

void EngineLockstepHost::playSound(const char* eventName)
{
    // The interface sounds play once the audio manager exists.
    (void)eventName;
}

namespace {

// The in-game interface's message lines and the diplomacy window as the lockstep events reach them.
class InGameMessageTarget final : public LockstepMessageTarget {
public:
    void message(const UnicodeString& text) override
    {
        // This form also passes the logic frame, while the two below hand over only text and a
        // colour.
        if (ClientInGameUI* ui = clientInterface())
            ui->message(text, TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0);
    }
    void messagePlain(const UnicodeString& text) override
    {
        // A null colour means that none is chosen here.
        if (ClientInGameUI* ui = clientInterface())
            ui->addMessageText(text, nullptr);
    }
    void messageColor(const UnicodeString& text, float red, float green, float blue) override
    {
        // The colour lives on the stack, so the pointer passed on is valid only during the call.
        const RGBColor colour{red, green, blue};
        if (ClientInGameUI* ui = clientInterface())
            ui->addMessageText(text, &colour);
    }
    void populateDiplomacyPlayerList() override
    {
        // The hook is optional; with none set, the request is dropped.
        if (diplomacyHooks().populate != nullptr)
            diplomacyHooks().populate();
    }
    // The cast gives null both when there is no interface and when it is of another class, so one
    // test in each method covers both cases.
    static ClientInGameUI* clientInterface() { return dynamic_cast<ClientInGameUI*>(TheInGameUI); }
};

} // namespace

LockstepMessageTarget* EngineLockstepHost::inGameInterface()
{
    // The target holds no state, so one static object serves all callers. A pointer kept after the
    // interface is gone stays valid, since each message method looks the interface up again and
    // then does nothing.
    static InGameMessageTarget target;
    return InGameMessageTarget::clientInterface() != nullptr ? &target : nullptr;
}

LockstepDisconnectMenu* EngineLockstepHost::createDisconnectMenu()
{
    // An existing menu is returned as it is. After destroyDisconnectMenu the next call runs the
    // factory again. The host keeps ownership, so the returned pointer is good only until the menu
    // is destroyed.
    if (m_disconnectMenu == nullptr && m_disconnectMenuFactory != nullptr)
        m_disconnectMenu = m_disconnectMenuFactory();
    return m_disconnectMenu.get();
}

EngineLockstepHost& theEngineLockstepHost()
{
    // Built on the first call and shared from then on, so the slot set at match start is the one
    // the lockstep layer reads.
    static EngineLockstepHost host;
    return host;
}

LockstepLobbyChat* EngineLockstepHost::lobby()
{
    // Looked up on each call because the lobby may not exist; the caller does not own the chat.
    GameLobby* lobby = theGameLobby();
    return lobby != nullptr ? &lobby->lockstepChat() : nullptr;
}
