// Shots: range, effects, delivery (laser, immediate, delayed) and area damage.

#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "Tests/GameEngine/GameLogic/Damage/CombatFixtures.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/MatchSave.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Tests::DamageTestHarness;

// Fires weapons from placed units and follows each shot to its end: hits, pending damage, laser
// beams, bonus shots, effects and created objects. Most shots go through `fire`, which returns the
// frame in which the damage falls due, or 0 if nothing was fired. Damage due in a later frame
// waits in the weapon store until the test sets the logic to that frame and calls update. Hits are
// counted from what the target's test body received, while beams and effects reach the recording
// client only when the queue is flushed.
class WeaponFireTest : public ::testing::Test {
protected:
    WeaponFireTest()
    {
        harness.loadDefinitions(Tests::combatDefinitions());
        // Players 1 (local) and 2 are enemies; the neutral side is neutral to both.
        harness.players.setRelation(1, 2, ENEMIES);
        harness.players.setRelation(2, 1, ENEMIES);
        harness.logic.setFrame(10);
    }

    // One shot of `weapon` from `source` at `victim` (or at ORIGIN + `offset` without one).
    uint32_t fire(const char* weapon, Object* source, Object* victim, const Coord3D& offset = {},
                  bool detonation = false, Weapon* firing = nullptr)
    {
        const Coord3D position = DamageTestHarness::at(offset);
        // The shot gets either a victim or a position, and the other one is null, so `offset` has
        // no effect when there is a victim. `firing` may stay null for shots that need no loaded
        // Weapon.
        return harness.weapon(weapon)->fireWeaponTemplate(source, 0, 0, victim, victim != nullptr ? nullptr : &position,
                                                          WeaponBonus(), detonation, false, firing, nullptr, true);
    }
    // Counts the entries and not their amounts. The count grows for as long as the object lives,
    // so a later check has to include the earlier hits.
    static std::size_t hits(const Object* object) { return DamageTestHarness::body(object)->received.size(); }

    DamageTestHarness harness;
};

TEST_F(WeaponFireTest, TravelTimeDelaysTheDamage)
{
    Object* source = harness.place("Rover", 1, {0, 0, 0});
    Object* victim = harness.place("Trooper", 2, {50, 0, 0});
    // 100 per second is 3.33 per frame: 50 away takes ceil(15.0) frames.
    EXPECT_EQ(fire("Slow", source, victim), 25u);
    EXPECT_EQ(hits(victim), 0u);
    // The shot left in frame 10 and travels 15 frames, so frame 24 is the last one in which
    // nothing may happen.
    harness.logic.setFrame(24);
    harness.weaponStore.update();
    EXPECT_EQ(hits(victim), 0u);
    harness.logic.setFrame(25);
    harness.weaponStore.update();
    EXPECT_EQ(hits(victim), 1u);
    // The record is removed once it is dealt, so the next update cannot deal it again.
    EXPECT_TRUE(harness.weaponStore.getDelayedDamage().empty());

    // The default speed deals the damage in the firing frame.
    EXPECT_EQ(fire("Rifle", source, victim), 25u);
    // No update was called after this shot: the damage was dealt inside the call, and the result
    // is the current frame, 25.
    EXPECT_EQ(hits(victim), 2u);
    EXPECT_EQ(DamageTestHarness::body(victim)->received[1].in.sourceID, source->getID());
    // Player 1 is bit 1 of the mask, and 1 << 1 is 2.
    EXPECT_EQ(DamageTestHarness::body(victim)->received[1].in.sourcePlayerMask, 0x0002);

    // Out of range (150 - 2.5 between the circles): nothing fired.
    Object* far = harness.place("Trooper", 2, {200, 0, 0});
    EXPECT_EQ(fire("Rifle", source, far), 0u);
    EXPECT_EQ(hits(far), 0u);
}

