// The mission opponent's base: the structure step with dozers, rebuilds and rebuild holes, the
// placement search, dozer production, the repair queue and superweapon targets; its supplies:
// supply centres and trucks, supply sources, attacked supplies, sciences and upgrades.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DozerAIInterface.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyWarehouseDockUpdate.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/GameLogic/AI/MissionOpponentFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// A dozer's AI: builds through a test's function, with build and repair tasks the test sets.
class TestDozerAI : public TestAIUpdate, public DozerAIInterface {
    MODULE_GLUE(TestDozerAI, TestAIUpdateData)
public:
    TestDozerAI(Thing* thing, const ModuleData* data) : TestAIUpdate(thing, data) {}
    DozerAIInterface* getDozerInterface() override { return this; }
    // Passes the order to the shared `build` function and ignores the angle and the last flag.
    // Without a function, or when it returns null, the order counts as refused and the dozer stays
    // free.
    Object* buildStructureAt(const ThingTemplate* what, const Coord3D& position, float, Player* owner, bool) override
    {
        Object* made = build ? build(what, position, owner) : nullptr;
        // Only a successful start makes the dozer busy. Nothing in this class clears the flag
        // again; the fixture's complete() does, so a test that skips complete() keeps the dozer
        // occupied.
        pendingBuild = made != nullptr;
        return made;
    }
    // No task is ever reported as current. Code that wants to know whether this dozer is busy
    // learns it from the two pending queries below.
    int32_t getCurrentTask() const override { return DOZER_TASK_INVALID; }
    bool isTaskPending(int32_t task) const override
    {
        return (task == DOZER_TASK_BUILD && pendingBuild) || (task == DOZER_TASK_REPAIR && pendingRepair);
    }
    bool isAnyTaskPending() const override { return pendingBuild || pendingRepair; }
    void cancelTask(int32_t) override {}

    // Static because the module factory creates the dozers, which leaves a test no chance to hand
    // a function to each one. It therefore outlives single dozers and fixtures and must be emptied
    // when the fixture goes.
    static inline std::function<Object*(const ThingTemplate*, const Coord3D&, Player*)> build;
    bool pendingBuild = false;
    bool pendingRepair = false;
};

// A supply truck's AI with the gathering state a test sets.
class TestTruckAI : public TestAIUpdate, public SupplyTruckAIInterface {
    MODULE_GLUE(TestTruckAI, TestAIUpdateData)
public:
    TestTruckAI(Thing* thing, const ModuleData* data) : TestAIUpdate(thing, data) {}
    const SupplyTruckAIInterface* getSupplyTruckInterface() const override { return this; }
    bool isAvailableForSupplying() const override { return true; }
    bool isCurrentlyFerryingSupplies() const override { return true; }
    // Keeps the value so a test can check that the opponent asked this truck to gather.
    void setWantsSupplyRun(bool value) override { wants = value; }
    bool wantsSupplyRun() const override { return wants; }
    bool isOnSupplyRun() const override { return onRun; }
    ObjectID getPreferredDockID() const override { return preferredDock; }

    bool wants = false;
    bool onRun = false;
    // The structure the truck names as its dock, INVALID_ID for none. A test sets it to tie a
    // truck to one supply centre.
    ObjectID preferredDock = INVALID_ID;
};

