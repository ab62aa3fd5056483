// The object's timed helpers: status damage, repulsion, subdual healing, the defection timer with
// its flash schedule, temporary weapon bonuses, the special model condition, and their saves.
#include "GameEngine/GameLogic/Object/ObjectHelper.h"
#include "GameEngine/Settings/XferCRC.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/RecordingLogicAudio.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

using namespace Tests;

// Runs the helpers attached to an object by stepping whole logic frames and looking at the state
// just before and just after the frame in which each one should end. The fixture swaps in a
// recording audio queue; drawable requests and sounds are both queued, so the tests flush before
// they count them. The last test writes each helper of one tank to a file, loads it into a new
// helper and compares the bytes of a second save.
class ObjectHelperTest : public ::testing::Test {
protected:
    ObjectHelperTest()
    {
        harness.load(logicObjectTypes());
        audio.sounds.defectorTimerTickSound.setEventName("Tick");
        audio.sounds.defectorTimerDingSound.setEventName("Ding");
        m_oldAudio = TheLogicAudioQueue;
        TheLogicAudioQueue = &audioQueue;
    }
    // Restored before the members are destroyed, so the global does not keep pointing at this
    // fixture's queue.
    ~ObjectHelperTest() override { TheLogicAudioQueue = m_oldAudio; }

    // Stops with the given frame as the next one to run. After runUntil(39) frame 38 is done, and
    // one more runFrame() runs 39. It does nothing if that frame is already reached.
    void runUntil(uint32_t frame)
    {
        while (harness.frame() < frame)
            harness.runFrame();
    }
    // The cast is unchecked, so the type must match the slot, and the object must have a helper
    // there: a Tank has none in the repulsor slot.
    template <typename Helper>
    Helper& helper(Object* object, ObjectHelperSlot slot)
    {
        return *static_cast<Helper*>(object->getHelper(slot));
    }
    RecordingDrawable& drawableOf(Object* object) { return *RecordingClient::fromHandle(object->getDrawable()); }
    // Counts sounds already delivered, so audioQueue must be flushed first.
    int soundsNamed(const char* name) const
    {
        return static_cast<int>(std::count(audio.played.begin(), audio.played.end(), name));
    }

    LogicTestHarness harness;
    RecordingAudio audio;
    // Refers to audio and so must follow it in the declaration order.
    LogicAudioQueue audioQueue{audio};

private:
    LogicAudioQueue* m_oldAudio = nullptr;
};

TEST_F(ObjectHelperTest, StatusDamageHoldsWholeFramesAndOneStatusAtATime)
{
    Object* tank = harness.create("Tank");
    auto& statusDamage = helper<StatusDamageHelper>(tank, HELPER_STATUS_DAMAGE);
    runUntil(10);
    // The fraction is dropped: 29.9 holds for 29 frames, and 10 + 29 gives the end frame 39.
    tank->doStatusDamage(OBJECT_STATUS_WET, 29.9f);
    EXPECT_EQ(statusDamage.getEndFrame(), 39u);
    runUntil(39);
    EXPECT_TRUE(tank->testStatus(OBJECT_STATUS_WET));
    harness.runFrame(); // frame 39 clears it
    EXPECT_FALSE(tank->testStatus(OBJECT_STATUS_WET));
    EXPECT_EQ(statusDamage.getHeldStatus(), 0);

    tank->doStatusDamage(OBJECT_STATUS_WET, 20.0f);
    tank->doStatusDamage(OBJECT_STATUS_AFLAME, 20.0f); // a different status replaces the first at once
    EXPECT_FALSE(tank->testStatus(OBJECT_STATUS_WET));
    EXPECT_TRUE(tank->testStatus(OBJECT_STATUS_AFLAME));

    // The flame began at frame 40 and would end at 60. Repeating it at 50 moves the end to 70, so
    // the status is still there when frame 70 is about to run.
    runUntil(50);
    tank->doStatusDamage(OBJECT_STATUS_AFLAME, 20.0f); // the same status: the timer restarts, never cleared between
    runUntil(70);
    EXPECT_TRUE(tank->testStatus(OBJECT_STATUS_AFLAME));
    harness.runFrame();
    EXPECT_FALSE(tank->testStatus(OBJECT_STATUS_AFLAME));

    EXPECT_THROW(tank->doStatusDamage(static_cast<ObjectStatusType>(45), 5.0f), std::out_of_range);
}

