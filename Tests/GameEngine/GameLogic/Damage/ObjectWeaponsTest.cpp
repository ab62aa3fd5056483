// The object's weapon operations: queries, firing the current weapon with its locks and the
// defector's cover, and the weapon-status rows the helper shows.

#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/ObjectHelper.h"
#include "Tests/Support/DamageTestHarness.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;
using Tests::RecordingClient;

// Arms a Gunner with a two-round Cannon, sets a weaponless Dummy in its range and follows the
// Gunner's shots through the object's weapon calls. The fixture loads these definitions before it
// places the two objects, and each test gets a fresh pair. After the starting frame, time moves
// only through runCombatFrame, so a test must step frames before a second shot can go off. Results
// are read back from the objects, and for the status rows from the requests recorded for the
// drawable once the queue is flushed.
const char* const weaponDefinitions =
    "Weapon Cannon\n  PrimaryDamage = 10\n  AttackRange = 200\n  DelayBetweenShots = 1000\n"
    "  ClipSize = 2\n  ClipReloadTime = 1000\nEnd\n"
    "Object Gunner\n  KindOf = VEHICLE\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Cannon\n  End\n"
    "  Body = DamageBody ModuleTag_Body\n  End\n"
    "End\n"
    "Object Dummy\n  Body = DamageBody ModuleTag_Body\n  End\nEnd\n";

class ObjectWeaponsTest : public ::testing::Test {
protected:
    ObjectWeaponsTest()
    {
        harness.loadDefinitions(weaponDefinitions);
        // Frame 100 keeps the first shot's frame apart from 0, the answer of an object that has no
        // weapon.
        harness.logic.setFrame(100);
        gunner = harness.place("Gunner", 1, {0, 0, 0});
        victim = harness.place("Dummy", 2, {50, 0, 0});
    }
    // Steps combat frames until the current weapon is ready, so no test depends on how many frames
    // a delay or reload of 1000 takes. The gunner must have a weapon, as the pointer is not
    // checked, and the loop does not end if the weapon cannot become ready. No frame passes if it
    // is ready already.
    void runUntilReady()
    {
        while (gunner->getCurrentWeapon()->getStatus() != READY_TO_FIRE)
            harness.runCombatFrame();
    }

    DamageTestHarness harness;
    Object* gunner = nullptr;
    Object* victim = nullptr;
};

TEST_F(ObjectWeaponsTest, QueriesOfAnArmedAndAnUnarmedObject)
{
    EXPECT_EQ(victim->getCurrentWeapon(), nullptr);
    // -1 marks an object without a weapon, which a range of 0 would not make clear.
    EXPECT_EQ(victim->getLargestWeaponRange(), -1.0f);
    EXPECT_EQ(victim->getLastShotFiredFrame(), 0u);
    EXPECT_FALSE(victim->hasAnyWeapon());

    // Starting at -1 makes the 0 below prove that the call wrote the slot.
    int32_t slot = -1;
    ASSERT_NE(gunner->getCurrentWeapon(&slot), nullptr);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(gunner->getLargestWeaponRange(), gunner->getCurrentWeapon()->getAttackRange(gunner));
    EXPECT_GT(gunner->getLargestWeaponRange(), 0.0f);
    EXPECT_TRUE(gunner->hasAnyDamageWeapon());
    // The Cannon's definition gives no damage type, so explosion is what it has by default.
    EXPECT_TRUE(gunner->canDealDamageType(DAMAGE_EXPLOSION));
    EXPECT_FALSE(gunner->canDealDamageType(DAMAGE_FLAME));
    // A number outside the damage types is refused with an exception, not answered with false.
    EXPECT_THROW(gunner->canDealDamageType(39), std::out_of_range);
    EXPECT_FALSE(gunner->isOutOfAmmo());
}

