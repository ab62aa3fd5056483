// The rebuild hole: when its worker appears, the start and resumption of the reconstruction with the
// hand-over of attackers, sticky bombs, selections and the script name, a worker or structure lost on
// the way, healing, the hole's death, the post-load name check and the save.

#include "GameEngine/GameLogic/Object/Behavior/RebuildHoleBehavior.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/GenericObjectCreationNugget.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ObjectCreationFakes.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;
using Tests::TestAIUpdate;

// A worker whose AI places the structure under construction where it is asked to; it builds
// nothing while `refusals` is above zero (counting down).
class TestWorkerAI : public TestAIUpdate {
    // The name given here must match the pool row and the module kind set up in registerWorkerAI,
    // and the Behavior line of Worker.
    MODULE_GLUE_WITH_NAMES(TestWorkerAI, Tests::TestAIUpdateData, "TestWorkerAI", "TestWorkerAI")
public:
    TestWorkerAI(Thing* thing, const ModuleData* data) : TestAIUpdate(thing, data) {}

    Object* buildStructureAt(const ThingTemplate* what, const Coord3D& position, float angle, Player* owner,
                             bool isRebuild) override
    {
        // Counted before the refusal, so a refused request shows in the total too.
        ++builds;
        if (refusals > 0) {
            --refusals;
            return nullptr;
        }
        // Checked inside the worker, so it covers each structure the hole asks for in these tests.
        EXPECT_TRUE(isRebuild);
        Object* structure = TheThingFactory->createObject(what, owner->getDefaultTeam());
        structure->setPosition(position);
        structure->setFacingAngle(angle);
        // Left under construction, so the hole has something to wait for. A test finishes the
        // structure by clearing this status.
        structure->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), true);
        return structure;
    }

    // Static because the hole makes its worker itself: a test has no worker to set up beforehand.
    // The values outlast a test, so HoleWorld resets both.
    static inline int refusals = 0;
    static inline int builds = 0;
};

// WorkerRespawnDelay 100 ms: 3 frames.
const char* const HOLE_TYPES =
    "Object Worker\n  KindOf = INFANTRY\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n  End\n"
    "  Behavior = TestWorkerAI ModuleTag_AI\n  End\nEnd\n"
    "Object Barracks\n  KindOf = STRUCTURE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n    InitialHealth = 500\n  End\nEnd\n"
    "Object Watcher\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Bomb\n  KindOf = MINE\n  Behavior = StickyBombUpdate ModuleTag_Sticky\n  End\nEnd\n"
    "Object Hole\n  KindOf = STRUCTURE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 50\n  End\n"
    "  Behavior = RebuildHoleBehavior ModuleTag_Hole\n    WorkerObjectName = Worker\n"
    "    WorkerRespawnDelay = 100\n    HoleHealthRegen%PerSecond = 30%\n  End\nEnd\n";

// Goes with the WorkerRespawnDelay in the text above; the two have to be changed together.
constexpr uint32_t DELAY_FRAMES = 3;

// Separate from HoleWorld because the save test's bench builds a harness of its own and needs the
// same worker. It has to run before HOLE_TYPES is loaded.
void registerWorkerAI(DamageTestHarness& harness)
{
    // The pool registry is shared by the tests, so the row may be there already.
    if (!theMemoryPoolRegistry().hasPoolSizeRow("TestWorkerAI"))
        theMemoryPoolRegistry().addPoolSizeRow("TestWorkerAI", 16, 16);
    harness.modules.registerModuleKind(&TestWorkerAI::createInstance, &createModuleDataOf<Tests::TestAIUpdateData>,
                                       MODULE_KIND_BEHAVIOR, "TestWorkerAI", MODULE_IFACE_UPDATE);
}

