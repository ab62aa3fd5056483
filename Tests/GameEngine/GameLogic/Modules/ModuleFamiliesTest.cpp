// A skirmish of the sample data's object types, every module family the sample data has, on a
// map written by MapWriter: two harness players meet in the middle for 600 frames. Two runs give
// the same CRCs, a run without drawables too, and a run saved at frame 300 (the logic, the
// pathfinder and the AI's groups) and loaded into a fresh world goes on as the unsaved one, frame by
// frame.

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/Xfer.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/PairContactPass.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tests::LoadMemoryXfer;
using Tests::SaveMemoryXfer;
using Tests::sampleFile;

constexpr uint32_t SAVE_FRAME = 300;
constexpr uint32_t LAST_FRAME = 600;

// Where the objects stand: type, owner (1 west, 2 east, 0 neutral), position.
struct Placement {
    const char* type;
    int32_t player;
    float x;
    float y;
};
const Placement PLACEMENTS[] = {
    {"SampleWorkshop", 1, 80.0f, 320.0f},      {"SamplePowerPlant", 1, 80.0f, 200.0f},
    {"SampleDroneCarrier", 1, 140.0f, 260.0f}, {"SampleRover", 1, 160.0f, 320.0f},
    {"SampleRover", 1, 160.0f, 360.0f},        {"SampleTrooper", 1, 180.0f, 300.0f},
    {"SampleSaboteur", 1, 170.0f, 420.0f},     {"SampleTransport", 1, 200.0f, 440.0f},
    {"SampleArtillery", 1, 120.0f, 400.0f},    {"SampleDerrick", 2, 560.0f, 320.0f},
    {"SampleDetectorTower", 2, 520.0f, 200.0f}, {"SampleTrooper", 2, 460.0f, 300.0f},
    {"SampleTrooper", 2, 460.0f, 340.0f},      {"SampleInfiltrator", 2, 480.0f, 380.0f},
    {"SampleHijacker", 2, 440.0f, 440.0f},     {"SampleRover", 2, 500.0f, 260.0f},
    {"SampleSupplyCrate", 0, 320.0f, 320.0f},  {"SampleTree", 0, 320.0f, 200.0f},
    {"SampleWarehouse", 0, 320.0f, 560.0f},    {"SampleDepot", 1, 80.0f, 480.0f},
    {"SampleDropZone", 1, 200.0f, 560.0f},     {"SampleBunker", 1, 240.0f, 160.0f},
    {"SampleHealPad", 1, 80.0f, 100.0f},       {"SampleRepairPad", 1, 200.0f, 100.0f},
    {"SampleStrategyCenter", 1, 80.0f, 580.0f}, {"SampleTunnel", 2, 560.0f, 480.0f},
    {"SampleMine", 2, 400.0f, 520.0f},         {"SampleLauncher", 2, 580.0f, 100.0f},
};

constexpr std::size_t HIJACKED = 4; // the second western rover, the hijacker's target
constexpr std::size_t CRATE = 16;
constexpr uint32_t DRONE_LOST_FRAME = 250;
constexpr int32_t NO_SHOT_LIMIT = 0x7FFFFFFF;
// Attack orders, by index in PLACEMENTS: the rovers at each other, the artillery at the detector
// tower, an eastern trooper at the drone carrier.
constexpr uint32_t ATTACK_FRAME = 120;
struct Attack {
    std::size_t attacker;
    std::size_t victim;
};
const Attack ATTACKS[] = {{3, 15}, {15, 3}, {8, 10}, {11, 2}};