// A rebuild hole standing for a lost structure.
class TestRebuildHole : public BehaviorModule, public RebuildHoleBehaviorInterface {
    MODULE_GLUE(TestRebuildHole, ModuleData)
public:
    TestRebuildHole(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    RebuildHoleBehaviorInterface* getRebuildHole() override { return this; }
    void beginRebuild(const ThingTemplate*, ObjectID) override {}
    ObjectID getFormerStructureID() const override { return former; }
    ObjectID getRebuildingStructureID() const override { return rebuilding; }

    // Id of the structure that was lost. A test sets it before destroying that structure, so the
    // opponent can match the hole to the build list entry still holding the same id.
    ObjectID former = INVALID_ID;
    // Id of the structure rising out of the hole, INVALID_ID until there is one. It lets a
    // completed structure be traced back through the hole to its entry.
    ObjectID rebuilding = INVALID_ID;
};

// Placement answered by a test's function (recording every check); Barracks make Soldiers, Dozers
// and Trucks; a test may make the factory check throw as a failing creation does.
class PlacementAssistant : public BarracksAssistant {
public:
    // Decides by template names alone: a Barracks makes the three listed units, and every other
    // pairing lacks its prerequisite. Money and the player's state play no part here.
    int32_t canMakeUnit(const Object* builder, const ThingTemplate* thing) const override
    {
        // Throws a plain unsigned integer, not a std::exception, so only a catch for that type or
        // a catch-all takes it. The tests therefore expect any throw.
        if (throwing)
            throw 0xDEAD0003u;
        const AsciiString& name = thing->getName();
        return builder->getTemplate()->getName() == "Barracks" &&
                       (name == "Soldier" || name == "Dozer" || name == "Truck")
                   ? CANMAKE_OK
                   : CANMAKE_NO_PREREQ;
    }
    // Asks `legal` with the position and options only; template, angle, builder and player do not
    // influence the answer.
    int32_t checkPlacement(const Coord3D& position, const ThingTemplate*, float, uint32_t options, const Object*,
                           const Player*) override
    {
        // Recorded before the answer is known, so refused positions count as well. The search
        // tests rely on this to compare the number of points visited.
        checks.push_back({position, options});
        return legal(position, options) ? LBC_OK : LBC_OBJECTS_IN_THE_WAY;
    }
    struct Check {
        Coord3D position;
        uint32_t options;
    };
    // Accepts every place until a test replaces it. A replacement may capture locals by reference,
    // as the position search does, so it must itself be replaced before those locals go and
    // another check runs.
    std::function<bool(const Coord3D&, uint32_t)> legal = [](const Coord3D&, uint32_t) { return true; };
    // Grows over the whole test, with the latest check at the back. A test that counts checks
    // clears it first.
    std::vector<Check> checks;
    bool throwing = false;
};

// Mission opponent with real templates for dozers, trucks, supply structures and rebuild holes.
// Building by dozer and building through the assistant are both routed to functions that create
// the object at once, so a test decides itself when a structure is complete, damaged or lost, and
// drives the opponent frame by frame with run().
class MissionOpponentBase : public ::testing::Test, public MissionOpponentFixture {
public:
    MissionOpponentBase()
    {
        m_previousGlobal = TheWritableGlobalData;
        // The opponent reads its global settings from the fixture's own copy, so a test can change
        // a value such as the worth of a supply box without affecting other tests.
        TheWritableGlobalData = &global;
        // The fixture is constructed anew for each test while the pool registry can already hold
        // these rows, so a row is added only where it is missing.
        for (const char* pool : {"TestDozerAI", "TestTruckAI", "TestRebuildHole"})
            if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
                theMemoryPoolRegistry().addPoolSizeRow(pool, 64, 64);
        // The three module kinds are registered before the definitions below are loaded, because
        // those definitions name them in their Behavior lines.
        harness.modules.registerModuleKind(&TestDozerAI::createInstance, &createModuleDataOf<TestAIUpdateData>,
                                           MODULE_KIND_BEHAVIOR, "TestDozerAI", MODULE_IFACE_UPDATE);
        harness.modules.registerModuleKind(&TestTruckAI::createInstance, &createModuleDataOf<TestAIUpdateData>,
                                           MODULE_KIND_BEHAVIOR, "TestTruckAI", MODULE_IFACE_UPDATE);
        harness.modules.registerModuleKind(&TestRebuildHole::createInstance, &createModuleDataOf<ModuleData>,
                                           MODULE_KIND_BEHAVIOR, "TestRebuildHole", MODULE_IFACE_UPDATE);
        // Truck and Depot carry a body because the attack and repair tests set damage through
        // body(). The Warehouse starts with 3 boxes, a count the supply source test depends on.
        harness.load("Object Dozer\n  KindOf = DOZER\n  Behavior = TestDozerAI ModuleTag_AI\n  End\nEnd\n"
                     "Object Truck\n  KindOf = HARVESTER\n  Behavior = TestTruckAI ModuleTag_AI\n  End\n"
                     "  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
                     "Object Depot\n  KindOf = STRUCTURE\n  BuildCost = 1000\n"
                     "  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
                     "Object Hole\n  KindOf = REBUILD_HOLE\n  Behavior = TestRebuildHole ModuleTag_Hole\n  End\nEnd\n"
                     "Object Refinery\n  KindOf = STRUCTURE CASH_GENERATOR\nEnd\n"
                     "Object SupplyCentre\n  KindOf = STRUCTURE\n"
                     "  Behavior = SupplyCenterDockUpdate ModuleTag_Dock\n  End\nEnd\n"
                     "Object Warehouse\n  KindOf = STRUCTURE SUPPLY_SOURCE\n"
                     "  Behavior = SupplyWarehouseDockUpdate ModuleTag_Dock\n    StartingBoxes = 3\n  End\nEnd\n");
        TheBuildAssistant = &placement;
        // A dozer's structure appears at once but under construction, and stays so until
        // complete() is called. The function captures the fixture, which is why the destructor has
        // to remove it.
        TestDozerAI::build = [this](const ThingTemplate* thing, const Coord3D& position, Player*) {
            Object* made = harness.create(thing->getName().str(), defaultTeam(computer()),
                                          objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
            made->setPosition(position);
            // One frame per construction start, so the size of `starts` tells how often a dozer
            // built and its last element tells when.
            starts.push_back(harness.frame());
            return made;
        };
        // What is built through the assistant instead of by a dozer comes out complete and leaves
        // no frame in `starts`.
        placement.build = [this](const ThingTemplate* thing, const Coord3D& position, Player*) {
            Object* made = harness.create(thing->getName().str(), defaultTeam(computer()));
            made->setPosition(position);
            return made;
        };
    }
    ~MissionOpponentBase() override
    {
        // The static function holds a pointer to this fixture. Left in place, it would let a dozer
        // of a later test call into a destroyed object.
        TestDozerAI::build = nullptr;
        // Restored in the destructor's body, while `global` still exists, so the global pointer
        // never refers to a destroyed member.
        TheWritableGlobalData = m_previousGlobal;
    }

    Object* dozer(const Coord3D& at = {})
    {
        // Each call pays in enough for many Depots at 1,000 apiece, so a missing construction
        // start in these tests has a reason other than money.
        computer().depositMoney(100000, false);
        Object* made = harness.create("Dozer", defaultTeam(computer()));
        made->setPosition(at);
        return made;
    }
    // The cast is dereferenced unchecked: it works for objects made from the Dozer template, whose
    // AI is a TestDozerAI, and for no other template defined here.
    static TestDozerAI& dozerAI(Object* dozer) { return *dynamic_cast<TestDozerAI*>(dozer->getAI()); }
    // Serves dozers and trucks alike, since both test AIs derive from TestAIUpdate, which records
    // the commands they are given.
    static TestAIUpdate& ai(Object* object) { return *dynamic_cast<TestAIUpdate*>(object->getAI()); }
    // Adds a build list entry at the tail, so entries keep the order in which a test makes them.
    // Entries added by the opponent itself show up at the head instead, which is why several tests
    // read getBuildList() to find the newest one.
    BuildListInfo* entry(const char* type, const Coord3D& at, uint32_t rebuilds)
    {
        auto* made = new BuildListInfo();
        made->templateName = AsciiString(type);
        made->location = at;
        made->numRebuilds = rebuilds;
        // A player without a list has no head to append to, so the first entry becomes the list.
        if (BuildListInfo* list = computer().getBuildList())
            list->appendToList(made);
        else
            computer().setBuildList(made);
        return made;
    }
    // Runs the opponent's updates for the frames [from, to).
    void run(uint32_t from, uint32_t to, const std::function<void(uint32_t)>& each = nullptr)
    {
        // The end is excluded, so consecutive calls such as run(1, 10) and run(10, 1000) join
        // without repeating or skipping a frame.
        for (uint32_t frame = from; frame < to; ++frame) {
            harness.logic.setFrame(frame);
            // The callback runs after the frame is set but before the update. It thus sees what
            // the previous frame's update left behind, and a change made in frame n is first
            // visible to it in frame n + 1.
            if (each)
                each(frame);
            opponent().update();
        }
    }
    // The structure stands complete, as its builder would leave it.
    void complete(Object* structure, Object* builder)
    {
        // Status and dozer are brought up to date before the opponent is told, so that during the
        // notification it already finds a finished structure and a free builder.
        structure->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), false);
        dozerAI(builder).pendingBuild = false;
        opponent().onStructureCompleted(builder, *structure);
    }
    void destroy(Object* object)
    {
        // The destroy list is worked off right here because run() calls only the opponent's
        // update, not the logic's own. Pointers to the object must not be used afterwards; tests
        // that need its id copy it first.
        harness.logic.destroyObject(object);
        harness.logic.processDestroyList();
    }
    static RecordingBody& body(Object* object) { return *dynamic_cast<RecordingBody*>(object->getBodyModule()); }

