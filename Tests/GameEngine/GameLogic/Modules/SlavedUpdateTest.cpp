// Slaves on a real grid: a drone guards its master, scouts, repairs it through the weld cycle, and
// is left unmanned or freed when the master goes; the wander draws and the save.

#include "GameEngine/GameLogic/Object/Update/SlavedUpdate.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using Tests::findModuleByTag;
using Tests::ScenarioRunner;
using Tests::thrownSaveCode;
using Tests::useLogicModuleKinds;

// `droneModules`: further modules of the drone.
std::string droneTypes(const std::string& slavedLines, const std::string& droneModules = "")
{
    // The slaved lines land inside the SlavedUpdate block, before its End, so they are bare "Key =
    // value" lines that each end in a line break. The drone modules land after that End and must
    // bring whole Behavior blocks with an End of their own.
    return "Object Master\n  KindOf = INFANTRY\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
           "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Locomotor = SET_NORMAL Legs\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 5\nEnd\n"
           "Object Drone\n  KindOf = DRONE\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 20\n    InitialHealth = 20\n  End\n"
           "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = SlavedUpdate ModuleTag_Slaved\n" +
           slavedLines + "  End\n" + droneModules +
           "  Locomotor = SET_NORMAL Legs\n"
           "  Geometry = SPHERE\n  GeometryMajorRadius = 2\nEnd\n";
}

const char* SLAVE_GUARD = "    GuardMaxRange = 30\n    GuardWanderRange = 10\n";
// Minimum and maximum are equal for both times, so the random draw between them has no spread and
// the cycle is predictable. At 30 frames a second, 100 ms is 3 frames, 1000 ms is 30 frames and a
// rate of 30 a second is 1 health a frame.
const char* SLAVE_REPAIR_LINES = "    RepairRatePerSecond = 30\n    RepairWhenBelowHealth% = 50\n"
                                 "    RepairMinReadyTime = 100\n    RepairMaxReadyTime = 100\n"
                                 "    RepairMinWeldTime = 1000\n    RepairMaxWeldTime = 1000\n";

// One master with its drone on a flat map. Each test, or each case of a test, builds its own
// world, so no object or setting carries over.
struct DroneWorld {
    // The module kinds and the locomotor come first because the type text names both, and the
    // types must be loaded before objects are placed from them. The attachment is last, as it
    // needs both objects.
    explicit DroneWorld(const std::string& slavedLines, const std::string& droneModules = "")
    {
        useLogicModuleKinds(s.h.logic.modules);
        s.loadLocomotors("Locomotor Legs\n  Surfaces = GROUND\n  Speed = 20\n  TurnRate = 500\n"
                         "  Acceleration = 100\n  Braking = 100\nEnd\n");
        s.loadTypes(droneTypes(slavedLines, droneModules));
        s.setFlatMap(64, 64);
        master = s.place("Master", 1, 300.0f, 300.0f);
        // The drone starts 8 units west of its master (300 - 292), well inside the guard range of
        // 30.
        drone = s.place("Drone", 1, 292.0f, 300.0f);
        slaved()->attachToMaster(master);
    }
    SlavedUpdate* slaved() const { return dynamic_cast<SlavedUpdate*>(findModuleByTag(*drone, "ModuleTag_Slaved")); }
    // changeHealth takes a difference, not a target. For a master at 100, setMasterHealth(40)
    // passes 40 - 100 = -60.
    void setMasterHealth(float health) const
    {
        master->getBodyModule()->changeHealth(health - master->getBodyModule()->getHealth());
    }

    ScenarioRunner s;
    // Constructed before the constructor's body runs, so the settings are in place when the types
    // load and the objects are placed.
    GlobalData globalData; // the pathfinder's and the bodies' settings
    // Both pointers are borrowed from the scenario and stay valid only while the object exists. A
    // test that destroys the master must not use this pointer afterwards.
    Object* master = nullptr;
    Object* drone = nullptr;
};

// The two ways to lose a master have different ends. Both make the drone selectable again and
// clear its master ID, but only the removal disables it as unmanned.
TEST(SlavedUpdateTest, MasterRemovedLeavesTheSlaveUnmannedAndMasterDeathFreesIt)
{
    {
        DroneWorld world(SLAVE_GUARD);
        EXPECT_TRUE(world.drone->testStatus(OBJECT_STATUS_UNSELECTABLE));
        // The master is removed without any damage or death, so the slave is told nothing here;
        // the 8 frames give its own update time to find the master gone.
        world.s.h.logic.logic.destroyObject(world.master);
        world.s.run(8);
        EXPECT_TRUE(world.drone->isDisabledByType(DISABLED_UNMANNED)) << "a sold master leaves its slave unmanned";
        EXPECT_FALSE(world.drone->testStatus(OBJECT_STATUS_UNSELECTABLE));
        EXPECT_EQ(world.slaved()->getMasterID(), INVALID_ID);
        EXPECT_TRUE(ScenarioRunner::ai(*world.drone).isIdle());
    }
    {
        DroneWorld world(SLAVE_GUARD);
        // The death notice is called directly while the master still stands on the map, which
        // separates the notice from the loss of the object. The damage info is null.
        world.slaved()->onMasterDeath(nullptr);
        world.s.run(8);
        EXPECT_FALSE(world.drone->isDisabledByType(DISABLED_UNMANNED)) << "a dead master frees its slave";
        EXPECT_FALSE(world.drone->testStatus(OBJECT_STATUS_UNSELECTABLE));
        EXPECT_EQ(world.slaved()->getMasterID(), INVALID_ID);
        // The wander offset is relative to a master, so it has to be cleared along with the ID.
        EXPECT_EQ(world.slaved()->getWanderOffset().x, 0.0f);
    }
}

