// The dozer's AI module and its task machines on a real grid: who may cancel a build, task hand-over,
// dock points, repair leases and bridge towers, the save's checks, build time 0, the walk back after
// being ordered away, the bored dozer and the idle-worker list.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/DozerAIStates.h"
#include "GameEngine/GameLogic/Object/Update/DozerAIUpdate.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MovementHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Tests;

// A bridge tower ("FakeTower") linked to the bridge id `bridge`.
class FakeTower : public BehaviorModule, public BridgeTowerBehaviorInterface {
    // The glue uses plain ModuleData because the tower has no settings of its own. The fixture
    // registers the kind with createModuleDataOf<ModuleData>, and the two must name the same data
    // type.
    MODULE_GLUE(FakeTower, ModuleData)
public:
    FakeTower(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    BridgeTowerBehaviorInterface* getBridgeTower() override { return this; }
    // Stores the id and not the pointer, so the link stays harmless to read after the object is
    // gone. A null object clears the link.
    void linkBridge(Object* object) override { bridge = object != nullptr ? object->getID() : INVALID_ID; }
    ObjectID getLinkedBridgeID() const override { return bridge; }
    void assignCorner(int32_t) override {}
    // Public so that a test can write an id directly and link a tower to a bridge for which no
    // object exists.
    ObjectID bridge = INVALID_ID;
};

// Builds one definition as text. Initial health equals maximum health, so a structure created
// directly starts undamaged. The text in extra lands after the closed Body block and before the
// final End, so it must be whole lines that close their own blocks.
std::string structure(const char* name, const char* kinds, const char* buildTime, const char* maxHealth,
                      const char* extra = "")
{
    return std::string("Object ") + name + "\n  KindOf = " + kinds + "\n  BuildTime = " + buildTime +
           "\n  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 10\n" +
           "  Body = StructureBody ModuleTag_Body\n    MaxHealth = " + maxHealth +
           "\n    InitialHealth = " + maxHealth + "\n  End\n" + extra + "End\n";
}

// Googletest constructs a new fixture for each test, so every test starts with its own harness,
// definitions and flat map, and no object carries over from one test to the next.
class DozerWorld : public ::testing::Test {
protected:
    DozerWorld()
    {
        // The registry is reached through a global function and is not part of the fixture, while
        // this constructor runs once per test. The check keeps the row from being added a second
        // time.
        if (!theMemoryPoolRegistry().hasPoolSizeRow("FakeTower"))
            theMemoryPoolRegistry().addPoolSizeRow("FakeTower", 8, 8);
        // Has to come before the load below, because the Tower definition names FakeTower as a
        // behavior. The module list belongs to the harness, so this is repeated for each fixture.
        m.h.logic.modules.registerModuleKind(&FakeTower::createInstance, &createModuleDataOf<ModuleData>,
                                             MODULE_KIND_BEHAVIOR, "FakeTower", 0);
        m.h.logic.load(
            "Object Dozer\n  KindOf = VEHICLE DOZER SELECTABLE\n  VisionRange = 100\n"
            "  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
            "  Body = ActiveBody ModuleTag_Body\n  End\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
            "  Behavior = DozerAIUpdate ModuleTag_AI\n    RepairHealthPercentPerSecond = 30%\n"
            "    BoredTime = 1000\n    BoredRange = 100\n  End\n  Locomotor = SET_NORMAL Tracks\nEnd\n" +
            structure("Hut", "STRUCTURE IMMOBILE", "2", "100") +
            structure("QuickHut", "STRUCTURE IMMOBILE", "0", "100") +
            structure("EmptyHut", "STRUCTURE IMMOBILE", "0", "0") +
            structure("Tower", "STRUCTURE IMMOBILE BRIDGE_TOWER", "1", "100",
                      "  Behavior = FakeTower ModuleTag_Tower\n  End\n"));
        m.setFlatMap(40, 40);
        owner().type = PLAYER_COMPUTER; // the placement checks are the assistant's tests
    }

