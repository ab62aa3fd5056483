/*
 * Deals with a match whose logic frame has stopped advancing: it shows the disconnect screen,
 * counts down silent peers and removes a player once those still in the game stand at the same
 * frame. update() drives the stall check and the countdown, while processDisconnectCommand() feeds
 * in what peers report; both can end in disconnectPlayer(). frameReady() takes the screen down
 * again, unless an agreed drop is still due. Time checks compare against m_clockNow, which moves
 * only when now() runs, so the const queries answer as of the last now() call.
 */
#include "GameEngine/Network/DisconnectManager.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/LockstepEvents.h"
#include "GameEngine/Network/LockstepHost.h"
#include "GameEngine/Network/NetCommandMsg.h"

#include <string>

DisconnectManager::DisconnectManager(ConnectionManager& manager, LockstepHost& host) : m_manager(manager), m_host(host)
{
    init();
}

void DisconnectManager::init()
{
    // -1 means no time has been taken yet; the next update() starts the stall timer from its own
    // time, so nothing counts as stalled right after init().
    m_lastFrameChangeTime = -1;
    m_lastLogicFrame = 0;
    m_screenOff = true;
    m_lastKeepAliveTime = -1;
    m_lastHeard.fill(0);
    m_votes = {};
    m_disconnectFrames.fill(0);
    m_hasDisconnectFrame.fill(false);
    m_disconnectFrameSent = false;
    m_screenOnTime = 0;
    m_quitMask = 0;
    m_resendServedFrame.fill(0);
    m_episodes = 0;
    m_votesRecorded = 0;
    m_drops = 0;
    // Clearing this is enough to restart the clock: the next now() overwrites both m_clockRaw and
    // m_clockNow.
    m_clockStarted = false;
}

int64_t DisconnectManager::now()
{
    // The 32-bit millisecond clock, extended so differences stay right across its wrap.
    const uint32_t raw = m_host.clock().multimediaTimeMs();
    if (!m_clockStarted) {
        m_clockStarted = true;
        m_clockRaw = raw;
        m_clockNow = raw;
    }
    // The unsigned subtraction carries over the wrap: from 0xFFFFFFF0 to 0x00000010 it gives 32,
    // so m_clockNow grows by 32 ms instead of jumping back.
    m_clockNow += int64_t(uint32_t(raw - m_clockRaw));
    m_clockRaw = raw;
    return m_clockNow;
}

LockstepEvents& DisconnectManager::events() const
{
    return m_manager.events();
}

// ---- Slots ---------------------------------------------------------------------------------------

int DisconnectManager::peerIndexOf(int slot) const
{
    // Peer indices number the other slots without a gap where the local one sits. With local slot
    // 2, slots 0 and 1 keep their number, slot 3 becomes 2 and slot 7 becomes 6.
    const int local = m_manager.getLocalSlot();
    if (!validSlot(slot) || slot == local)
        return -1;
    return local >= 0 && slot > local ? slot - 1 : slot;
}

int DisconnectManager::slotOfPeerIndex(int peerIndex) const
{
    if (peerIndex < 0 || peerIndex >= SLOTS - 1)
        return -1;
    // Reverses peerIndexOf() by stepping over the local slot: with local slot 2, index 1 is slot 1
    // and index 2 is slot 3.
    const int local = m_manager.getLocalSlot();
    return local >= 0 && peerIndex >= local ? peerIndex + 1 : peerIndex;
}

int32_t DisconnectManager::countVotes(int slot) const
{
    if (!validSlot(slot))
        return 0;
    // Only votes cast for the current logic frame count, so a vote loses its effect as soon as the
    // game advances, even while its entry is still stored.
    const uint32_t frame = m_host.logicFrame();
    int32_t count = 0;
    for (const Vote& vote : m_votes[slot])
        if (vote.cast && vote.frame == frame)
            ++count;
    return count;
}

bool DisconnectManager::isPlayerVotedOut(int slot) const
{
    // Everyone but the target has to vote: with getNumPlayers() at 4, three votes for the current
    // frame are needed.
    return validSlot(slot) && countVotes(slot) >= m_manager.getNumPlayers() - 1;
}

