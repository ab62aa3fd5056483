// The launch doors of a missile building: opening before the power is ready, standing open with the
// idle loop, waiting and closing after a firing within half the recharge, and the save.

#include "GameEngine/GameLogic/Object/Update/MissileLauncherBuildingUpdate.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// ReloadTime 2000 ms: 60 frames.
const char* const LAUNCH_POWER = "SpecialPower PowerLaunch\n  ReloadTime = 2000\nEnd\n";

// The text in doorLines goes verbatim into the door module's block, so it must be whole lines that
// each end in a newline; an empty string leaves the door times at their defaults. Without
// withPower the object lacks the module that owns the recharge, while the door module still names
// PowerLaunch.
std::string launcherType(const std::string& doorLines, bool withPower)
{
    return std::string("Object Launcher\n  KindOf = STRUCTURE\n") +
           (withPower ? "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerLaunch\n  End\n"
                      : "") +
           "  Behavior = MissileLauncherBuildingUpdate ModuleTag_Doors\n    SpecialPowerTemplate = PowerLaunch\n" +
           doorLines +
           "    DoorOpeningFX = FX_Opening\n    DoorOpenFX = FX_Open\n    DoorWaitingToCloseFX = FX_Waiting\n"
           "    DoorClosingFX = FX_Closing\n    DoorClosedFX = FX_Closed\n    DoorOpenIdleAudio = LauncherHum\n"
           "  End\nEnd\n";
}

// One launcher in its own harness. Members are built in declaration order, so the effect lists and
// the two stores exist before the harness and outlive it; keep them above it. The power pointer
// stays null when the type has no power module.
struct LauncherWorld {
    explicit LauncherWorld(const std::string& doorLines, bool withPower = true)
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(std::string(LAUNCH_POWER) + launcherType(doorLines, withPower));
        launcher = harness.place("Launcher", 1, {});
        doors = DamageTestHarness::module<MissileLauncherBuildingUpdate>(launcher);
        if (withPower)
            power = Tests::findModuleByTag(*launcher, "ModuleTag_Power")->getSpecialPower();
    }
    // One frame; answers the frame its updates ran in.
    uint32_t step()
    {
        // Read before the run, because runFrame moves the counter on: after step() returns n,
        // harness.frame() is n + 1.
        const uint32_t frame = harness.frame();
        harness.runFrame();
        harness.queue.flush();
        // Sounds only reach the audio lists once this queue is flushed, so a test that acts
        // between steps must flush it itself before looking.
        harness.audioQueue.flush();
        return frame;
    }
    // Steps until the doors are in `state`; the frame that entered it, or 0 when they never did.
    uint32_t stepUntil(int32_t state, uint32_t frames = 200)
    {
        // It steps before it looks, so a state the doors already hold is answered with the next
        // frame run, not with the one that entered it.
        for (uint32_t i = 0; i < frames; ++i)
            if (const uint32_t frame = step(); doors->getDoorState() == state)
                return frame;
        return 0;
    }
    bool shows(const char* condition) const
    {
        return launcher->getModelConditionFlags().test(ModelConditionFlags::bitOf(condition));
    }
    // The effect lists played since the last call, by name.
    std::vector<const FXList*> effects()
    {
        // The list is emptied on each call, so a test checks one stretch of time per call, in
        // playing order. Positions are dropped; the pointers are compared with those fx() returns.
        std::vector<const FXList*> played;
        for (const auto& [list, position] : harness.client.positionEffects)
            played.push_back(list);
        harness.client.positionEffects.clear();
        return played;
    }
    const FXList* fx(const char* name) const { return lists.fx(name); }

    Tests::NamedFXLists lists;
    SpecialPowerStore powers;
    ScienceStore sciences;
    DamageTestHarness harness;
    Object* launcher = nullptr;
    MissileLauncherBuildingUpdate* doors = nullptr;
    SpecialPowerModuleInterface* power = nullptr;
};