// A save between a shot and its damage keeps the pending damage: the loaded match deals it on time
// to the loaded victim, and whatever the store held before the load is gone.
TEST_F(WeaponFireTest, PendingDelayedDamageTravelsWithTheMatchsSave)
{
    Object* source = harness.place("Rover", 1, {0, 0, 0});
    Object* victim = harness.place("Trooper", 2, {50, 0, 0});
    // The id is kept because the reset removes the object; after the load the victim has to be
    // looked up by it.
    const ObjectID victimID = victim->getID();
    EXPECT_EQ(fire("Slow", source, victim), 25u);
    // A copy and not a reference, as the list it comes from is cleared below.
    const DelayedDamageRecord pending = harness.weaponStore.getDelayedDamage().front();
    const std::vector<uint8_t> bytes = Tests::saveMatch(harness.logic);

    harness.weaponStore.clearDelayedDamage();
    // Puts a different record into the store, with another weapon and due frame 99. If loading
    // added to the list and did not replace it, there would be two records afterwards.
    harness.weaponStore.setDelayedDamage(harness.weapon("Rifle"), {}, 99, INVALID_ID, INVALID_ID, WeaponBonus());
    harness.logic.reset();
    Tests::loadMatch(harness, bytes);
    ASSERT_EQ(harness.weaponStore.getDelayedDamage().size(), 1u);
    const DelayedDamageRecord& loaded = harness.weaponStore.getDelayedDamage().front();
    // Weapon templates survive the reset of the match, so the loaded record must point at the very
    // same one.
    EXPECT_EQ(loaded.weapon, harness.weapon("Slow"));
    EXPECT_EQ(loaded.dueFrame, 25u);
    EXPECT_EQ(loaded.source, pending.source);
    EXPECT_EQ(loaded.victim, victimID);
    EXPECT_EQ(loaded.position.x, pending.position.x);
    EXPECT_EQ(loaded.position.y, pending.position.y);
    Object* loadedVictim = harness.logic.findObjectByID(victimID);
    ASSERT_NE(loadedVictim, nullptr);
    harness.logic.setFrame(25);
    harness.weaponStore.update();
    // The victim is a different object from the one that was shot at, so this hit proves that the
    // record finds its victim by id.
    EXPECT_EQ(hits(loadedVictim), 1u);
}

TEST_F(WeaponFireTest, AShotWhoseTravelOutlastsEveryFrameNumberIsDueAtTheLastOne)
{
    Object* source = harness.place("Rover", 1, {0, 0, 0});
    // In range on the ground, but 1e11 above it: at 3.33 a frame 3e10 frames, more than a frame number holds.
    harness.weaponStore.createAndFireTemporaryWeapon(harness.weapon("Slow"), source,
                                                     DamageTestHarness::at({10.0f, 0.0f, 1.0e11f}));
    ASSERT_EQ(harness.weaponStore.getDelayedDamage().size(), 1u);
    // 3e10 is more than the 4294967295 that 32 bits hold. The due frame is held at that limit,
    // since a wrapped number could make the damage fall due far too early.
    EXPECT_EQ(harness.weaponStore.getDelayedDamage().front().dueFrame, UINT32_MAX);
}

TEST_F(WeaponFireTest, AreaDamageFollowsRadiusDamageAffectsExceptForTheNamedVictim)
{
    Object* source = harness.place("Rover", 1, {0, 0, 0});
    Object* neutralVictim = harness.place("Trooper", -1, {60, 0, 0});
    Object* neutralBystander = harness.place("Trooper", -1, {60, 10, 0});
    Object* enemy = harness.place("Trooper", 2, {60, -10, 0});
    Object* own = harness.place("Trooper", 1, {65, 0, 0});
    // The other three Troopers stand 5 to 10 from the point of impact, so the enemy's hit shows
    // that the blast reaches that far and the misses come from the relation.
    fire("Blast", source, neutralVictim); // ENEMIES only
    // Neutral, and hit all the same because the shot was aimed at it. The neutral bystander shows
    // that the exception is for the victim alone and not for its side.
    EXPECT_EQ(hits(neutralVictim), 1u);
    EXPECT_EQ(hits(neutralBystander), 0u);
    EXPECT_EQ(hits(enemy), 1u);
    EXPECT_EQ(hits(own), 0u);
    EXPECT_EQ(hits(source), 0u);
}

