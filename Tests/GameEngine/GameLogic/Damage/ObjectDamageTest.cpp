// Object damage, healing, death and kill credit.

#include "Tests/GameEngine/GameLogic/Damage/CombatFixtures.h"
#include "Tests/Support/DamageTestHarness.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;

// Beyond the combat types: a trap that a structure carries, a mine, a car bomb and a type with
// death sounds.
const char* const extraTypes = "Object Trap\n  KindOf = BOOBY_TRAP\n"
                               "  Behavior = StickyBombUpdate ModuleTag_Bomb\n  End\n"
                               "End\n"
                               "Object Mine\n  KindOf = MINE\n"
                               "  Geometry = CYLINDER\n  GeometryMajorRadius = 3\n  GeometryHeight = 1\n"
                               "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 10\n  End\n"
                               "End\n"
                               "Object CarBomb\n  KindOf = VEHICLE\n"
                               "  WeaponSet\n    Conditions = CARBOMB\n    Weapon = PRIMARY Cannon\n  End\n"
                               "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 50\n  End\n"
                               "End\n"
                               "Object Singer\n  KindOf = INFANTRY\n  SoundDie = DieSound\n  SoundDieFire = DieFire\n"
                               "  Body = DamageBody ModuleTag_Body\n  End\n"
                               "End\n";

// Loads the combat types and the extra ones, fixes who is whose enemy and starts the clock at
// frame 10. Tests place objects, damage them, and read the recording bodies, players, audio and
// client in the harness.
class ObjectDamageTest : public ::testing::Test {
protected:
    ObjectDamageTest()
    {
        // The combat definitions go first: CarBomb in the extra types names the weapon Cannon,
        // which that text does not define.
        harness.loadDefinitions(Tests::combatDefinitions());
        harness.loadDefinitions(extraTypes);
        // Players 1 (local) and 2 are enemies; 2 and 3 allies.
        for (auto [a, b, relation] : {std::tuple{1, 2, ENEMIES}, std::tuple{2, 3, ALLIES}}) {
            // A relation is set one way at a time, so the second call with the players swapped
            // makes it mutual. Players 1 and 3 are given none.
            harness.players.setRelation(a, b, relation);
            harness.players.setRelation(b, a, relation);
        }
        // The healing test counts from this frame: a claim of 5 frames made now runs to 15.
        harness.logic.setFrame(10);
    }

    // Fills in the amount, source and damage type and leaves the rest at the DamageInfo defaults.
    // Without a source the damage belongs to no object, so tests of kill credit pass the killer's
    // ID.
    DamageInfo hit(float amount, ObjectID source = INVALID_ID, int32_t type = DAMAGE_EXPLOSION)
    {
        DamageInfo damage;
        damage.in.amount = amount;
        damage.in.sourceID = source;
        damage.in.damageType = type;
        return damage;
    }

    // Takes the damage by value, so the result of hit() can be passed directly and whatever
    // attemptDamage writes into it is dropped.
    static void strike(Object* victim, DamageInfo damage) { victim->attemptDamage(damage); }

    DamageTestHarness harness;
};

// The push weakens with distance: at 50 of a radius of 100 with taper 0.5, an amount of 10 becomes
// 7.5.
TEST_F(ObjectDamageTest, ShockWavesPushGroundObjectsWithPhysicsOnly)
{
    Object* rover = harness.place("Rover", 1, {0, 0, 0});
    auto* physics = DamageTestHarness::module<Tests::PhysicsBehavior>(rover);
    DamageInfo wave = hit(1.0f);
    wave.in.shockWaveRadius = 100.0f;
    wave.in.shockWaveTaperOff = 0.5f;
    wave.in.shockWaveAmount = 10.0f;
    wave.in.shockWaveVector = {0.0f, 0.0f, 50.0f}; // s = (1 - 0.5 x 0.5) x 10
    rover->attemptDamage(wave);
    // The length is again 50, so the strength stays 7.5 and is spread along the direction (0.6,
    // 0.8): x = 4.5 and y = 6. The full 7.5 also goes upward.
    wave.in.shockWaveVector = {30.0f, 40.0f, 0.0f};
    rover->attemptDamage(wave);
    // A wave centred on the object has no direction to normalise. It must give a zero force, not
    // an invalid one, and still counts as a push.
    wave.in.shockWaveVector = {0.0f, 0.0f, 0.0f};
    rover->attemptDamage(wave);
    ASSERT_EQ(physics->forces.size(), 3u);
    EXPECT_FLOAT_EQ(physics->forces[0].z, 7.5f);
    EXPECT_FLOAT_EQ(physics->forces[0].x, 0.0f);
    EXPECT_FLOAT_EQ(physics->forces[1].x, 4.5f);
    EXPECT_FLOAT_EQ(physics->forces[1].y, 6.0f);
    EXPECT_FLOAT_EQ(physics->forces[1].z, 7.5f);
    EXPECT_EQ(physics->forces[2].x + physics->forces[2].y + physics->forces[2].z, 0.0f);

    // Airborne targets, projectiles and objects without physics are never pushed.
    rover->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET));
    // This same wave was recorded as the third force a moment ago, so an unchanged count is due to
    // the airborne status.
    rover->attemptDamage(wave);
    EXPECT_EQ(physics->forces.size(), 3u);
    Object* post = harness.place("Post", 1, {50, 0, 0});
    post->attemptDamage(wave);
    // Lacking physics removes the push but not the damage, which still reaches the body.
    EXPECT_EQ(Tests::DamageTestHarness::body(post)->received.size(), 1u);
}