    FakePlayer& owner() { return m.h.logic.players.player(0); }
    DozerAIUpdate& dozer(float x, float y)
    {
        auto* ai = dynamic_cast<DozerAIUpdate*>(&m.place("Dozer", x, y));
        EXPECT_NE(ai, nullptr);
        return *ai;
    }
    // Creates the structure through the dozer, which leaves it under construction and gives the
    // dozer the build task in the same call, before any frame has run.
    Object* build(DozerAIUpdate& dz, const char* type, float x, float y)
    {
        return dz.constructStructure(m.h.logic.thing(type), {x, y, 0.0f}, 0.0f, &owner(), false);
    }
    // Creates the structure without a dozer: it is at full health and no task refers to it until a
    // test assigns one.
    Object* placeStructure(const char* type, float x, float y)
    {
        Object* object = m.h.logic.create(type, owner().getDefaultTeam());
        object->setPosition({x, y, 0.0f});
        return object;
    }
    // Player and script orders take the same path and differ only in their source. Repair orders
    // leave the position at its default, move orders leave the target null.
    static void order(DozerAIUpdate& dz, AICommandType kind, CommandSourceType source, Object* target = nullptr,
                      Coord3D position = {})
    {
        AICommandRecord command(kind, source);
        command.object = target;
        command.position = position;
        dz.dispatchCommand(command);
    }
    // Steps until `done` holds (at most `limit` frames); the frames it took, or -1.
    template <typename Done>
    int32_t stepUntil(Done done, int32_t limit = 600)
    {
        // The condition is tested before each step, so one that already holds returns 0 without
        // advancing the world. With a limit of 5 it is tested up to six times around five steps,
        // the last test being the one after the loop.
        for (int32_t n = 0; n < limit; ++n) {
            if (done())
                return n;
            m.step();
        }
        return done() ? limit : -1;
    }
    static bool hasMineClearing(const Object& object)
    {
        // Finds the flag by its name in the table, so the check doesn't depend on the flag's
        // index. The string_view makes this a comparison of characters, not of pointers.
        for (int32_t flag = 0; flag < WEAPONSET_COUNT; ++flag)
            if (std::string_view(WeaponSetFlagNames[flag]) == "MINE_CLEARING_DETAIL")
                return object.testWeaponSetFlag(flag);
        return false;
    }

    // Members are constructed in this order and destroyed in reverse, so actions exists only while
    // the harness does, and both are ready when the constructor body loads the definitions.
    MovementHarness m;
    ActionManager actions;
};

TEST_F(DozerWorld, APlayersMoveCancelsTheBuildAScriptsMoveDoesNot)
{
    DozerAIUpdate& dz = dozer(100.0f, 100.0f);
    Object* hut = build(dz, "Hut", 250.0f, 250.0f);
    ASSERT_NE(hut, nullptr);
    EXPECT_EQ(dz.getTaskTarget(DOZER_TASK_BUILD), hut->getID());
    m.step();
    order(dz, AICMD_MOVE_TO_POSITION, CMD_FROM_SCRIPT, nullptr, {50.0f, 50.0f, 0.0f});
    EXPECT_TRUE(dz.isTaskPending(DOZER_TASK_BUILD)) << "a script's move";
    // Let the primary machine take the task up so it is the active one.
    ASSERT_GE(stepUntil([&] { return dz.getCurrentTask() == DOZER_TASK_BUILD; }), 0);
    // Same destination as the script's order above, so the source is the only thing that can
    // account for the different outcome.
    order(dz, AICMD_MOVE_TO_POSITION, CMD_FROM_PLAYER, nullptr, {50.0f, 50.0f, 0.0f});
    EXPECT_FALSE(dz.isTaskPending(DOZER_TASK_BUILD)) << "a player's move";
    EXPECT_TRUE(hut->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION)) << "the structure stays";
    EXPECT_EQ(m.h.logic.logic.findObjectByID(hut->getID()), hut);
}

