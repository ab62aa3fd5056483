// Network: remove votes, returning players and streamed frames, on top of the lockstep core.
#include "GameEngine/Network/Network.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/DisconnectManager.h"
#include "GameEngine/Network/FrameMetrics.h"
#include "GameEngine/Network/LockstepEvents.h"
#include "GameEngine/Network/LockstepHost.h"
#include "GameEngine/Network/NetCommandMsg.h"
#include "GameEngine/Network/ReturnFeed.h"

#include <algorithm>
#include <limits>

// ---- Disconnect screen ---------------------------------------------------------------------------

void Network::voteForPlayerDisconnect(int32_t slot)
{
    // Without a connection manager the vote is dropped silently, so the call is harmless outside a
    // match.
    if (m_connectionManager)
        m_connectionManager->voteForPlayerDisconnect(slot);
}

// The value is a number of disconnect episodes, not a frame number. It is 0 both when there is no
// connection manager and when that has no disconnect manager, so 0 does not prove that a match is
// running without stalls.
int32_t Network::getDisconnectStallFrame() const
{
    const DisconnectManager* manager = m_connectionManager ? m_connectionManager->getDisconnectManager() : nullptr;
    return manager != nullptr ? manager->getEpisodeCount() : 0;
}

int32_t Network::getDisconnectCounterA() const
{
    const DisconnectManager* manager = m_connectionManager ? m_connectionManager->getDisconnectManager() : nullptr;
    return manager != nullptr ? manager->getVoteCount() : 0;
}

int32_t Network::getDisconnectCounterB() const
{
    const DisconnectManager* manager = m_connectionManager ? m_connectionManager->getDisconnectManager() : nullptr;
    return manager != nullptr ? manager->getDropCount() : 0;
}

// ---- Remove votes --------------------------------------------------------------------------------

bool Network::isObserverSlot(int slot) const
{
    // The game setup's slot record decides when there is one. Otherwise the host's setup slot is
    // asked, and a slot known to neither counts as a player, not an observer.
    if (GameInfo* game = m_host.gameInfo())
        if (const GameSlot* record = game->slotAt(slot))
            return record->isObserver();
    const std::optional<LockstepSetupSlot> record = m_host.setupSlot(slot);
    return record && record->observer;
}

// Bit i stands for slot i: with slots 0, 1 and 3 connected and 3 observing, the mask is 0b0011.
uint8_t Network::getActivePlayerMask() const
{
    uint8_t mask = 0;
    if (!m_connectionManager)
        return mask;
    for (int i = 0; i < 8; ++i)
        if (m_connectionManager->isPlayerConnected(i) && !isObserverSlot(i))
            mask |= slotBit(i);
    return mask;
}

// The target's own bit in `voters` is ignored, so callers may pass a mask that includes it. A
// target out of range yields zero for both counts.
Network::RemoveVoteCount Network::countRemoveVotes(int target, uint32_t frame, uint8_t voters) const
{
    RemoveVoteCount count;
    if (target < 0 || target > 7)
        return count;
    for (int j = 0; j < 8; ++j) {
        if (j == target || (voters & slotBit(j)) == 0)
            continue;
        ++count.eligible;
        // A stamp is the vote's frame plus one, which keeps 0 free for "no vote" even at frame 0.
        // The test below therefore compares the age of the vote: cast at frame 1000 it is stored
        // as 1001, still counts at frame 4599 (age 3599) and no longer at 4600.
        const int32_t stamp = m_removeVotes[target][j];
        if (stamp != 0 && frame - uint32_t(stamp) + 1 < REMOVE_VOTE_WINDOW)
            ++count.recent;
    }
    return count;
}

// Clears both the votes against the slot and the votes it cast, so whoever plays in the slot later
// starts with neither. The slot indexes the table unchecked and must be 0 to 7.
void Network::clearRemoveVotes(int slot)
{
    for (int i = 0; i < 8; ++i) {
        m_removeVotes[slot][i] = 0;
        m_removeVotes[i][slot] = 0;
    }
}