// An alert needs three things together: the victim belongs to the local player, the damage is real
// harm, and it comes from another player.
TEST_F(ObjectDamageTest, OnlyHarmFromOthersRaisesTheRadarAlertOfTheLocalPlayer)
{
    Object* rover = harness.place("Rover", 1, {0, 0, 0}); // the local player's
    Object* foreign = harness.place("Rover", 2, {30, 0, 0});
    // The mask names the players behind the damage, with one bit per player: 0x0002 is 1 << 1, the
    // local player 1.
    struct Case {
        Object* victim;
        int32_t type;
        uint16_t mask;
        bool alert;
    };
    const Case cases[] = {
        {rover, DAMAGE_EXPLOSION, 0x0004, true},    {rover, DAMAGE_PENALTY, 0x0004, false},
        {rover, DAMAGE_HEALING, 0x0004, false},     {rover, DAMAGE_EXPLOSION, 0x0002, false}, // its own player
        {foreign, DAMAGE_EXPLOSION, 0x0002, false},                                           // not the local player's
    };
    for (const Case& c : cases) {
        DamageInfo damage = hit(2.0f, INVALID_ID, c.type);
        damage.in.sourcePlayerMask = c.mask;
        c.victim->attemptDamage(damage);
        // The alert travels through the queue, so nothing would be counted before it is flushed.
        harness.queue.flush();
        EXPECT_EQ(harness.client.radarAlerts.size(), c.alert ? 1u : 0u) << c.type << " " << c.mask;
        // Cleared so that a following row starts from zero and its count is its own.
        harness.client.radarAlerts.clear();
    }
}

// One healer at a time holds the claim, and a renewed heal moves its end. Five attempts are made
// and three succeed.
TEST_F(ObjectDamageTest, ASoleHealerKeepsItsClaimUntilItsEndFrame)
{
    Object* rover = harness.place("Rover", 1, {0, 0, 0});
    Object* first = harness.place("Trooper", 1, {10, 0, 0});
    Object* second = harness.place("Trooper", 1, {20, 0, 0});
    // A missing healer is refused and takes no claim, as the next call by another healer succeeds
    // in the same frame.
    EXPECT_FALSE(rover->attemptHealingFromSoleBenefactor(5.0f, nullptr, 5));
    EXPECT_TRUE(rover->attemptHealingFromSoleBenefactor(5.0f, first, 5)); // until frame 15
    harness.logic.setFrame(15);
    // Frame 15 still belongs to the claim, so the end frame is inclusive and the second healer is
    // turned away.
    EXPECT_FALSE(rover->attemptHealingFromSoleBenefactor(5.0f, second, 5));
    EXPECT_EQ(rover->getSoleHealingBenefactor(), first->getID());
    EXPECT_TRUE(rover->attemptHealingFromSoleBenefactor(5.0f, first, 5)); // renewed until 20
    // The renewal at 15 runs to 15 + 5 = 20, which makes 21 the first free frame. The benefactor
    // then reads as invalid without anyone clearing it.
    harness.logic.setFrame(21);
    EXPECT_EQ(rover->getSoleHealingBenefactor(), INVALID_ID);
    EXPECT_TRUE(rover->attemptHealingFromSoleBenefactor(5.0f, second, 5));
    const auto& heals = Tests::DamageTestHarness::body(rover)->heals;
    // The refused attempts, by no healer and by the second one too early, never reached the body.
    ASSERT_EQ(heals.size(), 3u);
    EXPECT_EQ(heals[2].in.sourceID, second->getID());
    EXPECT_EQ(heals[2].in.damageType, DAMAGE_HEALING);
    EXPECT_EQ(heals[2].in.deathType, DEATH_NONE);
}

