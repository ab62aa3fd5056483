// The dock frame and the supply docks: the approach line (a full line, places appended on need),
// admission of one docker, the dock points from the bones or the docker's own position, cancelling,
// the warehouse's boxes, the supply centre's money and the saves.

#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/RailedTransportDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/RepairDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyCenterDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyWarehouseDockUpdate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ScopedBoneTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// Bit numbers looked up by name, so the tests do not depend on the order of the model conditions.
const int DOCKING = ModelConditionFlags::bitOf("DOCKING");
const int DOCKING_BEGINNING = ModelConditionFlags::bitOf("DOCKING_BEGINNING");
const int DOCKING_ACTIVE = ModelConditionFlags::bitOf("DOCKING_ACTIVE");
const int DOCKING_ENDING = ModelConditionFlags::bitOf("DOCKING_ENDING");

// A truck's hold: boxes up to its capacity, and the bonus it adds to a delivery.
class TestTruck : public SupplyTruckAIInterface {
public:
    bool isAvailableForSupplying() const override { return true; }
    bool isCurrentlyFerryingSupplies() const override { return boxes > 0; }
    void setWantsSupplyRun(bool wants) override { wantsRun = wants; }
    // Short-circuits when the hold is full, so the count changes only if there was room; the
    // comparison after the increment just turns it into true. With a capacity of 3, two boxes
    // become three and the answer is true, and a further call answers false and leaves three.
    bool gainOneBox(int32_t) override { return boxes < capacity && ++boxes > 0; }
    // The decrement compares the old value: the last box goes from 1 to 0 and still answers true.
    // An empty hold stops at the first test, so the count cannot fall below zero.
    bool loseOneBox() override { return boxes > 0 && boxes-- > 0; }
    int32_t getUpgradedSupplyBoost() const override { return bonus; }
    int32_t boxes = 0;
    int32_t capacity = 3;
    int32_t bonus = 0;
    // Set by the module under test and read by the crippling test, as a sign that the truck was
    // told to look for supplies again.
    bool wantsRun = false;
};

// The fields go into the Depot only, as whole lines ending in a newline. The Centre keeps three
// approach positions whatever is passed, and the Truck carries the test AI that the world's truck
// helper relies on.
std::string dockTypes(const std::string& dockFields)
{
    return "Object Depot\n  KindOf = STRUCTURE SUPPLY_SOURCE\n"
           "  Behavior = SupplyWarehouseDockUpdate ModuleTag_Dock\n" +
           dockFields +
           "  End\n  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 20\nEnd\n"
           "Object Centre\n  KindOf = STRUCTURE\n  Behavior = SupplyCenterDockUpdate ModuleTag_Dock\n"
           "    NumberApproachPositions = 3\n  End\n"
           "  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 20\nEnd\n"
           "Object Truck\n  KindOf = VEHICLE\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 5\nEnd\n";
}

// Kinds are registered before the definitions are loaded, since those name them. Further types can
// be appended as text, which is how the repair pad and the train get into a world. Objects are
// placed for player 0, whose money the supply centre test reads.
struct DockWorld {
    explicit DockWorld(const std::string& dockFields = "    NumberApproachPositions = 3\n",
                       const std::string& moreTypes = "")
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(dockTypes(dockFields) + moreTypes);
    }
    Object* place(const char* type, const Coord3D& offset) { return harness.place(type, 0, offset); }
    // A module made now first runs on the next frame.
    void run(int frames = 2)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    // A truck whose AI answers with `hold`.
    Object* truck(TestTruck& hold, const Coord3D& offset)
    {
        Object* object = place("Truck", offset);
        // The AI keeps a bare pointer to the hold, so the hold must live for as long as a module
        // may ask the truck. Several trucks can share one hold when a test does not care about the
        // boxes. The cast relies on the Truck type having the test AI.
        dynamic_cast<Tests::TestAIUpdate*>(object->getAI())->supplyTruck = &hold;
        return object;
    }
    // Dereferences the lookup without a check, so the object must have a dock module.
    static DockUpdate& dock(Object* object) { return *DamageTestHarness::module<DockUpdate>(object); }
    DamageTestHarness harness;
};

// Tests all four bits, so a cancel that cleared only the current stage and left the general
// docking bit would still be caught.
bool hasAnyDockingCondition(const Object* object)
{
    const ModelConditionFlags& flags = object->getModelConditionFlags();
    return flags.test(DOCKING) || flags.test(DOCKING_BEGINNING) || flags.test(DOCKING_ACTIVE) ||
           flags.test(DOCKING_ENDING);
}