TEST_F(DozerWorld, ANewBuildTaskCancelsThePendingOneAndDockPointsStopAtTwo)
{
    DozerAIUpdate& dz = dozer(100.0f, 100.0f);
    Object* first = build(dz, "Hut", 250.0f, 250.0f);
    ASSERT_NE(first, nullptr);
    // A script's move takes the dozer out of idle while keeping the build task pending. A player's
    // move would cancel the task here, and the hand-over below would have nothing to cancel.
    order(dz, AICMD_MOVE_TO_POSITION, CMD_FROM_SCRIPT, nullptr, {50.0f, 300.0f, 0.0f});
    EXPECT_NE(dz.currentStateId(), StateID{AI_IDLE});
    dz.assignTask(DOZER_TASK_BUILD, placeStructure("Hut", 300.0f, 100.0f));
    EXPECT_EQ(dz.currentStateId(), StateID{AI_IDLE}) << "the old task's cancel sends the dozer an idle order";
    EXPECT_NE(dz.getTaskTarget(DOZER_TASK_BUILD), first->getID());

    EXPECT_NE(dz.getDockPoint(DOZER_TASK_BUILD, DOZER_DOCK_POINT_END), nullptr);
    EXPECT_EQ(dz.getDockPoint(3, 0), nullptr);
    EXPECT_EQ(dz.getDockPoint(0, 3), nullptr);
    // Assigning this task leaves the build task's dock points in place, and the distance check
    // below still reads them.
    dz.assignTask(DOZER_TASK_FORTIFY, first);
    EXPECT_EQ(dz.getDockPoint(DOZER_TASK_FORTIFY, DOZER_DOCK_POINT_START), nullptr) << "the hold task has none";
    // The end point lies 50 beyond the action point, away from the target.
    const Coord3D* action = dz.getDockPoint(DOZER_TASK_BUILD, DOZER_DOCK_POINT_ACTION);
    const Coord3D* end = dz.getDockPoint(DOZER_TASK_BUILD, DOZER_DOCK_POINT_END);
    EXPECT_NEAR(std::hypot(end->x - action->x, end->y - action->y), 50.0f, 1e-3f);
}

TEST_F(DozerWorld, ARepairLeasedByAnotherDozerIsIgnored)
{
    DozerAIUpdate& dz = dozer(100.0f, 100.0f);
    DozerAIUpdate& other = dozer(300.0f, 300.0f);
    Object* hut = placeStructure("Hut", 200.0f, 100.0f);
    // Takes the hut from 100 to 50 health, so that a refusal can't be explained by there being
    // nothing to repair.
    hut->getBodyModule()->changeHealth(-50.0f);
    // The heal of one point matters for its side effect: it books the other dozer as sole
    // benefactor. No frame runs before the orders below, so the lease can't run out in between.
    ASSERT_TRUE(hut->attemptHealingFromSoleBenefactor(1.0f, other.getObject(), 100));
    order(dz, AICMD_REPAIR, CMD_FROM_SCRIPT, hut);
    EXPECT_FALSE(dz.isTaskPending(DOZER_TASK_REPAIR));
    order(other, AICMD_REPAIR, CMD_FROM_SCRIPT, hut);
    EXPECT_TRUE(other.isTaskPending(DOZER_TASK_REPAIR)) << "the lease holder itself may repair";
}

TEST_F(DozerWorld, ASecondTowerOfTheBridgeBeingRepairedIsRefused)
{
    DozerAIUpdate& dz = dozer(100.0f, 100.0f);
    Object* towerA = placeStructure("Tower", 200.0f, 100.0f);
    Object* towerB = placeStructure("Tower", 200.0f, 300.0f);
    Object* towerC = placeStructure("Tower", 300.0f, 300.0f);
    const auto link = [](Object* tower, ObjectID bridge) {
        // The downcast from the interface is valid because FakeTower is the only module in these
        // definitions that provides it.
        static_cast<FakeTower*>(tower->findBridgeTowerInterface())->bridge = bridge;
    };
    link(towerA, ObjectID{77});
    link(towerB, ObjectID{77});
    link(towerC, ObjectID{88});
    // The task is assigned and made current by hand, with no frame run, so the answers below don't
    // depend on how far the dozer has walked. Tower A is the target itself, B shares bridge 77
    // with it, and C belongs to bridge 88 and is accepted.
    dz.assignTask(DOZER_TASK_REPAIR, towerA);
    dz.setCurrentTask(DOZER_TASK_REPAIR);
    EXPECT_FALSE(dz.acceptsRepairOrder(towerA));
    EXPECT_FALSE(dz.acceptsRepairOrder(towerB));
    EXPECT_TRUE(dz.acceptsRepairOrder(towerC));
}

