#pragma once
// The game's LockstepHost: answers the lockstep layer from the engine's singletons. The targets that
// the engine does not have yet (in-game message lines, the disconnect menu, interface sounds, the
// lobby while none exists) are absent, and the lockstep events skip them.

#include "GameEngine/Network/LockstepHost.h"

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
    LockstepMessageTarget* inGameInterface() override { return nullptr; }
    LockstepDisconnectMenu* disconnectMenu() override { return nullptr; }
    LockstepDisconnectMenu* createDisconnectMenu() override { return nullptr; }
    void destroyDisconnectMenu() override {}
    // The lobby's chat while a lobby exists.
    LockstepLobbyChat* lobby() override;

private:
    int m_localSlot = -1;
    LockstepNetworkSettings m_settings;
};

// The process's host.
EngineLockstepHost& theEngineLockstepHost();