// Three places are filled in order as 0, 1, 2, and the line stays at three throughout. The fourth
// truck is refused by the question and by the reservation alike.
TEST(DockUpdateTest, AFullLineRefusesAFourthTruckUntilOneLeaves)
{
    DockWorld world;
    Object* depot = world.place("Depot", {});
    DockUpdate& dock = DockWorld::dock(depot);
    TestTruck hold;
    std::vector<Object*> trucks;
    for (int i = 0; i < 4; ++i)
        trucks.push_back(world.truck(hold, {60.0f + 10.0f * static_cast<float>(i), 0.0f, 0.0f}));
    Coord3D position;
    int32_t index = -1;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(dock.reserveApproachPosition(*trucks[i], position, index));
        EXPECT_EQ(index, i);
    }
    EXPECT_FALSE(dock.isClearToApproach(*trucks[3]));
    EXPECT_FALSE(dock.reserveApproachPosition(*trucks[3], position, index));
    // The line is full, but the answer depends on who asks: a truck that holds a place may still
    // approach. A plain test for a free place would turn it away.
    EXPECT_TRUE(dock.isClearToApproach(*trucks[1])) << "a truck in the line keeps its place";

    // Cancels the middle truck, not the last, so that a gap opens inside the line. The newcomer
    // must get that gap, index 1, and the length must not change.
    dock.cancelDock(*trucks[1]);
    EXPECT_TRUE(dock.isClearToApproach(*trucks[3]));
    ASSERT_TRUE(dock.reserveApproachPosition(*trucks[3], position, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(dock.getApproachPositionCount(), 3);
}

TEST(DockUpdateTest, ADockWithPlacesOnNeedAppendsAnEleventh)
{
    // -1 asks for places on need instead of a fixed line. Eleven trucks must then get indices 0 to
    // 10, and the count must follow.
    DockWorld world("    NumberApproachPositions = -1\n");
    DockUpdate& dock = DockWorld::dock(world.place("Depot", {}));
    TestTruck hold;
    Coord3D position;
    int32_t index = -1;
    for (int i = 0; i < 11; ++i) {
        Object* truck = world.truck(hold, {60.0f, 10.0f * static_cast<float>(i), 0.0f});
        EXPECT_TRUE(dock.isClearToApproach(*truck));
        ASSERT_TRUE(dock.reserveApproachPosition(*truck, position, index));
        EXPECT_EQ(index, i);
    }
    EXPECT_EQ(dock.getApproachPositionCount(), 11);
}

// One long sequence on a single dock, in which each step depends on who holds which place after
// the one before. Arrival, not position in line, makes a truck eligible, and the actual admission
// happens in the dock's frame update.
TEST(DockUpdateTest, TheFrontmostArrivedTruckIsAdmittedAndTheLineMovesUp)
{
    DockWorld world;
    DockUpdate& dock = DockWorld::dock(world.place("Depot", {}));
    TestTruck hold;
    Object* first = world.truck(hold, {60.0f, 0.0f, 0.0f});
    Object* second = world.truck(hold, {80.0f, 0.0f, 0.0f});
    Coord3D position;
    int32_t firstIndex = -1;
    int32_t secondIndex = -1;
    ASSERT_TRUE(dock.reserveApproachPosition(*first, position, firstIndex));
    ASSERT_TRUE(dock.reserveApproachPosition(*second, position, secondIndex));
    // Only the truck at place 1 reports its arrival. The one at place 0 is ahead in the line but
    // still on its way, so it must not block the admission.
    dock.onApproachReached(*second);
    world.run();
    EXPECT_EQ(dock.getActiveDocker(), second->getID()) << "only an arrived truck is admitted";
    EXPECT_TRUE(dock.isClearToEnter(*second));
    EXPECT_FALSE(dock.isClearToEnter(*first));
    EXPECT_FALSE(dock.isClearToAdvance(*second, secondIndex)) << "the place in front is taken";

    dock.onEnter(*second);
    EXPECT_TRUE(dock.isDockerInside());
    EXPECT_EQ(dock.getApproachOccupant(1), INVALID_ID) << "entering frees the place";
    // The first truck arrives while the second is still inside. It is therefore ready when the
    // exit clears the active docker, but it is admitted only once the dock has run again.
    dock.onApproachReached(*first);
    dock.onExit(*second);
    EXPECT_EQ(dock.getActiveDocker(), INVALID_ID);
    world.run();
    EXPECT_EQ(dock.getActiveDocker(), first->getID());

    // A crippled dock admits nobody.
    Object* third = world.truck(hold, {90.0f, 0.0f, 0.0f});
    int32_t thirdIndex = -1;
    ASSERT_TRUE(dock.reserveApproachPosition(*third, position, thirdIndex));
    // Place 0 still belongs to the first truck, which has been admitted but has not entered. The
    // lowest free place is therefore 1.
    EXPECT_EQ(thirdIndex, 1);
    dock.onApproachReached(*third);
    EXPECT_FALSE(dock.isClearToAdvance(*third, thirdIndex));
    // Cancelling the first truck frees place 0 as well as the active slot, which opens the way for
    // the third.
    dock.cancelDock(*first);
    EXPECT_TRUE(dock.isClearToAdvance(*third, thirdIndex));
    // The index is read and written: it goes in as 1, the place held, and comes back as 0. The
    // occupant checks make sure the old place was given up and the truck does not hold two.
    ASSERT_TRUE(dock.advanceApproachPosition(*third, position, thirdIndex));
    EXPECT_EQ(thirdIndex, 0);
    EXPECT_EQ(dock.getApproachOccupant(1), INVALID_ID);
    EXPECT_EQ(dock.getApproachOccupant(0), third->getID());
    // Arrival is reported again for the new place. Without an arrived truck the check below would
    // prove nothing about the crippled dock, because nobody would be admitted anyway.
    dock.onApproachReached(*third);
    dock.setDockCrippled(true);
    world.run();
    EXPECT_EQ(dock.getActiveDocker(), INVALID_ID);
}

// A docker can vanish without cancelling. The dock has to notice this in its own update, both for
// a truck that is dead but still present and for one that has been removed from the world.
TEST(DockUpdateTest, ADockerThatDiesOrLeavesTheWorldGivesItsPlacesUp)
{
    DockWorld world;
    TestTruck hold;
    DockUpdate& dock = DockWorld::dock(world.place("Depot", {}));
    Object* inside = world.truck(hold, {60.0f, 0.0f, 0.0f});
    Object* waiting = world.truck(hold, {80.0f, 0.0f, 0.0f});
    Object* third = world.truck(hold, {90.0f, 0.0f, 0.0f});
    Object* fourth = world.truck(hold, {100.0f, 0.0f, 0.0f});
    Coord3D position;
    int32_t index = -1;
    ASSERT_TRUE(dock.reserveApproachPosition(*inside, position, index));
    ASSERT_TRUE(dock.reserveApproachPosition(*waiting, position, index));
    ASSERT_TRUE(dock.reserveApproachPosition(*third, position, index));
    dock.onApproachReached(*inside);
    world.run();
    ASSERT_EQ(dock.getActiveDocker(), inside->getID());
    // Confirms that the line is full, so that the later success can only come from the places
    // given up.
    ASSERT_FALSE(dock.isClearToApproach(*fourth));

    // The admitted one is killed (dead, not yet removed), the one behind it leaves the world.
    inside->setEffectivelyDead(true);
    world.harness.logic.destroyObject(waiting);
    world.run();
    EXPECT_EQ(dock.getActiveDocker(), INVALID_ID);
    // The dead truck was the active docker but had not entered, so it also held place 0. Both have
    // to be released.
    EXPECT_EQ(dock.getApproachOccupant(0), INVALID_ID);
    EXPECT_EQ(dock.getApproachOccupant(1), INVALID_ID);
    EXPECT_EQ(dock.getApproachOccupant(2), third->getID()) << "a living truck keeps its place";
    EXPECT_TRUE(dock.isClearToApproach(*fourth));
    // The third truck is still at place 2, with two empty places in front. It can be admitted from
    // there without moving up first.
    dock.onApproachReached(*third);
    world.run();
    EXPECT_EQ(dock.getActiveDocker(), third->getID());
}

// Centre has the three bones and Depot has none, so the two rows cover both sources. The truck
// stands off the dock's axis, at y 30, which makes the two sources differ in y as well as in x.
TEST(DockUpdateTest, DockPointsComeFromTheBonesOrElseTheDockersOwnPosition)
{
    Tests::ScopedBoneTable bones;
    bones.add("Centre", {Tests::ScopedBoneTable::bone("DockStart", 10.0f, 0.0f),
                         Tests::ScopedBoneTable::bone("DockAction", 5.0f, 0.0f),
                         Tests::ScopedBoneTable::bone("DockEnd", -10.0f, 0.0f)});
    DockWorld world;
    TestTruck hold;
    Object* truck = world.truck(hold, {60.0f, 30.0f, 0.0f});
    struct Case {
        const char* type;
        float enterX, dockX, exitX; // offsets from the dock; NAN: the truck's own position
    };
    for (const Case& test : {Case{"Centre", 10.0f, 5.0f, -10.0f}, Case{"Depot", NAN, NAN, NAN}}) {
        Object* owner = world.place(test.type, {});
        DockUpdate& dock = DockWorld::dock(owner);
        Coord3D enter;
        Coord3D action;
        Coord3D exit;
        dock.getEnterPosition(*truck, enter);
        dock.getDockPosition(*truck, action);
        dock.getExitPosition(*truck, exit);
        // The marker has to be tested with isnan, since NAN is not equal to itself. With a bone
        // the expected x is the owner's plus the offset: for the Centre's exit, 10 less than its
        // own.
        const auto expectX = [&](const Coord3D& point, float offset, const char* what) {
            const float x = std::isnan(offset) ? truck->getPosition()->x : owner->getPosition()->x + offset;
            EXPECT_FLOAT_EQ(point.x, x) << test.type << " " << what;
            EXPECT_FLOAT_EQ(point.y, std::isnan(offset) ? truck->getPosition()->y : owner->getPosition()->y)
                << test.type << " " << what;
        };
        expectX(enter, test.enterX, "entry");
        expectX(action, test.dockX, "action");
        expectX(exit, test.exitX, "exit");
    }
}

// Takes the docker through entering and docking before the cancel, so there are conditions to
// clear on both sides. The dock and the truck each show the stage, and the active stage replaces
// the beginning one instead of adding to it.
TEST(DockUpdateTest, CancellingTheActiveDockerClearsTheDockingConditions)
{
    DockWorld world;
    Object* depot = world.place("Depot", {});
    DockUpdate& dock = DockWorld::dock(depot);
    TestTruck hold;
    Object* truck = world.truck(hold, {30.0f, 0.0f, 0.0f});
    Coord3D position;
    int32_t index = -1;
    ASSERT_TRUE(dock.reserveApproachPosition(*truck, position, index));
    dock.onApproachReached(*truck);
    world.run();
    dock.onEnter(*truck);
    EXPECT_TRUE(depot->getModelConditionFlags().test(DOCKING_BEGINNING));
    dock.onDock(*truck);
    EXPECT_TRUE(depot->getModelConditionFlags().test(DOCKING_ACTIVE));
    EXPECT_FALSE(depot->getModelConditionFlags().test(DOCKING_BEGINNING));
    EXPECT_TRUE(truck->getModelConditionFlags().test(DOCKING_ACTIVE));

    dock.cancelDock(*truck);
    EXPECT_FALSE(hasAnyDockingCondition(depot));
    EXPECT_FALSE(hasAnyDockingCondition(truck));
    EXPECT_EQ(dock.getActiveDocker(), INVALID_ID);
    // The inside flag has to go along with the docker's id; left set, it would describe a docker
    // that no longer exists.
    EXPECT_FALSE(dock.isDockerInside());
}

// Loads `bytes` into the module; the save code it was refused with, or 0.
int loadRefusal(BehaviorModule& module, const std::vector<uint8_t>& bytes)
{
    // The same xfer function saves and loads, and the object passed in decides the direction. Only
    // a SaveCode counts as a refusal; another exception passes through and fails the test.
    try {
        Tests::SnapshotXfer<Tests::ReplayXfer> in(bytes);
        module.xfer(in);
    } catch (SaveCode code) {
        return static_cast<int>(code);
    }
    return 0;
}

// Finds the counts inside a real save and then damages one of them at a time. A module that
// believed such a count would read the following bytes at the wrong offsets.
TEST(DockUpdateTest, ALoadChecksThePlaceCounts)
{
    DockWorld world;
    Object* depot = world.place("Depot", {});
    DockUpdate& dock = DockWorld::dock(depot);
    Tests::SnapshotXfer<Tests::RecordingXfer> out;
    dock.xfer(out);
    const std::vector<uint8_t> saved = out.bytes();
    // The three counts of 3 places follow one another: positions (12 bytes each), ids (4 each).
    const auto countAt = [&](std::size_t offset) {
        // Copied byte by byte, because a count in the stream can start at an odd offset, where
        // reading it as an integer in place would not be valid.
        int32_t value = 0;
        std::memcpy(&value, &saved[offset], sizeof(value));
        return value;
    };
    std::size_t positions = 0;
    // Looks for a 3 followed, after 3 * 12 = 36 bytes of positions, by another 3, which puts the
    // second count at 4 + 36 = 40. The bound keeps that second read inside the buffer.
    while (positions + 4 + 36 + 4 <= saved.size() && !(countAt(positions) == 3 && countAt(positions + 40) == 3))
        ++positions;
    // If the search ran out without a match, this sum is past the end and the test stops before it
    // writes to a wrong offset.
    ASSERT_LT(positions + 44, saved.size());
    const std::size_t occupants = positions + 40;
    // The untouched save must load, so the refusals below are due to the altered count alone.
    EXPECT_EQ(loadRefusal(dock, saved), 0);

    struct Case {
        const char* name;
        std::size_t offset;
        int32_t value;
    };
    // Each row overwrites four bytes. The last one lies at 5 before the place count because a
    // single byte stands between the two fields.
    for (const Case& test :
         {Case{"places other than the definition's", positions, 4},
          Case{"occupants other than the places", occupants, 2}, Case{"a negative count", occupants, -1},
          Case{"approach positions other than the definition's", positions - 5, 7}}) {
        // Starts from the good bytes again, so that a row carries only its own damage.
        std::vector<uint8_t> bytes = saved;
        std::memcpy(&bytes[test.offset], &test.value, sizeof(test.value));
        EXPECT_EQ(loadRefusal(dock, bytes), static_cast<int>(SAVE_CODE_INVALID_DATA)) << test.name;
    }
}

TEST(DockUpdateTest, ADockWithATruckInLineContinuesIdenticallyAfterALoad)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = dockTypes("    NumberApproachPositions = -1\n    StartingBoxes = 4\n");
    bench.typeName = "Depot";
    bench.moduleTag = "ModuleTag_Dock";
    bench.setup = [](DamageTestHarness& harness, Object& depot) {
        // Static because the trucks' AI keeps a pointer to it after this lambda has returned. It
        // is reset on the next line since the setup runs again for another bench run and must
        // start from the same state.
        static TestTruck hold;
        hold = TestTruck{};
        DockUpdate& dock = DockWorld::dock(&depot);
        Coord3D position;
        int32_t index = -1;
        for (float y : {0.0f, 20.0f}) {
            Object* truck = harness.create("Truck", harness.players.player(0).getDefaultTeam());
            // Created through the harness handed in and placed relative to the depot, wherever the
            // bench has put that.
            truck->setPosition({depot.getPosition()->x + 10.0f, depot.getPosition()->y + y, 0.0f});
            dynamic_cast<Tests::TestAIUpdate*>(truck->getAI())->supplyTruck = &hold;
            dock.reserveApproachPosition(*truck, position, index);
        }
        // Only the truck at place 0 has arrived; the other just waits. The line then holds two
        // different states.
        dock.onApproachReached(*harness.logic.findObjectByID(dock.getApproachOccupant(0)));
    };
    bench.framesBefore = 3;
    bench.framesAfter = 5;
    Tests::checkSaveRoundTrip(bench);
}