    GlobalData global;
    GlobalData* m_previousGlobal = nullptr;
    PlacementAssistant placement;
    std::vector<uint32_t> starts;
};

using MissionOpponentBaseTest = MissionOpponentBase;
using MissionOpponentSupplyTest = MissionOpponentBase;

// --- Base ---------------------------------------------------------------------------------------------

TEST_F(MissionOpponentBaseTest, AnEntryOfTheMapIsBuiltOnceAndAnUnlimitedOneIsRebuiltAfterTheDelay)
{
    twoSides();
    Object* builder = dozer();
    BuildListInfo* once = entry("Depot", {100.0f, 100.0f, 0.0f}, 0);
    // The map start raises the entry's 0 rebuilds to 1, and the first construction takes it back
    // to 0. That is how a map entry gets built once and not again.
    opponent().newMap();
    ASSERT_EQ(once->numRebuilds, 1u) << "the map start allows one build";
    run(1, 10);
    ASSERT_EQ(starts, (std::vector<uint32_t>{2}));
    Object* first = TheGameLogic->findObjectByID(once->objectID);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(once->underConstruction);
    EXPECT_EQ(once->numRebuilds, 0u);
    complete(first, builder);
    EXPECT_FALSE(once->underConstruction);
    // Lost after its only permitted build. The 990 frames that follow are far longer than the
    // 300-frame rebuild delay, so waiting is not what keeps it from being rebuilt.
    destroy(first);
    run(10, 1000);
    EXPECT_EQ(starts.size(), 1u) << "rebuilds 0: never again";

    // Without limit: its delay ran out long ago, so the next step builds it; then after each loss it
    // is built again, never before the loss + 1 + 10 s.
    once->numRebuilds = 0xFFFFFFFFu;
    // The window of 100 frames has room for a whole interval of the structure step, which the
    // check below takes as at most 60 frames.
    run(1000, 1100);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_LE(starts.back(), 1060u);
    complete(TheGameLogic->findObjectByID(once->objectID), builder);
    // Two losses in a row show that the delay is measured anew each time. Round 0 covers frames
    // 1100 to 2099 and round 1 frames 2100 to 3099.
    for (uint32_t round = 0; round < 2; ++round) {
        const std::size_t before = starts.size();
        destroy(TheGameLogic->findObjectByID(once->objectID));
        // Zero means the opponent has not yet noticed the loss. Only the first frame that shows an
        // emptied entry with a timestamp is kept.
        uint32_t lost = 0;
        run(1100 + round * 1000, 2100 + round * 1000, [&](uint32_t frame) {
            if (lost == 0 && once->objectID == INVALID_ID && once->objectTimestamp != 0)
                lost = frame;
        });
        ASSERT_EQ(starts.size(), before + 1);
        // If a step at frame 1142 empties the entry, the callback first sees it at 1143. The new
        // start must then lie between 1443, the delay of 300 frames, and 1503, which allows one
        // more step interval of 60.
        EXPECT_GE(starts.back(), lost + 300u);
        EXPECT_LE(starts.back(), lost + 300u + 60u);
        // The largest unsigned value stands for no limit and is not counted down by a build.
        EXPECT_EQ(once->numRebuilds, 0xFFFFFFFFu);
        // Finishing the structure also frees the dozer. Without this the next round would have no
        // builder and no start.
        complete(TheGameLogic->findObjectByID(once->objectID), builder);
    }
}

// Follows one entry through three holders: the first structure, the hole that replaces it, and the
// structure the hole raises. The entry's object id has to move along at each change.
TEST_F(MissionOpponentBaseTest, ARebuildHoleHoldsTheEntryAndItsStructureTakesItWithoutProperties)
{
    twoSides();
    Object* builder = dozer();
    // Rebuilding is unlimited, so when no dozer starts later on, the hole is the reason and not a
    // used-up count.
    BuildListInfo* depot = entry("Depot", {100.0f, 100.0f, 0.0f}, 0xFFFFFFFFu);
    depot->buildingName = AsciiString("NorthDepot");
    run(1, 5);
    ASSERT_EQ(starts.size(), 1u);
    Object* first = TheGameLogic->findObjectByID(depot->objectID);
    complete(first, builder);
    EXPECT_EQ(first->getName(), AsciiString("NorthDepot"));
    // Copied now because `first` is no longer valid after it is destroyed, while the hole still
    // has to name it.
    const ObjectID lostId = first->getID();

    Object* hole = harness.create("Hole", defaultTeam(computer()));
    auto* rebuild =
        dynamic_cast<TestRebuildHole*>(hole->findModuleByNameKey(TheNameKeyGenerator->nameToKey("TestRebuildHole")));
    ASSERT_NE(rebuild, nullptr);
    // The hole is in place and linked before the structure goes, so the step that discovers the
    // loss can already find it.
    rebuild->former = lostId;
    destroy(first);
    // Runs for 995 frames, well past the 300-frame delay after which a dozer would otherwise have
    // started again.
    run(5, 1000);
    EXPECT_EQ(depot->objectID, hole->getID());
    EXPECT_EQ(starts.size(), 1u) << "no dozer rebuild while the hole stands";

    Object* raised = harness.create("Depot", defaultTeam(computer()));
    rebuild->rebuilding = raised->getID();
    // No dozer took part, so the builder is null. The opponent has to find the entry through the
    // hole, whose `rebuilding` id names this structure.
    opponent().onStructureCompleted(nullptr, *raised);
    EXPECT_EQ(depot->objectID, raised->getID());
    EXPECT_TRUE(raised->getName().isEmpty()) << "the hole's structure gets no properties";
}

