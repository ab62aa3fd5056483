/*
 * Converts game commands to and from their packed body. Writing rebuilds the command's
 * GameMessage, groups its argument types into runs and then emits the bare values; reading
 * collects the runs first and walks them again to learn the type of each value. The parser is the
 * linked list of runs that both directions share, and it owns its nodes.
 */
#include "GameEngine/Network/GameMessageParser.h"

#include "GameEngine/Network/NetCommandMsg.h"

#include <memory>

// Argument types 0, 0, 6 become the runs (0, 2) and (6, 1). A run is appended when the type
// changes, so the last one has to be appended after the loop.
GameMessageParser::GameMessageParser(const GameMessage& message)
{
    int32_t type = ARG_NONE;
    int32_t count = 0;
    for (int i = 0; i < message.getArgumentCount(); ++i) {
        const int32_t argumentType = message.argumentTypeAt(i);
        if (argumentType != type) {
            if (count > 0) {
                appendRun(type, count);
                ++m_runCount;
            }
            type = argumentType;
            count = 0;
        }
        ++count;
    }
    if (count > 0) {
        appendRun(type, count);
        ++m_runCount;
    }
}

GameMessageParser::~GameMessageParser()
{
    GameMessageParserArgumentType* run = m_firstRun;
    while (run != nullptr) {
        // The link is read before the node that holds it is deleted.
        GameMessageParserArgumentType* following = run->next;
        delete run;
        run = following;
    }
}

// Leaves the run count alone: the constructor that takes a message counts its own runs, and the
// reader relies on the count from the body instead.
void GameMessageParser::appendRun(int32_t type, int32_t count)
{
    auto* run = new GameMessageParserArgumentType(type, count);
    if (m_lastRun != nullptr)
        m_lastRun->next = run;
    else
        m_firstRun = run;
    m_lastRun = run;
}

int gameMessageArgumentWidth(int32_t type)
{
    static constexpr int WIDTHS[] = {4, 4, 1, 4, 4, 4, 12, 8, 16, 4, 2};
    // Checks both ends before indexing the table, because the reader passes type bytes straight
    // from the body.
    return type >= 0 && type <= ARG_WIDE_CHAR ? WIDTHS[type] : 0;
}

void writeGameCommandBody(CommandWriter& writer, const NetCommandMsg& command)
{
    // The cast is unchecked, so the caller must pass a game command. The rebuilt message is owned
    // here and freed on return.
    const std::unique_ptr<GameMessage> message(static_cast<const NetGameCommandMsg&>(command).toGameMessage());
    writer.putU32(static_cast<uint32_t>(message->getType()));
    {
        const GameMessageParser parser(*message);
        writer.putU8(static_cast<uint8_t>(parser.getRunCount()));
        for (const GameMessageParserArgumentType* run = parser.getFirstRun(); run != nullptr; run = run->next) {
            writer.putU8(static_cast<uint8_t>(run->argumentType));
            writer.putU8(static_cast<uint8_t>(run->argumentCount));
        }
    }
    for (int i = 0; i < message->getArgumentCount(); ++i) {
        const GameMessageArgumentValue value = message->argumentAt(i);
        writer.putBytes(&value, static_cast<std::size_t>(gameMessageArgumentWidth(message->argumentTypeAt(i))));
    }
}

NetCommandMsg* readGameCommandBody(CommandReader& reader)
{
    // Both die with this scope unless the command is handed out.
    NetCommandHandle<NetGameCommandMsg> command(new NetGameCommandMsg);
    GameMessageParser parser;

    uint32_t messageType = 0;
    uint8_t runCount = 0;
    if (!reader.getU32(messageType) || !reader.getU8(runCount))
        return nullptr;
    command->setMessageType(static_cast<int32_t>(messageType));

    int total = 0;
    for (int i = 0; i < runCount; ++i) {
        uint8_t type = 0;
        uint8_t count = 0;
        if (!reader.getU8(type) || !reader.getU8(count))
            return nullptr;
        parser.appendRun(type, count);
        total += count;
    }
    // Runs of 255 arguments each add up to 65025 at most, so the sum cannot overflow before this
    // check.
    if (total > GameMessage::MAX_ARGUMENTS)
        return nullptr;

    const GameMessageParserArgumentType* run = parser.getFirstRun();
    int32_t type = run != nullptr ? run->argumentType : ARG_NONE;
    int32_t remaining = run != nullptr ? run->argumentCount : 0;
    for (int i = 0; i < total; ++i) {
        // An argument of a type without a width consumes no bytes and is not added to the command,
        // though it still counts towards the total.
        if (const int width = gameMessageArgumentWidth(type); width > 0) {
            // Sized for the widest entry of the width table, 16 bytes.
            uint8_t bytes[16];
            if (!reader.getBytes(bytes, static_cast<std::size_t>(width)))
                return nullptr;
            command->addArgument(static_cast<GameMessageArgumentType>(type),
                                 GameMessageArgumentValue::of(bytes, static_cast<unsigned>(width)));
        }
        // A run of count 0 is never left: every later value is read with its type.
        if (remaining == 1 && run->next != nullptr) {
            run = run->next;
            type = run->argumentType;
            remaining = run->argumentCount;
        } else {
            --remaining;
        }
    }
    return command.release();
}
