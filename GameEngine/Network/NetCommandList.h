#pragma once
// Ordered lists of lockstep commands: send queues, the commands of one frame, packet and reassembly
// output. A list holds NetCommandRef records, each retaining one command and carrying its delivery
// state in that list. Elements are sorted by command type (signed), then issuing slot, then sort
// number (commandIdBefore order, so a run of ids stays in order across the wrap from 65535 to 0);
// a duplicate is refused where it would be placed. `lastInserted` remembers the latest insertion so
// that a run of one type and player with rising ids is appended without a walk.
//
// Main thread only.

#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Network/NetCommandMsg.h"

#include <cstdint>

class NetCommandRef : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(NetCommandRef, "NetCommandRef")

public:
    // Retains the command (which may not be null).
    explicit NetCommandRef(NetCommandMsg* command) : m_command(command) { m_command->retain(); }
    // Releases the command.
    ~NetCommandRef() override { m_command->release(); }
    NetCommandRef(const NetCommandRef&) = delete;
    NetCommandRef& operator=(const NetCommandRef&) = delete;

    NetCommandMsg* getCommand() const { return m_command; }
    NetCommandRef* getNext() const { return m_next; }
    NetCommandRef* getPrev() const { return m_prev; }
    // Bit i: the command still has to reach slot i.
    uint8_t getRelayMask() const { return m_relayMask; }
    void setRelayMask(uint8_t mask) { m_relayMask = mask; }
    // Millisecond clock value of the last transmission; -1 while never sent.
    int64_t getLastSentTime() const { return m_lastSentTime; }
    // Millisecond clock value of the first transmission; -1 while never sent.
    int64_t getFirstSentTime() const { return m_firstSentTime; }
    // Notes a transmission at `time`; the first one is kept as well.
    void setLastSentTime(int64_t time)
    {
        if (m_lastSentTime == -1)
            m_firstSentTime = time;
        m_lastSentTime = time;
    }

private:
    friend class NetCommandList;

    NetCommandMsg* m_command;
    NetCommandRef* m_next = nullptr;
    NetCommandRef* m_prev = nullptr;
    uint8_t m_relayMask = 0;
    int64_t m_lastSentTime = -1;
    int64_t m_firstSentTime = -1;
};

// Duplicates: an id command and an id-less one differ; two id commands are equal when their player
// and id are (whatever their types); two id-less ones only when both are acknowledgements of one
// type from one player for the same command. Keep-alives and the like are never equal.
bool isSameNetCommand(const NetCommandMsg& listed, const NetCommandMsg& added);

class NetCommandList : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(NetCommandList, "NetCommandList")

public:
    NetCommandList() = default;
    ~NetCommandList() override { reset(); }
    NetCommandList(const NetCommandList&) = delete;
    NetCommandList& operator=(const NetCommandList&) = delete;

    // Inserts in order; the new reference (relay mask 0, never sent), or null for a null command or
    // one equal to the element it would stand next to (nothing changes).
    NetCommandRef* addMessage(NetCommandMsg* command);
    // Adds every command of `other` in its order, each with its relay mask; duplicates are skipped.
    void appendList(const NetCommandList& other);
    // The first reference to an id command with this id and player (compared as one byte).
    NetCommandRef* findCommandById(uint16_t commandId, uint8_t playerSlot) const;
    // The first reference whose command is the same as `command` (isSameNetCommand).
    NetCommandRef* findMessage(const NetCommandMsg& command) const;
    // Unlinks a reference of this list; the caller destroys it.
    void removeMessage(NetCommandRef* reference);
    // Destroys every reference.
    void reset();

    NetCommandRef* getFirstMessage() const { return m_first; }
    NetCommandRef* getLastMessage() const { return m_last; }
    NetCommandRef* getLastInserted() const { return m_lastInserted; }
    // Drops the hint: the next insertion walks the list (for measuring what the hint saves).
    void clearLastInserted() { m_lastInserted = nullptr; }
    bool isEmpty() const { return m_first == nullptr; }
    int length() const;

private:
    // Refuses `added` when it equals `neighbour`; else links a new reference before `before` (null:
    // at the end).
    NetCommandRef* insertBefore(NetCommandRef* before, const NetCommandRef* neighbour, NetCommandMsg* added);

    NetCommandRef* m_first = nullptr;
    NetCommandRef* m_last = nullptr;
    NetCommandRef* m_lastInserted = nullptr;
};