// Only sends the vote. True means that the command went out, not that it was counted; counting
// happens in processRemoveVote when the command is executed.
bool Network::voteToRemovePlayer(int32_t slot)
{
    if (!m_connectionManager || m_state != Running || slot < 0 || slot > 7)
        return false;
    const int local = m_connectionManager->getLocalSlot();
    if (slot == local || !m_connectionManager->isPlayerConnected(slot))
        return false;
    const uint8_t active = getActivePlayerMask();
    // The target does not count as a voter: with three active players two are eligible and the
    // vote may go out, with two active players only one is and it is refused.
    int32_t eligible = 0;
    for (int j = 0; j < 8; ++j)
        if (j != slot && (active & slotBit(j)) != 0)
            ++eligible;
    if (local < 0 || (active & slotBit(local)) == 0 || eligible < MIN_REMOVE_VOTERS)
        return false;
    auto* vote = new NetRemovePlayerVoteCommandMsg();
    vote->setTargetSlot(uint8_t(slot));
    vote->setExecutionFrame(getExecutionFrame());
    m_connectionManager->sendNew(vote, 0xFF, false);
    return true;
}

// Checks the vote again against the state at its execution, since players may have left after it
// was sent. Removal needs a current vote from every eligible voter: with four active players, all
// three others must have voted within REMOVE_VOTE_WINDOW.
void Network::processRemoveVote(const NetRemovePlayerVoteCommandMsg& command)
{
    const int voter = int(command.getPlayerSlot());
    const int target = command.getTargetSlot();
    if (!m_connectionManager || voter > 7 || target > 7 || voter == target)
        return;
    // The connected mask is kept apart from the voters because an observer may be the target of a
    // vote but may not cast one.
    uint8_t connected = 0;
    for (int i = 0; i < 8; ++i)
        if (m_connectionManager->isPlayerConnected(i))
            connected |= slotBit(i);
    uint8_t voters = connected;
    for (int i = 0; i < 8; ++i)
        if (isObserverSlot(i))
            voters &= uint8_t(~slotBit(i));
    if ((voters & slotBit(voter)) == 0 || (connected & slotBit(target)) == 0)
        return;
    const uint32_t frame = m_host.logicFrame();
    if (countRemoveVotes(target, frame, voters).eligible < MIN_REMOVE_VOTERS)
        return;
    // A repeated vote overwrites the voter's stamp: it renews the window but never counts twice.
    m_removeVotes[target][voter] = int32_t(frame + 1);
    const RemoveVoteCount count = countRemoveVotes(target, frame, voters);
    LockstepEvents& events = m_connectionManager->events();
    events.removeVoteCast(voter, target, count.recent, count.eligible);
    if (count.recent < count.eligible)
        return;
    // Cleared before the player leaves, so that the spent votes cannot count against a later
    // player in this slot.
    clearRemoveVotes(target);
    events.removedByVote(target, m_connectionManager->getPlayerName(target));
    // When the removed player is the local one, the state becomes Left, which also makes
    // isFrameDataReady() true so that the logic is not held up waiting for frames. For another
    // player the self-destruct message is posted instead.
    if (m_connectionManager->processPlayerLeave(target) == ConnectionManager::REMOVED_LOCAL)
        m_state = Left;
    else
        postSelfDestruct(target, true);
}

// ---- Returning players ---------------------------------------------------------------------------

void Network::setReturnWindow(uint32_t seconds)
{
    // Converts at 30 frames a second: 300 seconds give the default of 9000 frames. Zero turns
    // returning off, as canPlayerReturn then refuses every slot.
    m_returnWindowFrames = seconds * 30;
    if (m_connectionManager)
        m_connectionManager->setReturnWindowFrames(m_returnWindowFrames);
}

// True only for a slot that has a return window and is not connected at the moment. The local peer
// must be in a running match and not be a spectator.
bool Network::canPlayerReturn(int32_t slot)
{
    if (!m_connectionManager || m_state != Running || slot < 0 || slot > 7 || m_returnWindowFrames == 0)
        return false;
    const int local = m_connectionManager->getLocalSlot();
    if (local < 0 || (m_connectionManager->getSpectatorMask() & slotBit(local)) != 0)
        return false;
    if (!m_connectionManager->hasReturnWindow(slot) || m_connectionManager->isPlayerConnected(slot))
        return false;
    // The return has to fit before the window closes. With a window starting at frame 1000, 9000
    // frames long, and a run-ahead of 30, the execution frame must be below 9865, because 9865 +
    // 30 + 105 reaches the end at 10000.
    const uint32_t latest = getExecutionFrame() + uint32_t(m_runAhead) + RETURN_SEND_MARGIN;
    return latest < m_connectionManager->getReturnWindowStart(slot) + m_returnWindowFrames;
}

