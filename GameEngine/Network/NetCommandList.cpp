/*
 * Keeps commands in a sorted, doubly linked list. addMessage finds the place, from the last
 * insertion or by a walk, and insertBefore tests for a duplicate and links; appendList goes
 * through the same path. reset destroys the references and so releases their commands, while
 * removeMessage only unlinks. Type, slot and sort number must not change while a command is
 * listed, or later insertions land in the wrong place.
 */
#include "GameEngine/Network/NetCommandList.h"

bool isSameNetCommand(const NetCommandMsg& listed, const NetCommandMsg& added)
{
    const bool listedHasId = listed.needsCommandId();
    if (listedHasId != added.needsCommandId())
        return false;
    if (listedHasId)
        return listed.getPlayerSlot() == added.getPlayerSlot() && listed.getCommandId() == added.getCommandId();
    // The acknowledgement test guards the casts below, which read fields of NetAckCommandMsg. Two
    // keep-alives of one type therefore end here as different.
    if (listed.getCommandType() != added.getCommandType() || !isAckType(listed.getCommandType()))
        return false;
    const auto& a = static_cast<const NetAckCommandMsg&>(listed);
    const auto& b = static_cast<const NetAckCommandMsg&>(added);
    return a.getPlayerSlot() == b.getPlayerSlot() && a.getAckedPlayer() == b.getAckedPlayer() &&
           a.getAckedCommandId() == b.getAckedCommandId();
}

NetCommandRef* NetCommandList::insertBefore(NetCommandRef* before, const NetCommandRef* neighbour, NetCommandMsg* added)
{
    // Tested before the allocation, so a refusal leaves the list, the hint and the command's
    // reference count as they were.
    if (neighbour != nullptr && isSameNetCommand(*neighbour->getCommand(), *added))
        return nullptr;
    auto* reference = new NetCommandRef(added);
    NetCommandRef* after = before != nullptr ? before->m_prev : m_last;
    reference->m_prev = after;
    reference->m_next = before;
    if (after != nullptr)
        after->m_next = reference;
    else
        m_first = reference;
    if (before != nullptr)
        before->m_prev = reference;
    else
        m_last = reference;
    m_lastInserted = reference;
    return reference;
}

NetCommandRef* NetCommandList::addMessage(NetCommandMsg* command)
{
    if (command == nullptr)
        return nullptr;
    if (m_first == nullptr)
        return insertBefore(nullptr, nullptr, command);

    const int32_t type = command->getCommandType();
    const uint32_t player = command->getPlayerSlot();
    const uint16_t sort = command->sortNumber();

    // A run of one type and player with rising sort numbers goes straight after the previous
    // insertion. Sort numbers, not raw ids, so that acknowledgements (whose ids say nothing) keep the
    // order the walk below gives them.
    if (const NetCommandRef* hint = m_lastInserted; hint != nullptr) {
        const NetCommandMsg& h = *hint->getCommand();
        if (h.getCommandType() == type && h.getPlayerSlot() == player && commandIdBefore(h.sortNumber(), sort)) {
            const NetCommandRef* successor = hint->m_next;
            // The list is sorted, so the successor can't rank below the hint; a larger type, slot
            // or sort number proves the place. An equal sort number fails here and goes to the
            // walk, which stops at that element and compares it.
            if (successor == nullptr || type < successor->getCommand()->getCommandType() ||
                player < successor->getCommand()->getPlayerSlot() ||
                commandIdBefore(sort, successor->getCommand()->sortNumber()))
                return insertBefore(hint->m_next, hint, command);
        }
    }

    if (type > m_last->getCommand()->getCommandType())
        return insertBefore(nullptr, m_last, command);
    if (type < m_first->getCommand()->getCommandType())
        return insertBefore(m_first, m_first, command);

    // Each loop settles one key. With sort numbers 5 and 9 of one type and slot, adding 7 stops at
    // 9 and links between them; adding the same command 9 again stops there too and is refused.
    NetCommandRef* at = m_first;
    while (at != nullptr && at->getCommand()->getCommandType() < type)
        at = at->m_next;
    while (at != nullptr && at->getCommand()->getCommandType() == type && at->getCommand()->getPlayerSlot() < player)
        at = at->m_next;
    while (at != nullptr && at->getCommand()->getCommandType() == type && at->getCommand()->getPlayerSlot() == player &&
           commandIdBefore(at->getCommand()->sortNumber(), sort))
        at = at->m_next;
    if (at == nullptr)
        return insertBefore(nullptr, m_last, command);
    return insertBefore(at, at, command);
}

void NetCommandList::appendList(const NetCommandList& other)
{
    for (const NetCommandRef* source = other.m_first; source != nullptr; source = source->m_next) {
        // A duplicate gives null, so the reference already listed keeps its own mask. New
        // references start as never sent, whatever times the source holds.
        if (NetCommandRef* added = addMessage(source->getCommand()))
            added->setRelayMask(source->getRelayMask());
    }
}

NetCommandRef* NetCommandList::findCommandById(uint16_t commandId, uint8_t playerSlot) const
{
    for (NetCommandRef* at = m_first; at != nullptr; at = at->m_next) {
        const NetCommandMsg& command = *at->getCommand();
        if (command.needsCommandId() && command.getCommandId() == commandId &&
            static_cast<uint8_t>(command.getPlayerSlot()) == playerSlot)
            return at;
    }
    return nullptr;
}

// Walks the whole list, so it can also find a match that addMessage, which tests one neighbour,
// doesn't compare.
NetCommandRef* NetCommandList::findMessage(const NetCommandMsg& command) const
{
    for (NetCommandRef* at = m_first; at != nullptr; at = at->m_next) {
        if (isSameNetCommand(*at->getCommand(), command))
            return at;
    }
    return nullptr;
}

void NetCommandList::removeMessage(NetCommandRef* reference)
{
    if (reference == nullptr)
        return;
    // Must come before the links are cleared. Any listed element can serve as the hint, since
    // addMessage checks it before use; a removed one would still be followed after the caller
    // destroys it.
    if (m_lastInserted == reference)
        m_lastInserted = reference->m_next;
    if (reference->m_prev != nullptr)
        reference->m_prev->m_next = reference->m_next;
    else
        m_first = reference->m_next;
    if (reference->m_next != nullptr)
        reference->m_next->m_prev = reference->m_prev;
    else
        m_last = reference->m_prev;
    reference->m_next = nullptr;
    reference->m_prev = nullptr;
}

void NetCommandList::reset()
{
    NetCommandRef* at = m_first;
    while (at != nullptr) {
        // Read before the delete, which takes the link with it.
        NetCommandRef* following = at->m_next;
        delete at;
        at = following;
    }
    m_first = nullptr;
    m_last = nullptr;
    m_lastInserted = nullptr;
}

int NetCommandList::length() const
{
    int count = 0;
    for (const NetCommandRef* at = m_first; at != nullptr; at = at->m_next)
        ++count;
    return count;
}