struct HoleWorld {
    HoleWorld()
    {
        // Clears what an earlier test left in the statics. A test that wants refusals must
        // therefore set them after making its world.
        TestWorkerAI::refusals = 0;
        TestWorkerAI::builds = 0;
        Tests::useLogicModuleKinds(harness.modules);
        registerWorkerAI(harness);
        harness.load(HOLE_TYPES);
        // Set before the hole is placed, so the name transfer at the end is recorded by the fake.
        TheScriptEngine = &scripts;
        // The hole belongs to player 1; player 2 plays the other side.
        hole = harness.place("Hole", 1, {});
    }
    RebuildHoleBehavior& rebuild() const
    {
        return *dynamic_cast<RebuildHoleBehavior*>(Tests::findModuleByTag(*hole, "ModuleTag_Hole"));
    }
    // 77 is a made-up ID for the structure that stood here before; a test reads it back.
    void begin() { rebuild().beginRebuild(TheThingFactory->findTemplateByName("Barracks"), ObjectID{77}); }
    // Null while there is no worker. Like structure(), it looks the object up anew, so it follows
    // a replacement.
    Object* worker() const { return harness.logic.findObjectByID(rebuild().getWorkerID()); }
    Object* structure() const { return harness.logic.findObjectByID(rebuild().getRebuildingStructureID()); }
    // Needs a living worker, so the tests wait for one with framesUntilWorker first.
    TestWorkerAI& workerAI() const { return *DamageTestHarness::module<TestWorkerAI>(worker()); }
    // The frames run until a worker exists (0: not within `limit`).
    uint32_t framesUntilWorker(uint32_t limit = 20)
    {
        // Counts from 1 and includes the frame in which the worker appears, which leaves 0 free to
        // mean that none came.
        for (uint32_t frames = 1; frames <= limit; ++frames) {
            harness.runFrame();
            if (worker() != nullptr)
                return frames;
        }
        return 0;
    }
    // Destroys `object` and runs the frame that removes it.
    void destroy(Object* object)
    {
        harness.logic.destroyObject(object);
        harness.runFrame();
    }

    // Outlives the harness, whose objects are destroyed with it.
    Tests::NameTransferScripts scripts;
    DamageTestHarness harness;
    Object* hole = nullptr;
};

TEST(RebuildHoleBehaviorTest, NoWorkerUntilBeginRebuildThenOneAfterTheDelay)
{
    HoleWorld world;
    // Waits 20 frames, well past the delay of 3, so a worker that was merely late would be caught.
    EXPECT_EQ(world.framesUntilWorker(), 0u) << "a hole nobody began waits";
    world.begin();
    EXPECT_EQ(world.framesUntilWorker(), DELAY_FRAMES);
    EXPECT_EQ(world.rebuild().getFormerStructureID(), ObjectID{77});
    EXPECT_EQ(world.worker()->getPosition()->x, world.hole->getPosition()->x);
    EXPECT_EQ(world.worker()->getTeam(), world.hole->getTeam());
}

TEST(RebuildHoleBehaviorTest, TheWorkersStructureTakesOverTheHoleAndItsNameWhenFinished)
{
    HoleWorld world;
    // Stands for an attacker: its AI logs the order to turn from the hole to the structure.
    Object* watcher = world.harness.place("Watcher", 2, {40.0f, 0.0f, 0.0f});
    // Away from the hole: a structure placed clears the mines under it.
    Object* bomb = world.harness.place("Bomb", 2, {60.0f, 0.0f, 0.0f});
    DamageTestHarness::module<StickyBombUpdate>(bomb)->setTargetObject(world.hole);
    // Owner and opponent both have the hole selected, as the hand-over treats them differently.
    world.harness.players.player(1).selection = {world.hole->getID()};
    world.harness.players.player(2).selection = {world.hole->getID()};
    // An angle other than 0, so that a structure placed without the hole's facing would be
    // noticed.
    world.hole->setFacingAngle(1.0f);
    world.begin();
    // The worker builds in the frame it appears, so the structure can be checked straight after
    // this.
    ASSERT_NE(world.framesUntilWorker(), 0u);

    Object* structure = world.structure();
    ASSERT_NE(structure, nullptr);
    const ObjectID structureID = structure->getID();
    EXPECT_STREQ(structure->getTemplate()->getName().str(), "Barracks");
    EXPECT_FLOAT_EQ(structure->getOrientation(), 1.0f);
    // The structure names the hole as its producer, which links the two for as long as the hole
    // lives.
    EXPECT_EQ(structure->getProducerID(), world.hole->getID());
    EXPECT_TRUE(world.worker()->testStatus(OBJECT_STATUS_UNSELECTABLE));
    EXPECT_TRUE(world.hole->testStatus(OBJECT_STATUS_MASKED));
    EXPECT_TRUE(world.harness.players.player(2).selection.empty()) << "out of the other players' selections";
    // The owner's own selection still has one entry, so nothing is taken from the player who is
    // rebuilding.
    EXPECT_EQ(world.harness.players.player(1).selection.size(), 1u);
    const auto& log = DamageTestHarness::module<TestAIUpdate>(watcher)->log;
    const std::string retarget = "retarget " + std::to_string(world.hole->getID()) + ">" + std::to_string(structureID);
    EXPECT_NE(std::find(log.begin(), log.end(), retarget), log.end());
    EXPECT_EQ(DamageTestHarness::module<StickyBombUpdate>(bomb)->getTargetObject(), structure);

    world.harness.runFrame();
    EXPECT_NE(world.harness.logic.findObjectByID(world.hole->getID()), nullptr) << "still under construction";
    // Both IDs are read now because the hole, and its module with it, is gone after the frames
    // below.
    const ObjectID holeID = world.hole->getID();
    const ObjectID workerID = world.rebuild().getWorkerID();
    // Finishes the building by hand, which is what the hole is waiting for.
    structure->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), false);
    // Two frames: one for the hole to see the finished structure, one for the removals to have
    // taken place.
    world.harness.runFrame();
    world.harness.runFrame();
    EXPECT_EQ(world.harness.logic.findObjectByID(holeID), nullptr);
    EXPECT_EQ(world.harness.logic.findObjectByID(workerID), nullptr);
    EXPECT_NE(world.harness.logic.findObjectByID(structureID), nullptr);
    ASSERT_EQ(world.scripts.transfers.size(), 1u);
    // The script name passes from the hole to the structure, once.
    EXPECT_EQ(world.scripts.transfers[0], std::make_pair(holeID, structureID));
}

