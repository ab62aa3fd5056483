/*
 * Implements the network interface with constant answers and empty bodies, so that code which
 * needs a network can run without one. The class has no fields: setters drop their arguments,
 * getters return literals, and the calls can come in any order or not at all. A value that is set
 * therefore does not come back from the matching getter, and a fake that needs such a pair to
 * agree overrides both halves and adds the field itself.
 */
#pragma once
// A network subsystem that does nothing: every answer is the quiet one (frame data ready, no files,
// empty queues, nobody connected). Fakes override what their test watches.

#include "GameEngine/Common/NetworkInterface.h"

namespace Tests {

class NetworkStub : public NetworkInterface {
public:
    void init() override {}
    void reset() override {}
    void update() override {}
    void liteUpdate() override {}
    void setLocalAddress(uint32_t, uint16_t) override {}
    // True from the start, so an engine loop that waits for frame data runs its logic step at
    // every update.
    bool isFrameDataReady() const override { return true; }
    void setupFromGameInfo(GameInfo*) override {}
    int32_t getRunAhead() const override { return 30; }
    int32_t getFrameRate() const override { return 30; }
    int32_t getPacketArrivalCushion() override { return -1; }
    void sendChat(const UnicodeString&, uint8_t) override {}
    void sendDisconnectChat(const UnicodeString&) override {}
    void sendFile(const AsciiString&, uint8_t, uint16_t) override {}
    uint16_t sendFileAnnounce(const AsciiString&, uint8_t) override { return 0; }
    // Progress stays at 0 for any slot and file; code that waits for a transfer to finish needs an
    // override.
    int32_t getFileTransferProgress(int32_t, const AsciiString&) override { return 0; }
    bool areAllQueuesEmpty() const override { return true; }
    void quitGame() override {}
    void voteForPlayerDisconnect(int32_t) override {}
    bool voteToRemovePlayer(int32_t) override { return false; }
    bool isPacketRouter() const override { return false; }
    // The same slot as getLocalPlayerSlot(), though isPacketRouter() answers false; a fake that
    // plays the router overrides that flag too.
    int32_t getPacketRouterSlot() const override { return 0; }
    float getIncomingBytesPerSecond() const override { return 0.0f; }
    float getIncomingPacketsPerSecond() const override { return 0.0f; }
    float getOutgoingBytesPerSecond() const override { return 0.0f; }
    float getOutgoingPacketsPerSecond() const override { return 0.0f; }
    float getRejectedBytesPerSecond() const override { return 0.0f; }
    float getRejectedPacketsPerSecond() const override { return 0.0f; }
    void updateLoadProgress(int32_t) override {}
    void loadProgressComplete() override {}
    void sendTimeOutGameStart() override {}
    int32_t getLocalPlayerSlot() const override { return 0; }
    UnicodeString getPlayerName(int32_t) const override { return UnicodeString(); }
    // Two players are counted although isPlayerConnected() is false for every slot, so the count
    // says nothing about connections.
    int32_t getNumPlayers() const override { return 2; }
    int32_t getAverageFPS() const override { return 30; }
    int32_t getSlotAverageFPS(int32_t) const override { return -1; }
    // The pointer is neither kept nor deleted: ownership stays with the caller.
    void attachTransport(Transport*) override {}
    void setLockstepEvents(LockstepEvents*) override {}
    void initTransport() override {}
    bool sawCRCMismatch() const override { return false; }
    // Leaves no trace: sawCRCMismatch() still answers false afterwards.
    void setSawCRCMismatch() override {}
    bool isPlayerConnected(int32_t) const override { return false; }
    bool hasLeftGame() const override { return false; }
    void notifyOthersOfCurrentFrame() override {}
    void notifyOthersOfNewFrame(uint32_t) override {}
    uint32_t getExecutionFrame() override { return 0; }
    void setReturnWindow(uint32_t) override {}
    bool canPlayerReturn(int32_t) override { return false; }
    bool isStreaming() const override { return false; }
    bool isSlotInStream(int32_t) const override { return false; }
    void markSlotLeftStream(int32_t) override {}
    int32_t getDisconnectStallFrame() const override { return 0; }
    int32_t getDisconnectCounterA() const override { return 0; }
    int32_t getDisconnectCounterB() const override { return 0; }
};

} // namespace Tests
