// Player messages of types 1000 to 1999 arrive from peers: whatever their player index, type and
// arguments (any kind, any bytes, missing or surplus), the dispatcher must drop or execute them
// without a crash, an unbounded loop or a leak, and the CRC comparison after a frame's messages
// must not be fooled into recording a CRC for a slot that is not there.
//
// Input: per message a type byte (added to 1000, or 1095 for the CRC message), a player byte, an
// argument count byte, then per argument a kind byte and the value's bytes.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Named ahead because the two classes need each other: a player holds its team by value, while the
// team keeps only a pointer back.
class FuzzPlayer;

class FuzzTeam : public Team {
public:
    explicit FuzzTeam(FuzzPlayer* player) : m_player(player) {}
    // Defined after FuzzPlayer, since turning a FuzzPlayer pointer into a Player pointer needs the
    // complete class.
    Player* getControllingPlayer() const override;
    Relationship relationWithTeam(const Team*) const override { return ENEMIES; }
    bool hasPrototype() const override { return false; }
    AsciiString getPrototypeName() const override { return AsciiString(); }
    int32_t getPrototypeAttitude() const override { return 0; }
    Object* getFirstMember() const override { return nullptr; }
    void setFirstMember(Object*) override {}
    void setEnteredOrExited() override {}
    void notifyMemberDied(Object&) override {}

private:
    // Not owned. It points at the player that contains this team, so a copied or moved FuzzPlayer
    // would carry a team that still names the old one.
    FuzzPlayer* m_player;
};

class FuzzPlayer : public Player {
public:
    explicit FuzzPlayer(int32_t index) : m_index(index), m_team(this) {}
    // Back to the state before the first input: no selection, empty hotkey teams.
    void clear()
    {
        // The selection and the hotkey teams are the only members that change after construction,
        // so clearing them is enough.
        m_selection.clear();
        for (std::vector<ObjectID>& team : m_hotkeys)
            team.clear();
    }
    int32_t getPlayerIndex() const override { return m_index; }
    bool isInPlay() const override { return true; }
    // The getter is const but callers get a team they may change; the cast is sound because the
    // players live inside a World that is not const.
    Team* getDefaultTeam() const override { return const_cast<FuzzTeam*>(&m_team); }
    // Compared by address: the player's own default team is an ally, and another team or null
    // counts as an enemy.
    Relationship relationWithTeam(const Team* team) const override { return team == &m_team ? ALLIES : ENEMIES; }
    const UpgradeMaskType& getCompletedUpgradeMask() const override { return m_upgrades; }
    int32_t getProductionVeterancyLevel(const AsciiString&) const override { return 0; }
    Color getPlayerColor() const override { return 0; }
    Color getPlayerNightColor() const override { return 0; }
    void becomingTeamMember(Object&, bool) override {}
    void applyDifficultyBonusesForObject(Object&, bool) override {}
    int32_t getBattlePlansActive() const override { return 0; }
    void addMineLikeObject() override {}
    void changeBattlePlanBonuses(Object&) override {}
    bool hasScience(ScienceType) const override { return false; }
    void adjustEnergyProduction(int32_t) override {}
    void adjustEnergyConsumption(int32_t) override {}
    bool isPlayableSide() const override { return true; }
    void addObjectLost(const Object&) override {}
    void addObjectDestroyed(const Object&) override {}
    void addSkillPointsForKill(const Object&, const Object&) override {}
    void doBountyForKill(const Object&, const Object&) override {}
    AsciiString getSide() const override { return AsciiString(m_index == 0 ? "player0" : "player9"); }
    std::vector<ObjectID> getCurrentSelection() const override { return m_selection; }
    void setCurrentSelection(const std::vector<ObjectID>& ids) override { m_selection = ids; }
    // A number outside 0 to 9 returns false and leaves ids untouched; a valid team that was never
    // set returns true with an empty list.
    bool getHotkeyTeam(int32_t team, std::vector<ObjectID>& ids) const override
    {
        if (team < 0 || team >= 10)
            return false;
        ids = m_hotkeys[static_cast<std::size_t>(team)];
        return true;
    }
    // Replaces the whole team; numbers such as -1 or 10 are ignored, so the array is never indexed
    // out of range.
    void setHotkeyTeam(int32_t team, const std::vector<ObjectID>& ids) override
    {
        if (team >= 0 && team < 10)
            m_hotkeys[static_cast<std::size_t>(team)] = ids;
    }

private:
    int32_t m_index;
    FuzzTeam m_team;
    UpgradeMaskType m_upgrades;
    std::vector<ObjectID> m_selection;
    std::array<std::vector<ObjectID>, 10> m_hotkeys;
};

Player* FuzzTeam::getControllingPlayer() const
{
    return m_player;
}

