#pragma once
// GameMessage: one input event or order on its way from the keyboard, the mouse and the translators
// to the game logic. Messages of the types 1, 27, 28 and 1000..1999 end in the command list, which
// the logic executes, the lockstep network sends and replays record: the type numbers
// (GameMessageTypes.h), the argument types and the argument order are a format.
//
// A message holds at most 255 arguments (the count is 8 bits in every format that carries it); a
// push beyond that is refused with ERROR_BUG and leaves the message unchanged, so producers of long
// lists split them over several messages.
//
// Main thread only (the logic reads the command list while the main thread waits for it).

#include "GameEngine/Common/MessageStream/GameMessageTypes.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"

#include <cstdint>
#include <cstring>

class GameMessageList;

enum GameMessageArgumentType : int32_t {
    ARG_INTEGER = 0,      // 32-bit signed
    ARG_REAL = 1,         // 32-bit float
    ARG_BOOLEAN = 2,      // one byte, 0 or 1
    ARG_OBJECT_ID = 3,    // ObjectID
    ARG_DRAWABLE_ID = 4,  // DrawableID
    ARG_TEAM_ID = 5,      // 32-bit unsigned
    ARG_LOCATION = 6,     // Coord3D
    ARG_PIXEL = 7,        // screen point, ICoord2D
    ARG_PIXEL_REGION = 8, // screen rectangle, IRegion2D with lo <= hi
    ARG_TIMESTAMP = 9,    // 32-bit unsigned
    ARG_WIDE_CHAR = 10,   // one UTF-16 unit
    ARG_NONE = 11,        // not stored: the type of a position the message does not have
};

// The numbered message types; see GameMessageTypes.h.
enum GameMessageType : int32_t {
#define GAME_MESSAGE_TYPE_ENUMERATOR(number, name) name = number,
    GAME_MESSAGE_TYPES(GAME_MESSAGE_TYPE_ENUMERATOR)
#undef GAME_MESSAGE_TYPE_ENUMERATOR
};

// The name of a type ("MSG_FRAME_TICK"); "UnknownMessage" for an unnamed number below 2006 (162,
// 1086, negative numbers), "Invalid command" for 2006 and above.
const char* getMessageTypeName(int32_t type);

// One argument's value: 16 bytes, as wide as the widest type (a pixel region). The typed reads give
// the bytes as that type whatever was stored; GameMessage's typed reads check the stored type first.
class GameMessageArgumentValue {
public:
    static GameMessageArgumentValue of(const void* bytes, unsigned size);

    int32_t integer() const { return read<int32_t>(); }
    float real() const { return read<float>(); }
    bool boolean() const { return read<uint8_t>() != 0; }
    ObjectID objectID() const { return read<ObjectID>(); }
    DrawableID drawableID() const { return read<DrawableID>(); }
    uint32_t teamID() const { return read<uint32_t>(); }
    Coord3D location() const { return read<Coord3D>(); }
    ICoord2D pixel() const { return read<ICoord2D>(); }
    IRegion2D pixelRegion() const { return read<IRegion2D>(); }
    uint32_t timestamp() const { return read<uint32_t>(); }
    char16_t wideChar() const { return read<char16_t>(); }

    bool isZero() const;

private:
    template <typename T>
    T read() const
    {
        static_assert(sizeof(T) <= sizeof(m_bytes));
        T value;
        std::memcpy(&value, m_bytes, sizeof(T));
        return value;
    }

    alignas(4) unsigned char m_bytes[16] = {};
};

// One argument; pooled ("GameMessageArgument").
class GameMessageArgument : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(GameMessageArgument, "GameMessageArgument")

public:
    GameMessageArgument(GameMessageArgumentType type, const GameMessageArgumentValue& value) : value(value), type(type)
    {}

    GameMessageArgument* next = nullptr;
    GameMessageArgumentValue value;
    GameMessageArgumentType type;
};

// A chain of arguments (a message's, a lockstep game command's): appends one at the tail (at `first`
// when the chain is empty); destroys every argument from `first` on.
void appendGameMessageArgument(GameMessageArgument*& first, GameMessageArgument*& last, GameMessageArgument* argument);
void destroyGameMessageArguments(GameMessageArgument* first);

// Pooled ("GameMessage"). Destroying a message returns its arguments to their pool and unlinks it
// from its owner list first.
class GameMessage : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(GameMessage, "GameMessage")