TEST_F(ObjectWeaponsTest, FiringBetweenShotsDoesNothingAndAnEmptiedClipReleasesOnlyATemporaryLock)
{
    gunner->setWeaponLock(0, LOCKED_TEMPORARILY);
    gunner->fireCurrentWeapon(victim);
    EXPECT_EQ(gunner->getLastShotFiredFrame(), 100u);
    EXPECT_EQ(gunner->getConsecutiveShotsFiredAtTarget(victim), 1);

    harness.runCombatFrame();
    // The cover is given after the first shot, because a shot that goes off ends it.
    gunner->setNeutralOverride(true);
    gunner->fireCurrentWeapon(victim); // between shots
    EXPECT_EQ(gunner->getLastShotFiredFrame(), 100u);
    EXPECT_TRUE(gunner->isUndetectedDefector());
    EXPECT_EQ(gunner->getWeaponSet()->getWeaponLock(), LOCKED_TEMPORARILY);

    runUntilReady();
    // This is the second round of a clip of two. Because the shot really goes off the cover ends,
    // and because the clip is now empty the temporary lock ends too.
    gunner->fireCurrentWeapon(victim); // empties the clip
    EXPECT_FALSE(gunner->isUndetectedDefector());
    EXPECT_EQ(gunner->getWeaponSet()->getWeaponLock(), NOT_LOCKED);

    // Back to a full clip, so that the same two shots can be repeated under a permanent lock.
    gunner->reloadAllAmmo(true);
    gunner->setWeaponLock(0, LOCKED_PERMANENTLY);
    for (int shot = 0; shot < 2; ++shot) {
        runUntilReady();
        gunner->fireCurrentWeapon(victim);
    }
    // Proves that the clip did run out, so the lock outlived the event that released the temporary
    // one.
    EXPECT_EQ(gunner->getCurrentWeapon()->getStatus(), RELOADING_CLIP);
    EXPECT_EQ(gunner->getWeaponSet()->getWeaponLock(), LOCKED_PERMANENTLY);
}

TEST_F(ObjectWeaponsTest, WeaponStatusRowsShowFiringReloadingAndTheAmmunition)
{
    const int firing = ModelConditionFlags::bitOf("FIRING_A");
    const int usingA = ModelConditionFlags::bitOf("USING_WEAPON_A");
    const int reloading = ModelConditionFlags::bitOf("RELOADING_A");
    // Replays the recorded condition changes from the first to the latest and returns where the
    // three watched bits end up. The flush comes first, because the latest update may still be
    // waiting in the queue.
    auto lastConditions = [&] {
        harness.queue.flush();
        ModelConditionFlags set;
        for (const DrawableRequest& request : RecordingClient::fromHandle(gunner->getDrawable())->requests)
            if (request.kind == DrawableRequest::CHANGE_MODEL_CONDITIONS)
                for (int bit : {firing, usingA, reloading}) { // cleared, then set
                    // Bit n lies in word n / 64 at place n % 64; bit 70 would be place 6 of word
                    // 1. A bit in both masks of one request ends up set.
                    if ((request.clearConditions[bit / 64] >> (bit % 64)) & 1u)
                        set.set(bit, false);
                    if ((request.setConditions[bit / 64] >> (bit % 64)) & 1u)
                        set.set(bit, true);
                }
        return set;
    };
    // Returns the last ammunition count sent, or -1 if none was. It does not flush, so
    // lastConditions has to run before it.
    auto lastAmmo = [&] {
        int32_t ammo = -1;
        for (const DrawableRequest& request : RecordingClient::fromHandle(gunner->getDrawable())->requests)
            if (request.kind == DrawableRequest::SET_AMMO_DISPLAY)
                ammo = request.values[0];
        return ammo;
    };

    gunner->fireCurrentWeapon(victim); // fired this frame, not attacking: FIRING shows
    gunner->updateWeaponStatusRows();
    ModelConditionFlags shown = lastConditions();
    EXPECT_TRUE(shown.test(firing));
    EXPECT_TRUE(shown.test(usingA));
    // One round of the clip of two is left.
    EXPECT_EQ(lastAmmo(), 1);

    harness.runCombatFrame(); // not attacking: row 0
    gunner->updateWeaponStatusRows();
    shown = lastConditions();
    EXPECT_FALSE(shown.test(firing));
    EXPECT_FALSE(shown.test(usingA));

    runUntilReady();
    gunner->fireCurrentWeapon(victim);
    // The second shot empties the clip. A frame must pass after it, or the row would still count
    // as fired this frame and show FIRING.
    harness.runCombatFrame();
    gunner->setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING), true);
    gunner->updateWeaponStatusRows();
    shown = lastConditions();
    EXPECT_TRUE(shown.test(reloading));
    EXPECT_TRUE(shown.test(usingA));
    EXPECT_EQ(lastAmmo(), 0); // reloading: no rounds shown
}

} // namespace
