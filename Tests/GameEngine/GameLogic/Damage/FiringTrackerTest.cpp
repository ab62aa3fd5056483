// The firing tracker: bursts, continuous-fire states, the looping fire sound and its save.

#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/ObjectHelper.h"
#include "Tests/Support/DamageTestHarness.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;

// At 0.03 frames per millisecond, rounded up, the gun fires every frame (33 ms), coasts for 30
// frames (1000 ms) and loops its sound for 3 (100 ms). The clip of 50 is larger than any burst in
// these tests, so no reload interrupts the count.
const char* const gunnerDefinitions =
    "Weapon Spinner\n  PrimaryDamage = 1\n  AttackRange = 200\n  DelayBetweenShots = 33\n"
    "  ContinuousFireOne = 5\n  ContinuousFireTwo = 10\n  ContinuousFireCoast = 1000\n"
    "  FireSound = SpinSound\n  FireSoundLoopTime = 100\n  AutoReloadWhenIdle = 500\n  ClipSize = 50\nEnd\n"
    "Object Gunner\n  KindOf = VEHICLE\n"
    "  UnitSpecificSounds\n    VoiceRapidFire = RapidVoice\n  End\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Spinner\n  End\n"
    "  Body = DamageBody ModuleTag_Body\n  End\n"
    "End\n"
    "Object Dummy\n  Body = DamageBody ModuleTag_Body\n  End\nEnd\n";

// Drives the gunner's own tracker by hand. Tests report shots through shoot and call update
// themselves, so the state changes only at the frames they choose.
class FiringTrackerTest : public ::testing::Test {
protected:
    FiringTrackerTest()
    {
        harness.loadDefinitions(gunnerDefinitions);
        gunner = harness.place("Gunner", 1, {0, 0, 0});
        // Owned by the gunner; the fixture only borrows it.
        tracker = static_cast<FiringTracker*>(gunner->getHelper(HELPER_FIRING_TRACKER));
        weapon = harness.loadedWeapon("Spinner", gunner);
        first = harness.place("Dummy", 2, {50, 0, 0});
        second = harness.place("Dummy", 2, {60, 0, 0});
        // Starts well above 0, because a cool-down frame of 0 means that no burst is running.
        harness.logic.setFrame(100);
    }

    // One shot at `victim` in the current frame, then the next frame.
    void shoot(const Object* victim)
    {
        // Has to come before shotFired: the tracker counts the coast time from the weapon's next
        // shot frame, not from the current one.
        weapon->setNextShot(harness.frame() + 1, BETWEEN_FIRING_SHOTS);
        tracker->shotFired(*weapon, victim->getID());
        // Only moves the clock; no module is updated on the way.
        harness.logic.setFrame(harness.frame() + 1);
    }
    bool mean() const { return gunner->testWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_MEAN); }
    bool fast() const { return gunner->testWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_FAST); }
    int voices() const
    {
        return static_cast<int>(std::count(harness.audio.played.begin(), harness.audio.played.end(), "RapidVoice"));
    }

    // Declared first and so destroyed last, after the weapon that was made from its definitions.
    DamageTestHarness harness;
    Object* gunner = nullptr;
    FiringTracker* tracker = nullptr;
    std::unique_ptr<Weapon> weapon;
    Object* first = nullptr;
    Object* second = nullptr;
};

TEST_F(FiringTrackerTest, LongBurstsSpeedUpThroughMeanToFast)
{
    for (int shot = 1; shot <= 5; ++shot)
        shoot(first);
    // ContinuousFireOne is 5 and has to be exceeded: five shots change nothing and the sixth
    // brings the mean state. In the same way ContinuousFireTwo, 10, takes eleven shots.
    EXPECT_FALSE(mean());
    shoot(first); // the 6th
    EXPECT_TRUE(mean());
    EXPECT_EQ(gunner->getConsecutiveShotsFiredAtTarget(first), 6);
    // The count per target answers only for the current victim, while the burst itself goes on
    // when the victim changes.
    EXPECT_EQ(gunner->getConsecutiveShotsFiredAtTarget(second), 0);
    // A new victim before the coast frame keeps counting.
    for (int shot = 7; shot <= 10; ++shot)
        shoot(second);
    EXPECT_FALSE(fast());
    EXPECT_EQ(voices(), 0);
    shoot(second); // the 11th
    EXPECT_TRUE(fast());
    EXPECT_FALSE(mean());
    // The voice belongs to the step into the fast state; reaching the mean state played none.
    EXPECT_EQ(voices(), 1);
    EXPECT_EQ(tracker->getConsecutiveShots(), 11);
}