TEST(MissileLauncherBuildingUpdateTest, TheDoorsOpenBeforeTheReadyFrameAndCloseAfterAFiring)
{
    // DoorOpenTime 10 frames, DoorWaitOpenTime 5, DoorCloseTime 10.
    LauncherWorld world("    DoorOpenTime = 333\n    DoorWaitOpenTime = 166\n    DoorCloseTime = 333\n");
    // With 10 frames of opening the doors have to stay shut for the first 30 of these 40 frames.
    const uint32_t ready = world.harness.frame() + 40;
    world.power->setReadyFrame(ready);

    EXPECT_EQ(world.stepUntil(LAUNCHER_DOOR_OPENING), ready - 10);
    EXPECT_TRUE(world.shows("DOOR_1_OPENING"));
    EXPECT_TRUE(world.doors->isActive());
    // A state is left on the first update past its transition frame: opening starts at ready - 10,
    // the transition frame is ready - 1, and the doors stand open at ready.
    EXPECT_EQ(world.doors->getTransitionFrame(), ready - 1) << "fully open one frame before the power is ready";
    EXPECT_EQ(world.stepUntil(LAUNCHER_DOOR_OPEN), ready);
    EXPECT_TRUE(world.shows("DOOR_1_WAITING_OPEN"));
    EXPECT_FALSE(world.shows("DOOR_1_OPENING"));
    EXPECT_FALSE(world.doors->isActive());
    EXPECT_EQ(world.effects(), (std::vector<const FXList*>{world.fx("FX_Opening"), world.fx("FX_Open")}));
    ASSERT_EQ(world.harness.audio.played, std::vector<std::string>{"LauncherHum"});
    EXPECT_EQ(world.harness.audio.playing.size(), 1u) << "the idle loop plays while the doors stand open";

    world.step();
    // The power is fired between frames, so the doors change state inside this call and no step is
    // needed to see it. The counter has not moved, which makes the frame read next the first one
    // still to run.
    ASSERT_TRUE(world.power->doSpecialPower(0));
    const uint32_t fired = world.harness.frame();
    EXPECT_EQ(world.doors->getDoorState(), LAUNCHER_DOOR_WAITING_TO_CLOSE);
    EXPECT_TRUE(world.shows("DOOR_1_WAITING_TO_CLOSE"));
    world.harness.audioQueue.flush();
    EXPECT_TRUE(world.harness.audio.playing.empty()) << "the idle loop stops with the firing";
    // The wait of 5 puts the transition frame at fired + 5, and the update after it starts the
    // closing.
    EXPECT_EQ(world.stepUntil(LAUNCHER_DOOR_CLOSING), fired + 6) << "the frame after the wait ran out";
    EXPECT_TRUE(world.shows("DOOR_1_CLOSING"));
    // Closing starts at fired + 6 with 54 frames of recharge left. Half of that is 27, more than
    // the 10 asked for, so the full door time applies: the transition frame is fired + 16 and the
    // doors are shut at fired + 17.
    EXPECT_EQ(world.stepUntil(LAUNCHER_DOOR_CLOSED), fired + 6 + 11);
    EXPECT_FALSE(world.launcher->getModelConditionFlags().any());
    EXPECT_EQ(world.effects(),
              (std::vector<const FXList*>{world.fx("FX_Waiting"), world.fx("FX_Closing"), world.fx("FX_Closed")}));
}

TEST(MissileLauncherBuildingUpdateTest, TheDoorTimesAtTheirEdges)
{
    {
        SCOPED_TRACE("DoorOpenTime 0: closed until the power is ready, then open without opening");
        LauncherWorld world("");
        const uint32_t ready = world.harness.frame() + 20;
        world.power->setReadyFrame(ready);
        // The loop ends once frame ready - 1 has run, so that the next step is the ready frame
        // itself.
        for (uint32_t frame = world.step(); frame + 1 < ready; frame = world.step())
            ASSERT_EQ(world.doors->getDoorState(), LAUNCHER_DOOR_CLOSED) << "frame " << frame;
        EXPECT_EQ(world.step(), ready);
        EXPECT_EQ(world.doors->getDoorState(), LAUNCHER_DOOR_OPEN);
        // A single effect shows that the opening state was skipped, not just passed through
        // quickly.
        EXPECT_EQ(world.effects(), std::vector<const FXList*>{world.fx("FX_Open")});
    }
    {
        SCOPED_TRACE("DoorWaitOpenTime 0: closing starts on the frame after the firing");
        LauncherWorld world("    DoorCloseTime = 333\n");
        ASSERT_NE(world.stepUntil(LAUNCHER_DOOR_OPEN), 0u);
        ASSERT_TRUE(world.power->doSpecialPower(0));
        const uint32_t fired = world.harness.frame();
        // A wait of 0 ends on the firing frame itself. The doors still spend that frame waiting,
        // because only a frame later than the transition frame moves them on.
        EXPECT_EQ(world.doors->getTransitionFrame(), fired);
        EXPECT_EQ(world.step(), fired);
        EXPECT_EQ(world.doors->getDoorState(), LAUNCHER_DOOR_WAITING_TO_CLOSE);
        EXPECT_EQ(world.step(), fired + 1);
        EXPECT_EQ(world.doors->getDoorState(), LAUNCHER_DOOR_CLOSING);
    }
    {
        SCOPED_TRACE("a short recharge: closing takes at most half of what is left of it");
        // DoorCloseTime 10 s is far longer than the 60-frame recharge.
        LauncherWorld world("    DoorCloseTime = 10000\n");
        ASSERT_NE(world.stepUntil(LAUNCHER_DOOR_OPEN), 0u);
        ASSERT_TRUE(world.power->doSpecialPower(0));
        const uint32_t fired = world.harness.frame();
        const uint32_t ready = world.power->getReadyFrame();
        ASSERT_EQ(ready, fired + 60);
        EXPECT_EQ(world.stepUntil(LAUNCHER_DOOR_CLOSING), fired + 1);
        // At fired + 1 there are 59 frames left, and integer division gives 29, so the transition
        // frame is fired + 30 instead of the 300 frames the definition asks for. The doors are
        // then shut with about half the recharge to spare.
        EXPECT_EQ(world.doors->getTransitionFrame(), fired + 1 + (ready - fired - 1) / 2);
        const uint32_t closed = world.stepUntil(LAUNCHER_DOOR_CLOSED);
        EXPECT_NE(closed, 0u);
        EXPECT_LT(closed, ready) << "closed before the power is ready again";
    }
}