class FuzzPlayerList : public PlayerList {
public:
    int32_t getPlayerCount() const override { return 2; }
    // Message player indexes run from -128 to 127, so values such as -1 or 2 do get asked for and
    // answer null.
    Player* getNthPlayer(int32_t index) const override
    {
        return index >= 0 && index < 2 ? const_cast<FuzzPlayer*>(&m_players[static_cast<std::size_t>(index)]) : nullptr;
    }
    Player* getLocalPlayer() const override { return getNthPlayer(0); }
    // The neutral player is also the one at index 1, so a message can name it as its sender.
    Player* getNeutralPlayer() const override { return getNthPlayer(1); }
    void clear()
    {
        for (FuzzPlayer& player : m_players)
            player.clear();
    }

private:
    // The elements are built in place from the temporaries, which keeps each team's back pointer
    // valid.
    std::array<FuzzPlayer, 2> m_players{FuzzPlayer(0), FuzzPlayer(1)};
};

class FuzzAI : public AI {
public:
    const AIData& getAiData() const override { return m_data; }
    Pathfinder* getPathfinder() override { return nullptr; }
    void update() override {}
    void reset() override {}
    void writeStatistics(uint32_t) override {}

private:
    AIData m_data;
};

// Reads bytes in order; zeros past the end.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_offset >= m_size; }
    // At the end it returns 0 without advancing, so a message cut short still decodes to the end.
    std::uint8_t byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }
    // Fills in input order, so numbers take the host's byte order: 01 00 00 00 reads as 1 on a
    // little-endian machine. Bytes missing at the end become zero.
    void bytes(void* out, std::size_t count)
    {
        auto* target = static_cast<std::uint8_t*>(out);
        for (std::size_t i = 0; i < count; ++i)
            target[i] = byte();
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

// The caller takes over the new message. Bytes 05 FF 00 give the first network type plus 5, player
// -1 and no arguments.
GameMessage* readMessage(Reader& reader)
{
    const std::uint8_t typeByte = reader.byte();
    // 0xFF is a second way to the CRC message, so the offsets added to the base stop at 254.
    const int32_t type = typeByte == 0xFF ? MSG_LOGIC_CRC : MSG_BEGIN_NETWORK_MESSAGES + typeByte;
    // The signed cast turns bytes from 0x80 up into negative player indexes.
    auto* message = new GameMessage(type, static_cast<int8_t>(reader.byte()));
    // Gives 0 to 11 arguments, whatever number the message type expects.
    const int count = reader.byte() % 12;
    for (int i = 0; i < count; ++i) {
        // Kinds from 0 to 10 without a case of their own end in the default branch as timestamps.
        switch (reader.byte() % 11) {
        case ARG_INTEGER: {
            int32_t value = 0;
            reader.bytes(&value, sizeof(value));
            message->pushInteger(value);
            break;
        }
        case ARG_REAL: {
            // Raw bits, so NaN and infinities occur: 00 00 C0 7F is a NaN on a little-endian
            // machine.
            float value = 0;
            reader.bytes(&value, sizeof(value));
            message->pushReal(value);
            break;
        }
        // Only the low bit counts: 2 gives false, 3 gives true.
        case ARG_BOOLEAN: message->pushBoolean((reader.byte() & 1) != 0); break;
        case ARG_OBJECT_ID: {
            uint32_t value = 0;
            reader.bytes(&value, sizeof(value));
            message->pushObjectId(static_cast<ObjectID>(value));
            break;
        }
        case ARG_LOCATION: {
            Coord3D value{};
            reader.bytes(&value, sizeof(value));
            message->pushLocation(value);
            break;
        }
        case ARG_PIXEL: {
            ICoord2D value{};
            reader.bytes(&value, sizeof(value));
            message->pushPixel(value);
            break;
        }
        case ARG_WIDE_CHAR: {
            char16_t value = 0;
            reader.bytes(&value, sizeof(value));
            message->pushWideChar(value);
            break;
        }
        default: {
            uint32_t value = 0;
            reader.bytes(&value, sizeof(value));
            message->pushTimestamp(value);
            break;
        }
        }
    }
    return message;
}

// The players, the AI and the game logic live for the whole run; each input starts from a reset
// logic and players without selections or hotkey teams.
struct World {
    FuzzPlayerList players;
    FuzzAI ai;
    // Declared after the players and the AI, so it is destroyed before them.
    GameLogic logic;
    CommandList commands;

    World()
    {
        ThePlayerList = &players;
        TheAI = &ai;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    static World world;
    world.players.clear();
    world.logic.setGameMode(GAME_SKIRMISH);
    Reader reader(data, size);
    // At most 64 frames of 8 messages, 512 in all. The end of input is tested only between frames,
    // so the last frame may hold messages made of zeros; an empty input runs no frame.
    for (int frame = 0; frame < 64 && !reader.done(); ++frame) {
        // One to eight messages: byte 0 gives 1, byte 7 gives 8, byte 8 gives 1 again.
        const int count = 1 + reader.byte() % 8;
        for (int i = 0; i < count; ++i)
            world.commands.pushBack(readMessage(reader));
        // Runs once the whole frame is queued, so CRC messages from several players can meet in
        // one comparison.
        world.logic.processCommandList(world.commands);
        // Ends the life of the messages readMessage allocated, before the next frame fills the
        // same list.
        world.commands.destroyAllMessages();
    }
    // The logic outlives the input, so its state is dropped here; the players are cleared at the
    // start of the next one.
    world.logic.reset();
    return 0;
}
