/*
 * Turns each report of the connection layer into in-game lines, sounds, disconnect menu rows or
 * lobby chat, all fetched from the installed host at the moment of the report. Each public report
 * tests m_host first, and the private helpers message and rowOf rely on that test. Slots become
 * menu rows through disconnectScreenRow, and chatLineDisplay decides how a chat line appears. One
 * shared instance serves the process and does nothing until setLockstepEventsHost gives it a host.
 */
#include "GameEngine/Network/LockstepEvents.h"

namespace {

constexpr const char* MessageReceivedSound = "GUIMessageReceived";
constexpr const char* ChatIncomingSound = "GUICommunicatorIncoming";
constexpr int SlotCount = 8;

} // namespace

int disconnectScreenRow(int slot, int localSlot)
{
    if (slot < 0 || slot >= SlotCount || slot == localSlot)
        return -1;
    // With local slot 3, slots 0 to 2 keep their numbers and slots 4 to 7 become rows 3 to 6, so
    // the rows have no gap.
    return slot < localSlot ? slot : slot - 1;
}

ChatLineDisplay chatLineDisplay(const std::optional<LockstepPlayer>& sender, uint8_t recipientMask, int localSlot,
                                bool localInPlay, bool senderMuted)
{
    if (!sender)
        return ChatLineDisplay::Plain;
    // The range test comes before the shift, which would be undefined for a negative slot. Mask
    // 0x05 addresses slots 0 and 2: for slot 2, 0x05 & 0x04 is not 0.
    const bool addressed = localSlot >= 0 && localSlot < SlotCount && (recipientMask & (1u << localSlot)) != 0;
    const bool visible = !localInPlay || (sender->inPlay && !senderMuted);
    return addressed && visible ? ChatLineDisplay::Colored : ChatLineDisplay::Hidden;
}

template <typename... Args>
void GameLockstepEvents::message(const char* label, const Args&... args)
{
    LockstepMessageTarget* target = m_host->inGameInterface();
    if (target == nullptr)
        return;
    UnicodeString text;
    // The label's text is the format string, so the arguments must match its placeholders in type
    // and order.
    text.format(m_host->fetchText(label), args...);
    target->message(text);
}

int GameLockstepEvents::rowOf(int slot)
{
    return disconnectScreenRow(slot, m_host->localSlot());
}

void GameLockstepEvents::playerLeft(int slot, const UnicodeString& name)
{
    if (m_host == nullptr)
        return;
    LockstepDisconnectMenu* menu = m_host->disconnectMenu();
    // Only the row update depends on a visible menu; the message and the sound follow regardless.
    if (const int row = rowOf(slot); menu != nullptr && menu->isScreenVisible() && row >= 0)
        menu->playerLeft(row, name);
    message("Network:PlayerLeftGame", name);
    m_host->playSound(MessageReceivedSound);
}

void GameLockstepEvents::refreshPlayerList()
{
    if (m_host == nullptr)
        return;
    if (LockstepMessageTarget* target = m_host->inGameInterface())
        target->populateDiplomacyPlayerList();
}

void GameLockstepEvents::chatReceived(int fromSlot, uint8_t recipientMask, int localSlot, const UnicodeString& line)
{
    if (m_host == nullptr)
        return;
    const std::optional<LockstepPlayer> sender = m_host->slotPlayer(fromSlot);
    const std::optional<LockstepSetupSlot> senderRecord = m_host->setupSlot(fromSlot);
    const bool senderMuted = senderRecord && senderRecord->muted;
    // Without a sender the result is Plain whatever the other arguments are, so the host is not
    // asked about the local player.
    const ChatLineDisplay display =
        chatLineDisplay(sender, recipientMask, localSlot, sender ? m_host->localPlayerInPlay() : true, senderMuted);
    LockstepMessageTarget* target = m_host->inGameInterface();
    if (display == ChatLineDisplay::Hidden)
        return;
    UnicodeString text;
    // The line is passed as an argument and not as the format, so a percent sign typed in chat
    // stays plain text.
    text.format(u"%ls", line);
    if (display == ChatLineDisplay::Plain) {
        if (target != nullptr)
            target->messagePlain(text);
        return;
    }
    if (target != nullptr) {
        // The sender is present here, since a missing one gives Plain, which has already returned.
        // Colour 0xFF8000 becomes 1.0, about 0.502 and 0.0.
        const uint32_t color = sender->color;
        target->messageColor(text, float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                             float(color & 0xFF) / 255.0f);
    }
    m_host->playSound(ChatIncomingSound);
}

