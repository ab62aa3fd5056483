// The wake-up heap: the order of due modules, sleep results, rescheduling rules, removal of a freed
// object's modules, the rebuild after a load, and the same trace from two fresh runs.
#include "GameEngine/Common/System/CrashHandler.h"
#include "GameEngine/Common/System/FatalError.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using namespace Tests;

// A type with no helper but the special-model-condition one and one scripted module.
const char* const QUAD_TYPE = "Object Quad\n"
                              "  KindOf = SHRUBBERY\n"
                              "  Body = InactiveBody ModuleTag_Body\n  End\n"
                              "  Behavior = ScriptedUpdate ModuleTag_Quad\n    Sleep = 5\n  End\n"
                              "End\n";

class SleepyUpdateTest : public ::testing::Test {
protected:
    SleepyUpdateTest()
    {
        harness.load(logicObjectTypes());
        harness.load(QUAD_TYPE);
    }

    static ScriptedUpdate* scripted(Object* object, const char* tag)
    {
        const NameKeyType key = TheNameKeyGenerator->nameToKey(tag);
        for (BehaviorModule* module : object->getModules())
            if (auto* update = dynamic_cast<ScriptedUpdate*>(module);
                update != nullptr && update->getModuleTagNameKey() == key)
                return update;
        ADD_FAILURE() << tag;
        return nullptr;
    }

    // "frame:object:tag" of every run so far.
    static std::vector<std::string> runs()
    {
        std::vector<std::string> list;
        for (const UpdateRun& run : LogicTestHarness::trace())
            list.push_back(std::to_string(run.frame) + ":" + std::to_string(run.object) + ":" + run.tag);
        return list;
    }

    // The frames at which runs happened.
    static std::vector<uint32_t> runFrames()
    {
        std::vector<uint32_t> frames;
        for (const UpdateRun& run : LogicTestHarness::trace())
            frames.push_back(run.frame);
        return frames;
    }

    void runUntil(uint32_t frame)
    {
        while (harness.frame() <= frame)
            harness.runFrame();
    }

    bool heapIsValid() const { return harness.sleepyHeapIsValid(); }

    LogicTestHarness harness;
};

TEST_F(SleepyUpdateTest, ModulesDueOnOneFrameRunByPhaseThenInHeapOrder)
{
    Object* clock = harness.create("Clock");
    for (int i = 0; i < 4; ++i)
        harness.create("Quad");
    runUntil(1);
    // Registered at frame 0: first run at frame 1. The phase-1 module goes first; the five equal
    // keys of phase 2 leave the heap in the order the sift rules give (ties keep the parent and
    // prefer the left child), which is not the order of creation: the clock's phase-2 module,
    // created first, runs third.
    EXPECT_EQ(runs(), (std::vector<std::string>{"1:1:ModuleTag_Early", "1:2:ModuleTag_Quad", "1:3:ModuleTag_Quad",
                                                "1:1:ModuleTag_Late", "1:4:ModuleTag_Quad", "1:5:ModuleTag_Quad"}));
    EXPECT_EQ(clock->getID(), 1u);
    EXPECT_TRUE(heapIsValid());
}