// Both rows start with three boxes and make three calls. With room for 3, the third call hands
// over the last box and already answers false, and the empty depot deletes itself. With room for
// 2, the second call fills the truck but still answers true, and the third finds no room, leaving
// one box.
TEST(DockKindsTest, AWarehouseHandsOutABoxAFrameAndMayDeleteItselfWhenEmpty)
{
    struct Case {
        int32_t capacity;
        int32_t boxesLeft;
        bool destroyed;
    };
    for (const Case& test : {Case{3, 0, true}, Case{2, 1, false}}) {
        DockWorld world("    StartingBoxes = 3\n    DeleteWhenEmpty = Yes\n");
        Object* depot = world.place("Depot", {});
        auto& warehouse = *DamageTestHarness::module<SupplyWarehouseDockUpdate>(depot);
        TestTruck hold;
        hold.capacity = test.capacity;
        Object* truck = world.truck(hold, {25.0f, 0.0f, 0.0f});
        std::vector<bool> answers;
        for (int frame = 0; frame < 3; ++frame)
            answers.push_back(warehouse.action(*truck, nullptr));
        EXPECT_EQ(hold.boxes, test.capacity);
        EXPECT_EQ(warehouse.getBoxesStored(), test.boxesLeft);
        // False means that the docker is done, not that it got no box: in the first row the third
        // call loads one and still says false.
        EXPECT_EQ(answers, (std::vector<bool>{true, true, false})) << "capacity " << test.capacity;
        EXPECT_EQ(depot->testStatus(OBJECT_STATUS_DESTROYED), test.destroyed) << "capacity " << test.capacity;
    }
}

