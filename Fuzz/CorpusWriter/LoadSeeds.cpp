// Seeds of the save-block fuzzers (a per-object audio description's overrides, a unit's path, the
// pathfinder, the dock machine, the cell partition), each written by the class's own save, and of
// the player-message fuzzer, spelled out in its byte format.

#include "Fuzz/Support/FlatGround.h"
#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AIDockStates.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "Tests/Support/FakeStateMachineLogic.h"
#include "Tests/Support/MemoryXfer.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void write(const fs::path& root, const char* target, const std::string& name, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(root / target);
    std::ofstream(root / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void audioOverrideSeeds(const fs::path& root)
{
    const auto saved = [](const DynamicAudioEventInfo& info) {
        Tests::RecordingXfer save;
        const_cast<DynamicAudioEventInfo&>(info).xferOverrides(save);
        return save.bytes();
    };
    write(root, "AudioOverridesFuzzer", "none", saved(DynamicAudioEventInfo()));
    DynamicAudioEventInfo every;
    every.overrideLoopFlag(true);
    every.overrideLoopCount(3);
    every.overrideVolume(0.75f);
    every.overrideMinVolume(0.1f);
    every.overrideMinRange(50.0f);
    every.overrideMaxRange(400.0f);
    every.overridePriority(AP_CRITICAL);
    write(root, "AudioOverridesFuzzer", "every-override", saved(every));
    DynamicAudioEventInfo volumeOnly;
    volumeOnly.overrideVolume(0.5f);
    volumeOnly.overridePriority(AP_LOWEST);
    write(root, "AudioOverridesFuzzer", "volume-and-priority", saved(volumeOnly));
}

// A path of five nodes on two layers whose optimised chain skips the middle ones.
void pathSeeds(const fs::path& root)
{
    Path path;
    const Coord3D points[] = {{5, 5, 0}, {15, 5, 0}, {25, 10, 0}, {35, 20, 0}, {45, 30, 0}};
    for (const Coord3D& point : points)
        path.appendNode(point, &point == &points[3] ? LAYER_TOP + 1 : LAYER_GROUND);
    PathNode* head = path.getFirstNode();
    PathNode* third = head->getNext()->getNext();
    head->setCanOptimize(true);
    head->setNextOptimized(third);
    third->setNextOptimized(path.getLastNode());
    path.markOptimized();
    Tests::RecordingXfer save;
    path.xfer(save);
    write(root, "PathLoadFuzzer", "five-nodes", save.bytes());

    Path single;
    single.appendNode({1, 2, 3}, LAYER_GROUND);
    Tests::RecordingXfer one;
    single.xfer(one);
    write(root, "PathLoadFuzzer", "one-node", one.bytes());
}

// The pathfinder as its fuzzer makes it (a new map), idle and with units waiting in its queue.
void pathfinderSeeds(const fs::path& root)
{
    GridPathfinder pathfinder;
    pathfinder.newMap();
    Tests::RecordingXfer idle;
    pathfinder.xferPathfinder(idle);
    write(root, "PathfinderLoadFuzzer", "idle", idle.bytes());
    for (const uint32_t id : {3u, 7u, 12u})
        pathfinder.queueForPath(static_cast<ObjectID>(id));
    Tests::RecordingXfer queued;
    pathfinder.xferPathfinder(queued);
    write(root, "PathfinderLoadFuzzer", "queued", queued.bytes());
}

// A dock machine in each of its states: a new machine's save, loaded with another current state
// (made current without entering it, as a game load does) and saved again.
void dockMachineSeeds(const fs::path& root)
{
    Tests::FakeStateMachineLogic logic;
    AIDockMachine fresh(nullptr);
    Tests::SaveMemoryXfer save;
    fresh.xfer(save);
    write(root, "DockMachineLoadFuzzer", "new", save.bytes());
    // After the dock machine's and the state machine's versions, the sleep frame and the default state.
    constexpr std::size_t currentStateAt = 1 + 1 + 4 + 4;
    const char* const names[] = {"approach",     "wait-for-clearance", "advance-position", "move-to-entry",
                                 "move-to-dock", "process-dock",       "move-to-exit",     "move-to-rally"};
    for (StateID id = DOCK_APPROACH; id <= DOCK_MOVE_TO_RALLY; ++id) {
        std::vector<uint8_t> bytes = save.bytes();
        for (std::size_t i = 0; i < 4; ++i)
            bytes[currentStateAt + i] = static_cast<uint8_t>(id >> (8 * i));
        AIDockMachine machine(nullptr);
        Tests::LoadMemoryXfer load(bytes);
        machine.xfer(load);
        Tests::SaveMemoryXfer again;
        machine.xfer(again);
        write(root, "DockMachineLoadFuzzer", names[id], again.bytes());
    }
}

// The partition block of the fuzzer's 4 x 4 grid of 10-unit cells after reveals, a shroud and a
// queued undo. The fuzzer's first byte chooses: odd, the whole block follows; even, the bytes after
// the grid header (version, cell size, cell count).
void partitionSeeds(const fs::path& root)
{
    Fuzz::FlatGround ground;
    TerrainLogic* previousTerrain = TheTerrainLogic;
    TheTerrainLogic = &ground;
    {
        CellPartitionManager partition;
        partition.initGrid(10.0f);
        partition.revealAreaForPlayerMask(15.0f, 15.0f, 12.0f, 0x0003);
        partition.shroudAreaForPlayerMask(35.0f, 35.0f, 6.0f, 0x0002);
        partition.queueUndoReveal(5.0f, 5.0f, 8.0f, 0x0001);
        Tests::SnapshotXfer<Tests::RecordingXfer> save;
        partition.xfer(save);
        std::vector<uint8_t> whole{1};
        whole.insert(whole.end(), save.bytes().begin(), save.bytes().end());
        write(root, "PartitionSaveFuzzer", "revealed-whole", whole);
        constexpr std::size_t headerSize = 1 + 4 + 4;
        std::vector<uint8_t> afterHeader{0};
        afterHeader.insert(afterHeader.end(), save.bytes().begin() + headerSize, save.bytes().end());
        write(root, "PartitionSaveFuzzer", "revealed-cells", afterHeader);
    }
    TheTerrainLogic = previousTerrain;
}

// Player messages: per frame a message count byte, then per message a type byte (added to 1000; 255
// is the CRC message), a player byte, an argument count and per argument a kind byte and its bytes.
struct MessageBytes {
    std::vector<uint8_t> bytes;

    MessageBytes& frame(uint8_t messages)
    {
        bytes.push_back(static_cast<uint8_t>(messages - 1));
        return *this;
    }
    MessageBytes& message(uint8_t type, uint8_t player, uint8_t arguments)
    {
        bytes.insert(bytes.end(), {type, player, arguments});
        return *this;
    }
    MessageBytes& word(GameMessageArgumentType kind, uint32_t value)
    {
        bytes.push_back(static_cast<uint8_t>(kind));
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    MessageBytes& boolean(bool value)
    {
        bytes.insert(bytes.end(), {static_cast<uint8_t>(ARG_BOOLEAN), static_cast<uint8_t>(value)});
        return *this;
    }
    MessageBytes& location(float x, float y, float z)
    {
        bytes.push_back(static_cast<uint8_t>(ARG_LOCATION));
        for (const float value : {x, y, z}) {
            const auto* raw = reinterpret_cast<const uint8_t*>(&value);
            bytes.insert(bytes.end(), raw, raw + sizeof(value));
        }
        return *this;
    }
    MessageBytes& wideChar(char16_t value)
    {
        bytes.insert(bytes.end(), {static_cast<uint8_t>(ARG_WIDE_CHAR), static_cast<uint8_t>(value & 0xFF),
                                   static_cast<uint8_t>(value >> 8)});
        return *this;
    }
};

constexpr uint8_t messageType(int32_t type)
{
    return static_cast<uint8_t>(type - MSG_BEGIN_NETWORK_MESSAGES);
}

void playerMessageSeeds(const fs::path& root)
{
    // Select two units, keep them as hotkey team 0, call the team back and move it, then stop.
    MessageBytes selection;
    selection.frame(2)
        .message(messageType(MSG_CREATE_SELECTED_GROUP), 0, 3)
        .boolean(true)
        .word(ARG_OBJECT_ID, 1)
        .word(ARG_OBJECT_ID, 2)
        .message(messageType(MSG_CREATE_TEAM0), 0, 0);
    selection.frame(2)
        .message(messageType(MSG_SELECT_TEAM0), 0, 0)
        .message(messageType(MSG_DO_MOVETO), 0, 1)
        .location(100.0f, 120.0f, 0.0f);
    selection.frame(1).message(messageType(MSG_DO_STOP), 0, 0);
    write(root, "PlayerMessageFuzzer", "select-team-move", selection.bytes);

    // A beacon with its text, then the frame's logic CRC from both players.
    MessageBytes beacon;
    beacon.frame(2)
        .message(messageType(MSG_PLACE_BEACON), 1, 1)
        .location(10.0f, 20.0f, 0.0f)
        .message(messageType(MSG_SET_BEACON_TEXT), 1, 3)
        .wideChar(u'G')
        .wideChar(u'o')
        .wideChar(0);
    beacon.frame(2).message(0xFF, 0, 1).word(ARG_INTEGER, 0x1234ABCD).message(0xFF, 1, 1).word(ARG_INTEGER, 0x1234ABCD);
    write(root, "PlayerMessageFuzzer", "beacon-and-crc", beacon.bytes);

    // Orders with object and location targets, an area selection and a timestamped message.
    MessageBytes orders;
    orders.frame(3)
        .message(messageType(MSG_DO_ATTACK_OBJECT), 0, 1)
        .word(ARG_OBJECT_ID, 5)
        .message(messageType(MSG_DO_FORCE_ATTACK_GROUND), 0, 1)
        .location(30.0f, 30.0f, 0.0f)
        .message(messageType(MSG_DO_GUARD_POSITION), 0, 2)
        .location(40.0f, 40.0f, 0.0f)
        .word(ARG_INTEGER, 1);
    orders.frame(1).message(messageType(MSG_SET_RALLY_POINT), 1, 2).word(ARG_OBJECT_ID, 9).location(5.0f, 5.0f, 0.0f);
    write(root, "PlayerMessageFuzzer", "orders", orders.bytes);
}

} // namespace

void writeLoadSeeds(const fs::path& root)
{
    audioOverrideSeeds(root);
    pathSeeds(root);
    pathfinderSeeds(root);
    dockMachineSeeds(root);
    partitionSeeds(root);
    playerMessageSeeds(root);
}