TEST_F(WeaponFireTest, ADamageConeHitsOnlyWhatIsInFront)
{
    Object* source = harness.place("Rover", 1, {0, 0, 0}); // facing +x
    Object* ahead = harness.place("Trooper", 2, {30, 0, 0});
    Object* behind = harness.place("Trooper", 2, {-30, 0, 0});
    // Aimed at a point 5 ahead, so neither Trooper is the named victim and only the area damage
    // can reach them.
    fire("Cone", source, nullptr, {5, 0, 0});
    EXPECT_EQ(hits(ahead), 1u);
    EXPECT_EQ(hits(behind), 0u);

    // The full circle makes no test.
    harness.loadDefinitions("Weapon Round\n  PrimaryDamage = 20\n  PrimaryDamageRadius = 50\n  AttackRange = 200\n"
                            "  RadiusDamageAffects = ENEMIES\nEnd\n");
    // Round sets no cone and so has the full circle. Its centre is at x = 5, which puts one
    // Trooper 25 and the other 35 away, both within the radius of 50.
    fire("Round", source, nullptr, {5, 0, 0});
    // The counts go on from the cone's shot: 1 + 1 for the one ahead, 0 + 1 for the one behind.
    EXPECT_EQ(hits(ahead), 2u);
    EXPECT_EQ(hits(behind), 1u);
}

TEST_F(WeaponFireTest, ASuicideWeaponWithoutRadiusKillsOnlyItsSource)
{
    Object* source = harness.place("Trooper", 1, {0, 0, 0});
    Object* victim = harness.place("Trooper", 2, {20, 0, 0});
    fire("Suicide", source, victim);
    // Being the named victim does not help here: without a radius the weapon's damage goes to its
    // source alone.
    EXPECT_EQ(hits(victim), 0u);
    ASSERT_EQ(hits(source), 1u);
    // The source is dealt this amount so that it dies whatever health it has.
    EXPECT_EQ(DamageTestHarness::body(source)->received[0].in.amount, HUGE_DAMAGE_AMOUNT);
    EXPECT_TRUE(DamageTestHarness::body(source)->dead);
}

// A laser shot that scatters beyond both damage radii ends at the scattered point and hits no
// victim; one that stays within them ends at the victim.
TEST_F(WeaponFireTest, AScatteredLaserMissesItsVictim)
{
    Object* source = harness.place("Rover", 1, {0, 0, 0});
    Object* victim = harness.place("Trooper", 2, {50, 0, 0});
    // One loaded Weapon is used for all the shots.
    std::unique_ptr<Weapon> laser = harness.loadedWeapon("Laser", source);
    int misses = 0;
    int strikes = 0;
    // Scatter differs from shot to shot, so each of the forty is judged by where its beam ended
    // and not by an expected sequence.
    for (int shot = 0; shot < 40; ++shot) {
        const std::size_t before = hits(victim);
        // A laser does not travel: the result is the firing frame, 10.
        EXPECT_EQ(fire("Laser", source, victim, {}, false, laser.get()), 10u);
        harness.queue.flush();
        // Each shot adds one beam, which makes the last one the beam of this shot.
        ASSERT_EQ(harness.client.laserBeams.size(), static_cast<std::size_t>(shot + 1));
        const LaserBeamRequest& beam = harness.client.laserBeams.back();
        const Coord3D& centre = *victim->getPosition();
        const float miss = std::hypot(beam.end.x - centre.x, beam.end.y - centre.y);
        // A beam without a victim is how a scattered shot is recognised.
        if (beam.victim == INVALID_ID) {
            EXPECT_GT(miss, 5.0f);
            // From 5 to 8 the shot is outside the damage radii but may still touch the victim's
            // sphere, so such a shot is neither checked for hits nor counted.
            if (miss > 8.0f) { // beyond the victim's own bounding sphere too
                EXPECT_EQ(hits(victim), before) << miss;
                ++misses;
            }
        } else {
            EXPECT_EQ(miss, 0.0f);
            // The beam ends 10 above the victim's position and not at its feet.
            EXPECT_EQ(beam.end.z, centre.z + 10.0f);
            EXPECT_EQ(hits(victim), before + 1);
            ++strikes;
        }
    }
    // Without these two checks the test would pass even if one of the branches was never taken.
    EXPECT_GT(misses, 0);
    EXPECT_GT(strikes, 0);
}