// The level reaches the drawable as a request of the client, whatever the client's drawables are.
TEST(DockKindsTest, AWarehouseShowsItsSupplyLevelThroughTheClient)
{
    DockWorld world("    StartingBoxes = 3\n");
    Object* depot = world.place("Depot", {});
    ASSERT_NE(depot->getDrawable(), nullptr);
    TestTruck hold;
    hold.capacity = 1;
    Object* truck = world.truck(hold, {25.0f, 0.0f, 0.0f});
    DamageTestHarness::module<SupplyWarehouseDockUpdate>(depot)->action(*truck, nullptr);
    // The level is sent through the queue, so the recording is empty until this.
    world.harness.queue.flush();
    // One of three boxes has gone, so the request reads 2 of 3. The whole list is compared, so a
    // request sent twice would fail as well.
    EXPECT_EQ(Tests::RecordingClient::fromHandle(depot->getDrawable())->looks,
              (std::vector<std::string>{"supply 2 3"}));
}

// The same truck is used in both passes, and the only difference is whether it has entered. An
// admitted truck that is still outside is idled and told to find another run; one inside dies with
// the dock and gets neither.
TEST(DockKindsTest, CripplingAWarehouseSendsTheArrivingTruckOffAndKillsTheOneInside)
{
    for (const bool inside : {false, true}) {
        DockWorld world;
        Object* depot = world.place("Depot", {});
        DockUpdate& dock = DockWorld::dock(depot);
        TestTruck hold;
        Object* truck = world.truck(hold, {25.0f, 0.0f, 0.0f});
        Coord3D position;
        int32_t index = -1;
        ASSERT_TRUE(dock.reserveApproachPosition(*truck, position, index));
        dock.onApproachReached(*truck);
        world.run();
        ASSERT_EQ(dock.getActiveDocker(), truck->getID());
        if (inside)
            dock.onEnter(*truck);
        // The effects are checked right after this call without running a frame, so they have to
        // happen in the call itself.
        dock.setDockCrippled(true);
        EXPECT_TRUE(dock.isDockCrippled());
        const auto& log = dynamic_cast<Tests::TestAIUpdate*>(truck->getAI())->log;
        // The log entry includes the command's source, so an idle order that came from somewhere
        // else would not match.
        const bool idled = std::find(log.begin(), log.end(), "idle " + std::to_string(CMD_FROM_AI)) != log.end();
        EXPECT_EQ(idled, !inside) << "inside " << inside;
        EXPECT_EQ(hold.wantsRun, !inside) << "inside " << inside;
        EXPECT_EQ(truck->isEffectivelyDead(), inside) << "inside " << inside;
    }
}

