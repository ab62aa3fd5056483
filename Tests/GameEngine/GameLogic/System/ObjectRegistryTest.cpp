// The game logic's object registry: ids and the id table, the newest-first list, two-step
// destruction with its action line, and object creation through the thing factory.
#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/Common/System/LogLine.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

namespace {

using namespace Tests;

// Googletest builds a new fixture for each test, so the logic starts empty and its id counter
// starts over. Tests that compare with literal ids such as 1 or 3 depend on this and on the order
// of their own create calls.
class ObjectRegistryTest : public ::testing::Test {
protected:
    ObjectRegistryTest() { harness.load(logicObjectTypes()); }

    LogicTestHarness harness;
    // Binds to a member of the harness, so it must stay declared after it: members are initialised
    // in declaration order.
    GameLogic& logic = harness.logic;
};

TEST_F(ObjectRegistryTest, StateMachinesReadTheFrameAndObjectsOfTheLogic)
{
    class Machine : public StateMachine {
    public:
        explicit Machine(Object* owner) : StateMachine(owner, "Machine")
        {
            defineState(1, new ContinueState(this), INVALID_STATE_ID, INVALID_STATE_ID);
        }
    };
    // The machine reaches the frame and its goal object through this global, so the checks below
    // mean something only if it points at this fixture's logic.
    ASSERT_EQ(TheStateMachineLogic, static_cast<StateMachineLogicInterface*>(&logic));
    Object* goal = harness.create("Bush");
    goal->setPosition({30.0f, 40.0f, 0.0f});
    Machine machine(nullptr);
    machine.initDefaultState();
    machine.setGoalObject(goal);
    EXPECT_EQ(machine.getGoalObjectID(), goal->getID());
    EXPECT_EQ(*machine.getGoalPosition(), (Coord3D{30.0f, 40.0f, 0.0f}));
    EXPECT_EQ(machine.resolveGoalObject(), goal);
    logic.destroyObject(goal);
    // destroyObject only queues the goal; this call frees it. From here the goal pointer is
    // dangling, and the machine has to notice the loss through the id it stored.
    logic.processDestroyList();
    EXPECT_TRUE(machine.isGoalObjectDestroyed());
}

TEST_F(ObjectRegistryTest, IdsStartAtOneRiseAcrossDestructionAndFreedEntriesStayEmpty)
{
    Object* first = harness.create("Bush");
    Object* second = harness.create("Bush");
    EXPECT_EQ(first->getID(), 1u);
    EXPECT_EQ(second->getID(), 2u);
    logic.destroyObject(first);
    logic.processDestroyList();
    Object* third = harness.create("Bush");
    // Id 1 is free again but is not handed out a second time, so a stale id finds nothing instead
    // of a newer, unrelated object.
    EXPECT_EQ(third->getID(), 3u);
    EXPECT_EQ(logic.findObjectByID(static_cast<ObjectID>(1)), nullptr);
    EXPECT_EQ(logic.findObjectByID(static_cast<ObjectID>(3)), third);
    EXPECT_EQ(logic.findObjectByID(INVALID_ID), nullptr);
    // An id far above those in use must give null rather than read past the end of the table.
    EXPECT_EQ(logic.findObjectByID(static_cast<ObjectID>(1u << 30)), nullptr);
    // Iteration from the head visits the newest object first.
    EXPECT_EQ(logic.getFirstObject(), third);
    EXPECT_EQ(third->getNextObject(), second);
    EXPECT_EQ(second->getNextObject(), nullptr);
    EXPECT_EQ(logic.getObjectCount(), 2u);
}

TEST_F(ObjectRegistryTest, TheIdTableDoublesToCoverAnId)
{
    struct Case {
        uint32_t id;
        std::size_t size;
    };
    // The id is the table index, so the size must be greater than the id: 8191 still fits in 8192
    // entries, 8192 needs 16384, and 20000 passes 16384 and ends at 32768. The reset in each round
    // keeps one row's growth from hiding the next.
    for (const Case& row : {Case{8191, 8192}, Case{8192, 16384}, Case{20000, 32768}}) {
        logic.reset();
        Object* object = harness.create("Bush");
        object->setID(static_cast<ObjectID>(row.id));
        EXPECT_EQ(logic.getIDTableSize(), row.size) << row.id;
        EXPECT_EQ(logic.findObjectByID(static_cast<ObjectID>(row.id)), object) << row.id;
    }
    // The reset empties the table, grown or not, without leaving an entry behind.
    for (uint32_t id : {20000u, 100u}) {
        Object* object = harness.create("Bush");
        object->setID(static_cast<ObjectID>(id));
        logic.reset();
        EXPECT_EQ(logic.getIDTableSize(), GameLogic::INITIAL_ID_TABLE_SIZE) << id;
        EXPECT_EQ(logic.findObjectByID(static_cast<ObjectID>(id)), nullptr) << id;
        EXPECT_EQ(logic.findObjectByID(static_cast<ObjectID>(1)), nullptr) << id;
    }
}

TEST_F(ObjectRegistryTest, SetIdWithTheSameIdChangesNothingAndANewIdIsFoundOnlyUnderIt)
{
    Object* object = harness.create("Bush");
    // An update that wrote the new entry and then cleared the old one would lose the object here,
    // as both are the same entry.
    object->setID(object->getID());
    EXPECT_EQ(logic.findObjectByID(static_cast<ObjectID>(1)), object);
    object->setID(static_cast<ObjectID>(77));
    EXPECT_EQ(logic.findObjectByID(static_cast<ObjectID>(1)), nullptr);
    EXPECT_EQ(logic.findObjectByID(static_cast<ObjectID>(77)), object);
}

TEST_F(ObjectRegistryTest, IdsNeverWrapAndATableEntryPastTheBoundIsRefused)
{
    Object* object = harness.create("Bush");
    EXPECT_EQ(thrownErrorCode([&] { object->setID(static_cast<ObjectID>(GameLogic::MAX_OBJECT_ID + 1)); }), ERROR_BUG);
    // The unchanged size shows that the bound is checked before the table grows.
    EXPECT_EQ(logic.getIDTableSize(), GameLogic::INITIAL_ID_TABLE_SIZE);

    // Moves the counter to the last valid id, which is still handed out; the next request throws
    // instead of wrapping round to ids already used.
    logic.setNextObjectID(static_cast<ObjectID>(GameLogic::MAX_OBJECT_ID));
    EXPECT_EQ(logic.allocateObjectID(), GameLogic::MAX_OBJECT_ID);
    EXPECT_EQ(thrownErrorCode([&] { logic.allocateObjectID(); }), ERROR_BUG);
    EXPECT_EQ(thrownErrorCode([&] { harness.create("Bush"); }), ERROR_BUG);
    // The failed creation leaves no half-registered object behind: only the first bush is counted.
    EXPECT_EQ(logic.getObjectCount(), 1u);
}

TEST_F(ObjectRegistryTest, DestroyingTwiceQueuesOnceAndTheObjectStaysFindableUntilTheDestroyPhase)
{
    Object* tank = harness.create("Tank");
    const ObjectID id = tank->getID();
    logic.destroyObject(tank);
    // The second call finds the object already marked. A second queue entry would make the destroy
    // phase handle a freed object.
    logic.destroyObject(tank);
    EXPECT_EQ(logic.getDestroyListSize(), 1u);
    EXPECT_TRUE(tank->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_EQ(logic.findObjectByID(id), tank);
    EXPECT_EQ(logic.getFirstObject(), tank);
    logic.processDestroyList();
    EXPECT_EQ(logic.findObjectByID(id), nullptr);
    EXPECT_EQ(logic.getFirstObject(), nullptr);
    EXPECT_TRUE(logic.getSleepyHeap().empty());
    // The tank is freed by now, so its pointer is only compared as an address and must not be
    // dereferenced.
    EXPECT_EQ(harness.scripts.destroyed, std::vector<const Object*>{tank});
}

TEST_F(ObjectRegistryTest, AnObjectDestroyedByAnotherObjectsDestructorIsFreedInTheSamePass)
{
    Object* first = harness.create("Bush");
    Object* second = harness.create("Bush");
    const ObjectID secondId = second->getID();
    // Runs inside processDestroyList while the first bush is being torn down, so the second is
    // queued during the pass. The pass must therefore pick up entries added while it runs: the
    // object count falls from 2 to 0 in one call.
    harness.scripts.onDestroyed = [&](Object& gone) {
        if (&gone == first)
            logic.destroyObject(logic.findObjectByID(secondId));
    };
    logic.destroyObject(first);
    logic.processDestroyList();
    EXPECT_EQ(logic.findObjectByID(secondId), nullptr);
    EXPECT_EQ(logic.getObjectCount(), 0u);
    EXPECT_EQ(logic.getDestroyListSize(), 0u);
}

TEST_F(ObjectRegistryTest, ADestroyedObjectWritesItsActionLine)
{
    TempFolder folder;
    // Static so that the lambda below can use it without a capture. The path is assigned
    // separately because a static initialiser runs only once, while each run has its own folder.
    static std::string logFile;
    logFile = folder.path() + "/crc.txt";
    setLogLineSettingsSource([](LogLineSettings& settings) {
        settings.diagnosticLogFile = logFile;
        settings.logActions = true;
        return true;
    });
    Object* tank = harness.create("Tank");
    tank->setPosition({12.34f, -5.67f, 0.04f});
    logic.setFrame(17);
    logic.destroyObject(tank);
    logic.processDestroyList();
    // Closed before the file is read, so that the line is written out and the folder can be
    // removed. Clearing the source then stops later tests from logging to this path.
    closeDiagnosticLogFile();
    setLogLineSettingsSource(nullptr);
    // The line carries the frame, 17, and the position rounded to one decimal: 12.34 gives 12.3,
    // -5.67 gives -5.7 and 0.04 gives 0.0.
    EXPECT_EQ(readFileText(logFile), "ACTION 17 vehicle Tank 12.3 -5.7 0.0\n");
}

TEST_F(ObjectRegistryTest, CreateObjectBuildsTheOneBuildVariationAndDrawsOneRandomNumber)
{
    seedRandom(42);
    // A single draw after the seed gives the reference state. Seeding again with 42 and creating
    // the object must end in the same state; an extra or missing draw would shift every later
    // logic random number.
    getLogicRandomInt(0, 0);
    const RandomState expected = getLogicRandomState();
    seedRandom(42);
    Object* object = harness.create("Variant");
    // The object carries the template of the chosen variation, not the one that was asked for.
    EXPECT_EQ(object->getTemplate(), harness.thing("TankB"));
    EXPECT_EQ(getLogicRandomState(), expected);
}

TEST_F(ObjectRegistryTest, CreationNeedsATemplateAndTheLogicAndDrawablesNeedAClient)
{
    // A null template throws, whereas a missing logic or client, tried further down, yields null.
    EXPECT_EQ(thrownErrorCode([&] { harness.things->createObject(nullptr, nullptr); }), ERROR_TEMPLATE_MISSING);
    EXPECT_EQ(thrownErrorCode([&] { harness.things->createDrawable(nullptr); }), ERROR_TEMPLATE_MISSING);

    // Create modules, partition and initialisation follow the construction; the drawable is bound.
    Object* tank = harness.create("Tank");
    EXPECT_EQ(harness.partition.added, std::vector<ObjectID>{tank->getID()});
    ASSERT_NE(tank->getDrawable(), nullptr);
    harness.queue.flush();
    EXPECT_EQ(RecordingClient::fromHandle(tank->getDrawable())->object, tank->getID());

    TheThingClient = nullptr;
    EXPECT_EQ(harness.things->createDrawable(harness.thing("Tank")), nullptr);
    // Without a client the object is still created, only with no drawable.
    EXPECT_EQ(harness.create("Tank")->getDrawable(), nullptr);
    TheThingLogic = nullptr;
    EXPECT_EQ(harness.create("Tank"), nullptr);
    // Both globals outlive this test, so they are put back. The checks since they were cleared are
    // EXPECTs, which carry on after a failure and so still reach these lines.
    TheThingLogic = &logic;
    TheThingClient = &harness.client;
}

TEST_F(ObjectRegistryTest, DestroyingTellsTheAIAndFreeingRemovesTheDrawableAndPartitionRecord)
{
    Object* soldier = harness.create("Soldier");
    auto* ai = dynamic_cast<TestAIUpdate*>(soldier->getAI());
    ASSERT_NE(ai, nullptr);
    // Copied now because the drawable handle can't be followed once the soldier is freed.
    const DrawableID drawable = RecordingClient::fromHandle(soldier->getDrawable())->id;
    logic.destroyObject(soldier);
    // Both notices arrive during destroyObject, before anything is freed. The log has to be read
    // here, since the AI goes away with its soldier.
    EXPECT_EQ(ai->log, (std::vector<std::string>{"destroyed", "destroyPath"}));
    logic.processDestroyList();
    EXPECT_EQ(harness.client.destroyed, std::vector<DrawableID>{drawable});
    // The soldier is the first object of this fixture, hence id 1 here and in the pathfinder call.
    EXPECT_EQ(harness.partition.removed, std::vector<ObjectID>{static_cast<ObjectID>(1)});
    EXPECT_EQ(harness.ai.pathfinder.calls, std::vector<std::string>{"removeObstacle 1"});
}

} // namespace