TEST_F(ObjectHelperTest, RepulsorClearsSixtyFramesAfterItWasSetWhileItWasClear)
{
    // Switched on for this test, which relies on the helper clearing the status.
    harness.ai.data.enableRepulsors = true;
    Object* soldier = harness.create("Soldier");
    const uint64_t repulsor = objectStatusBit(OBJECT_STATUS_REPULSOR);
    runUntil(10);
    soldier->setStatus(repulsor, true);
    runUntil(40);
    // Only a change from clear to set starts the 60 frames. Set at 10 they end in frame 70; a
    // restart here would have moved that to 100.
    soldier->setStatus(repulsor, true); // unchanged word: the wake stays
    runUntil(70);
    EXPECT_TRUE(soldier->testStatus(OBJECT_STATUS_REPULSOR));
    harness.runFrame();
    EXPECT_FALSE(soldier->testStatus(OBJECT_STATUS_REPULSOR));
    // The status was clear, so this does start a new period: 71 + 60 = 131.
    soldier->setStatus(repulsor, true); // at frame 71
    runUntil(131);
    EXPECT_TRUE(soldier->testStatus(OBJECT_STATUS_REPULSOR));
    harness.runFrame();
    EXPECT_FALSE(soldier->testStatus(OBJECT_STATUS_REPULSOR));
}

TEST_F(ObjectHelperTest, SubdualDamageHealsEachPeriodUntilNoneIsLeftAndARateOfZeroNeverHeals)
{
    Object* tank = harness.create("Tank");
    auto* body = dynamic_cast<RecordingBody*>(tank->getBodyModule());
    ASSERT_NE(body, nullptr);
    auto& subdual = helper<SubdualDamageHelper>(tank, HELPER_SUBDUAL_DAMAGE);
    // Every 4 frames 10 points are healed: 25 falls to 15, then 5, and the last step stops at 0
    // instead of going to -5.
    body->subdualHealRate = 4;
    body->subdualHealAmount = 10.0f;
    body->subdualDamage = 25.0f;
    tank->notifySubdualDamage(25.0f); // at frame 0: woken at 1, heals at 4, 8, 12
    std::vector<std::pair<uint32_t, float>> heals;
    float last = body->subdualDamage;
    while (harness.frame() < 20) {
        // Read before the run, because runFrame() moves the counter on and the heal belongs to the
        // frame just run.
        const uint32_t frame = harness.frame();
        harness.runFrame();
        if (body->subdualDamage != last)
            heals.emplace_back(frame, last = body->subdualDamage);
    }
    const std::vector<std::pair<uint32_t, float>> expected{{4u, 15.0f}, {8u, 5.0f}, {12u, 0.0f}};
    EXPECT_EQ(heals, expected);

    body->subdualHealRate = 0; // would wrap the countdown: goes back to sleep instead
    body->subdualDamage = 30.0f;
    tank->notifySubdualDamage(30.0f);
    // Twenty more frames, five periods at the old rate, must leave the damage untouched.
    runUntil(40);
    EXPECT_EQ(body->subdualDamage, 30.0f);
    EXPECT_EQ(subdual.getHealCountdown(), 0u);
}

// Flash times are kept relative to the defection, so runs begun at different frames compare alike.
struct DefectionRun {
    std::vector<uint32_t> flashFrames; // after the start
};