TEST_F(SleepyUpdateTest, SleepResultsBelowOneMeanTheNextFrameAndForeverMeansUntilRescheduled)
{
    Object* quad = harness.create("Quad");
    ScriptedUpdate* module = scripted(quad, "ModuleTag_Quad");
    module->nextSleeps = {0, -3, UPDATE_SLEEP_FOREVER};
    runUntil(10);
    EXPECT_EQ(runFrames(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(module->friend_getNextCallFrameAndPhase(), 0xFFFFFFFCu + 2);

    module->nextSleeps = {UPDATE_SLEEP_FOREVER};
    module->setWakeFrame(quad, 2);
    runUntil(20);
    EXPECT_EQ(runFrames(), (std::vector<uint32_t>{1, 2, 3, 13}));
}

TEST_F(SleepyUpdateTest, ADueModuleAskedToWaitOneFrameStaysAndOtherFramesMoveIt)
{
    Object* quad = harness.create("Quad");
    ScriptedUpdate* module = scripted(quad, "ModuleTag_Quad");
    runUntil(1); // next run at 6
    harness.runFrame();
    harness.logic.setFrame(6);
    module->setWakeFrame(quad, 1);
    EXPECT_EQ(module->getWakeFrame(), 6u);
    module->setWakeFrame(quad, 3);
    EXPECT_EQ(module->getWakeFrame(), 9u);
    // A wake frame in the past from an absolute frame asks for a negative delay: the next frame.
    harness.logic.setFrame(20);
    module->setWakeFrameAbsolute(12);
    EXPECT_EQ(module->getWakeFrame(), 12u);
    runUntil(20);
    EXPECT_EQ(runFrames(), (std::vector<uint32_t>{1, 20}));
}

TEST_F(SleepyUpdateTest, AModuleOfAnObjectNotYetRegisteredOnlyStoresItsKey)
{
    // Helpers are put to sleep, and the weapon-status helper woken, before the object is
    // registered; registration keeps those keys.
    harness.logic.setFrame(4);
    Object* tank = harness.create("Tank");
    EXPECT_EQ(tank->getHelper(HELPER_SPECIAL_MODEL_CONDITION)->friend_getNextCallFrameAndPhase(), 0xFFFFFFFCu + 2);
    EXPECT_EQ(tank->getHelper(HELPER_WEAPON_STATUS)->friend_getNextCallFrameAndPhase(), (5u << 2) | 3);
    // A module registered before phase 3 of frame 4 without a wake frame runs at frame 4.
    runUntil(4);
    EXPECT_EQ(runs(), std::vector<std::string>{"4:1:ModuleTag_Tick"});
    EXPECT_TRUE(heapIsValid());
}

TEST_F(SleepyUpdateTest, AModuleWokenForNowDuringTheLoopRunsInIt)
{
    Object* first = harness.create("Quad");
    Object* second = harness.create("Quad");
    ScriptedUpdate* sleeper = scripted(second, "ModuleTag_Quad");
    sleeper->nextSleeps = {UPDATE_SLEEP_FOREVER};
    runUntil(1);
    scripted(first, "ModuleTag_Quad")->onRun = [&](ScriptedUpdate& self) {
        sleeper->setWakeFrame(second, 0);
        self.setWakeFrame(first, 40); // the running module's own request is ignored
    };
    runUntil(6);
    EXPECT_EQ(runs(), (std::vector<std::string>{"1:1:ModuleTag_Quad", "1:2:ModuleTag_Quad", "6:1:ModuleTag_Quad",
                                                "6:2:ModuleTag_Quad"}));
    EXPECT_EQ(scripted(first, "ModuleTag_Quad")->getWakeFrame(), 11u);
}

// A phase-2 module that sleeps 5 frames, and a phase-0 module that sleeps 100.
const char* const MAKER_TYPES = "Object Maker\n"
                                "  KindOf = SHRUBBERY\n"
                                "  Body = InactiveBody ModuleTag_Body\n  End\n"
                                "  Behavior = ScriptedUpdate ModuleTag_Maker\n    Sleep = 5\n  End\n"
                                "End\n"
                                "Object Early\n"
                                "  KindOf = SHRUBBERY\n"
                                "  Body = InactiveBody ModuleTag_Body\n  End\n"
                                "  Behavior = ScriptedUpdate ModuleTag_Early\n    Phase = 0\n    Sleep = 100\n  End\n"
                                "End\n";

// "frame:tag" (without "ModuleTag_") of the runs from frame `from` on.
std::vector<std::string> runsFrom(uint32_t from)
{
    std::vector<std::string> list;
    for (const UpdateRun& run : LogicTestHarness::trace())
        if (run.frame >= from)
            list.push_back(std::to_string(run.frame) + ":" + run.tag.substr(run.tag.find('_') + 1));
    return list;
}

// The update of a module may make or wake a module due in this frame in an earlier phase, which
// then stands at the top of the heap: the runner's new wake frame goes where the runner stands, so
// the runner does not run twice and the other module runs in this loop, not at the runner's frame.
TEST_F(SleepyUpdateTest, AModuleMadeForNowInAnEarlierPhaseRunsInTheLoopAndTheMakerOnce)
{
    harness.load(MAKER_TYPES);
    Object* maker = harness.create("Maker");
    scripted(maker, "ModuleTag_Maker")->onRun = [&](ScriptedUpdate&) {
        if (harness.frame() == 6)
            harness.create("Early");
    };
    runUntil(12);
    EXPECT_EQ(runsFrom(0), (std::vector<std::string>{"1:Maker", "6:Maker", "6:Early", "11:Maker"}));
    EXPECT_TRUE(heapIsValid());
}

TEST_F(SleepyUpdateTest, AModuleWokenForNowInAnEarlierPhaseRunsInTheLoopAndTheWakerOnce)
{
    harness.load(MAKER_TYPES);
    Object* maker = harness.create("Maker");
    Object* early = harness.create("Early");
    ScriptedUpdate* sleeper = scripted(early, "ModuleTag_Early");
    sleeper->nextSleeps = {UPDATE_SLEEP_FOREVER};
    scripted(maker, "ModuleTag_Maker")->onRun = [&](ScriptedUpdate&) {
        if (harness.frame() == 6)
            sleeper->setWakeFrame(early, 0);
    };
    runUntil(12);
    EXPECT_EQ(runsFrom(2), (std::vector<std::string>{"6:Maker", "6:Early", "11:Maker"}));
    EXPECT_TRUE(heapIsValid());
}

TEST_F(SleepyUpdateTest, FreeingAnObjectTakesAllItsModulesOutOfTheHeap)
{
    std::string many = "Object Crowd\n";
    for (int i = 0; i < 300; ++i)
        many += "  Behavior = ScriptedUpdate ModuleTag_" + std::to_string(i) +
                "\n    Sleep = " + std::to_string(1 + i % 7) + "\n  End\n";
    harness.load(many + "End\n");
    harness.create("Quad");
    Object* crowd = harness.create("Crowd");
    harness.create("Quad");
    runUntil(3);
    harness.logic.destroyObject(crowd);
    harness.logic.processDestroyList();
    for (const UpdateModule* module : harness.logic.getSleepyHeap())
        EXPECT_NE(module->getObject(), crowd);
    EXPECT_EQ(harness.logic.getSleepyHeap().size(), 2u * 2u); // two quads: one helper and one module each
    EXPECT_TRUE(heapIsValid());
}

TEST_F(SleepyUpdateTest, ALoadedModuleTakesItsClassesPhaseAndTheHeapIsRebuilt)
{
    Object* quad = harness.create("Quad");
    ScriptedUpdate* module = scripted(quad, "ModuleTag_Quad");
    module->m_phase = 1;
    module->friend_setNextCallFrameAndPhase((9u << 2) | 1);
    RecordingXfer save;
    module->xfer(save);

    module->m_phase = 2;
    ReplayXfer load(save.bytes());
    module->xfer(load);
    EXPECT_EQ(module->friend_getNextCallFrameAndPhase(), (9u << 2) | 2);
    EXPECT_EQ(module->friend_getIndexInLogic(), -1);

    harness.create("Clock");
    harness.logic.rebuildSleepyHeap({module});
    EXPECT_EQ(harness.logic.getSleepyHeap().size(), 2u + 6u);
    EXPECT_TRUE(heapIsValid());
}

// The fatal-error report's summary of a child that ran `corrupt` and then rescheduled the module:
// empty when the child did not end through the report.
std::string fatalReportOf(LogicTestHarness& harness, Object* object, UpdateModule* module,
                          const std::function<void()>& corrupt)
{
    TempFolder folder;
    const std::string base = folder.path("Crashes");
    EXPECT_EXIT(
        {
            setCrashBaseFolder(base);
            setFatalMessageFunction([](const char*, const char*) {});
            corrupt();
            harness.logic.rescheduleUpdateModule(object, module, 40);
        },
        ::testing::ExitedWithCode(ReleaseCrashExitCode), "");
    for (const auto& entry : std::filesystem::directory_iterator(base))
        if (entry.is_directory())
            return readFileText((entry.path() / "Summary.txt").string());
    return {};
}

TEST_F(SleepyUpdateTest, AHeapIndexThatIsOutOfRangeOrNamesAnotherModuleIsFatal)
{
    Object* quad = harness.create("Quad");
    Object* other = harness.create("Quad");
    ScriptedUpdate* module = scripted(quad, "ModuleTag_Quad");
    EXPECT_NE(fatalReportOf(harness, quad, module, [&] { module->friend_setIndexInLogic(99); })
                  .find("fatal error! sleepy update module illegal index."),
              std::string::npos);
    const int32_t otherIndex = scripted(other, "ModuleTag_Quad")->friend_getIndexInLogic();
    EXPECT_NE(fatalReportOf(harness, quad, module, [&] { module->friend_setIndexInLogic(otherIndex); })
                  .find("fatal error! sleepy update module index mismatch."),
              std::string::npos);
}

// 200 objects with scripted modules that sleep a logic-random number of frames, in two fresh
// harnesses: the same (frame, object, module) trace.
std::vector<UpdateRun> runTwoHundredObjects()
{
    LogicTestHarness harness;
    harness.load(logicObjectTypes());
    seedRandom(1234);
    for (int i = 0; i < 200; ++i)
        harness.create(i % 4 == 0 ? "Clock" : "Ticker");
    for (int frame = 0; frame < 100; ++frame)
        harness.runFrame();
    return LogicTestHarness::trace();
}

TEST(SleepyUpdateDeterminismTest, TwoHundredObjectsRunTheSameTraceTwice)
{
    const std::vector<UpdateRun> first = runTwoHundredObjects();
    const std::vector<UpdateRun> second = runTwoHundredObjects();
    EXPECT_GT(first.size(), 200u * 10u);
    EXPECT_TRUE(first == second);
}

} // namespace