// One world: the sample types read into a scenario runner on the flat sample map, with the orders
// of both sides scheduled by object id (the ids of a loaded world are the saved ones).
class SampleSkirmishWorld {
public:
    SampleSkirmishWorld(const char* source, bool drawables)
    {
        Tests::useLogicModuleKinds(s.h.logic.modules);
        for (const char* upgrade : {"Upgrade_SampleArmor", "Upgrade_SampleRadar", "Upgrade_SampleControlRods"})
            s.h.logic.upgrades.addUpgrade(upgrade);
        s.h.logic.players.setRelation(1, 2, ENEMIES);
        s.h.logic.players.setRelation(2, 1, ENEMIES);
        s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
        // The powers and creation lists the types name, read before the types that find them.
        const std::string powerFile = sampleFile(source, "SpecialPower.ini");
        for (const char* power : {"SuperweaponSampleAirDrop", "SpecialAbilitySampleCapture",
                                  "SpecialAbilitySampleBattlePlan", "SuperweaponSampleMissile"})
            s.loadTypes(Tests::definitionBlock(powerFile, "SpecialPower", power));
        s.loadTypes(sampleFile(source, "ObjectCreationList.ini"));
        s.loadTypes(sampleFile(source, "Weapon.ini"));
        s.loadTypes(sampleFile(source, "Object/SampleUnits.ini") + sampleFile(source, "Object/SampleStructures.ini"));
        weapons.postProcessLoad(); // the shell gun finds its shell type
        s.setMap(SampleMaps::flat64());
        m_client = TheThingClient;
        if (!drawables)
            TheThingClient = nullptr;
    }
    ~SampleSkirmishWorld() { TheThingClient = m_client; }
    SampleSkirmishWorld(const SampleSkirmishWorld&) = delete;
    SampleSkirmishWorld& operator=(const SampleSkirmishWorld&) = delete;