TEST(DockKindsTest, AFarTruckIsNudgedAndGetsNothing)
{
    // The depot's box reaches 20 from its centre. The tests that do get a box use a truck at 25;
    // the one here stands at 60, out of reach.
    DockWorld world("    StartingBoxes = 3\n");
    Object* depot = world.place("Depot", {});
    auto& warehouse = *DamageTestHarness::module<SupplyWarehouseDockUpdate>(depot);
    TestTruck hold;
    Object* truck = world.truck(hold, {60.0f, 0.0f, 0.0f});
    // A copy is needed, since the pointer shows the live position and would follow the nudges.
    const Coord3D before = *truck->getPosition();
    for (int frame = 0; frame < 5; ++frame) {
        const Coord3D from = *truck->getPosition();
        EXPECT_FALSE(warehouse.action(*truck, nullptr));
        // The nudge is bounded on each axis by itself, at 4 a call, so the truck is not thrown
        // across the map.
        EXPECT_LE(std::fabs(truck->getPosition()->x - from.x), 4.0f);
        EXPECT_LE(std::fabs(truck->getPosition()->y - from.y), 4.0f);
    }
    EXPECT_EQ(hold.boxes, 0);
    EXPECT_EQ(warehouse.getBoxesStored(), 3);
    EXPECT_TRUE(truck->getPosition()->x != before.x || truck->getPosition()->y != before.y) << "five nudges moved it";
}