TEST(SlavedUpdateTest, AttachingToAStealthedMasterGrantsTheSlaveStealth)
{
    // The unstealthed case shows that the StealthUpdate module alone does not hide the drone: the
    // status has to come from the master.
    for (const bool stealthed : {false, true}) {
        DroneWorld world(SLAVE_GUARD, "  Behavior = StealthUpdate ModuleTag_Stealth\n    GrantedBySpecialPower = Yes\n"
                                      "    InnateStealth = No\n  End\n");
        world.master->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED), stealthed);
        // The constructor has already attached the drone while the master was visible. Attaching
        // again, after the status is set, is what passes the stealth on.
        world.slaved()->attachToMaster(world.master);
        EXPECT_EQ(world.drone->testStatus(OBJECT_STATUS_STEALTHED), stealthed) << stealthed;
    }
}

TEST(SlavedUpdateTest, RepairCycleRunsItsStatesInOrderAndHeals)
{
    DroneWorld world(std::string(SLAVE_GUARD) + SLAVE_REPAIR_LINES);
    // 40 of 100 health is 40%, under the 50% at which repair starts.
    world.setMasterHealth(40.0f);
    std::vector<SlaveRepairState> seen;
    for (int frame = 0; frame < 120; ++frame) {
        world.s.step();
        const SlaveRepairState state = world.slaved()->getRepairState();
        // Only changes are recorded, so a state that lasts many frames gives one entry and the
        // test depends on the order of states, not on their lengths.
        if (seen.empty() || seen.back() != state)
            seen.push_back(state);
    }
    const std::vector<SlaveRepairState> cycle = {
        SLAVE_REPAIR_NONE,    SLAVE_REPAIR_UNPACKING,     SLAVE_REPAIR_READY, SLAVE_REPAIR_STARTING_WELD,
        SLAVE_REPAIR_WELDING, SLAVE_REPAIR_REPOSITIONING, SLAVE_REPAIR_READY};
    // The next line takes an iterator range of this length from the list, so a shorter list must
    // end the test here.
    ASSERT_GE(seen.size(), cycle.size());
    // Just the first seven entries are compared. The drone may go on welding during the rest of
    // the 120 frames, and those states are left open.
    EXPECT_EQ(std::vector<SlaveRepairState>(seen.begin(), seen.begin() + cycle.size()), cycle);
    // One weld of 30 frames at 1 health a frame.
    EXPECT_GE(world.master->getBodyModule()->getHealth(), 69.0f);
}

TEST(SlavedUpdateTest, ZeroRepairRateNeverRepairs)
{
    // At 10% health the master is far below the 90% threshold, so nothing but the zero rate can
    // keep the drone from repairing.
    DroneWorld world(std::string(SLAVE_GUARD) + "    RepairRatePerSecond = 0\n    RepairWhenBelowHealth% = 90\n");
    world.setMasterHealth(10.0f);
    world.s.run(120);
    EXPECT_EQ(world.slaved()->getRepairState(), SLAVE_REPAIR_NONE);
    // An exact comparison is right here: no healing at all may have been added, not even a
    // fraction.
    EXPECT_EQ(world.master->getBodyModule()->getHealth(), 10.0f);
}

TEST(SlavedUpdateTest, RepairAtTheThresholdComesBeforeScouting)
{
    struct Case {
        float health;
        bool repairs;
    };
    // The pair sits on both sides of the limit of 50%: a master at exactly 50 is repaired, one at
    // 51 is not.
    for (const Case test : {Case{50.0f, true}, Case{51.0f, false}}) {
        // Healing slow enough that the master stays at its percentage for the whole run.
        DroneWorld world(std::string(SLAVE_GUARD) + SLAVE_REPAIR_LINES +
                         "    RepairRatePerSecond = 0.3\n    ScoutRange = 100\n");
        // The slow rate is given after the 30 of the shared lines and has to win over it. At 0.3 a
        // second, 60 frames heal at most 0.6, so a master at 50 cannot reach 51 during the run.
        world.setMasterHealth(test.health);
        // The order is queued for frame 2 and runs inside the run call below. A moving master
        // gives the drone something to scout, so both jobs are open and the health decides between
        // them.
        world.s.at(2, [&] {
            ScenarioRunner::ai(*world.master).commandMoveToPosition({600.0f, 300.0f, 0.0f}, CMD_FROM_PLAYER);
        });
        world.s.run(60); // the master's path comes at its first retry, 30 frames after the order
        EXPECT_EQ(world.slaved()->getRepairState() != SLAVE_REPAIR_NONE, test.repairs) << test.health;
        if (!test.repairs) {
            // The drone began at x = 292, behind the master, and the goal lies at x = 600. Passing
            // x = 300 therefore means it has moved toward the goal.
            EXPECT_GT(world.drone->getPosition()->x, 300.0f) << "the slave scouts toward the master's goal";
        }
    }
}