TEST_F(ObjectHelperTest, DefectionTimerFlashesOnItsScheduleAndStepsTheSameWithoutADrawable)
{
    harness.players.setRelation(0, 1, ENEMIES);
    harness.players.setRelation(1, 0, ENEMIES);
    // A spy with a drawable and one without, defecting in the same frame.
    auto run = [&](uint32_t frames) {
        Object* spy = harness.create("Tank", harness.players.player(0).getDefaultTeam());
        ThingClientInterface* client = TheThingClient;
        // Without a client the new object gets no drawable. The pointer is put back straight
        // after, as the rest of the run needs the client.
        TheThingClient = nullptr;
        Object* headless = harness.create("Tank", harness.players.player(0).getDefaultTeam());
        TheThingClient = client;
        EXPECT_EQ(headless->getDrawable(), nullptr);
        const uint32_t start = harness.frame();
        spy->defect(harness.players.player(1).getDefaultTeam(), frames);
        headless->defect(harness.players.player(1).getDefaultTeam(), frames);
        // Delivers what the defection itself requested, so the counts taken below start from there
        // and the loop records just what the timer adds.
        harness.queue.flush();
        audioQueue.flush();
        // The sound log keeps growing over both runs, so the ding is counted as a difference.
        const int dingsBefore = soundsNamed("Ding");
        DefectionRun result;
        int seen = drawableOf(spy).flashes;
        // Puts the helper's whole saved state through a checksum, which also catches a difference
        // in fields the flash phase does not show.
        auto crcOf = [](Object* object) {
            XferCRC crc;
            crc.open("helper");
            static_cast<ObjectDefectionHelper*>(object->getHelper(HELPER_DEFECTION))->xfer(crc);
            crc.close();
            return crc.crcValue();
        };
        // Includes the frame start + frames itself, since the timer ends and the white flash comes
        // in that frame.
        while (harness.frame() <= start + frames) {
            const uint32_t frame = harness.frame();
            harness.runFrame();
            harness.queue.flush();
            if (drawableOf(spy).flashes != seen) {
                seen = drawableOf(spy).flashes;
                result.flashFrames.push_back(frame - start);
            }
            // Compared after every frame: the timer's state must not depend on having a drawable,
            // even though the headless tank has nothing to flash.
            EXPECT_EQ(helper<ObjectDefectionHelper>(headless, HELPER_DEFECTION).getFlashPhase(),
                      helper<ObjectDefectionHelper>(spy, HELPER_DEFECTION).getFlashPhase());
            EXPECT_EQ(crcOf(headless), crcOf(spy));
        }
        audioQueue.flush();
        EXPECT_FALSE(spy->isUndetectedDefector());
        EXPECT_FALSE(headless->isUndetectedDefector());
        EXPECT_EQ(drawableOf(spy).flashColours.back(), std::optional<RGBColor>(RGBColor{1.0f, 1.0f, 1.0f}));
        EXPECT_EQ(soundsNamed("Ding") - dingsBefore, 1);
        return result;
    };
    const DefectionRun longRun = run(600);
    ASSERT_EQ(longRun.flashFrames.size(), 75u); // 74 flashes, then the white one at the end
    EXPECT_EQ(longRun.flashFrames.front(), 5u);
    EXPECT_EQ(longRun.flashFrames.back(), 600u);
    // A shorter timer starts elsewhere in the schedule: the first flash comes after 8 frames
    // instead of 5, and there are 27 before the white one.
    const DefectionRun shortRun = run(150);
    ASSERT_EQ(shortRun.flashFrames.size(), 28u);
    EXPECT_EQ(shortRun.flashFrames.front(), 8u);
    EXPECT_EQ(shortRun.flashFrames.back(), 150u);
}

