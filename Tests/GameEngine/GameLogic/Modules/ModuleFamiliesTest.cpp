// A skirmish of the sample data's object types, every module family the sample data has, on a
// map written by MapWriter: two harness players meet in the middle and fight for 600 frames, a
// trooper shot dead before the save and another after it. Two runs give the same CRCs, a run
// without drawables too, and a run saved at frame 300 (the logic, the pathfinder and the AI's
// groups) and loaded into a fresh world goes on as the unsaved one, frame by frame.

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/Object/Armor.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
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

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tests::LoadMemoryXfer;
using Tests::sampleFile;
using Tests::SaveMemoryXfer;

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
    {"SampleWorkshop", 1, 80.0f, 320.0f},       {"SamplePowerPlant", 1, 80.0f, 200.0f},
    {"SampleDroneCarrier", 1, 140.0f, 260.0f},  {"SampleRover", 1, 160.0f, 320.0f},
    {"SampleRover", 1, 160.0f, 360.0f},         {"SampleTrooper", 1, 180.0f, 300.0f},
    {"SampleSaboteur", 1, 170.0f, 420.0f},      {"SampleTransport", 1, 200.0f, 440.0f},
    {"SampleArtillery", 1, 120.0f, 400.0f},     {"SampleDerrick", 2, 560.0f, 320.0f},
    {"SampleDetectorTower", 2, 520.0f, 200.0f}, {"SampleTrooper", 2, 460.0f, 300.0f},
    {"SampleTrooper", 2, 460.0f, 340.0f},       {"SampleInfiltrator", 2, 480.0f, 380.0f},
    {"SampleHijacker", 2, 440.0f, 440.0f},      {"SampleRover", 2, 500.0f, 260.0f},
    {"SampleSupplyCrate", 0, 320.0f, 320.0f},   {"SampleTree", 0, 320.0f, 200.0f},
    {"SampleWarehouse", 0, 320.0f, 560.0f},     {"SampleDepot", 1, 80.0f, 480.0f},
    {"SampleDropZone", 1, 200.0f, 560.0f},      {"SampleBunker", 1, 240.0f, 160.0f},
    {"SampleHealPad", 1, 80.0f, 100.0f},        {"SampleRepairPad", 1, 200.0f, 100.0f},
    {"SampleStrategyCenter", 1, 80.0f, 580.0f}, {"SampleTunnel", 2, 560.0f, 480.0f},
    {"SampleMine", 2, 400.0f, 520.0f},          {"SampleLauncher", 2, 580.0f, 100.0f},
};

constexpr std::size_t HIJACKED = 4; // the second western rover, the hijacker's target
constexpr std::size_t CRATE = 16;
constexpr uint32_t DRONE_LOST_FRAME = 250;
constexpr int32_t NO_SHOT_LIMIT = 0x7FFFFFFF;
// Attack orders, by index in PLACEMENTS: before the save a western rover at an eastern trooper,
// the eastern rover at that rover, the artillery at the detector tower and an eastern trooper at
// the drone carrier; after the save the eastern rover at a western trooper (it and its victim skip
// the return).
constexpr uint32_t ATTACK_FRAME = 120;
constexpr uint32_t LATE_ATTACK_FRAME = SAVE_FRAME + 10;
struct Attack {
    uint32_t frame;
    std::size_t attacker;
    std::size_t victim;
};
const Attack ATTACKS[] = {{ATTACK_FRAME, 3, 12},
                          {ATTACK_FRAME, 15, 3},
                          {ATTACK_FRAME, 8, 10},
                          {ATTACK_FRAME, 11, 2},
                          {LATE_ATTACK_FRAME, 15, 5}};
constexpr std::size_t EARLY_KILL = 0; // in ATTACKS
constexpr std::size_t LATE_KILL = 4;
constexpr std::size_t ROVER_DUEL = 1;

// One world: the sample types read into a scenario runner on the flat sample map, with the orders
// of both sides scheduled by object id (the ids of a loaded world are the saved ones).
class SampleSkirmishWorld {
public:
    SampleSkirmishWorld(const char* source, bool drawables)
    {
        Tests::useLogicModuleKinds(s.h.logic.modules);
        m_killFrames.assign(std::size(ATTACKS), 0);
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
        s.loadTypes(sampleFile(source, "Armor.ini"));
        s.loadTypes(sampleFile(source, "Weapon.ini"));
        s.loadTypes(sampleFile(source, "Object/SampleUnits.ini") + sampleFile(source, "Object/SampleStructures.ini"));
        weapons.postProcessLoad(); // the shell gun finds its shell type
        s.setMap(SampleMaps::flat64());
        m_client = TheThingClient;
        if (!drawables)
            TheThingClient = nullptr;
    }
    ~SampleSkirmishWorld()
    {
        TheThingClient = m_client;
        s.h.logic.logic.reset(); // the units go while their weapons' store exists
    }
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
        scheduleLaterOrders();
        // A drone lost before the save: the carrier replaces it after the save, at its first
        // check once SpawnReplaceDelay (300 frames) has passed.
        s.at(DRONE_LOST_FRAME, [this] {
            for (Object* object = s.h.logic.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
                if (object->getTemplate()->getName() == AsciiString("SampleDrone")) {
                    object->kill();
                    return;
                }
        });
        for (const Attack& attack : ATTACKS)
            if (attack.frame <= SAVE_FRAME)
                scheduleAttack(attack);
    }
    // The orders later than the save, for a loaded world of the saved ids.
    void scheduleOrders(const std::vector<ObjectID>& ids)
    {
        m_ids = ids;
        scheduleLaterOrders();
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
            noteKills();
        }
        return crcs;
    }
    // By index in ATTACKS: the frame on which the victim died of its attacker's weapon, or 0.
    const std::vector<uint32_t>& killFrames() const { return m_killFrames; }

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

    ArmorStore armors;
    SpecialPowerStore powers;
    ObjectCreationListStore creationLists;
    ActionManager actions;
    Tests::ScenarioRunner s;
    // After the runner: its harness answers any weapon name with a harmless stand-in, and the
    // types must find the weapons of Weapon.ini instead.
    WeaponStore weapons;