TEST(SlavedUpdateTest, WanderTakesOnlyTheSevenWholeRadianDirections)
{
    // A fixed seed makes the 400 draws the same in each run.
    seedLogicRandom(7);
    std::set<int> directions;
    for (int draw = 0; draw < 400; ++draw) {
        Coord3D destination{100.0f, 100.0f, 12.0f};
        Coord3D offset{};
        randomSlaveWander(destination, offset, 10.0f, false);
        // The wander moves the destination in the plane only; the height of 12 must come through
        // unchanged.
        EXPECT_EQ(destination.z, 12.0f);
        EXPECT_FLOAT_EQ(destination.x, 100.0f + offset.x);
        int match = -1;
        // The angles are whole radians from 0 to 6, the last one below a full turn of about 6.28.
        // On a radius of 10 the closest two, 6 and 0, are still about 2.8 units apart, so a
        // tolerance of 1e-4 can match only one.
        for (int angle = 0; angle <= 6; ++angle)
            if (std::fabs(offset.x - 10.0f * std::cos(static_cast<float>(angle))) < 1e-4f &&
                std::fabs(offset.y - 10.0f * std::sin(static_cast<float>(angle))) < 1e-4f)
                match = angle;
        ASSERT_NE(match, -1) << offset.x << ", " << offset.y;
        directions.insert(match);
    }
    // Nothing but the seven directions was allowed above; here each of them must also have come up
    // at least once.
    EXPECT_EQ(directions.size(), 7u);
}

TEST(SlavedUpdateTest, GuardingSlaveReturnsNearTheMaster)
{
    DroneWorld world(SLAVE_GUARD);
    // The player's order pulls the drone east, away from its post. Idling it afterwards ends that
    // order and leaves the movement to the slave's own guarding.
    ScenarioRunner::ai(*world.drone).commandMoveToPosition({450.0f, 300.0f, 0.0f}, CMD_FROM_PLAYER);
    world.s.run(90);
    ScenarioRunner::ai(*world.drone).aiIdle(CMD_FROM_PLAYER);
    world.s.run(200);
    const float dx = world.drone->getPosition()->x - world.master->getPosition()->x;
    const float dy = world.drone->getPosition()->y - world.master->getPosition()->y;
    // The bound is twice the guard range of 30 plus a margin of 15, so 75 units from the master.
    EXPECT_LT(std::sqrt(dx * dx + dy * dy), 2.0f * 30.0f + 15.0f);
}

// The slave's state saved in the middle of a repair and loaded back continues as if never saved.
TEST(SlavedUpdateTest, SaveRoundTripsMidRepairAndRefusesAnUnknownRepairState)
{
    // Plays the same 40 frames, takes the module's bytes, then plays 60 more and returns both the
    // bytes and the trace of checksums. With a reload the given bytes are loaded at the split, so
    // both runs differ only in that step.
    auto run = [](const std::vector<uint8_t>* reload) {
        DroneWorld world(std::string(SLAVE_GUARD) + SLAVE_REPAIR_LINES);
        world.setMasterHealth(40.0f);
        world.s.run(40);
        BehaviorModule& module = *findModuleByTag(*world.drone, "ModuleTag_Slaved");
        const std::vector<uint8_t> split = Tests::savedBytes(module);
        if (reload != nullptr) {
            // The order of the sleepy heap is taken before the load and given back after it, so
            // the updates go on in the order they had. Another order could change the checksums
            // even with the module's state intact.
            const std::vector<UpdateModule*> heapOrder = world.s.h.logic.logic.getSleepyHeap();
            Tests::loadBytes(module, *reload);
            world.s.h.logic.logic.rebuildSleepyHeap(heapOrder);
            // Saving again right after the load must give the same bytes, which catches a field
            // that is written but not read back.
            EXPECT_EQ(Tests::savedBytes(module), *reload);
        }
        std::vector<uint32_t> crcs = world.s.run(60);
        // The master's health in thousandths joins the trace as its last entry, so a difference in
        // healing shows up in the same comparison.
        crcs.push_back(static_cast<uint32_t>(world.master->getBodyModule()->getHealth() * 1000.0f));
        return std::make_pair(split, crcs);
    };
    const auto straight = run(nullptr);
    const auto reloaded = run(&straight.first);
    EXPECT_EQ(reloaded.second, straight.second);

    DroneWorld world(SLAVE_GUARD);
    BehaviorModule& module = *findModuleByTag(*world.drone, "ModuleTag_Slaved");
    std::vector<uint8_t> bad = Tests::savedBytes(module);
    // The repair state is the 4 bytes before the closing welding flag.
    bad[bad.size() - 5] = 7;
    EXPECT_EQ(thrownSaveCode([&] { Tests::loadBytes(module, bad); }), SAVE_CODE_INVALID_DATA);
}

} // namespace