TEST(RebuildHoleBehaviorTest, AKilledWorkerIsReplacedAndResumesTheSameStructure)
{
    HoleWorld world;
    world.begin();
    ASSERT_NE(world.framesUntilWorker(), 0u);
    const ObjectID structureID = world.rebuild().getRebuildingStructureID();
    // Runs the frame that removes the worker. The hole reacts in the next one, where it drops its
    // mask.
    world.destroy(world.worker());
    world.harness.runFrame();
    EXPECT_FALSE(world.hole->testStatus(OBJECT_STATUS_MASKED));
    // The delay starts in the frame that noticed the loss, which has already run, so 2 of the 3
    // are left.
    EXPECT_EQ(world.framesUntilWorker(), DELAY_FRAMES - 1) << "the frame that noticed the loss counted";
    EXPECT_EQ(world.rebuild().getRebuildingStructureID(), structureID);
    // The replacement did not place a second structure: it gets an order to resume the one already
    // standing.
    EXPECT_EQ(TestWorkerAI::builds, 1);
    const std::vector<AICommandRecord>& commands = world.workerAI().commands;
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, AICMD_RESUME_CONSTRUCTION);
    EXPECT_EQ(commands[0].object, world.structure());
    // Masked again as soon as somebody is working on the structure.
    EXPECT_TRUE(world.hole->testStatus(OBJECT_STATUS_MASKED));
}

TEST(RebuildHoleBehaviorTest, ADestroyedReconstructionStartsOverFromTheHole)
{
    HoleWorld world;
    world.begin();
    ASSERT_NE(world.framesUntilWorker(), 0u);
    const ObjectID firstStructure = world.rebuild().getRebuildingStructureID();
    // IDs, because both objects will be gone when they are compared.
    const ObjectID firstWorker = world.rebuild().getWorkerID();
    world.destroy(world.structure());
    world.harness.runFrame();
    EXPECT_EQ(world.harness.logic.findObjectByID(firstWorker), nullptr) << "the worker goes with the structure";
    EXPECT_FALSE(world.hole->testStatus(OBJECT_STATUS_MASKED));
    ASSERT_NE(world.framesUntilWorker(), 0u);
    // A second build, not an order to resume: with the structure lost there is nothing to go on
    // with.
    EXPECT_EQ(TestWorkerAI::builds, 2);
    EXPECT_NE(world.rebuild().getRebuildingStructureID(), firstStructure);
    EXPECT_NE(world.structure(), nullptr);
}

TEST(RebuildHoleBehaviorTest, AWorkerThatBuildsNothingIsAskedAgainOnTheNextUpdate)
{
    HoleWorld world;
    // Set after the world is made, since its constructor puts the count back to 0.
    TestWorkerAI::refusals = 1;
    world.begin();
    ASSERT_NE(world.framesUntilWorker(), 0u);
    EXPECT_EQ(world.structure(), nullptr);
    // The mask comes with the structure, not with the worker.
    EXPECT_FALSE(world.hole->testStatus(OBJECT_STATUS_MASKED));
    const ObjectID worker = world.rebuild().getWorkerID();
    // One frame is enough: the request is repeated without waiting out the respawn delay again.
    world.harness.runFrame();
    // The refused request and the one that worked.
    EXPECT_EQ(TestWorkerAI::builds, 2);
    EXPECT_NE(world.structure(), nullptr);
    EXPECT_EQ(world.rebuild().getWorkerID(), worker) << "the same worker";
}