// Refusals leave both `outCount` and the result at 0. A second request for a slot is refused while
// its previous return frame is still ahead of the logic frame, so a slot has one pending return at
// a time.
uint32_t Network::sendPlayerReturn(int32_t slot, const uint8_t* identity, uint16_t port, const ReturnEndpoint& endpoint,
                                   uint32_t& outCount)
{
    outCount = 0;
    // Only the host's return is executed (every peer ignores another issuer's).
    if (identity == nullptr || m_connectionManager == nullptr || m_connectionManager->getLocalSlot() != 0 ||
        !canPlayerReturn(slot) || m_returnFrames[std::size_t(slot)] > m_host.logicFrame())
        return 0;
    const uint32_t execution = getExecutionFrame();
    // For execution frame 1000 and a run-ahead of 30 the return frame is 1075. As
    // RETURN_SEND_MARGIN is 60 larger than the margin used here, an accepted return frame lies
    // more than 60 frames before the window's end.
    const uint32_t returnFrame = execution + uint32_t(m_runAhead) + RETURN_FRAME_MARGIN;
    auto* command = new NetPlayerReturnCommandMsg();
    command->setReturnSlot(uint8_t(slot));
    command->setReturnFrame(returnFrame);
    command->setReturnPort(port);
    command->setReturnIdentity(identity);
    command->setReturnEndpoint(endpoint.family, endpoint.address.data(), endpoint.port);
    command->setExecutionFrame(execution);
    m_connectionManager->sendNew(command, 0xFF, false);
    // takeReturnSnapshots waits for this frame. The valid bit is cleared along with it, so
    // getReturnSnapshot reports false until the new snapshot exists instead of handing out the one
    // from an earlier return.
    m_returnFrames[std::size_t(slot)] = returnFrame;
    m_snapshotValidMask &= uint8_t(~slotBit(slot));
    // What the store ring holds beyond the snapshot: its length less the history kept, two
    // run-aheads of frames in flight with a margin, and the frames up to the return frame.
    const int32_t count = int32_t(FRAME_DATA_LENGTH) - int32_t(FRAMES_TO_KEEP) - (2 * m_runAhead + 16) -
                          (m_runAhead + int32_t(RETURN_FRAME_MARGIN));
    // Each further frame of run-ahead costs three frames of replay. The clamp happens on the
    // signed value, since a large run-ahead can make it negative and the unsigned result would
    // then be huge.
    outCount = uint32_t(std::clamp(count, 0, 150));
    return returnFrame;
}

// Runs when the return command is executed. The connection manager decides on admission; if it
// refuses, neither the stream mask nor the votes change.
void Network::processPlayerReturn(const NetPlayerReturnCommandMsg& command)
{
    if (!m_connectionManager || !m_connectionManager->admitReturningPlayer(command, m_lastAnnouncedFrame))
        return;
    const int slot = command.getReturnSlot();
    logFormat(LogCategory::Net, LogLevel::Info, "Network: slot %d admitted back at frame %u, returning at frame %u",
              slot, m_host.logicFrame(), command.getReturnFrame());
    m_streamSlotMask |= slotBit(slot);
    clearRemoveVotes(slot);
}

// A snapshot must hold the state in which the return frame starts, so it is taken right after the
// frame before it: for return frame 1075 that is the hand-over of frame 1074. A return frame of 0
// means that none was requested. A call that skips that frame takes no snapshot for the slot.
void Network::takeReturnSnapshots(uint32_t frame)
{
    if (!m_connectionManager)
        return;
    for (int i = 0; i < 8; ++i) {
        if (m_returnFrames[std::size_t(i)] == 0 || m_returnFrames[std::size_t(i)] != frame + 1)
            continue;
        ReturnSnapshot& snapshot = m_returnSnapshots[std::size_t(i)];
        m_connectionManager->buildSnapshot(snapshot);
        snapshot.frame = frame + 1;
        // Slots marked as departed are left out here, because markSlotLeftStream does not touch
        // the stream mask itself.
        snapshot.streamSlotMask = uint8_t(m_streamSlotMask & ~m_streamDepartureMask);
        snapshot.runAhead = uint16_t(m_runAhead);
        snapshot.frameRate = uint16_t(m_frameRate);
        m_snapshotValidMask |= slotBit(i);
    }
}