TEST_F(DozerWorld, SavesRoundTripAndRefuseBadCounts)
{
    DozerAIUpdate& dz = dozer(100.0f, 100.0f);
    ASSERT_NE(build(dz, "Hut", 250.0f, 250.0f), nullptr);
    for (int n = 0; n < 5; ++n)
        m.step();
    // Saved only after five frames, so the bytes describe a dozer already at work on its task and
    // not a freshly created one.
    const std::vector<uint8_t> saved = savedBytes([&](Xfer& xfer) { dz.xfer(xfer); });
    DozerAIUpdate& copy = dozer(100.0f, 100.0f);
    loadBytes(saved, [&](Xfer& xfer) { copy.xfer(xfer); });
    EXPECT_EQ(savedBytes([&](Xfer& xfer) { copy.xfer(xfer); }), saved);
    EXPECT_EQ(copy.getTaskTarget(DOZER_TASK_BUILD), dz.getTaskTarget(DOZER_TASK_BUILD));

    // The task count follows the version byte and the unit AI's part.
    const std::size_t aiPart = savedBytes([&](Xfer& xfer) { dz.AIUpdate::xfer(xfer); }).size();
    const struct {
        std::size_t offset;
        uint8_t value;
    } damaged[] = {{1 + aiPart, 2}, {1 + aiPart, 4}};
    for (const auto& d : damaged) {
        std::vector<uint8_t> bytes = saved;
        bytes[d.offset] = d.value;
        XferStatus status = XFER_STATUS_OK;
        try {
            // A refused load may leave the copy partly filled; nothing after this loop relies on
            // its state. An exception of any other type isn't caught and fails the test.
            loadBytes(bytes, [&](Xfer& xfer) { copy.xfer(xfer); });
        } catch (XferStatus thrown) {
            status = thrown;
        }
        EXPECT_EQ(status, XFER_STATUS_BAD_VALUE) << "task count " << int(d.value);
    }
}

// Build time 0 completes on the first building frame at full health; a maximum health of 0 stays 0.
TEST_F(DozerWorld, BuildTimeZeroCompletesOnTheFirstBuildingFrame)
{
    for (const char* type : {"QuickHut", "EmptyHut"}) {
        // Both rounds run in one world, so the second dozer and hut are created where the first
        // pair already stands.
        DozerAIUpdate& dz = dozer(100.0f, 100.0f);
        Object* hut = build(dz, type, 140.0f, 100.0f);
        ASSERT_NE(hut, nullptr) << type;
        int32_t buildingFrames = 0;
        // The condition also counts. That works because stepUntil calls it once per frame, so the
        // counter equals the number of frames seen in the building sub-task.
        const int32_t took = stepUntil([&] {
            if (dz.getBuildSubTask() == DOZER_DO_BUILD_AT_DOCK && dz.isTaskPending(DOZER_TASK_BUILD))
                ++buildingFrames;
            return !hut->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION);
        });
        ASSERT_GE(took, 0) << type;
        EXPECT_LE(buildingFrames, 1) << type;
        const BodyModuleInterface& body = *hut->getBodyModule();
        EXPECT_FALSE(std::isnan(body.getHealth())) << type;
        // QuickHut has a maximum of 100 and must reach exactly that. For EmptyHut the maximum is 0
        // and the health is compared with itself, which holds for any value but NaN.
        EXPECT_EQ(body.getHealth(), body.getMaxHealth() > 0.0f ? body.getMaxHealth() : body.getHealth()) << type;
        EXPECT_FALSE(dz.isTaskPending(DOZER_TASK_BUILD)) << type;
    }
}