TEST(RebuildHoleBehaviorTest, HealsByItsRatePerFrameAndItsDeathTakesTheWorker)
{
    HoleWorld world;
    world.harness.runFrame();
    // 30% of 100 per second: 1 a frame.
    const float before = world.hole->getBodyModule()->getHealth();
    // The hole starts at 50 of 100, so the healing is not cut off by the maximum. 30 health a
    // second over 30 frames is 1 a frame.
    world.harness.runFrame();
    EXPECT_FLOAT_EQ(world.hole->getBodyModule()->getHealth(), before + 1.0f);

    world.begin();
    ASSERT_NE(world.framesUntilWorker(), 0u);
    const ObjectID worker = world.rebuild().getWorkerID();
    const ObjectID hole = world.hole->getID();
    // Empty damage, passed straight to onDie, so the test sees the module's reaction without
    // having to kill the hole.
    DamageInfo death;
    world.rebuild().onDie(death);
    world.harness.runFrame();
    EXPECT_EQ(world.harness.logic.findObjectByID(worker), nullptr);
    EXPECT_EQ(world.harness.logic.findObjectByID(hole), nullptr);
}

TEST(RebuildHoleBehaviorTest, WorkerNamingNoTypeIsADefinitionErrorAfterLoading)
{
    HoleWorld world;
    // The good definitions pass first, so the error below can come from Pit alone.
    EXPECT_NO_THROW(world.harness.modules.postProcessLoad());
    // Loading accepts the unknown name; it is checked after the load, when all types are known.
    world.harness.load("Object Pit\n  Behavior = RebuildHoleBehavior ModuleTag_Hole\n    WorkerObjectName = Nobody\n"
                       "  End\nEnd\n");
    try {
        world.harness.modules.postProcessLoad();
        // Reached if nothing was thrown. The try block is used instead of a throw check because
        // the message is examined too.
        ADD_FAILURE() << "a missing worker type passed";
    } catch (const INIException& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("no object type named 'Nobody'"), std::string::npos) << text;
        // The WorkerObjectName line is the third of the text loaded above: the error points at the
        // definition although it is raised later.
        EXPECT_NE(text.find("(Line: 3)"), std::string::npos) << text;
    }
}

TEST(RebuildHoleBehaviorTest, SaveRoundTripsAndRefusesUnknownNamesAndALongCountdown)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = HOLE_TYPES;
    bench.typeName = "Hole";
    bench.moduleTag = "ModuleTag_Hole";
    // The bench has its own harness, so the worker's kind must be registered there before the
    // definitions are loaded.
    bench.beforeLoad = [](DamageTestHarness& harness) { registerWorkerAI(harness); };
    bench.setup = [](DamageTestHarness&, Object& hole) {
        Tests::findModuleByTag(hole, "ModuleTag_Hole")
            ->getRebuildHole()
            ->beginRebuild(TheThingFactory->findTemplateByName("Barracks"), ObjectID{77});
    };
    // The delay is 3 frames, so after 2 the countdown is still running and no worker exists. The
    // 10 frames that follow take in its arrival and the building.
    bench.framesBefore = 2;
    bench.framesAfter = 10;
    Tests::checkSaveRoundTrip(bench);

    HoleWorld world;
    world.begin();
    // With a worker at work the saved bytes hold both names that are spoiled below.
    ASSERT_NE(world.framesUntilWorker(), 0u);
    const std::vector<uint8_t> bytes = Tests::savedBytes(world.rebuild());
    for (const std::string name : {"Worker", "Barracks"}) {
        std::vector<uint8_t> bad = bytes;
        // Finds the name by its text, so the test does not depend on the offsets of the fields
        // before it.
        auto at = std::search(bad.begin(), bad.end(), name.begin(), name.end());
        ASSERT_NE(at, bad.end()) << name;
        // Changes a letter but not the length, so Worker becomes WXrker: the fields still line up,
        // and it is the unknown name that gets the save refused.
        at[1] = 'X';
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(world.rebuild(), bad); }), SAVE_CODE_INVALID_DATA)
            << name;
    }
    // The countdown (just before the worker's name and its length) above the delay's frames.
    const std::string worker = "Worker";
    const auto name = std::search(bytes.begin(), bytes.end(), worker.begin(), worker.end());
    // A new copy with good names, so that the countdown is the one thing wrong.
    std::vector<uint8_t> longer = bytes;
    // One frame above the delay, 4 against 3, the smallest value that is too long.
    const uint32_t countdown = DELAY_FRAMES + 1;
    // An AsciiString is saved with a one-byte length.
    std::memcpy(&longer[static_cast<std::size_t>(name - bytes.begin()) - 1 - sizeof countdown], &countdown,
                sizeof countdown);
    EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(world.rebuild(), longer); }), SAVE_CODE_INVALID_DATA);
}

} // namespace
