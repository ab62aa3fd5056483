/*
 * Links messages through fields stored in the messages themselves, so moving one between lists
 * allocates nothing. Insertion detaches a message from its current owner first, and appending is
 * insertion behind the last message. Destruction deletes from the front until the list is empty.
 */
#include "GameEngine/Common/MessageStream/GameMessageList.h"

#include "GameEngine/Common/MessageStream/GameMessage.h"

GameMessageList::~GameMessageList()
{
    destroyAllMessages();
}

void GameMessageList::destroyAllMessages()
{
    while (m_first != nullptr)
        delete m_first; // unlinks itself
}

void GameMessageList::pushBack(GameMessage* message)
{
    insertAfter(message, m_last);
}

void GameMessageList::insertAfter(GameMessage* message, GameMessage* position)
{
    if (message == nullptr)
        return;
    if (position == message)
        return; // already in place
    if (message->m_owner != nullptr)
        message->m_owner->unlink(message);
    // Runs after the unlink because that may have moved m_last: in the list A, B, moving B behind
    // a foreign position first leaves A as the last message, so B is linked behind A and not
    // behind itself.
    if (position == nullptr || position->m_owner != this)
        position = m_last;

    message->m_owner = this;
    message->m_previous = position;
    if (position != nullptr) {
        message->m_next = position->m_next;
        position->m_next = message;
    } else {
        message->m_next = nullptr;
        m_first = message;
    }
    if (message->m_next != nullptr)
        message->m_next->m_previous = message;
    else
        m_last = message;
}

void GameMessageList::unlink(GameMessage* message)
{
    // Without the owner test, an end message of another list would overwrite this list's m_first
    // or m_last.
    if (message == nullptr || message->m_owner != this)
        return;
    if (message->m_previous != nullptr)
        message->m_previous->m_next = message->m_next;
    else
        m_first = message->m_next;
    if (message->m_next != nullptr)
        message->m_next->m_previous = message->m_previous;
    else
        m_last = message->m_previous;
    message->m_next = nullptr;
    message->m_previous = nullptr;
    message->m_owner = nullptr;
}

bool GameMessageList::hasType(int32_t type) const
{
    for (const GameMessage* message = m_first; message != nullptr; message = message->m_next)
        if (message->getType() == type)
            return true;
    return false;
}