// Sounds are recorded at once, while announcements and radar events wait for the queue to be
// flushed.
TEST_F(ObjectDamageTest, DeathPlaysItsSoundAndTellsTheLocalPlayer)
{
    // Fire death: the fire sound while the audio knows it, else the plain one.
    harness.audio.known = {"DieFire"};
    harness.place("Singer", 1, {0, 0, 0})->kill(DAMAGE_FLAME, DEATH_BURNED);
    harness.audio.known.clear();
    harness.place("Singer", 1, {10, 0, 0})->kill(DAMAGE_FLAME, DEATH_BURNED);
    // The fire sound is for burning deaths; this ordinary one uses the plain sound.
    harness.place("Singer", 1, {20, 0, 0})->kill(DAMAGE_EXPLOSION, DEATH_NORMAL);
    EXPECT_EQ(harness.audio.played, (std::vector<std::string>{"DieFire", "DieSound", "DieSound"}));
    harness.queue.flush();
    EXPECT_EQ(harness.client.announcements, (std::vector<int32_t>{39, 39, 39})); // UNITLOST
    ASSERT_EQ(harness.client.radarEvents.size(), 3u);
    EXPECT_EQ(harness.client.radarEvents[0].first, 10);
    // Announcements add up, so the first three are dropped before the next deaths are counted.
    harness.client.announcements.clear();

    // A self-kill and another player's loss give no announcement; a lost structure counting for
    // victory is BUILDINGLOST.
    Object* self = harness.place("Trooper", 1, {30, 0, 0});
    // Naming the victim's own ID as the source is what makes this a self-kill.
    strike(self, hit(1000.0f, self->getID()));
    harness.place("Trooper", 2, {40, 0, 0})->kill();
    harness.place("Post", 1, {80, 0, 0})->kill();
    harness.queue.flush();
    // Three more deaths, one announcement: the structure's.
    EXPECT_EQ(harness.client.announcements, (std::vector<int32_t>{29}));
    EXPECT_TRUE(self->testStatus(OBJECT_STATUS_DESTROYED)); // DestroyDie
    // The three singers, the self-killed trooper and the post. The unannounced self-kill still
    // counts, and player 2's trooper is on another team.
    EXPECT_EQ(harness.players.player(1).team.deadMembers.size(), 5u);
}

// The same killer first destroys an ally, then an enemy. The victim's player records the loss both
// times, while kills, skill points, bounty and experience come from the enemy alone.
TEST_F(ObjectDamageTest, OnlyEnemiesEarnKillCreditButEveryLossCounts)
{
    Object* killer = harness.place("Rover", 2, {0, 0, 0});
    Object* ally = harness.place("Trooper", 3, {10, 0, 0});
    Object* enemy = harness.place("Trooper", 1, {20, 0, 0});
    Tests::FakePlayer& killers = harness.players.player(2);

    // 1000 points are meant to kill in a single strike, so one call covers the whole death.
    strike(ally, hit(1000.0f, killer->getID()));
    EXPECT_EQ(harness.players.player(3).lost, std::vector<ObjectID>{ally->getID()});
    EXPECT_TRUE(killers.destroyedKills.empty());
    EXPECT_EQ(killers.skillPoints, 0);
    EXPECT_TRUE(killers.bounties.empty());
    EXPECT_EQ(killer->getExperienceTracker()->getCurrentExperience(), 0);

    strike(enemy, hit(1000.0f, killer->getID()));
    EXPECT_EQ(harness.players.player(1).lost, std::vector<ObjectID>{enemy->getID()});
    EXPECT_EQ(killers.destroyedKills, std::vector<ObjectID>{enemy->getID()});
    // The ally's death added nothing, so the 50 here and the 50 experience below come entirely
    // from this kill.
    EXPECT_EQ(killers.skillPoints, 50);
    EXPECT_EQ(killers.bounties, std::vector<ObjectID>{enemy->getID()});
    EXPECT_EQ(killer->getExperienceTracker()->getCurrentExperience(), 50);

    // A side that does not play counts nothing.
    harness.players.player(1).playable = false;
    strike(harness.place("Trooper", 1, {30, 0, 0}), hit(1000.0f, killer->getID()));
    // The count stays at the earlier loss, and the killer's list below does not grow either.
    EXPECT_EQ(harness.players.player(1).lost.size(), 1u);
    EXPECT_EQ(killers.destroyedKills.size(), 1u);
}