TEST_F(ObjectHelperTest, ADefectorThatFiresIsFoundOutAtTheNextUpdateWithoutTheDing)
{
    harness.players.setRelation(0, 1, ENEMIES);
    Object* spy = harness.create("Tank", harness.players.player(0).getDefaultTeam());
    spy->defect(harness.players.player(1).getDefaultTeam(), 600);
    runUntil(20);
    EXPECT_TRUE(spy->isUndetectedDefector());
    // Set at frame 20, long before the timer's end at 600, so it is the firing that ends the
    // disguise in the next frame run.
    spy->setStatus(objectStatusBit(OBJECT_STATUS_IS_FIRING_WEAPON), true);
    harness.runFrame();
    audioQueue.flush();
    EXPECT_FALSE(spy->isUndetectedDefector());
    EXPECT_EQ(soundsNamed("Ding"), 0);

    Object* other = harness.create("Tank", harness.players.player(0).getDefaultTeam());
    other->setUndetectedDefectorTimed(30); // no effects: no flashes, found out at the end
    const int flashes = drawableOf(other).flashes;
    // The timer starts at frame 21 and ends at 51; stopping at 52 makes sure that frame 51 has
    // run.
    runUntil(harness.frame() + 31);
    harness.queue.flush();
    EXPECT_FALSE(other->isUndetectedDefector());
    EXPECT_EQ(drawableOf(other).flashes, flashes);
}

TEST_F(ObjectHelperTest, TemporaryWeaponBonusAndSpecialModelConditionEndOnTime)
{
    Object* tank = harness.create("Tank");
    auto& bonus = helper<TempWeaponBonusHelper>(tank, HELPER_TEMP_WEAPON_BONUS);
    tank->doTempWeaponBonus(WEAPONBONUSCONDITION_ENTHUSIASTIC, 10);
    tank->doTempWeaponBonus(WEAPONBONUSCONDITION_FRENZY_ONE, 10); // replaces the first
    EXPECT_FALSE(tank->testWeaponBonusCondition(WEAPONBONUSCONDITION_ENTHUSIASTIC));
    EXPECT_TRUE(tank->testWeaponBonusCondition(WEAPONBONUSCONDITION_FRENZY_ONE));
    // Both bonuses were given at frame 0 for 10 frames, so the second is still on until frame 10
    // itself has run.
    runUntil(10);
    EXPECT_TRUE(tank->testWeaponBonusCondition(WEAPONBONUSCONDITION_FRENZY_ONE));
    harness.runFrame();
    EXPECT_FALSE(tank->testWeaponBonusCondition(WEAPONBONUSCONDITION_FRENZY_ONE));
    EXPECT_EQ(bonus.getHeldCondition(), -1);
    harness.queue.flush();
    std::vector<bool> tints;
    for (const DrawableRequest& request : drawableOf(tank).requests)
        if (request.kind == DrawableRequest::SET_WEAPON_BONUS_TINT)
            tints.push_back(request.flag);
    // The replaced bonus is switched off before the new one goes on, hence off between the two
    // ons, and off again at the end.
    EXPECT_EQ(tints, (std::vector<bool>{true, false, true, false}));

    const int cheering = ModelConditionFlags::bitOf("SPECIAL_CHEERING");
    // At frame 11 a duration of 0 is raised to 1, giving end frame 12. The end frame survives the
    // run of 11 and drops to 0, meaning no condition is held, after the run of 12.
    tank->setSpecialModelConditionState(cheering, 0); // at least one frame
    const uint32_t end = harness.frame() + 1;
    EXPECT_EQ(tank->getSpecialModelConditionEndFrame(), end);
    harness.runFrame();
    EXPECT_EQ(tank->getSpecialModelConditionEndFrame(), end);
    harness.runFrame();
    EXPECT_EQ(tank->getSpecialModelConditionEndFrame(), 0u);
}