// When the result is false, `destination` is left untouched.
bool Network::getReturnSnapshot(int32_t slot, uint8_t destination[ReturnSnapshot::BYTES]) const
{
    if (slot < 0 || slot > 7 || (m_snapshotValidMask & slotBit(slot)) == 0)
        return false;
    m_returnSnapshots[std::size_t(slot)].toBytes(destination);
    return true;
}

// ---- Streamed frames -----------------------------------------------------------------------------

void Network::beginStream(ReturnFeed* source)
{
    if (!m_connectionManager)
        return;
    // Only the pointer is kept, so the feed must stay alive until isStreamFrameReady drops it on
    // going live.
    m_streamSource = source;
    // Zero means that the start frame is not known yet; until it is, every frame comes from the
    // feed.
    m_streamStartFrame = 0;
    m_snapshotApplied = false;
    m_streamSlotMask = 0;
    m_streamDepartureMask = 0;
    m_streamTimed = false;
    m_streamCaughtUp = false;
    m_caughtUpFrame = 0;
    m_caughtUpMilliseconds = 0;
    m_streamedFramesPerSecond = 0.0f;
    m_matchStarted = true;
    m_state = Streaming;
    m_connectionManager->resetFrameStores();
    m_connectionManager->setStreamStartFrame(0);
}

// Accepted once per stream: a start frame of 0 is refused, and so is a second call after the first
// has set one.
void Network::setStreamStart(uint32_t startFrame, uint32_t frameCount, int32_t packetRouterSlot)
{
    if (m_state != Streaming || m_streamStartFrame != 0 || startFrame == 0 || !m_connectionManager)
        return;
    // The announced frames and the next execution frame must not wrap past the last frame number.
    if (frameCount >= std::numeric_limits<uint32_t>::max() - startFrame)
        return;
    m_streamStartFrame = startFrame;
    m_connectionManager->setStreamStartFrame(startFrame);
    if (packetRouterSlot >= 0 && packetRouterSlot < 8)
        m_connectionManager->setPacketRouterSlot(packetRouterSlot);
    // Both ends are included. A start of 1000 with a count of 30 announces frames 1000 to 1030,
    // and the first frame for new local commands is 1031.
    for (uint32_t f = startFrame; f <= startFrame + frameCount; ++f)
        m_connectionManager->sendFrameInfo(f);
    m_lastAnnouncedFrame = startFrame + frameCount;
    m_executionFrame = startFrame + frameCount + 1;
}

void Network::applyStreamSnapshot(const ReturnSnapshot& snapshot)
{
    // The snapshot must belong to the start frame, so it is refused before setStreamStart, and a
    // second one is ignored.
    if (m_state != Streaming || m_streamStartFrame == 0 || snapshot.frame != m_streamStartFrame || m_snapshotApplied ||
        !m_connectionManager)
        return;
    // The run-ahead and frame rate a peer could have decided; anything else is not a snapshot of a match.
    if (snapshot.runAhead < uint16_t(ConnectionManager::MIN_RUN_AHEAD) ||
        snapshot.runAhead > uint16_t(ConnectionManager::MAX_RUN_AHEAD) || snapshot.frameRate == 0)
        return;
    m_runAhead = snapshot.runAhead;
    m_frameRate = snapshot.frameRate;
    // The grouping interval is derived from the two values just taken over, so they have to be set
    // first.
    m_connectionManager->setFrameGrouping(frameGroupingInterval(m_runAhead, m_frameRate));
    noteRunAhead();
    m_connectionManager->applySnapshot(snapshot);
    m_streamDepartureMask = 0;
    const int local = m_connectionManager->getLocalSlot();
    // The local slot is added whatever the snapshot says, as this peer is itself joining through
    // the stream.
    m_streamSlotMask = uint8_t((local >= 0 && local < 8 ? slotBit(local) : 0) | snapshot.streamSlotMask);
    m_removeVotes = {};
    m_snapshotApplied = true;
}

