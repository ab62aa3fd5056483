// A tunnel network's admission, its tunnels coming and going with their passengers, and healing.

#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/LogicFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Tests;

// TheWritableGlobalData points at the fixture's own GlobalData while a test runs, so the static
// TunnelTracker::capacity() sees what a test writes to global.maxTunnelCapacity.
class TunnelTrackerTest : public ::testing::Test {
protected:
    TunnelTrackerTest()
    {
        // The added types carry just what their tests need: Plane is refused for its kind, and
        // Medic has a DamageBody whose health the healing test sets by hand.
        harness.load(std::string(logicObjectTypes()) +
                     "Object Plane\n  KindOf = AIRCRAFT\nEnd\n"
                     "Object Medic\n  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\nEnd\n");
        // The former pointer is kept for the destructor to put back; `global` dies with the
        // fixture, and the pointer would otherwise outlive it.
        m_previous = TheWritableGlobalData;
        TheWritableGlobalData = &global;
    }
    ~TunnelTrackerTest() override { TheWritableGlobalData = m_previous; }

    // The passenger enters through that tunnel.
    void enter(Object* passenger, Object* tunnel)
    {
        // Entering has two halves: the tracker takes the passenger without learning which tunnel
        // it used, and the passenger itself remembers the tunnel. Leave out the second and
        // getContainedBy() has no tunnel to name.
        tracker.addPassenger(*passenger);
        passenger->onContainedBy(tunnel);
    }

    DamageTestHarness harness;
    GlobalData global;
    TunnelTracker tracker;

private:
    GlobalData* m_previous = nullptr;
};

TEST_F(TunnelTrackerTest, AdmitsBelowCapacityAndNeverAircraft)
{
    global.maxTunnelCapacity = 1;
    Object* tunnel = harness.create("Bush");
    tracker.addTunnel(*tunnel);
    Object* tank = harness.create("Tank");
    // The second argument decides whether capacity counts. With a capacity of 1, the tank fits
    // while nobody is inside (0 < 1), is refused after the soldier (1 < 1 fails), and passes again
    // with false. The plane is refused even with false, so its refusal does not come from the
    // capacity.
    EXPECT_TRUE(tracker.canAdmit(tank, true));
    enter(harness.create("Soldier"), tunnel);
    EXPECT_FALSE(tracker.canAdmit(tank, true));
    EXPECT_TRUE(tracker.canAdmit(tank, false));
    EXPECT_FALSE(tracker.canAdmit(harness.create("Plane"), false));
    EXPECT_FALSE(tracker.canAdmit(nullptr, false));
    EXPECT_EQ(TunnelTracker::capacity(), 1);
}

TEST_F(TunnelTrackerTest, PassengersMoveToTheNextTunnelAndDieWithTheLast)
{
    Object* first = harness.create("Bush");
    Object* second = harness.create("Bush");
    Object* stranger = harness.create("Bush");
    tracker.addTunnel(*first);
    tracker.addTunnel(*second);
    Object* soldier = harness.create("Soldier");
    Object* tank = harness.create("Tank");
    enter(soldier, first);
    enter(tank, second);

    // A tunnel never added changes nothing.
    tracker.removeTunnel(*stranger);
    EXPECT_EQ(tracker.getTunnelCount(), 2u);
    EXPECT_EQ(soldier->getContainedBy(), first);

    // Only the soldier entered here, so only his tunnel changes; the count of 2 shows that the
    // move neither drops him nor adds him twice.
    tracker.removeTunnel(*first);
    EXPECT_EQ(tracker.getTunnelCount(), 1u);
    EXPECT_EQ(soldier->getContainedBy(), second);
    EXPECT_EQ(tracker.getContainCount(), 2);

    // No tunnel is left to move to, so both passengers are destroyed, including the soldier who
    // had already moved once. Destruction shows as a status here: the objects can still be asked
    // about it and about their container.
    tracker.removeTunnel(*second);
    EXPECT_EQ(tracker.getTunnelCount(), 0u);
    EXPECT_EQ(tracker.getContainCount(), 0);
    EXPECT_TRUE(soldier->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_TRUE(tank->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_EQ(soldier->getContainedBy(), nullptr);
}

TEST_F(TunnelTrackerTest, ForwardVisitsMayRemoveTheirPassenger)
{
    Object* tunnel = harness.create("Bush");
    tracker.addTunnel(*tunnel);
    Object* a = harness.create("Soldier");
    Object* b = harness.create("Soldier");
    enter(a, tunnel);
    enter(b, tunnel);
    std::vector<ObjectID> seen;
    // The callback takes out the passenger being visited, so the walk must not depend on that
    // entry afterwards. A plain index loop would see a at 0, let b slide into its place and miss
    // it; the expected list demands a, then b, each once.
    tracker.forEachPassenger([&](Object& passenger) {
        seen.push_back(passenger.getID());
        tracker.removePassenger(passenger);
    });
    EXPECT_EQ(seen, (std::vector<ObjectID>{a->getID(), b->getID()}));
    EXPECT_EQ(tracker.getContainCount(), 0);
}

TEST_F(TunnelTrackerTest, HealsATenthPerFrameOrAllAtOnce)
{
    Object* tunnel = harness.create("Bush");
    tracker.addTunnel(*tunnel);
    Object* medic = harness.create("Medic");
    enter(medic, tunnel);
    // The cast relies on Medic's body being the DamageBody declared in the constructor. Health is
    // written directly so that the start value is exactly 10.
    static_cast<DamageBody*>(medic->getBodyModule())->health = 10.0f;
    // The argument is the number of frames a full healing takes: 100 / 10 gives 10 points per
    // call, so 10 becomes 20. With 0 there is no share per frame, and the whole 100 is restored in
    // one call.
    tracker.healPassengers(10.0f);
    EXPECT_FLOAT_EQ(medic->getBodyModule()->getHealth(), 20.0f);
    tracker.healPassengers(0.0f);
    EXPECT_FLOAT_EQ(medic->getBodyModule()->getHealth(), 100.0f);
}

} // namespace