// The local slot is always in the game. Another slot must be connected, not have quit, not be
// voted out, and have been heard from within playerTimeoutTime. The agreement check and the choice
// of acting slot both rest on this, so a change here shifts who may drop whom.
bool DisconnectManager::isPlayerInGame(int slot) const
{
    if (!validSlot(slot))
        return false;
    if (slot == m_manager.getLocalSlot())
        return true;
    if (!m_manager.isPlayerConnected(slot) || (m_quitMask & slotBit(slot)) != 0)
        return false;
    if (countVotes(slot) >= m_manager.getNumPlayers() - 1)
        return false;
    return m_lastHeard[slot] + int64_t(m_host.networkSettings().playerTimeoutTime) > m_clockNow;
}

namespace {

// "2,5" for a mask of slots 2 and 5; "none" for none.
std::string slotListText(uint8_t mask)
{
    std::string text;
    for (int slot = 0; slot < DisconnectManager::SLOTS; ++slot)
        if ((mask & (1u << slot)) != 0)
            text += (text.empty() ? "" : ",") + std::to_string(slot);
    return text.empty() ? "none" : text;
}

} // namespace

// ---- Update --------------------------------------------------------------------------------------

void DisconnectManager::update()
{
    const int64_t time = now();
    const uint32_t frame = m_host.logicFrame();
    const LockstepNetworkSettings& settings = m_host.networkSettings();
    const int local = m_manager.getLocalSlot();
    if (m_lastFrameChangeTime == -1)
        m_lastFrameChangeTime = time;
    if (frame == m_lastLogicFrame) {
        if (time - m_lastFrameChangeTime > int64_t(settings.disconnectTime)) {
            // Runs once per stall; m_screenOff then stays false until frameReady() sets it again.
            if (m_screenOff) {
                logFormat(LogCategory::Net, LogLevel::Warn,
                          "Network: disconnect screen up at frame %u, waiting for slots %s", frame,
                          slotListText(m_manager.getWaitingSlots(frame)).c_str());
                events().showDisconnectScreen(true);
                m_screenOff = false;
                // Makes the check below send a keep-alive in this same update instead of waiting
                // out the spacing.
                m_lastKeepAliveTime = -1;
                for (int i = 0; i < SLOTS; ++i)
                    if (i != local)
                        events().setPlayerNameAndVotes(i, m_manager.getPlayerName(i), countVotes(i));
                // Every peer gets the full timeout counted from the moment the screen appears; the
                // stall time before it is not held against anyone.
                m_lastHeard.fill(time);
                m_disconnectFrameSent = false;
                m_screenOnTime = time;
                ++m_episodes;
            }
            if (m_lastKeepAliveTime == -1 || time - m_lastKeepAliveTime > KEEP_ALIVE_SPACING_MS) {
                m_manager.sendNew(new NetDisconnectKeepAliveCommandMsg(), m_manager.allButLocalMask(), true);
                m_lastKeepAliveTime = time;
            }
        }
    } else {
        // An advancing frame restarts the stall timer and everyone's countdown. It does not take
        // the screen down; that is left to frameReady().
        m_lastLogicFrame = frame;
        m_lastFrameChangeTime = time;
        m_lastHeard.fill(time);
    }
    if (!m_screenOff)
        updateScreen();
}

void DisconnectManager::updateScreen()
{
    const LockstepNetworkSettings& settings = m_host.networkSettings();
    const int64_t timeout = settings.playerTimeoutTime;
    const int local = m_manager.getLocalSlot();
    for (int slot = 0; slot < SLOTS; ++slot) {
        if (slot == local || !m_manager.isPlayerConnected(slot))
            continue;
        // A player who quit counts as timed out as soon as the screen is up.
        int64_t remaining = (m_quitMask & slotBit(slot)) != 0 ? -1 : m_lastHeard[slot] + timeout - m_clockNow;
        const bool votedOut = isPlayerVotedOut(slot);
        // The local frame is announced at most once per screen, as soon as one peer gives cause:
        // less than a third of its time left, voted out, or the screen up too long. With a timeout
        // of 60000 ms, the first cause applies below 20000 ms.
        if (!m_disconnectFrameSent) {
            const bool screenLong =
                m_screenOnTime != 0 && m_clockNow - m_screenOnTime > int64_t(settings.disconnectScreenNotifyTime);
            if (remaining < timeout / 3 || votedOut || screenLong) {
                m_manager.sendDisconnectFrame(m_host.logicFrame());
                m_disconnectFrameSent = true;
            }
        }
        // tryDrop() may refuse because the frame is not agreed or another slot has to act. It is
        // therefore tried again on each update for as long as the slot stays connected.
        if (remaining < 0 || votedOut) {
            tryDrop(slot, votedOut ? "voted out" : (m_quitMask & slotBit(slot)) != 0 ? "quit" : "timed out");
            remaining = 0;
        }
        events().setPlayerTimeout(slot, int32_t(remaining));
    }
}

