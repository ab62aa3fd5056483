#pragma once
// The message stream (TheMessageStream) and the command list (TheCommandList).
//
// Once per engine update the keyboard and the mouse append raw messages to the stream, and
// runTranslators hands every message, in order, to each translator of the chain in ascending
// priority. A translator may create messages (at the end, or right behind the one it is given;
// both are seen by that same translator later in its pass and by every later translator), change
// client state and keep or destroy the message. What survives the chain moves to the command list,
// the frame's messages for the logic; the stream is then empty.
//
// Main thread only.

#include "GameEngine/Common/MessageStream/GameMessageList.h"

#include <cstdint>
#include <list>
#include <memory>

class GameMessage;

enum TranslatorVerdict : int32_t {
    VERDICT_KEEP = 0,    // the message stays for the later translators
    VERDICT_DESTROY = 1, // the stream destroys the message at once
};

// One link of the chain. A translator never deletes a message itself: it answers VERDICT_DESTROY.
class GameMessageTranslator {
public:
    virtual ~GameMessageTranslator() = default;
    virtual TranslatorVerdict translate(GameMessage& message) = 0;
};

// The frame's messages for the logic; its reset destroys every message it holds.
class CommandList : public GameMessageList {
public:
    // Installs itself as TheCommandList while the slot is empty.
    CommandList();
    ~CommandList() override;

    void reset() override { destroyAllMessages(); }
    using GameMessageList::destroyAllMessages;
};

class MessageStream : public GameMessageList {
public:
    // Installs itself as TheMessageStream while the slot is empty.
    MessageStream();
    ~MessageStream() override;

    // A new message of the local player, appended at the end; the caller pushes its arguments.
    virtual GameMessage* newMessage(int32_t type);
    // A new message of the local player, linked directly behind `position` (at the end when
    // `position` is null or not in the stream).
    virtual GameMessage* newMessageAfter(int32_t type, GameMessage* position);

    // Takes ownership of the translator and places it behind every translator of lower or equal
    // priority; returns its id (ids start at 1 and are never reused).
    uint32_t addTranslator(std::unique_ptr<GameMessageTranslator> translator, int32_t priority);
    // The translator with the id, or null.
    GameMessageTranslator* translatorById(uint32_t id) const;
    // Deletes the translator with the id; an unknown id changes nothing.
    void dropTranslator(uint32_t id);

    // The propagation step: every translator over every message, then every remaining message, in
    // order, to the end of TheCommandList (destroyed when there is none). Leaves the stream empty.
    void runTranslators();

private:
    struct TranslatorEntry {
        uint32_t id;
        std::unique_ptr<GameMessageTranslator> translator;
        int32_t priority;
    };

    std::list<TranslatorEntry> m_translators; // ascending priority, equal ones in add order
    uint32_t m_nextTranslatorId = 1;
};

// The last translator of the client's chain: keeps MSG_FRAME_TICK, MSG_CLEAR_GAME_DATA,
// MSG_NEW_GAME and the orders 1000..1999 for the command list and destroys every other message.
class GameClientMessageDispatcher final : public GameMessageTranslator {
public:
    static constexpr int32_t PRIORITY = 999999999;

    TranslatorVerdict translate(GameMessage& message) override;
};