// Has side effects: the first call for a frame at or past the start frame with the snapshot
// applied ends streaming for good.
bool Network::isStreamFrameReady(uint32_t frame)
{
    // The feed's count is exclusive: with 100 frames available, 0 to 99 are ready.
    if (m_streamStartFrame == 0 || frame < m_streamStartFrame)
        return m_streamSource != nullptr && frame < m_streamSource->availableFrames();
    // The start frame is known but its state is not, so the logic waits here and the network stays
    // in Streaming.
    if (!m_snapshotApplied || !m_connectionManager)
        return false;
    m_state = Running;
    m_streamSource = nullptr;
    // Streaming can end before the catch-up did, for instance when the start frame is close; the
    // rate is then measured up to this frame.
    if (m_streamTimed && !m_streamCaughtUp)
        noteCatchUpEnd(frame);
    logFormat(
        LogCategory::Net, LogLevel::Info,
        "Network: streamed frames %u to %u, caught up with the feed at frame %u after %u ms (%.0f frames a second), live at "
        "frame %u",
        m_streamFirstFrame, frame, m_caughtUpFrame, m_caughtUpMilliseconds, double(m_streamedFramesPerSecond), frame);
    return m_connectionManager->allCommandsReady(frame, false);
}

void Network::noteStreamProgress(uint32_t frame)
{
    if (!m_streamTimed) {
        m_streamTimed = true;
        m_streamCaughtUp = false;
        m_streamFirstFrame = frame;
        m_streamFirstTime = m_host.clock().multimediaTimeMs();
    } else if (!m_streamCaughtUp && !isCatchingUp() && frame - m_streamFirstFrame >= STREAM_CATCH_UP_FRAMES) {
        noteCatchUpEnd(frame);
    }
}

void Network::noteCatchUpEnd(uint32_t frame)
{
    m_streamCaughtUp = true;
    m_caughtUpFrame = frame;
    m_caughtUpMilliseconds = Os::elapsedMilliseconds(m_host.clock().multimediaTimeMs(), m_streamFirstTime);
    // 600 frames in 2000 ms give 300 frames a second. The minimum of 1 ms avoids a division by
    // zero when no time was measured.
    m_streamedFramesPerSecond =
        float(frame - m_streamFirstFrame) * 1000.0f / float(std::max<uint32_t>(m_caughtUpMilliseconds, 1));
}

bool Network::isStreamBufferAhead() const
{
    // At logic frame 100 this needs at least 109 available frames, as the comparison is strict.
    return m_state == Streaming && m_streamSource != nullptr &&
           m_host.logicFrame() + STREAM_LOOK_AHEAD < m_streamSource->availableFrames();
}

// At logic frame 100 this holds from 120 available frames on. It turns false as soon as the
// network goes live, which also ends the loop in catchUp.
bool Network::isCatchingUp() const
{
    return m_state == Streaming && m_streamSource != nullptr &&
           m_host.logicFrame() + STREAM_CATCH_UP_FRAMES <= m_streamSource->availableFrames();
}

// Runs update and logic step in pairs and returns the number of steps done. `logicStep` has to
// advance the host's logic frame, since that is what brings the loop closer to the feed.
int Network::catchUp(const std::function<void()>& logicStep)
{
    const uint32_t start = m_host.clock().multimediaTimeMs();
    int steps = 0;
    // The time is checked only between steps, so a slow step can overrun the slice.
    while (isCatchingUp() && Os::elapsedMilliseconds(m_host.clock().multimediaTimeMs(), start) < CATCH_UP_SLICE_MS) {
        update();
        if (!isFrameDataReady())
            break;
        logicStep();
        ++steps;
    }
    return steps;
}

void Network::markSlotLeftStream(int32_t slot)
{
    // Only notes the departure: isSlotInStream still answers true for the slot, while later
    // snapshots leave it out.
    if (slot >= 0 && slot <= 7)
        m_streamDepartureMask |= slotBit(slot);
}