// The rows give the price: 5 boxes pay 500, so a box is worth 100, and 2 boxes with a bonus of 30
// pay 200 + 30 = 230. An empty truck pays nothing and must not raise a text either.
TEST(DockKindsTest, ASupplyCentrePaysForTheBoxesAndTheBonusInOneAction)
{
    struct Case {
        int32_t boxes;
        int32_t bonus;
        uint32_t paid;
    };
    for (const Case& test : {Case{5, 0, 500}, Case{2, 30, 230}, Case{0, 0, 0}}) {
        DockWorld world;
        // Answers each key with a format containing a number, so the floating text shows the
        // amount that was paid and not just that some text was requested.
        world.harness.queue.setTextLookup([](const AsciiString&) {
            UnicodeString text;
            text.setFromAscii(AsciiString("cash %d"));
            return text;
        });
        Object* centre = world.place("Centre", {});
        TestTruck hold;
        hold.boxes = test.boxes;
        hold.bonus = test.bonus;
        Object* truck = world.truck(hold, {25.0f, 0.0f, 0.0f});
        EXPECT_FALSE(DockWorld::dock(centre).action(*truck, nullptr)) << "one action delivers everything";
        EXPECT_EQ(hold.boxes, 0);
        Tests::FakePlayer& player = world.harness.players.player(0);
        EXPECT_EQ(player.money, test.paid);
        // The balance and the total earned are kept apart, and a delivery has to raise both.
        EXPECT_EQ(player.moneyEarned, test.paid);
        world.harness.queue.flush();
        const auto& texts = world.harness.client.floatingTexts;
        ASSERT_EQ(texts.size(), test.paid > 0 ? 1u : 0u) << test.boxes;
        if (test.paid > 0) {
            UnicodeString expected;
            expected.setFromAscii(AsciiString(("cash " + std::to_string(test.paid)).c_str()));
            EXPECT_TRUE(texts[0] == expected);
        }
    }
}