// The second firing goes straight to the door module, since the power itself is still recharging.
// It comes 10 frames into the wait, so a restarted wait would end 10 frames later than waitEnds
// and be noticed.
TEST(MissileLauncherBuildingUpdateTest, ASecondFiringWhileWaitingKeepsTheWait)
{
    LauncherWorld world("    DoorWaitOpenTime = 1000\n"); // 30 frames
    ASSERT_NE(world.stepUntil(LAUNCHER_DOOR_OPEN), 0u);
    ASSERT_TRUE(world.power->doSpecialPower(0));
    const uint32_t waitEnds = world.doors->getTransitionFrame();
    ASSERT_EQ(waitEnds, world.harness.frame() + 30);
    for (int frame = 0; frame < 10; ++frame)
        world.step();
    // Throws away the effects of the opening and the first firing, so that the check below sees
    // only what the second call plays.
    world.effects();
    EXPECT_TRUE(world.doors->initiateIntentToDoSpecialPower(TheSpecialPowerStore->findTemplate("PowerLaunch"), nullptr,
                                                            nullptr, nullptr, 0));
    EXPECT_EQ(world.doors->getTransitionFrame(), waitEnds);
    EXPECT_TRUE(world.effects().empty()) << "the waiting effect plays once";

    // A template that is not the module's own is turned down, which the false answer tells the
    // caller.
    SpecialPowerTemplate other;
    EXPECT_FALSE(world.doors->initiateIntentToDoSpecialPower(&other, nullptr, nullptr, nullptr, 0));
}

// The door module names a power that no module on the object provides, so there is no ready frame
// to open for. The doors must idle through this without a state change, a model condition or an
// effect.
TEST(MissileLauncherBuildingUpdateTest, WithoutItsPowerModuleTheDoorsStayClosed)
{
    LauncherWorld world("    DoorOpenTime = 333\n", false);
    for (int frame = 0; frame < 60; ++frame)
        world.step();
    EXPECT_EQ(world.doors->getDoorState(), LAUNCHER_DOOR_CLOSED);
    EXPECT_FALSE(world.launcher->getModelConditionFlags().any());
    EXPECT_TRUE(world.effects().empty());
}

TEST(MissileLauncherBuildingUpdateTest, TheSaveResumesAndRefusesDoorStatesOutOfRange)
{
    Tests::NamedFXLists lists;
    SpecialPowerStore powers;
    ScienceStore sciences;
    // This temporary harness reads the power into the stores above and is gone at the end of the
    // statement. The definition stays in the stores, which is why bench.definitions holds the
    // object type alone.
    DamageTestHarness().loadDefinitions(LAUNCH_POWER);
    Tests::ModuleBenchCase bench;
    bench.definitions = launcherType("    DoorWaitOpenTime = 300\n    DoorCloseTime = 500\n", true);
    bench.typeName = "Launcher";
    bench.moduleTag = "ModuleTag_Doors";
    bench.setup = [](DamageTestHarness& harness, Object& launcher) {
        // The doors get one update before the firing sets them waiting.
        harness.runFrame();
        ASSERT_TRUE(Tests::findModuleByTag(launcher, "ModuleTag_Power")->getSpecialPower()->doSpecialPower(0));
    };
    // The wait lasts 9 frames, longer than the 5 before the split, and the closing begins within
    // the 20 after it.
    bench.framesBefore = 5; // waiting to close: the split falls inside the wait, the closing comes after
    bench.framesAfter = 20;
    Tests::checkSaveRoundTrip(bench);

    const std::vector<uint8_t> saved = Tests::runModuleBench(bench).savedAtSplit;
    // From the end: the transition frame, the next door state, the door state.
    const size_t doorState = saved.size() - 12;
    const size_t nextState = saved.size() - 8;
    // Guards the offsets counted from the end: if the module saved another field after these
    // three, the byte here would no longer be the door state and the cases below would damage the
    // wrong value.
    ASSERT_EQ(saved[doorState], static_cast<uint8_t>(LAUNCHER_DOOR_WAITING_TO_CLOSE));
    struct Case {
        const char* name;
        size_t offset;
        int32_t value;
    };
    const Case cases[] = {
        {"door state 5", doorState, 5},
        {"negative door state", doorState, -1},
        {"next door state 5", nextState, 5},
    };
    for (const Case& test : cases) {
        // Each case starts from the intact save, so exactly one field is wrong and the refusal can
        // only come from that one.
        std::vector<uint8_t> bad = saved;
        std::memcpy(bad.data() + test.offset, &test.value, sizeof(test.value));
        // A refused load may leave a module partly read, so each case gets a new launcher.
        DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(bench.definitions);
        auto* doors = DamageTestHarness::module<MissileLauncherBuildingUpdate>(harness.place("Launcher", 1, {}));
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*doors, bad); }), SAVE_CODE_INVALID_DATA) << test.name;
    }
}

} // namespace
