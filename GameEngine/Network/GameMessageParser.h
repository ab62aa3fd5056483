#pragma once
// The packing of a game command's GameMessage: the message type, the argument types as runs (type,
// how many in a row) and then the bare values, each in the width of its type.
//
// Body of a game command (little-endian): u32 message type, u8 run count R, R runs of u8 argument
// type and u8 count, then every argument's value in message order. A reader refuses a body whose runs
// promise more than GameMessage::MAX_ARGUMENTS arguments before reading any value, since no
// GameMessage can take them back.

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Network/CommandCursor.h"

#include <cstdint>

class NetCommandMsg;

// One run: `argumentCount` consecutive arguments of `argumentType`.
class GameMessageParserArgumentType : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(GameMessageParserArgumentType, "GameMessageParserArgumentType")

public:
    GameMessageParserArgumentType(int32_t type, int32_t count) : argumentType(type), argumentCount(count) {}

    GameMessageParserArgumentType* next = nullptr;
    int32_t argumentType;
    int32_t argumentCount;
};

class GameMessageParser : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(GameMessageParser, "GameMessageParser")

public:
    GameMessageParser() = default;
    // The runs of the message's argument types: its maximal stretches of equal types.
    explicit GameMessageParser(const GameMessage& message);
    ~GameMessageParser() override;
    GameMessageParser(const GameMessageParser&) = delete;
    GameMessageParser& operator=(const GameMessageParser&) = delete;

    void appendRun(int32_t type, int32_t count);

    const GameMessageParserArgumentType* getFirstRun() const { return m_firstRun; }
    // Runs built from a message.
    int32_t getRunCount() const { return m_runCount; }

private:
    GameMessageParserArgumentType* m_firstRun = nullptr;
    GameMessageParserArgumentType* m_lastRun = nullptr;
    int32_t m_runCount = 0;
};

// Bytes a value of the argument type takes: 0 for a type above 10.
int gameMessageArgumentWidth(int32_t type);

// The body of a game command (type 4), through the command's GameMessage.
void writeGameCommandBody(CommandWriter& writer, const NetCommandMsg& command);
// A new game command (reference count 1) from a body, or null when a byte is missing or the runs
// promise more than 255 arguments.
NetCommandMsg* readGameCommandBody(CommandReader& reader);