// The duration is passed as text so that it goes through the same parsing as in a definition. The
// rover starts at 60 of 100, which leaves 40 to repair.
std::string repairTypes(const char* timeForFullHeal)
{
    return std::string("Object Pad\n  KindOf = STRUCTURE\n  Behavior = RepairDockUpdate ModuleTag_Dock\n"
                       "    NumberApproachPositions = 1\n    TimeForFullHeal = ") +
           timeForFullHeal +
           "\n  End\nEnd\n"
           "Object Rover\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
           "    InitialHealth = 60\n  End\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n";
}

// The share is taken from the health missing at the start: 40 / 90, about 0.44 a frame, for 3000
// ms, and the full 40 at once for a time of 0.
TEST(DockKindsTest, ARepairPadRepairsAnEqualShareEachFrameUntilFull)
{
    struct Case {
        const char* timeForFullHeal;
        int framesToFull;
    };
    // 3000 ms are 90 frames; no time at all repairs in one frame instead of dividing by zero.
    for (const Case& test : {Case{"3000", 90}, Case{"0", 1}}) {
        DockWorld world("    NumberApproachPositions = 3\n", repairTypes(test.timeForFullHeal));
        Object* pad = world.place("Pad", {});
        auto& repair = *DamageTestHarness::module<RepairDockUpdate>(pad);
        EXPECT_TRUE(repair.isRallyPointAfterDockType());
        Object* rover = world.place("Rover", {10.0f, 0.0f, 0.0f});
        Object* drone = world.place("Rover", {12.0f, 0.0f, 0.0f});
        const BodyModuleInterface& body = *rover->getBodyModule();
        // The drone is passed on the first call only. It starts at 60 like the rover but has to be
        // full after this single action.
        ASSERT_TRUE(repair.action(*rover, drone));
        EXPECT_NEAR(repair.getHealthPerFrame(), 40.0f / static_cast<float>(test.framesToFull), 1e-4f)
            << test.timeForFullHeal;
        EXPECT_NEAR(body.getHealth(), 60.0f + repair.getHealthPerFrame(), 1e-3f);
        EXPECT_FLOAT_EQ(drone->getBodyModule()->getHealth(), 100.0f) << "the drone is repaired in full";
        int actions = 1;
        // The first action is already counted and the one that answers false is not. The limit of
        // 200 ends the loop if the pad should not finish.
        while (actions < 200 && repair.action(*rover, nullptr))
            ++actions;
        EXPECT_FLOAT_EQ(body.getHealth(), 100.0f);
        EXPECT_GE(actions, test.framesToFull) << test.timeForFullHeal;
        // One action more is allowed, because ninety added fractions may end just short of 100 and
        // need a last small step.
        EXPECT_LE(actions, test.framesToFull + 1) << test.timeForFullHeal;
    }
}

// Four slots and riders of one slot each, so the three riders used below fit. The text sets no
// durations.
const char* const TRAIN = "Object Train\n  KindOf = VEHICLE\n  Behavior = RailedTransportContain ModuleTag_Contain\n"
                          "    Slots = 4\n  End\n  Behavior = RailedTransportDockUpdate ModuleTag_Dock\n"
                          "    NumberApproachPositions = 2\n  End\nEnd\n"
                          "Object Rider\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
                          "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n";