TEST_F(MissionOpponentBaseTest, AnUnfinishedStructureGetsADozerBackToWorkAndAnotherOwnersIsForgotten)
{
    twoSides();
    Object* builder = dozer({90.0f, 90.0f, 0.0f});
    BuildListInfo* depot = entry("Depot", {100.0f, 100.0f, 0.0f}, 1);
    // Created directly and not through a dozer, so `starts` remains empty and the dozer has no
    // pending build. To the opponent this looks like a site whose builder has gone.
    Object* unfinished =
        harness.create("Depot", defaultTeam(computer()), objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
    depot->objectID = unfinished->getID();
    run(1, 5);
    EXPECT_TRUE(starts.empty());
    ASSERT_FALSE(ai(builder).commands.empty());
    EXPECT_EQ(ai(builder).commands.back().command, AICMD_RESUME_CONSTRUCTION);
    EXPECT_EQ(ai(builder).commands.back().object, unfinished);
    EXPECT_EQ(ai(builder).commands.back().source, CMD_FROM_AI);

    // Captured: the entry lets it go and waits for the rebuild delay before building anew.
    unfinished->setTeam(defaultTeam(human()));
    // The step at frame 62 falls inside this run and stamps the entry with 63. A rebuild could not
    // begin before about frame 363, so no start may appear by frame 69.
    run(5, 70);
    EXPECT_EQ(depot->objectID, INVALID_ID);
    EXPECT_EQ(depot->objectTimestamp, 63u) << "the step's frame + 1";
    EXPECT_TRUE(starts.empty());
}

// Counts the placement checks to fix the order of the search, since the first legal point wins and
// a changed order would move structures elsewhere.
TEST_F(MissionOpponentBaseTest, ThePositionSearchStopsAtTheFirstLegalPointAndDrawsNoMarks)
{
    twoSides();
    const Coord3D start{500.0f, 500.0f, 7.0f};
    struct Case {
        Coord3D legalAt;
        std::size_t checks;
    };
    // Ring 0 takes 4 checks; ring 20 visits rows x = 490, 500, 510 (bottom then top), then columns.
    for (const Case& c : {Case{{500.0f, 510.0f, 7.0f}, 8u}, Case{{510.0f, 500.0f, 7.0f}, 14u}}) {
        placement.checks.clear();
        // Exactly one point is legal in each case. For (500, 510), ring 0 uses 4 checks and ring
        // 20 then visits 490 bottom and top, 500 bottom and top, which makes 8. For (510, 500),
        // the rows end at 10, the column points at y = 490 make 12, and the right-hand one at y =
        // 500 is the 14th.
        placement.legal = [&](const Coord3D& at, uint32_t) { return at.x == c.legalAt.x && at.y == c.legalAt.y; };
        // The position is both input and result, so every case starts from a fresh copy.
        Coord3D position = start;
        int32_t counted = 0;
        ASSERT_TRUE(opponent().findPlacement(harness.thing("Depot"), position, 0.0f, 100.0f, nullptr, false, &counted));
        EXPECT_EQ(position.x, c.legalAt.x);
        EXPECT_EQ(position.y, c.legalAt.y);
        // The search moves only in x and y; the height given by the caller comes back unchanged.
        EXPECT_EQ(position.z, 7.0f);
        EXPECT_EQ(placement.checks.size(), c.checks);
        EXPECT_EQ(static_cast<std::size_t>(counted), c.checks);
        for (const auto& check : placement.checks)
            EXPECT_EQ(check.options, 0x107u) << "terrain, path and overlap, without marks";
    }
    // Nothing legal: rings 0 .. 80 below the limit 100, 4 (s / 10 + 1) checks each.
    placement.checks.clear();
    placement.legal = [](const Coord3D&, uint32_t) { return false; };
    Coord3D position = start;
    EXPECT_FALSE(opponent().findPlacement(harness.thing("Depot"), position, 0.0f, 100.0f, nullptr, false));
    // Rings of 0, 20, 40, 60 and 80 take 4, 12, 20, 28 and 36 checks, together 100. The ring at
    // the limit of 100 itself is no longer visited.
    EXPECT_EQ(placement.checks.size(), 100u);
}

// The order for a dozer must get through even while unit building is switched off. The opponent
// switches it on for the moment of ordering and has to put it back on every way out, including an
// exception.
TEST_F(MissionOpponentBaseTest, WithoutADozerOneIsQueuedOnceAndAFailingCreationRestoresUnitBuilding)
{
    twoSides();
    Object* factory = barracks();
    entry("Depot", {100.0f, 100.0f, 0.0f}, 1);
    // A dead dozer that no death module removed stands for none: it is neither sent to build nor
    // does it keep a new one from being queued.
    Object* dead = dozer({90.0f, 90.0f, 0.0f});
    dead->setEffectivelyDead(true);
    // Reading the messages also empties them, so the comparison below sees only what the run
    // produces.
    messages();
    run(1, 200);
    ASSERT_EQ(opponent().getTeamBuildQueue().size(), 1u);
    const WorkOrder& order = opponent().getTeamBuildQueue().front()->workOrders.front();
    EXPECT_EQ(order.thing, harness.thing("Dozer"));
    EXPECT_FALSE(order.isResourceGatherer);
    // A single production entry after 199 frames shows that later steps recognise the dozer
    // already on its way and do not order another.
    EXPECT_EQ(production(factory).units.size(), 1u);
    EXPECT_EQ(messages(), (std::vector<std::string>{"DOZER - building one at the Barracks"}));
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(computer().getCanBuildUnits()) << "the flag is back after ordering";

    // The production step stays off (units disabled); queueing again adds nothing while one comes.
    opponent().queueDozer();
    EXPECT_EQ(opponent().getTeamBuildQueue().size(), 1u);

    // A creation that fails inside the order: the flag is back as it was.
    for (const bool former : {false, true}) {
        // The queued dozer has to go first, because queueDozer() does nothing while one is coming
        // and would never reach the factory check that throws.
        opponent().removeTeamFromQueues(opponent().getTeamBuildQueue().front()->team);
        // Both former values are tried; with only one of them, code that always left the flag on
        // or always off could pass.
        computer().setCanBuildUnits(former);
        placement.throwing = true;
        EXPECT_ANY_THROW(opponent().queueDozer());
        placement.throwing = false;
        EXPECT_EQ(computer().getCanBuildUnits(), former);
        computer().setCanBuildUnits(false);
        // Queues a dozer again so that the next round finds a front element to remove.
        opponent().queueDozer();
    }
}

TEST_F(MissionOpponentBaseTest, TheRepairQueueTakesTwoDistinctStructuresAndSendsTheDozerHome)
{
    twoSides();
    // Keeps the structure step from claiming the dozer for the Depot entry, which serves here only
    // to give the base a centre at (300, 200).
    computer().setCanBuildBase(false);
    entry("Depot", {300.0f, 200.0f, 0.0f}, 0);
    opponent().newMap();
    ASSERT_TRUE(opponent().isBaseCenterValid());
    Object* builder = dozer({50.0f, 50.0f, 0.0f});
    std::vector<Object*> damaged;
    for (int i = 0; i < 3; ++i) {
        damaged.push_back(harness.create("Depot", defaultTeam(computer())));
        body(damaged.back()).damageState = BODY_DAMAGED;
    }
    Object* pristine = harness.create("Depot", defaultTeam(computer()));
    opponent().repairStructure(pristine->getID());
    opponent().repairStructure(damaged[0]->getID());
    opponent().repairStructure(damaged[0]->getID());
    // Three requests leave one element: the undamaged structure is refused and so is the repeated
    // id.
    EXPECT_EQ(opponent().getStructuresToRepairCount(), 1);
    opponent().repairStructure(damaged[1]->getID());
    opponent().repairStructure(damaged[2]->getID());
    EXPECT_EQ(opponent().getStructuresToRepairCount(), 2) << "a third waits for room";

    run(1, 2);
    EXPECT_EQ(opponent().getRepairDozer(), builder->getID());
    ASSERT_FALSE(ai(builder).commands.empty());
    EXPECT_EQ(ai(builder).commands.back().command, AICMD_REPAIR);
    // The structure that was queued first is repaired first.
    EXPECT_EQ(ai(builder).commands.back().object, damaged[0]);

    body(damaged[0]).damageState = BODY_PRISTINE;
    // The repaired structure leaves the queue in this run, and the dozer is sent to the second one
    // in the following run. Each covers 31 frames, so the test does not depend on the exact frame
    // of the repair step.
    run(2, 33);
    EXPECT_EQ(opponent().getStructuresToRepairCount(), 1);
    run(33, 64);
    EXPECT_EQ(ai(builder).commands.back().object, damaged[1]);
    body(damaged[1]).damageState = BODY_PRISTINE;
    run(64, 130);
    EXPECT_EQ(opponent().getStructuresToRepairCount(), 0);
    // With the queue empty the last order is a move instead of a repair. The dozer remains the
    // repair dozer, so a later request can use it again.
    EXPECT_EQ(ai(builder).commands.back().command, AICMD_MOVE_TO_POSITION);
    EXPECT_EQ(ai(builder).commands.back().position.x, 300.0f) << "the base centre";
    EXPECT_EQ(ai(builder).commands.back().position.y, 200.0f);
    EXPECT_EQ(opponent().getRepairDozer(), builder->getID()) << "stays assigned";
}

// The new entry takes x and y from the team's first member and is marked as a priority. When the
// place is refused and the search around it finds nothing either, the list stays as it was.
TEST_F(MissionOpponentBaseTest, AStructureNearATeamIsAddedAtItsFirstMemberOrNotAtAll)
{
    twoSides();
    GameTeam* team = defaultTeam(computer());
    Object* leader = harness.create("Soldier", team);
    leader->setPosition({250.0f, 150.0f, 9.0f});
    opponent().buildSpecificBuildingNearestTeam(AsciiString("Depot"), team);
    BuildListInfo* added = computer().getBuildList();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->templateName, AsciiString("Depot"));
    EXPECT_TRUE(added->priorityBuild);
    EXPECT_EQ(added->location.x, 250.0f);
    EXPECT_EQ(added->location.y, 150.0f);
    // The member stands at a height of 9, but the entry is written with a height of 0.
    EXPECT_EQ(added->location.z, 0.0f);

    placement.legal = [](const Coord3D&, uint32_t) { return false; };
    messages();
    opponent().buildSpecificBuildingNearestTeam(AsciiString("Depot"), team);
    // Comparing the head is enough, because the opponent puts its new entries there.
    EXPECT_EQ(computer().getBuildList(), added) << "nothing added without a legal place";
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  "Depot - buildSpecificBuildingNearestTeam unable to place.  Attempting to adjust position."}));
}