    // The objects and the orders of the whole match.
    void place()
    {
        for (const Placement& placement : PLACEMENTS) {
            Object* object = s.place(placement.type, placement.player, placement.x, placement.y);
            m_ids.push_back(object->getID());
        }
        // As the game's start registers its objects: complete, and blocking their cells.
        for (ObjectID id : m_ids)
            if (Object* object = find(id)) {
                for (BehaviorModule* module : object->getModules())
                    if (CreateModuleInterface* create = module->getCreate())
                        create->onBuildComplete();
                s.pathfinder.updateObstacleForObject(*object, true);
            }
        // The west advances at frame 20, the east answers at frame 60 and its hijacker goes for a
        // western rover; everyone turns back after the save.
        for (std::size_t index = 0; index < m_ids.size(); ++index) {
            const Placement& placement = PLACEMENTS[index];
            const ObjectID id = m_ids[index];
            if (placement.player == 0)
                continue;
            const uint32_t frame = placement.player == 1 ? 20 : 60;
            const Coord3D goal{placement.player == 1 ? 400.0f : 240.0f, placement.y, 0.0f};
            if (std::string(placement.type) == "SampleHijacker") {
                const ObjectID target = m_ids[HIJACKED];
                schedule(frame, id, [this, target](AIUpdate& ai) { ai.commandEnter(find(target), CMD_FROM_PLAYER); });
            } else {
                schedule(frame, id, [goal](AIUpdate& ai) { ai.commandMoveToPosition(goal, CMD_FROM_PLAYER); });
            }
        }
        scheduleReturn();
        // A drone lost before the save: the carrier replaces it after the save, at its first
        // check once SpawnReplaceDelay (300 frames) has passed.
        s.at(DRONE_LOST_FRAME, [this] {
            for (Object* object = s.h.logic.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
                if (object->getTemplate()->getName() == AsciiString("SampleDrone")) {
                    object->kill();
                    return;
                }
        });
        for (const Attack& attack : ATTACKS) {
            const ObjectID victim = m_ids[attack.victim];
            schedule(ATTACK_FRAME, m_ids[attack.attacker],
                     [this, victim](AIUpdate& ai) { ai.commandAttackObject(find(victim), NO_SHOT_LIMIT, CMD_FROM_PLAYER); });
        }
    }
    // The orders later than the save, for a loaded world of the saved ids.
    void scheduleOrders(const std::vector<ObjectID>& ids)
    {
        m_ids = ids;
        scheduleReturn();
    }

    // Frames up to `last`: the weapons' delayed damage, the actions, the modules, the pathfinder's
    // queue, the destroy list, the client's turn, then the contacts of the frame; the light CRC
    // after each.
    std::vector<uint32_t> runTo(uint32_t last)
    {
        std::vector<uint32_t> crcs;
        while (s.frame() < last) {
            weapons.update();
            s.advance();
            Tests::pairContactPass(s.h.logic.logic);
            crcs.push_back(s.h.logic.logic.getCRC());
        }
        return crcs;
    }

    std::vector<uint8_t> save()
    {
        SaveMemoryXfer out;
        out.xferSnapshot(&s.h.logic.logic);
        s.pathfinder.xferPathfinder(out);
        out.xferSnapshot(&s.h.logic.ai);
        return out.bytes();
    }
    void load(const std::vector<uint8_t>& bytes)
    {
        LoadMemoryXfer in(bytes);
        in.xferSnapshot(&s.h.logic.logic);
        s.pathfinder.xferPathfinder(in);
        in.xferSnapshot(&s.h.logic.ai);
        s.h.logic.upgrades.runPostProcess();
        s.h.logic.logic.applyLoadedRandomState();
    }

    Object* find(ObjectID id) const { return s.h.logic.logic.findObjectByID(id); }
    const std::vector<ObjectID>& ids() const { return m_ids; }

    SpecialPowerStore powers;
    ObjectCreationListStore creationLists;
    WeaponStore weapons;
    ActionManager actions;
    Tests::ScenarioRunner s;

private:
    // Every unit turns back to its starting column on the middle row 50 frames after the save.
    void scheduleReturn()
    {
        for (std::size_t index = 0; index < m_ids.size(); ++index) {
            const Placement& placement = PLACEMENTS[index];
            if (placement.player == 0)
                continue;
            const Coord3D back{placement.x, 320.0f, 0.0f};
            schedule(SAVE_FRAME + 50, m_ids[index], [back](AIUpdate& ai) { ai.commandMoveToPosition(back, CMD_FROM_PLAYER); });
        }
    }
    template <typename Order> void schedule(uint32_t frame, ObjectID id, Order order)
    {
        s.at(frame, [this, id, order] {
            if (Object* object = find(id))
                if (AIUpdate* ai = aiUpdateOf(object))
                    order(*ai);
        });
    }

    ThingClientInterface* m_client = nullptr;
    std::vector<ObjectID> m_ids;
};

struct SkirmishRun {
    std::vector<uint32_t> crcs; // frames 1 .. LAST_FRAME
    std::vector<uint8_t> saved; // the save after frame SAVE_FRAME
    std::vector<ObjectID> ids;
    // What the families did by the last frame: drones out (the lost one replaced), the crate and
    // a trooper gone, the hijacked rover on the other side.
    int drones = 0;
    bool crateTaken = false;
    int troopers = 0;
    bool roverHijacked = false;
};

SkirmishRun skirmish(const char* source, bool drawables)
{
    SkirmishRun run;
    SampleSkirmishWorld world(source, drawables);
    world.place();
    EXPECT_EQ(world.find(world.ids().front())->getDrawable() != nullptr, drawables);
    run.crcs = world.runTo(SAVE_FRAME);
    run.saved = world.save();
    const std::vector<uint32_t> rest = world.runTo(LAST_FRAME);
    run.crcs.insert(run.crcs.end(), rest.begin(), rest.end());
    run.ids = world.ids();
    for (Object* object = world.s.h.logic.logic.getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (object->isEffectivelyDead())
            continue;
        run.drones += object->getTemplate()->getName() == AsciiString("SampleDrone") ? 1 : 0;
        run.troopers += object->getTemplate()->getName() == AsciiString("SampleTrooper") ? 1 : 0;
    }
    run.crateTaken = world.find(run.ids[CRATE]) == nullptr;
    const Object* rover = world.find(run.ids[HIJACKED]);
    run.roverHijacked = rover != nullptr && rover->getTeam() != world.find(run.ids.front())->getTeam();
    return run;
}

TEST(ModuleFamilies, SampleSkirmishResumesExactly)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const SkirmishRun first = skirmish(source, true);
    ASSERT_EQ(first.crcs.size(), LAST_FRAME);
    EXPECT_EQ(first.drones, 2) << "the carrier's drones are out and the lost one replaced";
    EXPECT_TRUE(first.crateTaken);
    EXPECT_TRUE(first.roverHijacked);
    EXPECT_LT(first.troopers, 4 + 2) << "a trooper was run over (four placed, two in the transport)";
    EXPECT_EQ(skirmish(source, true).crcs, first.crcs) << "a second run";
    EXPECT_EQ(skirmish(source, false).crcs, first.crcs) << "without drawables";

    SampleSkirmishWorld resumed(source, true);
    resumed.load(first.saved);
    resumed.scheduleOrders(first.ids);
    ASSERT_EQ(resumed.s.frame(), SAVE_FRAME);
    const std::vector<uint32_t> crcs = resumed.runTo(LAST_FRAME);
    ASSERT_EQ(crcs.size(), LAST_FRAME - SAVE_FRAME);
    for (std::size_t i = 0; i < crcs.size(); ++i)
        ASSERT_EQ(crcs[i], first.crcs[SAVE_FRAME + i]) << "frame " << SAVE_FRAME + 1 + i;
}

} // namespace