// Durations of 0 move a unit in one frame (instead of dividing by zero).
TEST(DockKindsTest, ARailedTransportPullsRidersInAndPushesOneOrAllOut)
{
    Tests::ScopedBoneTable bones;
    bones.add("Train", {Tests::ScopedBoneTable::bone("DockStart", 30.0f, 0.0f),
                        Tests::ScopedBoneTable::bone("DockEnd", 40.0f, 0.0f)});
    DockWorld world("    NumberApproachPositions = 3\n", TRAIN);
    Object* train = world.place("Train", {});
    auto& dock = *DamageTestHarness::module<RailedTransportDockUpdate>(train);
    // Finds the module again by its name key and asks it for the dock interface, which must lead
    // to the very same object.
    ASSERT_EQ(train->findModuleByNameKey(dock.getModuleNameKey())->getRailedTransportDockUpdate(), &dock);
    ContainModuleInterface& contain = *train->getContain();

    Object* boarding = world.place("Rider", {20.0f, 0.0f, 0.0f});
    Object* far = world.place("Rider", {80.0f, 0.0f, 0.0f});
    // True here means "not finished", not "started": nothing is being loaded after it. The unit at
    // 80 is too far from the start bone at 30, while the one at 20 is near enough.
    EXPECT_TRUE(dock.action(*far, nullptr)) << "a unit beyond the tolerance keeps waiting";
    EXPECT_FALSE(dock.isLoadingOrUnloading());
    EXPECT_TRUE(dock.action(*boarding, nullptr));
    EXPECT_TRUE(dock.isLoadingOrUnloading());
    // The rider is held while the dock moves it, so it cannot walk off in the middle of the pull.
    // The hold must be gone again once it has been pushed out.
    EXPECT_TRUE(boarding->isDisabledByType(DISABLED_HELD));
    world.run();
    EXPECT_EQ(boarding->getContainedBy(), train);
    EXPECT_FALSE(dock.isLoadingOrUnloading());
    // Two more riders are put straight into the container, without being pulled, since only the
    // count matters for the unloading.
    for (int i = 0; i < 2; ++i)
        contain.addToContain(world.place("Rider", {5.0f, 0.0f, 0.0f}));
    ASSERT_EQ(contain.getContainCount(), 3u);

    dock.unloadSinglePassenger();
    EXPECT_EQ(contain.getContainCount(), 2u);
    // More frames than one push needs, so that a second passenger leaving by mistake would show up
    // in the count.
    world.run(4);
    EXPECT_EQ(contain.getContainCount(), 2u) << "exactly one is pushed out";
    EXPECT_FALSE(dock.isLoadingOrUnloading());
    // These checks follow the rider that boarded first, so they also expect it to be the first to
    // leave.
    EXPECT_FALSE(boarding->isDisabledByType(DISABLED_HELD));
    EXPECT_FALSE(boarding->testStatus(OBJECT_STATUS_UNSELECTABLE));
    EXPECT_NEAR(boarding->getPosition()->x, train->getPosition()->x + 40.0f, 3.0f) << "at the dock's exit";

    // One call has to empty the transport over the following frames; unlike the single push, it
    // goes on to the next rider by itself.
    dock.unloadAllPassengers();
    world.run(4);
    EXPECT_EQ(contain.getContainCount(), 0u);
    EXPECT_FALSE(dock.isLoadingOrUnloading());
}

// A pull set up for a longer way never carries the rider past the transport when the way shrinks
// (a step past it would swing the rider back and forth for ever).
TEST(DockKindsTest, AFastPullStopsOnTheTransportWhenItCameCloser)
{
    Tests::ScopedBoneTable bones;
    bones.add("Train", {Tests::ScopedBoneTable::bone("DockStart", 30.0f, 0.0f),
                        Tests::ScopedBoneTable::bone("DockEnd", 40.0f, 0.0f)});
    DockWorld world("    NumberApproachPositions = 3\n", TRAIN);
    Object* train = world.place("Train", {});
    auto& dock = *DamageTestHarness::module<RailedTransportDockUpdate>(train);
    Object* rider = world.place("Rider", {20.0f, 0.0f, 0.0f});
    // Fixes the pull while the rider still has 20 to go. The train moves only afterwards, so the
    // pull already under way is the one being tested.
    ASSERT_TRUE(dock.action(*rider, nullptr));
    ASSERT_TRUE(dock.isLoadingOrUnloading());
    Coord3D closer = *train->getPosition();
    // The train is now at 12 and the rider at 20, so 8 remain of the 20 the pull was set up for. A
    // full step would carry the rider 12 past the train.
    closer.x += 12.0f;
    train->setPosition(closer);
    world.run(3);
    EXPECT_EQ(rider->getContainedBy(), train);
    EXPECT_FALSE(dock.isLoadingOrUnloading());
}

TEST(DockKindsTest, AWarehouseContinuesIdenticallyAfterALoad)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = dockTypes("    NumberApproachPositions = 2\n    StartingBoxes = 6\n");
    bench.typeName = "Depot";
    bench.moduleTag = "ModuleTag_Dock";
    bench.setup = [](DamageTestHarness&, Object& depot) {
        // Sets a value by hand that the definition does not give, so the round trip has something
        // to lose besides the six boxes.
        DamageTestHarness::module<SupplyWarehouseDockUpdate>(&depot)->setCashValue(250);
    };
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
