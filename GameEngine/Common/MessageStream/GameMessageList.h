#pragma once
// GameMessageList: an ordered, doubly linked list of messages that owns them. A message belongs to
// at most one list at a time (its owner); destroying the list destroys every message in it, and
// destroying a message unlinks it from its list.
//
// Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"

#include <cstdint>

class GameMessage;

class GameMessageList : public SubsystemInterface {
public:
    GameMessageList() = default;
    ~GameMessageList() override;

    // Appends the message at the end and makes this list its owner; a message still owned by
    // another list (or by this one) is unlinked from it first.
    virtual void pushBack(GameMessage* message);
    // Links the message directly behind `position`, unlinking it from its current owner first.
    // A null position, or one that is not in this list, appends at the end.
    virtual void insertAfter(GameMessage* message, GameMessage* position);
    // Removes the message, mends its neighbours and clears its owner; a message of another list is
    // left alone.
    virtual void unlink(GameMessage* message);
    // Whether a message of the type is in the list.
    virtual bool hasType(int32_t type) const;

    GameMessage* getFirstMessage() const { return m_first; }
    GameMessage* getLastMessage() const { return m_last; }
    bool isEmpty() const { return m_first == nullptr; }

protected:
    // Destroys every message of the list.
    void destroyAllMessages();

private:
    GameMessage* m_first = nullptr;
    GameMessage* m_last = nullptr;
};