TEST_F(WeaponFireTest, TheThirdHitNearbyFiresTheHistoricBonusWeapon)
{
    Object* source = harness.place("Rover", 1, {0, 0, 0});
    Object* enemy = harness.place("Trooper", 2, {60, 0, 0});
    const WeaponTemplate& bonus = *harness.weapon("Bonus");
    TheWritableGlobalData->historicDamageLimit = 300; // entries older than this are pruned
    // The three shots land 10, 5 and 8 from the enemy and close to one another. The first two are
    // only remembered and do not hurt it.
    fire("Bonus", source, nullptr, {50, 0, 0});
    fire("Bonus", source, nullptr, {55, 0, 0});
    EXPECT_EQ(bonus.getHistoricDamage().size(), 2u);
    EXPECT_EQ(hits(enemy), 0u);
    fire("Bonus", source, nullptr, {52, 0, 0});
    // The third shot completes the count, and the bonus weapon empties the list, so that counting
    // starts afresh.
    EXPECT_TRUE(bonus.getHistoricDamage().empty());
    ASSERT_EQ(hits(enemy), 1u); // the Blast
    EXPECT_EQ(DamageTestHarness::body(enemy)->received[0].in.amount, 20.0f);

    // The source gone when the bonus comes due: no shot, and the list is used up all the same.
    fire("Bonus", source, nullptr, {50, 0, 0});
    fire("Bonus", source, nullptr, {50, 0, 0});
    // Two more hits are on the list and this is the third. It is dealt directly, since `fire`
    // needs a source object and the id used here belongs to none.
    harness.weapon("Bonus")->dealDamageInternal(ObjectID{9999}, INVALID_ID, DamageTestHarness::at({50, 0, 0}),
                                                WeaponBonus(), false);
    EXPECT_TRUE(bonus.getHistoricDamage().empty());
    // Still the one hit from before, so no bonus was fired without a source.
    EXPECT_EQ(hits(enemy), 1u);
}

TEST_F(WeaponFireTest, DetonationsIgnoreTheMinimumRangeAndShowTheirOwnEffect)
{
    const Tests::NamedFXLists lists;
    Object* source = harness.place("Rover", 1, {0, 0, 0});
    // The same point 20 away is refused for a shot and accepted for a detonation, whose result is
    // the firing frame.
    EXPECT_EQ(fire("Mortar", source, nullptr, {20, 0, 0}), 0u); // inside the minimum range
    EXPECT_EQ(fire("Mortar", source, nullptr, {20, 0, 0}, true), 10u);
    EXPECT_EQ(fire("Mortar", source, nullptr, {100, 0, 0}), 10u);
    harness.queue.flush();
    // Three calls but two effects, because the refused shot shows none.
    ASSERT_EQ(harness.client.fireEffects.size(), 2u);
    // Effects are recorded in the order of the shots, so the first belongs to the detonation,
    // which shows its own list and not the muzzle's.
    EXPECT_EQ(harness.client.fireEffects[0].second.fx, lists.fx("DetonationFX"));
    EXPECT_EQ(harness.client.fireEffects[1].second.fx, lists.fx("MuzzleFX"));
    EXPECT_EQ(harness.client.fireEffects[1].first, source->getID());
}

TEST_F(WeaponFireTest, AHiddenShooterShowsNoMuzzleEffectToOthers)
{
    const Tests::NamedFXLists lists;
    Object* hidden = harness.place("Rover", 2, {0, 0, 0}); // not the local player's
    hidden->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED));
    fire("Mortar", hidden, nullptr, {100, 0, 0});
    harness.queue.flush();
    EXPECT_TRUE(harness.client.fireEffects.empty());
    hidden->setStatus(objectStatusBit(OBJECT_STATUS_DETECTED));
    // The same shot as before, now from a detected unit. A count of 1 also proves that the first
    // shot's effect was dropped and not merely late.
    fire("Mortar", hidden, nullptr, {100, 0, 0});
    harness.queue.flush();
    EXPECT_EQ(harness.client.fireEffects.size(), 1u);
}