// A direct request to detonate is judged by who asks, but the death of the building is not: the
// same friendly trooper fails with the first and succeeds with the second.
TEST_F(ObjectDamageTest, ADyingBuildingSetsOffItsTrapWhoeverKillsIt)
{
    Object* post = harness.place("Post", 2, {0, 0, 0});
    post->setStatus(objectStatusBit(OBJECT_STATUS_BOOBY_TRAPPED));
    Object* trap = harness.place("Trap", 2, {12, 0, 0});
    // The producer ties the trap to its building, and the status set above marks the building as
    // trapped.
    trap->setProducer(post);
    auto* bomb = DamageTestHarness::module<Tests::StickyBombUpdate>(trap);
    Object* friendly = harness.place("Trooper", 3, {30, 0, 0});

    EXPECT_FALSE(post->detonateAttachedBoobyTraps(friendly)); // an ally of the trap's owner
    EXPECT_EQ(bomb->detonations, 0);
    strike(post, hit(100000.0f, friendly->getID()));
    // Exactly one detonation, so the earlier refusal left the trap in place and the death did not
    // set it off twice.
    EXPECT_EQ(bomb->detonations, 1);
}

// Losing the crew has two outcomes: the car bomb is killed, while an ordinary vehicle lives on
// with its experience wiped.
TEST_F(ObjectDamageTest, AnUnmannedCarBombDiesAndAnUnmannedVehicleForgetsItsExperience)
{
    Object* attacker = harness.place("Rover", 1, {0, 0, 0});
    Object* carBomb = harness.place("CarBomb", 2, {20, 0, 0});
    // A light hit that the car bomb survives, made to leave the attacker as the last one to damage
    // it. The later death names no attacker of its own, yet the kill goes to player 1.
    strike(carBomb, hit(1.0f, attacker->getID()));
    carBomb->setDisabled(DISABLED_UNMANNED);
    EXPECT_TRUE(DamageTestHarness::body(carBomb)->dead);
    EXPECT_EQ(harness.players.player(1).destroyedKills, std::vector<ObjectID>{carBomb->getID()});
    // The final damage is of another type than the explosion dealt above, so it is the death
    // caused by losing the crew.
    EXPECT_EQ(DamageTestHarness::body(carBomb)->last.in.damageType, DAMAGE_UNRESISTABLE);

    Object* rover = harness.place("Rover", 2, {40, 0, 0});
    // Gives the rover something to lose, so that the zero experience and regular level below are a
    // real change.
    rover->getExperienceTracker()->setExperienceAndLevel(250, false);
    rover->setDisabled(DISABLED_UNMANNED);
    EXPECT_EQ(rover->getVeterancyLevel(), LEVEL_REGULAR);
    EXPECT_EQ(rover->getExperienceTracker()->getCurrentExperience(), 0);
    EXPECT_FALSE(DamageTestHarness::body(rover)->dead);
}

// The mines react when the construction status is taken off, so both must already lie under the
// post at that moment.
TEST_F(ObjectDamageTest, AFinishedStructureKillsEnemyMinesAndClearsFriendlyOnes)
{
    Object* post = harness.place("Post", 1, {0, 0, 0});
    post->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
    Object* enemyMine = harness.place("Mine", 2, {5, 0, 0});
    Object* ownMine = harness.place("Mine", 1, {-5, 0, 0});
    post->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), false);
    ASSERT_EQ(DamageTestHarness::body(enemyMine)->received.size(), 1u);
    // The enemy mine goes through its body with a damage marked as a kill, whereas the friendly
    // one is destroyed without receiving any damage.
    EXPECT_TRUE(DamageTestHarness::body(enemyMine)->received[0].in.kill);
    EXPECT_TRUE(DamageTestHarness::body(ownMine)->received.empty());
    EXPECT_TRUE(ownMine->testStatus(OBJECT_STATUS_DESTROYED));
}

// Both levels come from the definitions loaded here, and the comparison is strict.
TEST_F(ObjectDamageTest, CrushingNeedsACrusherLevelAboveTheTargets)
{
    harness.loadDefinitions("Object Crusher\n  CrusherLevel = 2\nEnd\nObject Soft\n  CrushableLevel = 1\nEnd\n"
                            "Object Hard\n  CrushableLevel = 2\nEnd\n");
    Object* crusher = harness.place("Crusher", 1, {0, 0, 0});
    // Crusher level 2 is above crushable level 1.
    EXPECT_TRUE(crusher->canCrushTarget(harness.place("Soft", 2, {5, 0, 0}), 0));
    // 2 against 2 is refused, as an equal level is not enough.
    EXPECT_FALSE(crusher->canCrushTarget(harness.place("Hard", 2, {5, 0, 0}), 0));
    EXPECT_FALSE(crusher->canCrushTarget(harness.place("Soft", 2, {5, 0, 0}), 1)); // no SquishCollide
    // The levels would allow this one, as in the first check; the shared owner is what rules it
    // out.
    EXPECT_FALSE(crusher->canCrushTarget(harness.place("Soft", 1, {5, 0, 0}), 2)); // its own side
    EXPECT_FALSE(harness.place("Soft", 2, {9, 0, 0})->canCrushTarget(crusher, 2)); // no crusher level
}

} // namespace
