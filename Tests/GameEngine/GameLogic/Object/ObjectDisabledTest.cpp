// Disabled states: until-frames and expiry, the disabled and re-enabled sounds of overlapping
// states, update modules of a disabled object, and a power plant's energy while disabled.
#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/RecordingLogicAudio.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace Tests;

// Drives disabled states on tanks, buildings and a container's rider, and checks the flags,
// sounds, module runs and player energy that follow. The fixture puts its own audio queue in the
// global pointer; state changes queue sounds there, and flush() delivers them to the log that the
// tests compare. Time moves by setting the logic frame and calling update(), which runs the
// current frame and steps to the next. The two types here add a power producer and a consumer to
// the common ones.
const char* const POWER_TYPES = "Object PowerPlant\n"
                                "  KindOf = STRUCTURE\n"
                                "  EnergyProduction = 5\n"
                                "  Body = ActiveBody ModuleTag_Body\n  End\n"
                                "End\n"
                                "Object Barracks\n"
                                "  KindOf = STRUCTURE\n"
                                "  EnergyProduction = -2\n"
                                "End\n";

// Records the names of the sounds played; the four disabled-state sounds have names.
class SoundLog final : public RecordingAudio {
public:
    SoundLog()
    {
        // The log compares sounds by name, so each of the four needs a distinct one to tell
        // building from vehicle and down from up.
        sounds.buildingDisabled.setEventName("BuildingDown");
        sounds.buildingReenabled.setEventName("BuildingUp");
        sounds.vehicleDisabled.setEventName("VehicleDown");
        sounds.vehicleReenabled.setEventName("VehicleUp");
    }
};

class ObjectDisabledTest : public ::testing::Test {
protected:
    // The global queue is remembered in the initializer, before the body replaces it.
    ObjectDisabledTest() : m_previousAudio(TheLogicAudioQueue)
    {
        harness.load(logicObjectTypes());
        harness.load(POWER_TYPES);
        TheLogicAudioQueue = &audio;
    }
    // The destructor body runs before the members are destroyed, so the global pointer stops
    // referring to the fixture's queue while that queue still exists.
    ~ObjectDisabledTest() override { TheLogicAudioQueue = m_previousAudio; }

    LogicTestHarness harness;
    SoundLog sounds;
    // Holds a reference to the log, so it must be declared after it.
    LogicAudioQueue audio{sounds};

private:
    LogicAudioQueue* m_previousAudio;
};

TEST_F(ObjectDisabledTest, UntilFramesSetTheStateOnlyWhenInTheFutureAndExpireOnTheirFrame)
{
    Object* tank = harness.create("Tank");
    harness.logic.setFrame(10);
    tank->setDisabledUntil(DISABLED_PARALYZED, 10); // not after now: stored, state off
    EXPECT_FALSE(tank->isDisabled());
    EXPECT_EQ(tank->getDisabledUntil(DISABLED_PARALYZED), 10u);

    tank->setDisabledUntil(DISABLED_PARALYZED, 12);
    EXPECT_TRUE(tank->isDisabledByType(DISABLED_PARALYZED));
    tank->setDisabledUntil(DISABLED_COUNT, 20); // out of range: nothing
    // The flags hold one bit per type, at the type's own index; the whole word is compared to show
    // that the out-of-range call set no other bit.
    EXPECT_EQ(tank->getDisabledFlags(), DisabledMaskType{1} << DISABLED_PARALYZED);
    // An out-of-range type is treated differently by each call: the setter ignores it, the query
    // throws and clearing returns false.
    EXPECT_THROW((void)tank->isDisabledByType(DISABLED_COUNT), std::out_of_range);
    EXPECT_FALSE(tank->clearDisabled(DISABLED_COUNT));

    harness.logic.setFrame(11);
    // Runs frame 11, one short of the end frame 12, so the state must still be on afterwards.
    harness.logic.update();
    EXPECT_TRUE(tank->isDisabled());
    harness.logic.update(); // frame 12: expires
    EXPECT_FALSE(tank->isDisabled());

    tank->setDisabled(DISABLED_HELD);
    // setDisabled() takes no end frame, so even a jump far ahead must not expire the state.
    harness.logic.setFrame(1'000'000);
    harness.logic.update();
    EXPECT_TRUE(tank->isDisabledByType(DISABLED_HELD)); // until cleared
    EXPECT_TRUE(tank->clearDisabled(DISABLED_HELD));
    // The return value tells whether a state was really removed, so a second clear gives false.
    EXPECT_FALSE(tank->clearDisabled(DISABLED_HELD));
}