void GameLockstepEvents::disconnectChatReceived(const UnicodeString& line)
{
    if (m_host == nullptr)
        return;
    if (LockstepDisconnectMenu* menu = m_host->disconnectMenu())
        menu->addChatText(line);
}

void GameLockstepEvents::fileTransferNotice(const AsciiString& path)
{
    if (m_host == nullptr)
        return;
    if (LockstepLobbyChat* lobby = m_host->lobby()) {
        UnicodeString text;
        text.setFromAscii(path);
        lobby->addChatLine(UnicodeString(u"sendFile"), 0, text, 2);
    }
}

void GameLockstepEvents::showDisconnectScreen(bool show)
{
    if (m_host == nullptr)
        return;
    if (show) {
        // Showing creates the menu if needed; hiding uses only an existing one, so a hide never
        // creates a menu.
        if (LockstepDisconnectMenu* menu = getDisconnectMenu(*m_host)) {
            menu->showScreen();
            menu->hidePacketRouterTimeout();
        }
    } else if (LockstepDisconnectMenu* menu = m_host->disconnectMenu()) {
        menu->hideScreen();
    }
}

void GameLockstepEvents::setPlayerNameAndVotes(int slot, const UnicodeString& name, int32_t votes)
{
    if (m_host == nullptr)
        return;
    LockstepDisconnectMenu* menu = m_host->disconnectMenu();
    if (const int row = rowOf(slot); menu != nullptr && row >= 0) {
        menu->setPlayerName(row, name);
        menu->setPlayerVotes(row, votes);
    }
}

void GameLockstepEvents::setPlayerTimeout(int slot, int32_t milliseconds)
{
    if (m_host == nullptr)
        return;
    LockstepDisconnectMenu* menu = m_host->disconnectMenu();
    if (const int row = rowOf(slot); menu != nullptr && row >= 0)
        menu->setPlayerTimeout(row, milliseconds);
}

void GameLockstepEvents::shutdown()
{
    if (m_host != nullptr)
        m_host->destroyDisconnectMenu();
}

void GameLockstepEvents::removeVoteCast(int voterSlot, int targetSlot, int32_t votes, int32_t eligibleVoters)
{
    if (m_host == nullptr)
        return;
    // The label's placeholders receive voter, target, votes cast and eligible voters, in this
    // order.
    message("ORV:RemoveVote", m_host->networkPlayerName(voterSlot), m_host->networkPlayerName(targetSlot), votes,
            eligibleVoters);
    m_host->playSound(MessageReceivedSound);
}

void GameLockstepEvents::removedByVote(int slot, const UnicodeString& name)
{
    if (m_host == nullptr)
        return;
    if (slot == m_host->localSlot())
        message("ORV:YouWereRemoved");
    else
        message("ORV:RemovedByVote", name);
}

void GameLockstepEvents::playerReturned(int slot, const UnicodeString& name)
{
    (void)slot;
    if (m_host == nullptr)
        return;
    message("ORV:PlayerReturned", name);
    m_host->playSound(MessageReceivedSound);
}

void GameLockstepEvents::returnClosed(int slot)
{
    if (m_host == nullptr)
        return;
    // The report carries no name, so it comes from the setup record; a slot without a human there
    // prints nothing.
    const std::optional<LockstepSetupSlot> record = m_host->setupSlot(slot);
    if (record && record->human)
        message("ORV:ReturnClosed", record->name);
}

GameLockstepEvents& getLockstepEvents()
{
    static GameLockstepEvents events;
    return events;
}

void setLockstepEventsHost(LockstepHost* host)
{
    // Only the pointer is kept, so a host must stay alive until another host or null replaces it.
    getLockstepEvents().setHost(host);
}

LockstepDisconnectMenu* getDisconnectMenu(LockstepHost& host)
{
    if (LockstepDisconnectMenu* menu = host.disconnectMenu())
        return menu;
    LockstepDisconnectMenu* menu = host.createDisconnectMenu();
    // A new menu starts hidden, so showDisconnectScreen still has to call showScreen on it.
    if (menu != nullptr)
        menu->hideScreen();
    return menu;
}
