#pragma once
// The network of a network game (TheNetwork): the lockstep subsystem as the engine, the logic and the
// client see it. It lies below both the logic and the network library, so the logic calls it without
// linking the network; the network library's Network implements it, and tests give fakes.
//
// Operations are declared in their fixed order. Main thread, except the queries the logic step makes
// while the main thread waits for it.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>
#include <functional>

class GameInfo;
class LockstepEvents;
class ReturnFeed;
class Transport;
struct ReturnEndpoint;
struct ReturnSnapshot;

class NetworkInterface : public SubsystemInterface {
public:
    ~NetworkInterface() override = default;

    void init() override = 0;
    void postProcessLoad() override {}
    void reset() override = 0;
    void update() override = 0;
    void draw() override {}

    // Connection manager update without the logic-frame bookkeeping; `full` checks spectators too.
    virtual void liteUpdate() = 0;
    // IPv4 address in host order; used when the network opens its own transport.
    virtual void setLocalAddress(uint32_t address, uint16_t port) = 0;
    // The current logic frame was released by the last update (or the local player has left).
    virtual bool isFrameDataReady() const = 0;
    // The match's setup (nothing happens for null); the lockstep layer reads its slots from its host.
    virtual void setupFromGameInfo(GameInfo* setup) = 0;
    virtual int32_t getRunAhead() const = 0;
    virtual int32_t getFrameRate() const = 0;
    // Smallest packet arrival cushion since the previous call; -1 when none was measured.
    virtual int32_t getPacketArrivalCushion() = 0;
    virtual void sendChat(const UnicodeString& text, uint8_t recipientMask) = 0;
    virtual void sendDisconnectChat(const UnicodeString& text) = 0;
    virtual void sendFile(const AsciiString& path, uint8_t recipientMask, uint16_t fileId) = 0;
    virtual uint16_t sendFileAnnounce(const AsciiString& path, uint8_t recipientMask) = 0;
    virtual int32_t getFileTransferProgress(int32_t slot, const AsciiString& path) = 0;
    virtual bool areAllQueuesEmpty() const = 0;
    // The local player leaves at once: peers are told, the match ends here.
    virtual void quitGame() = 0;
    // On the disconnect screen: the local player votes the slot's player out.
    virtual void voteForPlayerDisconnect(int32_t slot) = 0;
    // In play: the local player votes to remove the slot's player; false when the vote is refused.
    virtual bool voteToRemovePlayer(int32_t slot) = 0;
    virtual bool isPacketRouter() const = 0;
    virtual int32_t getPacketRouterSlot() const = 0;
    virtual float getIncomingBytesPerSecond() const = 0;
    virtual float getIncomingPacketsPerSecond() const = 0;
    virtual float getOutgoingBytesPerSecond() const = 0;
    virtual float getOutgoingPacketsPerSecond() const = 0;
    virtual float getRejectedBytesPerSecond() const = 0;
    virtual float getRejectedPacketsPerSecond() const = 0;
    virtual void updateLoadProgress(int32_t percent) = 0;
    virtual void loadProgressComplete() = 0;
    virtual void sendTimeOutGameStart() = 0;
    virtual int32_t getLocalPlayerSlot() const = 0;
    virtual UnicodeString getPlayerName(int32_t slot) const = 0;
    virtual int32_t getNumPlayers() const = 0;
    virtual int32_t getAverageFPS() const = 0;
    virtual int32_t getSlotAverageFPS(int32_t slot) const = 0;
    // Takes ownership.
    virtual void attachTransport(Transport* transport) = 0;
    virtual void setLockstepEvents(LockstepEvents* events) = 0;
    virtual void initTransport() = 0;
    // A CRC mismatch was seen in this game: recorded once, and the mismatch reactions run.
    virtual bool sawCRCMismatch() const = 0;
    virtual void setSawCRCMismatch() = 0;
    // Slots 0 to 7 of the running game.
    virtual bool isPlayerConnected(int32_t slot) const = 0;
    // The network game has ended for this machine.
    virtual bool hasLeftGame() const { return false; }
    virtual void notifyOthersOfCurrentFrame() = 0;
    virtual void notifyOthersOfNewFrame(uint32_t frame) = 0;
    // The frame new local commands are sent for; never moves back.
    virtual uint32_t getExecutionFrame() = 0;
    virtual void setReturnWindow(uint32_t seconds) = 0;
    // The slot's player, dropped with a return window, may still be admitted back.
    virtual bool canPlayerReturn(int32_t slot) = 0;
    // This machine is fed a running game from a stream (returning to a match).
    virtual bool isStreaming() const = 0;
    // The slot's player is returning through the stream (its CRC is not compared yet).
    virtual bool isSlotInStream(int32_t slot) const = 0;
    // A returning slot's CRC message arrived.
    virtual void markSlotLeftStream(int32_t slot) = 0;
    virtual int32_t getDisconnectStallFrame() const = 0;
    virtual int32_t getDisconnectCounterA() const = 0;
    virtual int32_t getDisconnectCounterB() const = 0;
    // A returning machine's stream is far enough ahead of its logic to step back to back.
    virtual bool isCatchingUp() const { return false; }
    // While catching up, for at most a slice of wall time: the network's update, then `logicStep`
    // when it released a frame. The number of logic steps run.
    virtual int catchUp(const std::function<void()>& /*logicStep*/) { return 0; }
    // A dropped player coming back (the lobby carries its side): the host's network admits the slot
    // (the return frame, 0 when refused; `outCount` the recent frames replayed beyond the snapshot)
    // and gives the lockstep state the player takes part from (ReturnSnapshot::BYTES bytes); the
    // returning machine's network plays the recorded feed, learns its start frame and takes the state.
    // A network without returns refuses them and ignores the rest.
    virtual uint32_t sendPlayerReturn(int32_t /*slot*/, const uint8_t* /*identity*/, uint16_t /*port*/,
                                      const ReturnEndpoint& /*endpoint*/, uint32_t& outCount)
    {
        outCount = 0;
        return 0;
    }
    virtual bool getReturnSnapshot(int32_t /*slot*/, uint8_t* /*destination*/) const { return false; }
    virtual void beginStream(ReturnFeed* /*source*/) {}
    virtual void setStreamStart(uint32_t /*startFrame*/, uint32_t /*frameCount*/, int32_t /*packetRouterSlot*/) {}
    virtual void applyStreamSnapshot(const ReturnSnapshot& /*snapshot*/) {}
};