bool DisconnectManager::playersAgreeOnFrame() const
{
    const int local = m_manager.getLocalSlot();
    // The local slot must have recorded its own disconnect frame, and that must still be the
    // current one; a frame from an earlier stall proves nothing.
    if (!validSlot(local) || !m_hasDisconnectFrame[local] || m_disconnectFrames[local] != m_host.logicFrame())
        return false;
    for (int j = 0; j < SLOTS; ++j) {
        // Slots that timed out, quit or were voted out are skipped, otherwise the silent player
        // could block its own removal.
        if (j == local || !m_manager.isPlayerConnected(j) || !isPlayerInGame(j))
            continue;
        // One differing or absent report is enough to refuse: with the local slot at 500 and
        // another player at 498, there is no agreement until that player reports 500.
        if (!m_hasDisconnectFrame[j] || m_disconnectFrames[j] != m_disconnectFrames[local])
            return false;
    }
    return true;
}

// Picks the one peer that issues the drop, so that peers with the same view reach the same answer
// without negotiating. The search begins at the current router's place in the candidate order:
// with the order 0, 3, 5, router 3 and target 3, slot 5 acts if it is in the game. -1 means nobody
// can.
int DisconnectManager::actingSlotFor(int target) const
{
    int start = 0;
    for (int i = 0; i < SLOTS; ++i)
        if (m_manager.getPacketRouterCandidate(i) == m_manager.getPacketRouterSlot())
            start = i;
    for (int i = start; i < SLOTS; ++i) {
        const int candidate = m_manager.getPacketRouterCandidate(i);
        if (candidate != target && isPlayerInGame(candidate))
            return candidate;
    }
    return -1;
}

void DisconnectManager::tryDrop(int slot, const char* reason)
{
    const int local = m_manager.getLocalSlot();
    // Peers other than the acting one do nothing here and wait for its command, which
    // acceptsDrop() checks against the same rules.
    if (!playersAgreeOnFrame() || actingSlotFor(slot) != local)
        return;
    const uint32_t frame = m_host.logicFrame();
    auto* drop = new NetDisconnectPlayerCommandMsg();
    drop->setTargetSlot(uint8_t(slot));
    // Every player in the game stands at this frame: the agreed one.
    drop->setDisconnectFrame(frame);
    m_manager.sendNew(drop, 0xFF, true);
    disconnectPlayer(slot, reason);
    // disconnectPlayer() has just tried to open the window, so this check must come after it. With
    // a window open the destroy is held back, and expireReturnWindows() sends it if the player
    // does not come back.
    if (m_manager.getReturnWindowFrames() != 0 && m_manager.hasReturnWindow(slot))
        return;
    auto* destroy = new NetDestroyPlayerCommandMsg();
    destroy->setTargetSlot(uint32_t(slot));
    // The destroy is bound to a coming frame so that it takes effect at the same point of the game
    // on each peer.
    destroy->setExecutionFrame(m_manager.nextExecutionFrame() + 1);
    m_manager.sendNew(destroy, 0xFF, false);
}

void DisconnectManager::disconnectPlayer(int slot, const char* reason)
{
    if (!validSlot(slot))
        return;
    logFormat(LogCategory::Net, LogLevel::Warn, "Network: slot %d dropped at frame %u: %s", slot, m_host.logicFrame(),
              reason);
    if (GameInfo* game = m_host.gameInfo())
        if (GameSlot* record = game->slotAt(slot))
            record->setDisconnected(true);
    // For the local slot only the setup record is marked; no connection is removed and no return
    // window is opened.
    if (slot == m_manager.getLocalSlot())
        return;
    m_host.markReplayDisconnect(slot);
    const int result = m_manager.removePlayer(slot);
    m_manager.openReturnWindow(slot);
    events().refreshPlayerList();
    // Commands still pending had been handed to the departed router, which may not have relayed
    // them, so they are sent again through the new one.
    if (result == ConnectionManager::ROUTER_CHANGED)
        m_manager.resendPendingCommands();
    ++m_drops;
}

// ---- Received commands ---------------------------------------------------------------------------