TEST_F(ObjectDisabledTest, OverlappingSoundStatesPlayOneDisabledAndOneReenabledSound)
{
    Object* tank = harness.create("Tank");
    tank->setDisabledUntil(DISABLED_EMP, 100);
    tank->setDisabledUntil(DISABLED_EMP, 100); // same frame: nothing, and no second sound
    // A second state of the sound group while the first is on: the object is already down, so no
    // further sound is due.
    tank->setDisabledUntil(DISABLED_HACKED, 200);
    audio.flush();
    // The log is not emptied between flushes, so each comparison is with the full history so far.
    EXPECT_EQ(sounds.played, std::vector<std::string>{"VehicleDown"});
    // The hacked state still holds the tank, so the re-enabled sound waits for the last state of
    // the group to go.
    EXPECT_TRUE(tank->clearDisabled(DISABLED_EMP));
    audio.flush();
    EXPECT_EQ(sounds.played, std::vector<std::string>{"VehicleDown"});
    EXPECT_TRUE(tank->clearDisabled(DISABLED_HACKED));
    audio.flush();
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"VehicleDown", "VehicleUp"}));

    // A state outside the sound group plays nothing.
    tank->setDisabledUntil(DISABLED_PARALYZED, 100);
    tank->clearDisabled(DISABLED_PARALYZED);
    audio.flush();
    EXPECT_EQ(sounds.played.size(), 2u);
}

TEST_F(ObjectDisabledTest, ADisabledObjectsModuleIsRetriedEachFrameWithoutRunning)
{
    Object* tank = harness.create("Tank"); // its module sleeps 1 frame after each run
    harness.logic.setFrame(1);
    // Ends at frame 4, but the module's turn in that frame comes first and is still refused. Its
    // first run is therefore in frame 5, which shows that it was tried again each frame and did
    // not lose its place.
    tank->setDisabledUntil(DISABLED_PARALYZED, 4);
    harness.logic.update(); // 1
    harness.logic.update(); // 2
    harness.logic.update(); // 3
    EXPECT_TRUE(LogicTestHarness::trace().empty());
    harness.logic.update(); // 4: the module runs before the expiry check at the frame's end
    EXPECT_TRUE(LogicTestHarness::trace().empty());
    EXPECT_FALSE(tank->isDisabled());
    harness.logic.update(); // 5
    ASSERT_EQ(LogicTestHarness::trace().size(), 1u);
    EXPECT_EQ(LogicTestHarness::trace()[0].frame, 5u);
}

TEST_F(ObjectDisabledTest, AnEmpdPowerPlantTakesItsEnergyOffItsPlayerUntilReenabled)
{
    FakePlayer& player = harness.players.player(0);
    Object* plant = harness.create("PowerPlant", player.getDefaultTeam());
    Object* barracks = harness.create("Barracks", player.getDefaultTeam());
    // A positive EnergyProduction goes to the player's production, and a negative one to
    // consumption with its sign turned: 5 and -2 become 5 produced and 2 consumed.
    plant->adjustPowerForPlayer(true);
    barracks->adjustPowerForPlayer(true);
    EXPECT_EQ(player.energyProduction, 5);
    EXPECT_EQ(player.energyConsumption, 2);

    plant->setDisabledUntil(DISABLED_EMP, 50);
    // The energy is withdrawn when the first state begins. Taking it off again for the second
    // would leave -5 instead of 0.
    plant->setDisabledUntil(DISABLED_HACKED, 60); // no second edge
    EXPECT_EQ(player.energyProduction, 0);
    plant->adjustPowerForPlayer(false); // leaving while disabled: already withdrawn
    plant->adjustPowerForPlayer(true);
    EXPECT_EQ(player.energyProduction, 0);
    // Still hacked, so the 5 stays withdrawn until the next clear removes the last state.
    plant->clearDisabled(DISABLED_EMP);
    EXPECT_EQ(player.energyProduction, 0);
    plant->clearDisabled(DISABLED_HACKED);
    EXPECT_EQ(player.energyProduction, 5);
    audio.flush();
    // Two overlapping states give one pair of sounds, and the structure picks the building names.
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"BuildingDown", "BuildingUp"}));
}

TEST_F(ObjectDisabledTest, TheContainersRiderSharesItsStatesAndLosesOnlyThoseHeldUntilCleared)
{
    harness.load("Object Bunker\n  KindOf = STRUCTURE\n  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n");
    Object* bunker = harness.create("Bunker");
    Object* rider = harness.create("Tank");
    auto* contain = dynamic_cast<TestContain*>(bunker->getContain());
    ASSERT_NE(contain, nullptr);
    // Set directly on the test container, without putting the tank through the entering steps;
    // this is the object the bunker passes its states to.
    contain->rider = rider;
    harness.logic.setFrame(10);

    bunker->setDisabledUntil(DISABLED_EMP, 100);
    bunker->setDisabled(DISABLED_HELD);
    // The rider gets the bunker's end frame as well as the state, so it can time out without the
    // bunker.
    EXPECT_EQ(rider->getDisabledUntil(DISABLED_EMP), 100u);
    EXPECT_TRUE(rider->isDisabledByType(DISABLED_HELD));

    EXPECT_TRUE(bunker->clearDisabled(DISABLED_HELD));
    EXPECT_FALSE(rider->isDisabledByType(DISABLED_HELD));
    EXPECT_TRUE(bunker->clearDisabled(DISABLED_EMP));
    EXPECT_TRUE(rider->isDisabledByType(DISABLED_EMP)) << "a timed state runs out on the rider by itself";
}

} // namespace