// Lists are resolved after loading; a shot runs the list of its source's level at the source, with
// or without effects shown, and a detonation runs the detonation list instead.
TEST_F(WeaponFireTest, AShotRunsTheCreationListOfItsSourcesLevel)
{
    // Has to exist before the definitions are loaded, because the lists they define are stored in
    // it.
    ObjectCreationListStore lists;
    harness.loadDefinitions(
        "ObjectCreationList OneSpark\n  CreateObject\n    ObjectNames = Beam\n    Disposition = LIKE_EXISTING\n"
        "  End\nEnd\n"
        "ObjectCreationList TwoSparks\n  CreateObject\n    ObjectNames = Beam\n    Count = 2\n"
        "    Disposition = LIKE_EXISTING\n  End\nEnd\n"
        "ObjectCreationList Crater\n  CreateObject\n    ObjectNames = Beam\n    Count = 3\n"
        "    Disposition = LIKE_EXISTING\n  End\nEnd\n"
        "Weapon Sparker\n  PrimaryDamage = 1\n  AttackRange = 100\n  FireOCL = OneSpark\n"
        "  VeterancyFireOCL = VETERAN TwoSparks\n  VeterancyFireOCL = ELITE NoSuchList\n"
        "  ProjectileDetonationOCL = Crater\nEnd\n");
    const WeaponTemplate* sparker = harness.weapon("Sparker");
    // Before postProcessLoad a weapon knows its lists only by name, and the pointer is still null.
    EXPECT_STREQ(sparker->getFireOCLName(LEVEL_REGULAR).str(), "OneSpark");
    EXPECT_EQ(sparker->getFireOCL(LEVEL_REGULAR), nullptr);
    harness.weaponStore.postProcessLoad();
    const ObjectCreationList* one = lists.findByName(AsciiString("OneSpark"));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(sparker->getFireOCL(LEVEL_REGULAR), one);
    EXPECT_EQ(sparker->getFireOCL(LEVEL_VETERAN), lists.findByName(AsciiString("TwoSparks")));
    // ELITE names a list that does not exist, so it ends up with none and does not fall back to
    // FireOCL. HEROIC has no line of its own and therefore uses FireOCL.
    EXPECT_EQ(sparker->getFireOCL(LEVEL_ELITE), nullptr);
    EXPECT_EQ(sparker->getFireOCL(LEVEL_HEROIC), one);
    for (int level = LEVEL_REGULAR; level < LEVEL_COUNT; ++level) {
        // The names are used up by the resolving, the unknown one included.
        EXPECT_TRUE(sparker->getFireOCLName(level).isEmpty()) << level;
        EXPECT_TRUE(sparker->getProjectileDetonationOCLName(level).isEmpty()) << level;
        EXPECT_EQ(sparker->getProjectileDetonationOCL(level), lists.findByName(AsciiString("Crater"))) << level;
    }

    Object* source = harness.place("Rover", 1, {0, 0, 0});
    Object* victim = harness.place("Trooper", 2, {50, 0, 0});
    // Counts the Beams standing exactly where the source stands, by walking through all the
    // objects. Earlier ones stay in the world, so the result is a running total.
    const auto beamsAtSource = [&] {
        int count = 0;
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject()) {
            const Coord3D* at = object->getPosition();
            if (object->getTemplate()->getName() == "Beam" && at->x == source->getPosition()->x &&
                at->y == source->getPosition()->y)
                ++count;
        }
        return count;
    };
    // The two ELITE rows differ only in the detonation: the shot has no list and makes nothing,
    // while the detonation runs Crater, which makes three.
    const struct {
        int32_t level;
        bool detonation;
        int made;
    } cases[] = {{LEVEL_REGULAR, false, 1}, {LEVEL_VETERAN, false, 2}, {LEVEL_ELITE, false, 0}, {LEVEL_ELITE, true, 3}};
    int total = 0;
    for (const auto& c : cases) {
        source->getExperienceTracker()->setVeterancyLevel(c.level, false);
        // The ELITE shot has to go off as well; a missing list costs only the created objects.
        EXPECT_NE(fire("Sparker", source, victim, {}, c.detonation), 0u);
        total += c.made;
        // The totals run 1, 3, 3 and 6.
        EXPECT_EQ(beamsAtSource(), total) << c.level << " " << c.detonation;
    }
    // Out of range nothing is fired and nothing created.
    Object* far = harness.place("Trooper", 2, {300, 0, 0});
    EXPECT_EQ(fire("Sparker", source, far), 0u);
    EXPECT_EQ(beamsAtSource(), total);
}

} // namespace
