/*
 * Drives the queued messages through the translator chain and hands the survivors to the command
 * list. Each translator finishes its pass over the whole stream before the next one starts, so
 * later ones see what earlier ones added and nothing they destroyed. The dispatcher at the end
 * filters out whatever the logic does not take.
 */
#include "GameEngine/Common/MessageStream/MessageStream.h"

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"

#include <algorithm>

CommandList::CommandList()
{
    if (TheCommandList == nullptr)
        TheCommandList = this;
}

CommandList::~CommandList()
{
    clearSingleton(TheCommandList, this);
}

MessageStream::MessageStream()
{
    if (TheMessageStream == nullptr)
        TheMessageStream = this;
}

MessageStream::~MessageStream()
{
    clearSingleton(TheMessageStream, this);
}

GameMessage* MessageStream::newMessage(int32_t type)
{
    auto* message = new GameMessage(type);
    pushBack(message);
    return message;
}

GameMessage* MessageStream::newMessageAfter(int32_t type, GameMessage* position)
{
    auto* message = new GameMessage(type);
    insertAfter(message, position);
    return message;
}

uint32_t MessageStream::addTranslator(std::unique_ptr<GameMessageTranslator> translator, int32_t priority)
{
    // Stops at the first strictly greater priority: with 10, 20, 20, 30 in the chain, a new 20
    // lands before the 30 and behind both older 20s.
    const auto before = std::find_if(m_translators.begin(), m_translators.end(),
                                     [priority](const TranslatorEntry& entry) { return entry.priority > priority; });
    const uint32_t id = m_nextTranslatorId++;
    m_translators.insert(before, TranslatorEntry{id, std::move(translator), priority});
    return id;
}

GameMessageTranslator* MessageStream::translatorById(uint32_t id) const
{
    for (const TranslatorEntry& entry : m_translators)
        if (entry.id == id)
            return entry.translator.get();
    return nullptr;
}

void MessageStream::dropTranslator(uint32_t id)
{
    m_translators.remove_if([id](const TranslatorEntry& entry) { return entry.id == id; });
}

void MessageStream::runTranslators()
{
    for (const TranslatorEntry& entry : m_translators) {
        if (!entry.translator)
            continue;
        GameMessage* message = getFirstMessage();
        while (message != nullptr) {
            const TranslatorVerdict verdict = entry.translator->translate(*message);
            GameMessage* following = message->next(); // read after the call: it may have appended
            // The successor has to be saved before this delete, because the link to it is stored
            // in the message.
            if (verdict == VERDICT_DESTROY)
                delete message;
            message = following;
        }
    }
    // Both branches take the head out of the stream, which is what ends the loop; taking it from
    // the front keeps the order.
    while (GameMessage* message = getFirstMessage()) {
        if (TheCommandList != nullptr)
            TheCommandList->pushBack(message); // unlinks it from the stream
        else
            delete message;
    }
}

TranslatorVerdict GameClientMessageDispatcher::translate(GameMessage& message)
{
    const int32_t type = message.getType();
    // Both range ends count, so 1000 and 1999 pass. Raw input is destroyed here, so a translator
    // placed behind this one would no longer see it.
    const bool forLogic = type == MSG_FRAME_TICK || type == MSG_CLEAR_GAME_DATA || type == MSG_NEW_GAME ||
                          (type >= MSG_BEGIN_NETWORK_MESSAGES && type <= MSG_END_NETWORK_MESSAGES);
    return forLogic ? VERDICT_KEEP : VERDICT_DESTROY;
}