TEST_F(MissionOpponentBaseTest, SuperweaponTargetsOverOneAndTwoStructures)
{
    twoSides();
    Object* lone = harness.create("Depot", defaultTeam(human()));
    lone->setPosition({300.0f, 400.0f, 0.0f});
    Coord3D target{};
    EXPECT_TRUE(opponent().computeSuperweaponTarget(nullptr, &target, human().getPlayerIndex(), 50.0f));
    EXPECT_FLOAT_EQ(target.x, 300.0f);
    EXPECT_FLOAT_EQ(target.y, 400.0f);
    // Removed so that it does not compete with the two structures placed next.
    destroy(lone);

    // Two equal structures: ascending x keeps the western one, descending x the eastern one.
    for (float x : {100.0f, 500.0f})
        harness.create("Depot", defaultTeam(human()))->setPosition({x, 300.0f, 0.0f});
    bool sawWest = false;
    bool sawEast = false;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // The generator is seeded twice with the same value. The first draw tells the test which
        // scan order will come up, and the second seeding lets the opponent draw the same one.
        // This holds only while that draw is the first random number the target search takes.
        seedLogicRandom(seed);
        const int32_t order = getLogicRandomInt(1, 4, __FILE__, __LINE__);
        seedLogicRandom(seed);
        ASSERT_TRUE(opponent().computeSuperweaponTarget(nullptr, &target, human().getPlayerIndex(), 50.0f));
        // The structures stand at x = 100 and x = 500, so 300 separates a western target from an
        // eastern one.
        const bool west = target.x < 300.0f;
        EXPECT_EQ(west, order == 1 || order == 3) << "seed " << seed << " order " << order;
        sawWest = sawWest || west;
        sawEast = sawEast || !west;
    }
    // Guards the test itself: if all twelve seeds led to the same side, the loop above would have
    // shown only half of the behaviour.
    EXPECT_TRUE(sawWest && sawEast);

    // A legal construction place at the target stays as it is.
    Coord3D place{123.0f, 456.0f, 0.0f};
    EXPECT_TRUE(opponent().calcClosestConstructionZoneLocation(harness.thing("Depot"), &place));
    EXPECT_EQ(place.x, 123.0f);
    EXPECT_EQ(place.y, 456.0f);
}

// --- Supplies -----------------------------------------------------------------------------------------

TEST_F(MissionOpponentSupplyTest, ANewCentreWantsTheSidesTrucksAndDeliversTheFirstItself)
{
    twoSides();
    auto* side = new AISideInfo();
    // The opponent looks its side's numbers up by this name, so it has to match the computer
    // player's side.
    side->side = computer().getSide();
    side->resourceGatherersNormal = 2;
    harness.ai.data.sideInfos = side;
    Object* factory = barracks();
    BuildListInfo* centre = entry("SupplyCentre", {0.0f, 0.0f, 0.0f}, 0);
    centre->isInitiallyBuilt = true;
    opponent().newMap();
    EXPECT_TRUE(centre->isSupplyBuilding);
    // One more than the 2 gatherers set for the side. The count starts at -1 to go with it: the
    // truck that the centre brings along raises it to 0 and is not charged against the 2 that have
    // to be ordered.
    EXPECT_EQ(centre->desiredGatherers, 3);
    EXPECT_EQ(centre->currentGatherers, -1);

    computer().setCanBuildUnits(true);
    run(1, 3);
    ASSERT_FALSE(opponent().getTeamBuildQueue().empty());
    const WorkOrder& order = opponent().getTeamBuildQueue().front()->workOrders.front();
    EXPECT_TRUE(order.isResourceGatherer);
    EXPECT_EQ(order.thing, harness.thing("Truck"));
    EXPECT_EQ(order.factoryId, factory->getID()) << "delivered by the centre";
    // The order names the Barracks as its factory but nothing is put into production there, since
    // the truck comes with the centre.
    EXPECT_TRUE(production(factory).units.empty()) << "no production asked";
    EXPECT_EQ(centre->currentGatherers, 0);

    // Detached before it is deleted, so the AI data never points to freed memory.
    harness.ai.data.sideInfos = nullptr;
    delete side;
}

