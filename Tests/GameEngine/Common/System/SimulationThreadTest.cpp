/*
 * Checks that a step given to the simulation thread runs there while the caller waits, and that
 * control, results and exceptions come back to the caller. With the thread disabled the same call
 * runs the step on the caller. The hand-over callback is set by a free function and outlives a
 * single SimulationThread, so tests that install one remove it again. The last test drives a
 * watchdog with a fake clock, so no real time has to pass.
 */
#include "GameEngine/Common/System/SimulationThread.h"

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/Watchdog.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

TEST(SimulationThread, RunsTheStepOnItsThreadWhileTheCallerWaitsAndTellsTheHandOver)
{
    std::vector<std::thread::id> handOvers;
    setSimulationHandOverCallback([&](std::thread::id id) { handOvers.push_back(id); });
    SimulationThread simulation(true);
    ASSERT_TRUE(simulation.enabled());

    // The step writes plain locals without a lock; this works because runStep returns only after
    // the step has finished.
    for (int frame = 0; frame < 3; ++frame) {
        std::thread::id ranOn;
        int value = 0;
        simulation.runStep([&] {
            ranOn = std::this_thread::get_id();
            value = frame + 1; // written on the simulation thread, read after the hand-back
        });
        EXPECT_EQ(ranOn, simulation.threadId());
        EXPECT_NE(ranOn, std::this_thread::get_id());
        EXPECT_EQ(value, frame + 1);
    }
    // Three steps with two hand-overs each: first to the simulation thread, then back to the
    // caller.
    ASSERT_EQ(handOvers.size(), 6u);
    EXPECT_EQ(handOvers[0], simulation.threadId());
    EXPECT_EQ(handOvers[1], std::this_thread::get_id());

    // The callback refers to the local vector, so it must not stay installed after this test.
    setSimulationHandOverCallback({}); // removed: no more calls
    simulation.runStep([] {});
    EXPECT_EQ(handOvers.size(), 6u);
}

TEST(SimulationThread, ExceptionsOfTheStepAreRaisedAgainOnTheCaller)
{
    // Callers must see the same exceptions whether the step ran on its own thread or on theirs.
    for (bool enabled : {true, false}) {
        SimulationThread simulation(enabled);
        EXPECT_EQ(Tests::thrownErrorCode([&] { simulation.runStep([] { throw ERROR_BAD_INI; }); }), ERROR_BAD_INI);
        EXPECT_THROW(simulation.runStep([] { throw std::runtime_error("step"); }), std::runtime_error);
        // The thread survives the exception and runs the next step.
        bool ran = false;
        simulation.runStep([&] { ran = true; });
        EXPECT_TRUE(ran);
    }
}

TEST(SimulationThread, DisabledRunsTheStepOnTheCallerWithoutHandOver)
{
    int handOvers = 0;
    setSimulationHandOverCallback([&](std::thread::id) { ++handOvers; });
    SimulationThread simulation(false);
    std::thread::id ranOn;
    simulation.runStep([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(handOvers, 0);
    setSimulationHandOverCallback({});
}

// While the logic is held the simulation thread waits, which is no hang; a step that itself runs
// longer than the limit is one.
TEST(SimulationThread, AHeldLogicIsNoHangButALongStepIs)
{
    Tests::FakeClock clock;
    std::vector<Watchdog::Subject> hangs;
    Watchdog watchdog(
        clock, [&](Watchdog::Subject subject, uint32_t) { hangs.push_back(subject); }, [] { return false; });
    SimulationThread simulation(true, &watchdog);
    // The constructor has already registered its thread with the watchdog, before any step runs.
    ASSERT_TRUE(watchdog.subjectThread(Watchdog::SimulationThreadSubject).has_value());

    simulation.runStep([] {});
    clock.advanceMilliseconds(3 * Watchdog::LimitMs); // the replay or network holds the logic
    EXPECT_EQ(watchdog.poll(), 0);

    // Starts at -1 so that a step that never ran differs from a poll that reported 0.
    int reportedDuringStep = -1;
    // The step moves the clock and polls from inside itself, so it is certainly still running when
    // the limit is passed by one millisecond.
    simulation.runStep([&] {
        clock.advanceMilliseconds(Watchdog::LimitMs + 1);
        reportedDuringStep = watchdog.poll();
    });
    EXPECT_EQ(reportedDuringStep, 1);
    EXPECT_EQ(hangs, std::vector<Watchdog::Subject>{Watchdog::SimulationThreadSubject});
}

} // namespace