private:
    void scheduleAttack(const Attack& attack)
    {
        const ObjectID victim = m_ids[attack.victim];
        schedule(attack.frame, m_ids[attack.attacker], [this, victim](AIUpdate& ai) {
            ai.commandAttackObject(find(victim), NO_SHOT_LIMIT, CMD_FROM_PLAYER);
        });
    }
    // The attacks after the save; every other unit turns back to its starting column on the middle
    // row 50 frames after the save.
    void scheduleLaterOrders()
    {
        for (const Attack& attack : ATTACKS)
            if (attack.frame > SAVE_FRAME)
                scheduleAttack(attack);
        for (std::size_t index = 0; index < m_ids.size(); ++index) {
            const Placement& placement = PLACEMENTS[index];
            const auto inLateAttack = [index](const Attack& attack) {
                return attack.frame > SAVE_FRAME && (attack.attacker == index || attack.victim == index);
            };
            if (placement.player == 0 || std::any_of(std::begin(ATTACKS), std::end(ATTACKS), inLateAttack))
                continue;
            const Coord3D back{placement.x, 320.0f, 0.0f};
            schedule(SAVE_FRAME + 50, m_ids[index],
                     [back](AIUpdate& ai) { ai.commandMoveToPosition(back, CMD_FROM_PLAYER); });
        }
    }
    // A victim dying with its attacker's damage (not run over) as the last it took.
    void noteKills()
    {
        for (std::size_t index = 0; index < std::size(ATTACKS); ++index) {
            const Object* victim = find(m_ids[ATTACKS[index].victim]);
            if (m_killFrames[index] != 0 || victim == nullptr || !victim->isEffectivelyDead())
                continue;
            const DamageInfo* last = victim->getBodyModule()->getLastDamageInfo();
            if (last != nullptr && last->in.sourceID == m_ids[ATTACKS[index].attacker] &&
                last->in.damageType != DAMAGE_CRUSH)
                m_killFrames[index] = s.frame();
        }
    }
    template <typename Order>
    void schedule(uint32_t frame, ObjectID id, Order order)
    {
        s.at(frame, [this, id, order] {
            if (Object* object = find(id))
                if (AIUpdate* ai = aiUpdateOf(object))
                    order(*ai);
        });
    }

    ThingClientInterface* m_client = nullptr;
    std::vector<ObjectID> m_ids;
    std::vector<uint32_t> m_killFrames;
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
    // The fighting: the frames of the kills by index in ATTACKS, and the health the eastern rover's
    // cannon left the western rover at the save (0 when that cannon never hit it).
    std::vector<uint32_t> killFrames;
    float duelVictimHealth = 0.0f;
};

SkirmishRun skirmish(const char* source, bool drawables)
{
    SkirmishRun run;
    SampleSkirmishWorld world(source, drawables);
    world.place();
    EXPECT_EQ(world.find(world.ids().front())->getDrawable() != nullptr, drawables);
    run.crcs = world.runTo(SAVE_FRAME);
    if (const Object* rover = world.find(world.ids()[ATTACKS[ROVER_DUEL].victim])) {
        const BodyModuleInterface* body = rover->getBodyModule();
        if (body->getLastDamageInfo()->in.sourceID == world.ids()[ATTACKS[ROVER_DUEL].attacker])
            run.duelVictimHealth = body->getHealth();
    }
    run.saved = world.save();
    const std::vector<uint32_t> rest = world.runTo(LAST_FRAME);
    run.crcs.insert(run.crcs.end(), rest.begin(), rest.end());
    run.ids = world.ids();
    run.killFrames = world.killFrames();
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
    EXPECT_GT(first.duelVictimHealth, 0.0f) << "the eastern rover's cannon hit the western rover";
    EXPECT_LT(first.duelVictimHealth, 400.0f);
    EXPECT_GT(first.killFrames[EARLY_KILL], ATTACK_FRAME);
    EXPECT_LE(first.killFrames[EARLY_KILL], SAVE_FRAME) << "a trooper shot dead before the save";
    EXPECT_GT(first.killFrames[LATE_KILL], LATE_ATTACK_FRAME) << "a trooper shot dead after the save";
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
    EXPECT_EQ(resumed.killFrames()[LATE_KILL], first.killFrames[LATE_KILL]) << "the loaded world's kill";
}

} // namespace