// The upkeep compares all the player's trucks with three times the wanted number. With 3 wanted, 9
// trucks are enough even though the centre counts none of them as its own, and 8 lead to an order.
TEST_F(MissionOpponentSupplyTest, TruckUpkeepOrdersOnlyBelowThreeTimesTheWantedCount)
{
    twoSides();
    Object* factory = barracks();
    BuildListInfo* centre = entry("SupplyCentre", {0.0f, 0.0f, 0.0f}, 0);
    centre->objectID = harness.create("SupplyCentre", defaultTeam(computer()))->getID();
    centre->isSupplyBuilding = true;
    centre->desiredGatherers = 3;
    centre->currentGatherers = 0;
    std::vector<Object*> trucks = members("Truck", defaultTeam(computer()), 9);
    computer().setCanBuildUnits(true);
    run(1, 3);
    EXPECT_TRUE(production(factory).units.empty()) << "9 is not below 3 x 3";
    EXPECT_TRUE(opponent().getTeamBuildQueue().empty());
    // Brings the number down to 8, the first value below the limit of 9.
    destroy(trucks.back());
    run(3, 160);
    EXPECT_EQ(production(factory).units.size(), 1u);
    ASSERT_EQ(opponent().getTeamBuildQueue().size(), 1u);
    EXPECT_TRUE(opponent().getTeamBuildQueue().front()->workOrders.front().isResourceGatherer);
    EXPECT_TRUE(computer().getCanBuildUnits()) << "the script's setting stays";

    // A produced truck of the order is sent to the centre short of trucks.
    Object* made = harness.create("Truck", defaultTeam(computer()));
    // Reports the truck as if the factory had just finished it. The opponent then has to match it
    // to the open order and assign it to the centre whose count is still 0.
    opponent().onUnitProduced(factory, *made);
    EXPECT_EQ(centre->currentGatherers, 1);
    EXPECT_TRUE(dynamic_cast<TestTruckAI*>(made->getAI())->wants);
    ASSERT_FALSE(ai(made).commands.empty());
    // Raising the count and setting the wish to gather is not enough; the truck also needs the
    // order that takes it to a dock.
    EXPECT_EQ(ai(made).commands.back().command, AICMD_DOCK);
}

// A centre whose trucks gather at a yard 297 units away (beyond the 200 + its radius it looks for a
// source in) still counts its lost trucks: two of its three die, one team step counts one and the
// next orders a truck.
TEST_F(MissionOpponentSupplyTest, ACentreFarFromItsYardGetsItsLostTrucksBack)
{
    twoSides();
    Object* factory = barracks();
    Object* yard = harness.create("Warehouse");
    yard->setPosition({297.0f, 0.0f, 0.0f});
    BuildListInfo* centre = entry("SupplyCentre", {0.0f, 0.0f, 0.0f}, 0);
    Object* structure = harness.create("SupplyCentre", defaultTeam(computer()));
    centre->objectID = structure->getID();
    centre->isSupplyBuilding = true;
    centre->desiredGatherers = 3;
    centre->currentGatherers = 3;
    std::vector<Object*> trucks = members("Truck", defaultTeam(computer()), 3);
    // Each truck names the centre as its dock. That ties the trucks to it although the yard lies
    // out of the centre's reach.
    for (Object* truck : trucks)
        dynamic_cast<TestTruckAI*>(truck->getAI())->preferredDock = structure->getID();
    computer().setCanBuildUnits(true);
    run(1, 160);
    EXPECT_TRUE(production(factory).units.empty()) << "three trucks serve it";
    destroy(trucks[0]);
    destroy(trucks[1]);
    run(160, 320); // the team step that counts them
    // The count falls from 3 to 1 in a single step, so both losses are noticed together and not
    // one per step.
    EXPECT_EQ(centre->currentGatherers, 1);
    run(320, 470); // the next one orders a truck
    EXPECT_EQ(production(factory).units.size(), 1u);
    ASSERT_FALSE(opponent().getTeamBuildQueue().empty());
    EXPECT_TRUE(opponent().getTeamBuildQueue().front()->workOrders.front().isResourceGatherer);
}

TEST_F(MissionOpponentSupplyTest, TheSupplySourceSearchHalvesItsMinimumDownTo100)
{
    twoSides();
    // With 10 per box the 3 starting boxes are worth 30, and the box counts below become 300, 130,
    // 120 and 90.
    global.valuePerSupplyBox = 10;
    Object* warehouse = harness.create("Warehouse");
    auto* dock = dynamic_cast<SupplyWarehouseDockInterface*>(
        warehouse->findModuleByNameKey(TheNameKeyGenerator->nameToKey("SupplyWarehouseDockUpdate")));
    ASSERT_NE(dock, nullptr);
    ASSERT_EQ(dock->getBoxesStored(), 3);
    // A minimum that is below 100 from the start is still tried as given: the warehouse worth 30
    // satisfies 20. The lower bound applies to the halving only.
    EXPECT_EQ(opponent().findSupplySource(20), warehouse);
    struct Case {
        int32_t boxes;
        bool found;
    };
    // 1000, 500, 250, 125: 300 is found at 250, 130 at 125; 120 and 90 are not.
    for (const Case& c : {Case{30, true}, Case{13, true}, Case{12, false}, Case{9, false}}) {
        // For 12 boxes the worth of 120 misses the minimum of 125, and the next half, 62, lies
        // below 100 and is not tried. For 13 boxes, 130 is just enough.
        dynamic_cast<SupplyWarehouseDockUpdate*>(dock)->setCashValue(c.boxes * 10);
        EXPECT_EQ(opponent().findSupplySource(1000) == warehouse, c.found) << c.boxes;
    }
}