// Returns the exact bytes that the module's xfer() writes. The save is closed before the file is
// read, so that everything has been written, and it is read as binary to keep the bytes unchanged.
std::string saved(UpdateModule& module, const TempFolder& folder, const char* file)
{
    const std::string path = folder.path(file);
    XferSave save;
    save.open(path.c_str());
    module.xfer(save);
    save.close();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Calls the same xfer() as saving does; the loader passed in makes it read the fields, so one
// routine serves both directions.
void load(UpdateModule& module, const TempFolder& folder, const char* file)
{
    XferLoad load;
    load.open(folder.path(file).c_str());
    module.xfer(load);
    load.close();
}

// The caller owns the result. The temporary weapon bonus is the default case, so a new slot needs
// a case of its own or it would get the wrong type.
UpdateModule* freshHelper(ObjectHelperSlot slot, Object* owner)
{
    switch (slot) {
    case HELPER_SPECIAL_MODEL_CONDITION: return new ObjectSMCHelper(owner);
    case HELPER_STATUS_DAMAGE: return new StatusDamageHelper(owner);
    case HELPER_SUBDUAL_DAMAGE: return new SubdualDamageHelper(owner);
    case HELPER_REPULSOR: return new ObjectRepulsorHelper(owner);
    case HELPER_DEFECTION: return new ObjectDefectionHelper(owner);
    case HELPER_WEAPON_STATUS: return new ObjectWeaponStatusHelper(owner);
    case HELPER_FIRING_TRACKER: return new FiringTracker(owner);
    default: return new TempWeaponBonusHelper(owner);
    }
}

TEST_F(ObjectHelperTest, EveryHelperSavesLoadsAndSavesTheSame)
{
    harness.players.setRelation(0, 1, ENEMIES);
    harness.ai.data.enableRepulsors = true;
    Object* tank = harness.create("Tank", harness.players.player(0).getDefaultTeam());
    runUntil(5);
    // The durations outlast frame 30, where the saves are made, so each of these helpers is saved
    // in the middle of its work. The bonus, for example, ends at 5 + 40 = 45.
    tank->doStatusDamage(OBJECT_STATUS_WET, 100.5f);
    tank->doTempWeaponBonus(WEAPONBONUSCONDITION_FRENZY_TWO, 40);
    tank->defect(harness.players.player(1).getDefaultTeam(), 300);
    runUntil(30);
    // Owns the fresh helpers, so the loaded state cannot come from the first tank.
    Object* copy = harness.create("Tank");
    const TempFolder folder;
    int checked = 0;
    for (int slot = 0; slot < HELPER_SLOT_COUNT; ++slot) {
        const auto helperSlot = static_cast<ObjectHelperSlot>(slot);
        if (tank->getHelper(helperSlot) == nullptr)
            continue; // the repulsor helper: a Tank cannot be repulsed
        ++checked;
        // A helper of the same kind outside the logic's wake-up heap takes the load.
        std::unique_ptr<UpdateModule> fresh(freshHelper(helperSlot, copy));
        const std::string first = saved(*tank->getHelper(helperSlot), folder, "a.sav");
        load(*fresh, folder, "a.sav");
        // Equal bytes show that saving, loading and saving again lose nothing that is written.
        EXPECT_EQ(saved(*fresh, folder, "b.sav"), first) << slot;
        // Reads real values back for three helpers, because two equal saves alone do not show that
        // the running state was in them.
        if (slot == HELPER_STATUS_DAMAGE) {
            EXPECT_EQ(static_cast<StatusDamageHelper*>(fresh.get())->getHeldStatus(), OBJECT_STATUS_WET);
        }
        if (slot == HELPER_TEMP_WEAPON_BONUS) {
            EXPECT_EQ(static_cast<TempWeaponBonusHelper*>(fresh.get())->getEndFrame(), 45u);
        }
        if (slot == HELPER_DEFECTION) {
            EXPECT_EQ(static_cast<ObjectDefectionHelper*>(fresh.get())->getFlashPhase(),
                      helper<ObjectDefectionHelper>(tank, HELPER_DEFECTION).getFlashPhase());
        }
    }
    // Exactly one slot may be empty. Without this count, a missing helper would be skipped by the
    // loop and go unnoticed.
    EXPECT_EQ(checked, HELPER_SLOT_COUNT - 1);
}

} // namespace