bool DisconnectManager::acceptsDrop(const NetCommandMsg& command) const
{
    const auto& drop = static_cast<const NetDisconnectPlayerCommandMsg&>(command);
    const int issuer = int(command.getPlayerSlot());
    const int target = drop.getTargetSlot();
    // A drop is taken only while the screen is up here, from the very slot this peer would have
    // chosen, and for exactly the frame it stands at. A drop for frame 500 is refused by a peer
    // already at 501, which is why awaitsAgreedDrop() holds peers back.
    return !m_screenOff && target != m_manager.getLocalSlot() && target != issuer && validSlot(target) &&
           actingSlotFor(target) == issuer && drop.getDisconnectFrame() == m_host.logicFrame();
}

void DisconnectManager::processDisconnectCommand(const NetCommandMsg& command)
{
    const int issuer = int(command.getPlayerSlot());
    if (!validSlot(issuer))
        return;
    const int local = m_manager.getLocalSlot();
    // Called for its effect on m_clockNow: the keep-alive stamp and the isPlayerInGame() checks
    // below would otherwise use the time of an earlier call.
    now();
    switch (command.getCommandType()) {
    case NET_COMMAND_DISCONNECT_KEEP_ALIVE:
        if (issuer != local)
            m_lastHeard[issuer] = m_clockNow;
        break;
    case NET_COMMAND_DISCONNECT_PLAYER: {
        const int target = static_cast<const NetDisconnectPlayerCommandMsg&>(command).getTargetSlot();
        // A player naming itself is quitting. It is only marked here; updateScreen() then treats
        // it as timed out, and the acting peer drops it at the agreed frame.
        if (target == issuer && issuer != local)
            m_quitMask |= slotBit(issuer);
        else if (acceptsDrop(command))
            disconnectPlayer(target, ("dropped by slot " + std::to_string(issuer)).c_str());
        break;
    }
    case NET_COMMAND_PACKET_ROUTER_QUERY:
        if (m_manager.isPacketRouter() && issuer != local)
            m_manager.sendNew(new NetPacketRouterAckCommandMsg(), slotBit(issuer), true);
        break;
    case NET_COMMAND_PACKET_ROUTER_ACK:
        // Never asked for (no query is ever sent): an answer is ignored.
        break;
    case NET_COMMAND_DISCONNECT_VOTE: {
        const auto& vote = static_cast<const NetDisconnectVoteCommandMsg&>(command);
        if (!isPlayerInGame(issuer) || !validSlot(vote.getTargetSlot()))
            break;
        recordVote(vote.getTargetSlot(), issuer, vote.getVoteFrame());
        break;
    }
    case NET_COMMAND_DISCONNECT_FRAME:
        processDisconnectFrame(issuer, static_cast<const NetDisconnectFrameCommandMsg&>(command).getDisconnectFrame());
        break;
    case NET_COMMAND_DISCONNECT_SCREEN_OFF:
        processResumeFrame(issuer, static_cast<const NetDisconnectScreenOffCommandMsg&>(command).getResumeFrame());
        break;
    default: break;
    }
}

void DisconnectManager::recordVote(int target, int voter, uint32_t frame)
{
    // Each voter has one entry per target, so a repeated vote replaces the earlier one and is not
    // counted twice. Both indices must be valid slots; the callers check them.
    m_votes[target][voter] = {true, frame};
    ++m_votesRecorded;
    if (target != m_manager.getLocalSlot())
        showVotes(target);
}

// Votes for frames after upToFrame stay, since they may belong to a newer stall than the message
// being handled.
void DisconnectManager::withdrawVotes(int voter, uint32_t upToFrame)
{
    for (auto& row : m_votes)
        if (row[voter].cast && row[voter].frame <= upToFrame)
            row[voter] = {};
}

void DisconnectManager::showVotes(int slot)
{
    if (slot == m_manager.getLocalSlot())
        return;
    events().setPlayerNameAndVotes(slot, m_manager.getPlayerName(slot), countVotes(slot));
}

void DisconnectManager::processDisconnectFrame(int slot, uint32_t frame)
{
    // Reports must rise for each slot; repeated or late ones are dropped, so a delayed packet
    // cannot undo newer state.
    if (frame <= m_disconnectFrames[slot])
        return;
    // Votes this slot cast for earlier frames lapse, while those for the reported frame stand: a
    // report of 500 clears votes up to 499.
    if (frame > 0)
        withdrawVotes(slot, frame - 1);
    showVotes(slot);
    m_disconnectFrames[slot] = frame;
    m_hasDisconnectFrame[slot] = true;
    const int local = m_manager.getLocalSlot();
    if (!validSlot(local))
        return;
    if (slot != local) {
        // The peer is stuck at a frame the local player has passed, so it lacks commands that may
        // be held here. With the local slot at 502 and a report of 500, it is served from 500 on.
        if (m_disconnectFrames[local] > frame)
            resendTo(slot, frame);
        return;
    }
    // The local frame can also be recorded after the others' reports; peers already known to be
    // behind are then served now. Together with the branch above, either order of arrival works.
    for (int j = 0; j < SLOTS; ++j)
        if (j != local && isPlayerInGame(j) && m_hasDisconnectFrame[j] && m_disconnectFrames[j] < frame)
            resendTo(j, m_disconnectFrames[j]);
}