TEST_F(MissionOpponentSupplyTest, AttackedSuppliesAreReportedAtMostOncePerTenFrames)
{
    twoSides();
    Object* harvester = harness.create("Truck", defaultTeam(computer()));
    body(harvester).lastDamage = DamageInfo{};
    std::vector<uint32_t> answers;
    // Every frame brings fresh damage and a fresh attacker, so the limit on reports is the only
    // thing that can silence the answers in between.
    for (uint32_t frame = 100; frame < 130; ++frame) {
        harness.logic.setFrame(frame);
        computer().setAttackedBy(human().getPlayerIndex(), frame);
        body(harvester).lastDamageFrame = frame;
        if (opponent().isSupplySourceAttacked())
            answers.push_back(frame);
    }
    // The report at frame 100 suppresses frames 101 to 109, and frame 110 is the first to answer
    // again.
    EXPECT_EQ(answers, (std::vector<uint32_t>{100, 110, 120}));
    // Damage without effect is no attack.
    body(harvester).lastDamage->out.noEffect = true;
    // Frame 140 is 20 frames after the last report, so the limit of ten frames is not what makes
    // the answer false.
    harness.logic.setFrame(140);
    computer().setAttackedBy(human().getPlayerIndex(), 140);
    EXPECT_FALSE(opponent().isSupplySourceAttacked());
}

// The queued state is looked at before money and factories, and an unknown name is reported
// without any further check. Neither case needs a structure that could research the upgrade.
TEST_F(MissionOpponentSupplyTest, AQueuedUpgradeIsReportedQueuedEvenWhenAffordable)
{
    twoSides();
    TestUpgradeCenter upgrades;
    const UpgradeTemplate* armour = upgrades.newUpgrade(AsciiString("Upgrade_Armour"));
    UpgradeCenter* previous = TheUpgradeCenter;
    TheUpgradeCenter = &upgrades;
    computer().addUpgrade(armour, 1);
    messages();
    opponent().buildUpgrade(AsciiString("Upgrade_Armour"));
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"PlyrComputer already has upgrade Upgrade_Armour queued.  Ignoring request."}));
    opponent().buildUpgrade(AsciiString("Upgrade_Missing"));
    EXPECT_EQ(messages(), (std::vector<std::string>{"Upgrade Upgrade_Missing does not exist.  Ignoring request."}));
    // The global pointer goes back before the local centre is destroyed at the end of the test.
    TheUpgradeCenter = previous;
}

TEST_F(MissionOpponentSupplyTest, AMissionOpponentBuysFromSkillSet1UnlessAScriptSelectsAnother)
{
    // Has to exist before the definitions are loaded, since the names are looked up in it
    // afterwards.
    ScienceStore sciences;
    ASSERT_EQ(loadDefinitions("Science SCIENCE_Alpha\n  SciencePurchasePointCost = 1\nEnd\n"
                              "Science SCIENCE_Beta\n  SciencePurchasePointCost = 1\nEnd\n"),
              "");
    twoSides();
    auto* side = new AISideInfo();
    side->side = computer().getSide();
    side->skillSets[0].count = 1;
    side->skillSets[0].sciences[0] = sciences.scienceTypeOfName(AsciiString("SCIENCE_Alpha"));
    side->skillSets[1].count = 1;
    side->skillSets[1].sciences[0] = sciences.scienceTypeOfName(AsciiString("SCIENCE_Beta"));
    harness.ai.data.sideInfos = side;
    // With base building off, the structure step adds no messages of its own to the ones compared
    // here.
    computer().setCanBuildBase(false);
    // One point pays for exactly one science, so each stage of the test produces a single purchase
    // message.
    computer().addSciencePurchasePoints(1);
    messages();
    run(0, 2);
    EXPECT_TRUE(messages().empty()) << "nothing in frames 0 and 1";
    run(2, 10);
    // The selector counts from 0 while the messages count from 1: selector 0 appears as SkillSet1,
    // and the 1 selected further down as SkillSet2.
    EXPECT_EQ(opponent().getSkillsetSelector(), 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"PlyrComputer purchases from SkillSet1 SCIENCE_Alpha."}));

    opponent().selectSkillset(1);
    // The first point has been spent on Alpha, so the newly selected set needs another one to buy
    // anything.
    computer().addSciencePurchasePoints(1);
    run(10, 12);
    EXPECT_EQ(messages(), (std::vector<std::string>{"PlyrComputer purchases from SkillSet2 SCIENCE_Beta."}));
    harness.ai.data.sideInfos = nullptr;
    delete side;
}

TEST_F(MissionOpponentSupplyTest, ACashGeneratorIsPlacedOnTheBasesSideOfTheSupplySource)
{
    twoSides();
    computer().setCanBuildBase(false);
    // This entry only gives the base its centre at (300, 300), due west of the warehouse, so the
    // expected shift is along x alone.
    entry("Depot", {300.0f, 300.0f, 0.0f}, 0);
    opponent().newMap();
    Object* warehouse = harness.create("Warehouse");
    warehouse->setPosition({500.0f, 300.0f, 0.0f});
    messages();
    opponent().buildBySupplies(100, AsciiString("Refinery"));
    // The new entry is found at the head of the list, ahead of the Depot entry made above.
    BuildListInfo* added = computer().getBuildList();
    ASSERT_EQ(added->templateName, AsciiString("Refinery"));
    EXPECT_TRUE(added->priorityBuild);
    EXPECT_EQ(added->numRebuilds, 1u);
    // The warehouse stands at x = 500 and the base lies to the west, so 500 - 30 = 470, while y
    // stays at 300.
    EXPECT_FLOAT_EQ(added->location.x, 470.0f) << "30 towards the base centre";
    EXPECT_FLOAT_EQ(added->location.y, 300.0f);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(placement.checks.back().options, 0x104u) << "objects only, without marks";

    // An illegal place is reported and searched around; a legal one nearby is taken.
    placement.legal = [](const Coord3D& at, uint32_t) { return at.y > 305.0f; };
    opponent().buildBySupplies(100, AsciiString("Refinery"));
    EXPECT_EQ(
        messages(),
        (std::vector<std::string>{
            " Refinery - buildBySupplies unable to place near dock at (500.00,300.00).  Attempting to adjust position."}));
    // The first choice at y = 300 is refused. The search then moves out by 10 and takes a point at
    // 310, the first y value beyond 305.
    EXPECT_FLOAT_EQ(computer().getBuildList()->location.y, 310.0f);
}

