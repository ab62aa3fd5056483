#pragma once
// The game's LockstepHost: answers the lockstep layer from the engine's singletons. The in-game
// messages go to the in-game interface while one exists; the disconnect menu is made by the factory
// the program sets from the shell menus; the lobby's chat while a lobby exists. The targets that the
// engine does not have (interface sounds) are absent, and the lockstep events skip them.

#include "GameEngine/Network/LockstepHost.h"

#include <memory>

class EngineLockstepHost final : public LockstepHost {
public:
    Os::Clock& clock() override;
    uint32_t logicFrame() const override;
    // -1 until the network subsystem tells the local slot.
    int localSlot() override { return m_localSlot; }
    void setLocalSlot(int slot) { m_localSlot = slot; }
    MessageStream* messageStream() override;
    CommandList* commandList() override;
    GameInfo* gameInfo() override;
    std::optional<LockstepSetupSlot> setupSlot(int slot) override;
    std::optional<LockstepPlayer> slotPlayer(int slot) override;
    bool localPlayerInPlay() override;
    UnicodeString networkPlayerName(int slot) override;
    void setLoadProgress(int slot, int32_t percent) override;
    void setPlayerLoaded(int slot) override;
    void stopWaitingForLoad() override;
    RecorderClass* recorder() override;
    void markReplayDisconnect(int slot) override;
    void reportCRCMismatch() override;
    float displayFrameRate() override;
    const LockstepNetworkSettings& networkSettings() override;
    UnicodeString fetchText(const char* label) override;
    void playSound(const char* eventName) override;
    // None without an in-game interface.
    LockstepMessageTarget* inGameInterface() override;
    LockstepDisconnectMenu* disconnectMenu() override { return m_disconnectMenu.get(); }
    // Made once by the factory; none without one.
    LockstepDisconnectMenu* createDisconnectMenu() override;
    void destroyDisconnectMenu() override { m_disconnectMenu.reset(); }
    // The lobby's chat while a lobby exists.
    LockstepLobbyChat* lobby() override;

    using DisconnectMenuFactory = std::unique_ptr<LockstepDisconnectMenu> (*)();
    void setDisconnectMenuFactory(DisconnectMenuFactory factory) { m_disconnectMenuFactory = factory; }

private:
    int m_localSlot = -1;
    LockstepNetworkSettings m_settings;
    DisconnectMenuFactory m_disconnectMenuFactory = nullptr;
    std::unique_ptr<LockstepDisconnectMenu> m_disconnectMenu;
};

// The process's host.
EngineLockstepHost& theEngineLockstepHost();