TEST_F(FiringTrackerTest, AnIdleBurstCoolsToSlowThenToNothing)
{
    for (int shot = 1; shot <= 11; ++shot)
        shoot(first);
    ASSERT_TRUE(fast());
    // The eleven shots fall on frames 100 to 110, so the next shot is due at 111 and the coast
    // ends at 141.
    const uint32_t coast = tracker->getCoolDownFrame(); // next shot frame + 30
    harness.logic.setFrame(coast + 1);
    tracker->update();
    EXPECT_FALSE(fast());
    EXPECT_FALSE(mean());
    EXPECT_EQ(tracker->getConsecutiveShots(), 0);
    // Counted from the frame of the update and not from the end of the coast: 142 + 30 = 172.
    EXPECT_EQ(tracker->getCoolDownFrame(), coast + 31); // SLOW for 30 frames
    harness.logic.setFrame(coast + 32);
    tracker->update();
    EXPECT_EQ(tracker->getCoolDownFrame(), 0u);

    // Each step reached the drawable as a model-condition change: SLOW set, then cleared.
    harness.queue.flush();
    const Tests::RecordingDrawable* drawable = Tests::RecordingClient::fromHandle(gunner->getDrawable());
    ASSERT_NE(drawable, nullptr);
    const int slow = ModelConditionFlags::bitOf("CONTINUOUS_FIRE_SLOW");
    // The flags lie in 64-bit words: the quotient picks the word and the remainder the bit, so bit
    // 70 would be bit 6 of word 1.
    const auto hasSlow = [slow](const uint64_t* words) { return ((words[slow / 64] >> (slow % 64)) & 1u) != 0; };
    int slowSet = 0;
    int slowCleared = 0;
    for (const DrawableRequest& request : drawable->requests) {
        if (request.kind != DrawableRequest::CHANGE_MODEL_CONDITIONS)
            continue;
        slowSet += hasSlow(request.setConditions) ? 1 : 0;
        slowCleared += hasSlow(request.clearConditions) ? 1 : 0;
    }
    EXPECT_EQ(slowSet, 1);
    // Asks for at least one, since a change that clears the flag when it is not set does no harm.
    EXPECT_GE(slowCleared, 1);
}

TEST_F(FiringTrackerTest, ALoopingFireSoundStartsOnceAndStopsAfterTheLoopTime)
{
    for (int shot = 0; shot < 20; ++shot)
        shoot(first);
    // Shots one frame apart keep arriving within the loop time of 3 frames, so the sound is
    // carried on and not started twenty times.
    EXPECT_EQ(std::count(harness.audio.played.begin(), harness.audio.played.end(), "SpinSound"), 1);
    harness.logic.setFrame(harness.frame() + 3); // 100 ms after the last shot
    tracker->update();
    // The stop goes through the audio queue and reaches the recorder only with this flush.
    harness.audioQueue.flush();
    EXPECT_EQ(harness.audio.removed.size(), 1u);
}

// Twelve shots, one a frame, at the first dummy, then 60 quiet frames run through the wake-up heap;
// the tracker's wake frame and the light CRC after every frame.
std::vector<uint32_t> burstSchedule(bool withAudio)
{
    DamageTestHarness harness;
    // Done after the harness is built and before anything is placed, so the whole run goes without
    // a queue.
    if (!withAudio)
        TheLogicAudioQueue = nullptr; // the harness puts its predecessor back
    harness.loadDefinitions(gunnerDefinitions);
    Object* gunner = harness.place("Gunner", 1, {0, 0, 0});
    auto* tracker = static_cast<FiringTracker*>(gunner->getHelper(HELPER_FIRING_TRACKER));
    std::unique_ptr<Weapon> weapon = harness.loadedWeapon("Spinner", gunner);
    const Object* victim = harness.place("Dummy", 2, {50, 0, 0});
    harness.logic.setFrame(100);
    std::vector<uint32_t> schedule;
    for (int frame = 0; frame < 72; ++frame) {
        // Twelve shots go past the eleventh, so the fire sound and the rapid-fire voice both come
        // up in the run with audio.
        if (frame < 12) {
            weapon->setNextShot(harness.frame() + 1, BETWEEN_FIRING_SHOTS);
            tracker->shotFired(*weapon, victim->getID());
        }
        // Unlike the fixture's shoot, this runs the logic frame itself, so the tracker is updated
        // when its own wake frame says so.
        harness.runFrame();
        schedule.push_back(tracker->getWakeFrame());
        schedule.push_back(harness.logic.getCRC());
    }
    return schedule;
}

TEST(FiringTrackerWithoutAudioTest, TheWakeFramesAndCRCsAreThoseOfARunWithAudio)
{
    // Sound must not feed back into the logic. A wake frame that depended on the audio queue would
    // differ here at the very frame where it first happens.
    EXPECT_EQ(burstSchedule(true), burstSchedule(false));
}

TEST_F(FiringTrackerTest, TheBurstIsSavedAndChecksummed)
{
    // Seven shots put the burst in the mean state, so the save holds a count, a victim and a
    // cool-down frame that all differ from a new tracker's.
    for (int shot = 0; shot < 7; ++shot)
        shoot(first);
    const std::vector<uint8_t> saved = Tests::savedBytes(*tracker);
    // Loaded into a tracker outside the wake-up heap, as a loaded game's modules are.
    std::unique_ptr<FiringTracker> copy(new FiringTracker(gunner));
    Tests::loadBytes(*copy, saved);
    EXPECT_EQ(copy->getConsecutiveShots(), 7);
    EXPECT_EQ(copy->getVictimID(), first->getID());
    EXPECT_EQ(copy->getCoolDownFrame(), tracker->getCoolDownFrame());
    EXPECT_EQ(Tests::savedBytes(*copy), saved);
}

} // namespace