void DisconnectManager::processResumeFrame(int slot, uint32_t frame)
{
    // An equal frame is accepted here, unlike in processDisconnectFrame(), because a stall at
    // frame 500 normally resumes at 500.
    if (frame < m_disconnectFrames[slot])
        return;
    m_hasDisconnectFrame[slot] = false;
    // The frame is kept as a lower bound although the report is withdrawn: a late disconnect frame
    // for the same stall is then ignored.
    m_disconnectFrames[slot] = frame;
    withdrawVotes(slot, frame);
    showVotes(slot);
}

void DisconnectManager::resendTo(int slot, uint32_t frame)
{
    // Serves a slot at most once per logic frame, using this class's own record, separate from the
    // one ConnectionManager holds for itself.
    m_manager.resendFramesOnce(m_resendServedFrame, slot, frame);
}

// ---- Local actions -------------------------------------------------------------------------------

// A player who quit or was voted out is dropped by the acting peer at the frame every player stands
// at. While that frame is agreed, a peer whose missing commands arrive does not run on past it: the
// drop would reach it a frame late and be refused, and it would play commands of the departed player
// that the others no longer play.
bool DisconnectManager::awaitsAgreedDrop() const
{
    if (!playersAgreeOnFrame())
        return false;
    const int local = m_manager.getLocalSlot();
    // Only players who quit or were voted out hold the game back, not those who merely timed out.
    // A slot must also be able to act; otherwise no drop would come and the wait would have no
    // end.
    for (int slot = 0; slot < SLOTS; ++slot)
        if (slot != local && m_manager.isPlayerConnected(slot) &&
            ((m_quitMask & slotBit(slot)) != 0 || isPlayerVotedOut(slot)) && actingSlotFor(slot) >= 0)
            return true;
    return false;
}

void DisconnectManager::frameReady(uint32_t frame)
{
    if (m_screenOff || awaitsAgreedDrop())
        return;
    logFormat(LogCategory::Net, LogLevel::Info, "Network: disconnect screen down at frame %u after %lld ms", frame,
              static_cast<long long>(now() - m_screenOnTime));
    events().showDisconnectScreen(false);
    m_screenOff = true;
    m_manager.sendDisconnectScreenOff(frame);
    // The local player's votes end with the screen, which also lets castVote() accept a new one.
    // Peers clear their copies when the screen-off message reaches processResumeFrame().
    const int local = m_manager.getLocalSlot();
    if (validSlot(local))
        for (auto& row : m_votes)
            row[local] = {};
    m_screenOnTime = 0;
}

void DisconnectManager::castVote(int peerIndex)
{
    const int target = slotOfPeerIndex(peerIndex);
    const int local = m_manager.getLocalSlot();
    // A second vote against the same target is ignored while the first is still stored, even if
    // the frame has moved on since.
    if (!validSlot(target) || !validSlot(local) || m_votes[target][local].cast)
        return;
    const uint32_t frame = m_host.logicFrame();
    auto* vote = new NetDisconnectVoteCommandMsg();
    vote->setTargetSlot(uint8_t(target));
    vote->setVoteFrame(frame);
    m_manager.sendNew(vote, m_manager.allButLocalMask(), true);
    // The send mask leaves out the local slot, so the local vote has to be recorded directly.
    recordVote(target, local, frame);
}

void DisconnectManager::resetPlayer(int slot)
{
    if (!validSlot(slot))
        return;
    // Clears both the votes against this slot and the ones it cast, so that neither carries over
    // to the player now in it.
    for (int i = 0; i < SLOTS; ++i) {
        m_votes[slot][i] = {};
        m_votes[i][slot] = {};
    }
    // Sets the lower bound to the current frame: processDisconnectFrame() then ignores this slot's
    // reports up to and including it.
    m_disconnectFrames[slot] = m_host.logicFrame();
    m_hasDisconnectFrame[slot] = false;
    m_quitMask &= uint8_t(~slotBit(slot));
    if (slot != m_manager.getLocalSlot())
        m_lastHeard[slot] = now();
}