public:
    static constexpr int MAX_ARGUMENTS = 255;

    // A message of the local player (localPlayerIndex()).
    explicit GameMessage(int32_t type);
    // A message of a given player (messages rebuilt from packets and replays).
    GameMessage(int32_t type, int32_t playerIndex);
    ~GameMessage() override;
    GameMessage(const GameMessage&) = delete;
    GameMessage& operator=(const GameMessage&) = delete;

    int32_t getType() const { return m_type; }
    int32_t getPlayerIndex() const { return m_playerIndex; }
    int getArgumentCount() const { return m_argumentCount; }
    GameMessageList* getOwner() const { return m_owner; }
    GameMessage* next() const { return m_next; }
    GameMessage* previous() const { return m_previous; }

    // Each appends one argument at the end; past MAX_ARGUMENTS arguments ERROR_BUG, nothing changed.
    void pushInteger(int32_t value);
    void pushReal(float value);
    void pushBoolean(bool value);
    void pushObjectId(ObjectID value);
    void pushDrawableId(DrawableID value);
    void pushTeamId(uint32_t value);
    void pushLocation(const Coord3D& value);
    void pushPixel(const ICoord2D& value);
    // The rectangle spanned by two points: the smaller x and y are the low corner.
    void pushPixelRegion(const ICoord2D& a, const ICoord2D& b);
    void pushPixelRegion(const IRegion2D& region) { pushPixelRegion(region.lo, region.hi); }
    void pushTimestamp(uint32_t value);
    void pushWideChar(char16_t value);

    // The value of argument n (0 first); all zeros when the message has no argument n.
    GameMessageArgumentValue argumentAt(int n) const;
    // The type of argument n; ARG_NONE when n is not below the count.
    GameMessageArgumentType argumentTypeAt(int n) const;

    // Typed reads: the value of argument n when it is stored with that type, else zero, so a value
    // of one type is never read as the bytes of another.
    int32_t integerAt(int n) const { return typedAt(n, ARG_INTEGER).integer(); }
    float realAt(int n) const { return typedAt(n, ARG_REAL).real(); }
    bool booleanAt(int n) const { return typedAt(n, ARG_BOOLEAN).boolean(); }
    ObjectID objectIdAt(int n) const { return typedAt(n, ARG_OBJECT_ID).objectID(); }
    DrawableID drawableIdAt(int n) const { return typedAt(n, ARG_DRAWABLE_ID).drawableID(); }
    uint32_t teamIdAt(int n) const { return typedAt(n, ARG_TEAM_ID).teamID(); }
    Coord3D locationAt(int n) const { return typedAt(n, ARG_LOCATION).location(); }
    ICoord2D pixelAt(int n) const { return typedAt(n, ARG_PIXEL).pixel(); }
    IRegion2D pixelRegionAt(int n) const { return typedAt(n, ARG_PIXEL_REGION).pixelRegion(); }
    uint32_t timestampAt(int n) const { return typedAt(n, ARG_TIMESTAMP).timestamp(); }
    char16_t wideCharAt(int n) const { return typedAt(n, ARG_WIDE_CHAR).wideChar(); }

private:
    friend class GameMessageList;

    void push(GameMessageArgumentType type, const void* bytes, unsigned size);
    const GameMessageArgument* argument(int n) const;
    GameMessageArgumentValue typedAt(int n, GameMessageArgumentType type) const;

    GameMessage* m_next = nullptr;
    GameMessage* m_previous = nullptr;
    GameMessageList* m_owner = nullptr;
    int32_t m_type;
    int32_t m_playerIndex;
    uint8_t m_argumentCount = 0;
    GameMessageArgument* m_firstArgument = nullptr;
    GameMessageArgument* m_lastArgument = nullptr;
};

// The index of the local player, which new messages of the stream carry. The player list installs
// its answer; while none is installed it is 0.
using LocalPlayerIndexSource = int32_t (*)();
void setLocalPlayerIndexSource(LocalPlayerIndexSource source);
int32_t localPlayerIndex();

// The index of the player whose side is named `sideName` ("player3"), for messages rebuilt from
// lockstep commands and replays: the player list installs its answer; while none is installed, or
// when no player has that side, it is -1.
using PlayerIndexBySideSource = int32_t (*)(const char* sideName);
void setPlayerIndexBySideSource(PlayerIndexBySideSource source);
int32_t playerIndexBySide(const char* sideName);