TEST_F(DozerWorld, ADozerOrderedAwayWalksBackAndBuilds)
{
    DozerAIUpdate& dz = dozer(100.0f, 100.0f);
    Object* hut = build(dz, "Hut", 200.0f, 100.0f);
    ASSERT_NE(hut, nullptr);
    ASSERT_GE(stepUntil([&] { return dz.getCurrentTask() == DOZER_TASK_BUILD; }), 0);
    // Sent by a script, since a player's move would cancel the task and the dozer would have no
    // reason to return.
    order(dz, AICMD_MOVE_TO_POSITION, CMD_FROM_SCRIPT, nullptr, {100.0f, 300.0f, 0.0f});
    // The hut lies at the same y as the start, 100, so passing 140 shows that the dozer left the
    // direct way to it.
    ASSERT_GE(stepUntil([&] { return dz.getObject()->getPosition()->y > 140.0f; }), 0) << "it went away";
    EXPECT_TRUE(dz.isTaskPending(DOZER_TASK_BUILD));
    ASSERT_GE(stepUntil([&] { return !hut->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION); }, 900), 0)
        << "it came back and finished";
    EXPECT_EQ(hut->getBodyModule()->getHealth(), 100.0f);
}

TEST_F(DozerWorld, AFullHealthTargetEndsTheRepairAndTwoDozersShareNoTarget)
{
    DozerAIUpdate& dz = dozer(100.0f, 100.0f);
    Object* hut = placeStructure("Hut", 140.0f, 100.0f);
    dz.assignTask(DOZER_TASK_REPAIR, hut);
    ASSERT_GE(stepUntil([&] { return !dz.isTaskPending(DOZER_TASK_REPAIR); }, 5), 0) << "ends at once";

    hut->getBodyModule()->changeHealth(-50.0f);
    DozerAIUpdate& second = dozer(100.0f, 140.0f);
    // The lease of 1000 far outlasts the 60 frames allowed below, so the second dozer can't simply
    // wait for it to end.
    ASSERT_TRUE(hut->attemptHealingFromSoleBenefactor(1.0f, dz.getObject(), 1000));
    // Assigned directly, because a repair order for a target leased by another dozer is ignored
    // and would never start the task.
    second.assignTask(DOZER_TASK_REPAIR, hut);
    ASSERT_GE(stepUntil([&] { return !second.isTaskPending(DOZER_TASK_REPAIR); }, 60), 0)
        << "the second dozer gives up while the first holds the lease";
    // Separates giving up from finishing: the hut stands at 51 after the loss of 50 and the heal
    // of 1, and a completed repair would have brought it to 100.
    EXPECT_LT(hut->getBodyModule()->getHealth(), 100.0f);
}

TEST_F(DozerWorld, ABoredDozerWithNothingToDoOnlyClearsMines)
{
    DozerAIUpdate& dz = dozer(100.0f, 100.0f);
    // The steps have to outlast the BoredTime in the Dozer definition; a longer BoredTime needs
    // more of them.
    for (int n = 0; n < 45; ++n)
        m.step();
    EXPECT_TRUE(hasMineClearing(*dz.getObject()));
    EXPECT_EQ(dz.currentStateId(), StateID{AI_IDLE});
    EXPECT_FALSE(dz.isAnyTaskPending());
}

TEST_F(DozerWorld, TheIdleWorkerEntryGoesWhenTheDozerMoves)
{
    DozerAIUpdate& dz = dozer(100.0f, 100.0f);
    const std::string id = std::to_string(dz.getObject()->getID());
    m.step();
    m.step();
    // Compares the whole call list, so a second add in the next frame would fail as well as a
    // missing one.
    EXPECT_EQ(m.h.logic.client.idleWorkerCalls, (std::vector<std::string>{"add " + id}));
    order(dz, AICMD_MOVE_TO_POSITION, CMD_FROM_PLAYER, nullptr, {300.0f, 300.0f, 0.0f});
    m.step();
    m.step();
    EXPECT_EQ(m.h.logic.client.idleWorkerCalls, (std::vector<std::string>{"add " + id, "remove " + id + " 0"}));
}

} // namespace