TEST_F(MissionOpponentSupplyTest, AnUpgradeIsQueuedAtTheFirstStandingStructureWhoseCommandSetOffersIt)
{
    TestUpgradeCenter upgrades;
    upgrades.newUpgrade(AsciiString("Upgrade_Armour"));
    UpgradeCenter* previousUpgrades = TheUpgradeCenter;
    TheUpgradeCenter = &upgrades;
    CommandButtonStore buttons;
    CommandSetStore sets{buttons};
    CommandButtonStore* previousButtons = TheCommandButtonStore;
    CommandSetStore* previousSets = TheCommandSetStore;
    // Both globals are redirected before the definitions are loaded, so the button and the command
    // set end up in the local stores.
    TheCommandButtonStore = &buttons;
    TheCommandSetStore = &sets;
    harness.load("CommandButton BtnArmour\n  Command = PLAYER_UPGRADE\n  Upgrade = Upgrade_Armour\nEnd\n"
                 "CommandSet ArmourySet\n  3 = BtnArmour\nEnd\n");
    twoSides();
    // Three Barracks each fail or pass on one condition: the first offers no such command, the
    // second offers it but is unfinished, and only the third qualifies.
    Object* plain = barracks();
    Object* building = barracks();
    building->setCommandSetOverride(AsciiString("ArmourySet"));
    building->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), true);
    Object* armoury = barracks();
    armoury->setCommandSetOverride(AsciiString("ArmourySet"));
    messages();
    opponent().buildUpgrade(AsciiString("Upgrade_Armour"));
    EXPECT_EQ(messages(), (std::vector<std::string>{"PlyrComputer queues Upgrade_Armour at Barracks"}));
    EXPECT_TRUE(production(plain).upgrades.empty());
    EXPECT_TRUE(production(building).upgrades.empty()) << "under construction";
    EXPECT_EQ(production(armoury).upgrades.size(), 1u);

    // Without the override the third Barracks no longer offers the upgrade. The second still does,
    // but being under construction it does not count as a factory.
    armoury->setCommandSetOverride(AsciiString());
    opponent().buildUpgrade(AsciiString("Upgrade_Armour"));
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  "PlyrComputer lacks factory to build upgrade Upgrade_Armour at this time.  Ignoring request."}));
    // There is still no usable factory at this point, yet the message speaks of money, which shows
    // that the price is checked first.
    upgrades.affordable = false;
    opponent().buildUpgrade(AsciiString("Upgrade_Armour"));
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  "PlyrComputer lacks money to build upgrade Upgrade_Armour at this time.  Ignoring request."}));
    TheCommandButtonStore = previousButtons;
    TheCommandSetStore = previousSets;
    TheUpgradeCenter = previousUpgrades;
}

TEST_F(MissionOpponentSupplyTest, ASupplySourceIsSafeWithoutAnEnemyCombatUnitWithinTheSafeRadius)
{
    twoSides();
    // Set in one direction only: what matters is how the computer player regards the other one.
    computer().setPlayerRelationship(&human(), ENEMIES);
    EXPECT_TRUE(opponent().isSupplySourceSafe(100)) << "no source";
    Object* warehouse = harness.create("Warehouse");
    warehouse->setPosition({500.0f, 300.0f, 0.0f});
    Object* truck = harness.create("Truck", defaultTeam(human()));
    truck->setPosition({520.0f, 300.0f, 0.0f});
    Object* tank = harness.create("Tank", defaultTeam(human()));
    tank->setPosition({900.0f, 300.0f, 0.0f});
    EXPECT_TRUE(opponent().isSupplySourceSafe(100)) << "a harvester is no threat; the tank is 400 away";
    // Now 200 from the warehouse, with the truck still only 20 away. The change in the answer
    // therefore comes from the tank alone.
    tank->setPosition({700.0f, 300.0f, 0.0f});
    EXPECT_FALSE(opponent().isSupplySourceSafe(100)) << "within 250";
    // This place is 200 from the tank and the next one 300, which puts them on either side of the
    // radius of 250.
    EXPECT_FALSE(opponent().isLocationSafe({700.0f, 500.0f, 0.0f}, harness.thing("Depot")));
    EXPECT_TRUE(opponent().isLocationSafe({700.0f, 600.0f, 0.0f}, harness.thing("Depot")));
    // Without a template the answer is false even at the place that was accepted just before.
    EXPECT_FALSE(opponent().isLocationSafe({700.0f, 600.0f, 0.0f}, nullptr));
    computer().setPlayerRelationship(&human(), NEUTRAL);
    EXPECT_TRUE(opponent().isSupplySourceSafe(100)) << "only enemies count";
}

// The skirmish opponent draws its skill set among the filled ones.
class SkirmishSkills : public AIPlayer {
public:
    explicit SkirmishSkills(GamePlayer& owner) : AIPlayer(owner.getPlayerIndex(), true, 0, 0, 1, &owner) {}
    using AIPlayer::doUpgradesAndSkills;
};

TEST_F(MissionOpponentSupplyTest, ASkirmishOpponentDrawsItsSkillSetAmongTheFilledOnes)
{
    ScienceStore sciences;
    ASSERT_EQ(loadDefinitions("Science SCIENCE_Alpha\n  SciencePurchasePointCost = 1\nEnd\n"), "");
    twoSides();
    auto* side = new AISideInfo();
    side->side = computer().getSide();
    // All three sets hold the same affordable science, so whichever one is drawn can be bought
    // from and is a valid choice.
    for (int32_t set = 0; set < 3; ++set) {
        side->skillSets[static_cast<std::size_t>(set)].count = 1;
        side->skillSets[static_cast<std::size_t>(set)].sciences[0] =
            sciences.scienceTypeOfName(AsciiString("SCIENCE_Alpha"));
    }
    harness.ai.data.sideInfos = side;
    computer().addSciencePurchasePoints(1);
    // Purchases do not happen in frames 0 and 1, so the test starts at the first frame that allows
    // them.
    harness.logic.setFrame(2);
    std::vector<int32_t> chosen;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        seedLogicRandom(seed);
        // Predicts the opponent's choice from the same seed, which requires that this draw is the
        // first random number it takes when choosing.
        const int32_t drawn = getLogicRandomInt(0, 2, __FILE__, __LINE__);
        seedLogicRandom(seed);
        computer().addSciencePurchasePoints(1);
        // A new opponent for every seed starts without a chosen set, so each round makes a draw of
        // its own.
        SkirmishSkills skirmish(computer());
        skirmish.doUpgradesAndSkills();
        EXPECT_EQ(skirmish.getSkillsetSelector(), drawn) << "sets 1 to 3 filled: 0 .. 2";
        chosen.push_back(skirmish.getSkillsetSelector());
    }
    // If every value equalled the first one, the count would match the size. The draw would then
    // look constant, and the comparisons above would say little about a random choice.
    EXPECT_NE(std::count(chosen.begin(), chosen.end(), chosen.front()), static_cast<std::ptrdiff_t>(chosen.size()))
        << "more than one set drawn";
    harness.ai.data.sideInfos = nullptr;
    delete side;
}

} // namespace
