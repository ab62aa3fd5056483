/*
 * Builds and reads game messages: a type, a player index and a singly linked list of typed
 * arguments owned by the message. The typed push functions turn their value into raw bytes and go
 * through one push, which enforces the argument limit. Readers look arguments up by position and
 * get a default value instead of an error for a missing one. The player index comes from a
 * replaceable function, so this code does not depend on the player list itself.
 */
#include "GameEngine/Common/MessageStream/GameMessage.h"

#include "GameEngine/Common/MessageStream/GameMessageList.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <algorithm>
#include <cstring>

namespace {

LocalPlayerIndexSource g_localPlayerIndexSource = nullptr;
PlayerIndexBySideSource g_playerIndexBySideSource = nullptr;

} // namespace

void setLocalPlayerIndexSource(LocalPlayerIndexSource source)
{
    g_localPlayerIndexSource = source;
}

// Without a source the local player is index 0, whereas the lookup by side answers -1.
int32_t localPlayerIndex()
{
    return g_localPlayerIndexSource != nullptr ? g_localPlayerIndexSource() : 0;
}

void setPlayerIndexBySideSource(PlayerIndexBySideSource source)
{
    g_playerIndexBySideSource = source;
}

int32_t playerIndexBySide(const char* sideName)
{
    return g_playerIndexBySideSource != nullptr ? g_playerIndexBySideSource(sideName) : -1;
}

const char* getMessageTypeName(int32_t type)
{
    switch (type) {
// Expands the message list into one case per entry, so a number used twice does not compile.
#define GAME_MESSAGE_TYPE_NAME(number, name) \
    case number: return #name;
        GAME_MESSAGE_TYPES(GAME_MESSAGE_TYPE_NAME)
#undef GAME_MESSAGE_TYPE_NAME
    default: return type < 2006 ? "UnknownMessage" : "Invalid command";
    }
}

GameMessageArgumentValue GameMessageArgumentValue::of(const void* bytes, unsigned size)
{
    GameMessageArgumentValue value;
    // Copies no more than the value can hold; a larger size is cut off.
    std::memcpy(value.m_bytes, bytes, std::min<std::size_t>(size, sizeof(value.m_bytes)));
    return value;
}

bool GameMessageArgumentValue::isZero() const
{
    return std::all_of(std::begin(m_bytes), std::end(m_bytes), [](unsigned char b) { return b == 0; });
}

// The player index is fixed at construction; a source set later does not change existing messages.
GameMessage::GameMessage(int32_t type) : GameMessage(type, localPlayerIndex()) {}

GameMessage::GameMessage(int32_t type, int32_t playerIndex) : m_type(type), m_playerIndex(playerIndex) {}

// Appends without walking the list. last must be null exactly when the list is empty, and
// argument->next must already be null, because it is not set here.
void appendGameMessageArgument(GameMessageArgument*& first, GameMessageArgument*& last, GameMessageArgument* argument)
{
    if (last != nullptr)
        last->next = argument;
    else
        first = argument;
    last = argument;
}

void destroyGameMessageArguments(GameMessageArgument* first)
{
    while (first != nullptr) {
        // The next pointer is saved first, since it cannot be read after the delete.
        GameMessageArgument* following = first->next;
        delete first;
        first = following;
    }
}

GameMessage::~GameMessage()
{
    destroyGameMessageArguments(m_firstArgument);
    // A message deleted while still in a list takes itself out, so the list keeps no pointer to
    // freed memory.
    if (m_owner != nullptr)
        m_owner->unlink(this);
}

void GameMessage::push(GameMessageArgumentType type, const void* bytes, unsigned size)
{
    // Checked before anything is allocated, so a refused argument leaves the message unchanged.
    if (m_argumentCount >= MAX_ARGUMENTS)
        throw ERROR_BUG;
    appendGameMessageArgument(m_firstArgument, m_lastArgument,
                              new GameMessageArgument(type, GameMessageArgumentValue::of(bytes, size)));
    // Counted only after the append, so the count equals the list length even when new throws.
    // argument relies on this.
    ++m_argumentCount;
}

void GameMessage::pushInteger(int32_t value)
{
    push(ARG_INTEGER, &value, sizeof(value));
}

void GameMessage::pushReal(float value)
{
    push(ARG_REAL, &value, sizeof(value));
}

void GameMessage::pushBoolean(bool value)
{
    // Stored as one byte of exactly 0 or 1, independent of how the compiler lays out a bool.
    const uint8_t byte = value ? 1 : 0;
    push(ARG_BOOLEAN, &byte, sizeof(byte));
}

void GameMessage::pushObjectId(ObjectID value)
{
    push(ARG_OBJECT_ID, &value, sizeof(value));
}

void GameMessage::pushDrawableId(DrawableID value)
{
    push(ARG_DRAWABLE_ID, &value, sizeof(value));
}

void GameMessage::pushTeamId(uint32_t value)
{
    push(ARG_TEAM_ID, &value, sizeof(value));
}

void GameMessage::pushLocation(const Coord3D& value)
{
    push(ARG_LOCATION, &value, sizeof(value));
}

void GameMessage::pushPixel(const ICoord2D& value)
{
    push(ARG_PIXEL, &value, sizeof(value));
}

// The corners may come in either order, as from a drag in any direction: (10, 40) and (30, 5) give
// lo (10, 5) and hi (30, 40).
void GameMessage::pushPixelRegion(const ICoord2D& a, const ICoord2D& b)
{
    IRegion2D region;
    region.lo = {std::min(a.x, b.x), std::min(a.y, b.y)};
    region.hi = {std::max(a.x, b.x), std::max(a.y, b.y)};
    push(ARG_PIXEL_REGION, &region, sizeof(region));
}

void GameMessage::pushTimestamp(uint32_t value)
{
    push(ARG_TIMESTAMP, &value, sizeof(value));
}

void GameMessage::pushWideChar(char16_t value)
{
    push(ARG_WIDE_CHAR, &value, sizeof(value));
}

// Walks from the first argument, so the cost grows with n. The range check against the count is
// what keeps the walk from running past the end.
const GameMessageArgument* GameMessage::argument(int n) const
{
    if (n < 0 || n >= m_argumentCount)
        return nullptr;
    const GameMessageArgument* argument = m_firstArgument;
    for (int i = 0; i < n; ++i)
        argument = argument->next;
    return argument;
}

// A missing argument and a stored default value look the same here; argumentTypeAt tells them
// apart by answering ARG_NONE for the missing one.
GameMessageArgumentValue GameMessage::argumentAt(int n) const
{
    const GameMessageArgument* found = argument(n);
    return found != nullptr ? found->value : GameMessageArgumentValue();
}

GameMessageArgumentType GameMessage::argumentTypeAt(int n) const
{
    const GameMessageArgument* found = argument(n);
    return found != nullptr ? found->type : ARG_NONE;
}

// Also gives the default value when the argument exists with another type, so its bytes are never
// read as the wrong type.
GameMessageArgumentValue GameMessage::typedAt(int n, GameMessageArgumentType type) const
{
    const GameMessageArgument* found = argument(n);
    return found != nullptr && found->type == type ? found->value : GameMessageArgumentValue();
}
