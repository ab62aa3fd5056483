// Behaviours that act when their object dies: the death weapon and the neutron blast.

#include "GameEngine/GameLogic/Object/Behavior/BunkerBusterBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/FireWeaponWhenDeadBehavior.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

// Loads short object and weapon definitions as text, places objects on a line, kills or damages
// one of them, then reads health, state and effects from those nearby. The module under test is
// spliced into that text, so a test differs from the next mainly in its definition lines. Two
// worlds carry the setup: one around a dying bomb, one around a hull that shoots back. Both set up
// module kinds and player relations before loading definitions, and load before placing. The
// buster tests add their own objects to the bomb world, and the last test hands the same texts to
// a save round trip instead.
const char* const BLAST_TYPES =
    "Weapon DeathBlast\n  PrimaryDamage = 25\n  PrimaryDamageRadius = 30\n  DamageType = EXPLOSION\n"
    "  RadiusDamageAffects = ALLIES ENEMIES NEUTRALS\nEnd\n"
    "Object Bystander\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Soldier\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Jeep\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 2\n  End\nEnd\n"
    "Object Drone\n  KindOf = VEHICLE DRONE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Plane\n  KindOf = VEHICLE AIRCRAFT\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n";

// The module text goes in before the closing End of the object, so it must be whole behaviour
// blocks, each with its own End and newline. An empty string gives a bomb without any behaviour.
std::string bomb(const std::string& module)
{
    return "Object Bomb\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n  End\n" +
           module + "End\n";
}

// The constructor's order matters: kinds, upgrade and relations come first, then the definitions,
// then the bomb that needs them. The bomb belongs to player 1 and stands at the origin, so another
// object's x is also its distance from the blast.
struct DeathWorld {
    explicit DeathWorld(const std::string& module)
    {
        Tests::useLogicModuleKinds(harness.modules);
        // Added before the definitions are loaded, because a module's TriggeredBy line can name
        // this upgrade.
        upgrade = harness.upgrades.addUpgrade("Upgrade_Armed");
        // The relation is set once for each direction. DeathBlast lists allies, enemies and
        // neutrals, but the reaction weapons list ENEMIES alone.
        harness.players.setRelation(1, 2, ENEMIES);
        harness.players.setRelation(2, 1, ENEMIES);
        harness.loadDefinitions(BLAST_TYPES + bomb(module));
        source = harness.place("Bomb", 1, {});
    }
    // Static, so the reaction world can use it too; the object must have a body module.
    static float health(const Object* object) { return object->getBodyModule()->getHealth(); }
    DamageTestHarness harness;
    UpgradeMaskType upgrade;
    Object* source = nullptr;
};

// Each row changes one thing: the upgrade, StartsActive, or the list of accepted deaths. NONE
// +CRUSHED starts from an empty list and adds one type, so a normal death is refused even though
// the weapon is switched on.
TEST(DamageTriggeredBehaviorsTest, TheDeathWeaponFiresOnlyOnceSwitchedOnAndForAcceptedDeaths)
{
    struct Case {
        const char* lines;
        bool upgraded;
        int32_t deathType;
        bool fires;
    };
    const Case cases[] = {
        {"", false, DEATH_NORMAL, false},
        {"", true, DEATH_NORMAL, true},
        {"    StartsActive = Yes\n", false, DEATH_NORMAL, true},
        {"    StartsActive = Yes\n    DeathTypes = NONE +CRUSHED\n", false, DEATH_NORMAL, false},
        {"    StartsActive = Yes\n    DeathTypes = NONE +CRUSHED\n", false, DEATH_CRUSHED, true},
    };
    // The kill uses up the bomb and the blast hurts the bystander, so each row gets a world of its
    // own.
    for (const Case& test : cases) {
        DeathWorld world(
            std::string("  Behavior = FireWeaponWhenDeadBehavior ModuleTag_Death\n    DeathWeapon = DeathBlast\n"
                        "    TriggeredBy = Upgrade_Armed\n") +
            test.lines + "  End\n");
        // 10 away, well inside the blast radius of 30, so a missing wound means the weapon stayed
        // silent. A shot of 25 would take the health from 100 to 75.
        Object* bystander = world.harness.place("Bystander", 2, {10.0f, 0.0f, 0.0f});
        // The upgrade has to arrive before the kill, since the behaviour acts at the moment of
        // death.
        if (test.upgraded)
            world.source->giveUpgrade(world.upgrade);
        world.source->kill(DAMAGE_UNRESISTABLE, test.deathType);
        EXPECT_EQ(DeathWorld::health(bystander) < 100.0f, test.fires) << test.lines << " upgraded " << test.upgraded;
    }
}

// The blast radius is 50. Soldier, jeep, drone and plane stand at 10 to 25, so the drone and the
// plane must be spared for something other than distance, while the far soldier at 80 checks the
// radius itself.
TEST(DamageTriggeredBehaviorsTest, TheNeutronBlastKillsCrewsAndLeavesNeutralUnmannedHulks)
{
    DeathWorld world(
        "  Behavior = NeutronBlastBehavior ModuleTag_Blast\n    BlastRadius = 50\n    AffectAirborne = No\n  End\n");
    Object* soldier = world.harness.place("Soldier", 2, {10.0f, 0.0f, 0.0f});
    Object* jeep = world.harness.place("Jeep", 2, {20.0f, 0.0f, 0.0f});
    Object* passenger = world.harness.place("Soldier", 2, {20.0f, 0.0f, 0.0f});
    // Placed on the jeep's own spot and then taken inside, so his death shows that the blast
    // reaches people in a vehicle and not just those on the ground.
    jeep->getContain()->addToContain(passenger);
    Object* drone = world.harness.place("Drone", 2, {25.0f, 0.0f, 0.0f});
    Object* plane = world.harness.place("Plane", 2, {15.0f, 0.0f, 0.0f});
    Object* farSoldier = world.harness.place("Soldier", 2, {80.0f, 0.0f, 0.0f});
    world.source->kill();

    EXPECT_TRUE(soldier->isEffectivelyDead());
    EXPECT_TRUE(passenger->isEffectivelyDead());
    EXPECT_FALSE(jeep->isEffectivelyDead());
    // The jeep has to survive and still change: disabled as unmanned, and handed from player 2 to
    // player 0.
    EXPECT_TRUE(jeep->isDisabledByType(DISABLED_UNMANNED));
    EXPECT_EQ(jeep->getControllingPlayer(), &world.harness.players.player(0)) << "the hulk is neutral";
    // Three checks for each spared object, because a vehicle could stay alive and yet lose its
    // crew or its owner.
    for (const Object* spared : {drone, plane, farSoldier}) {
        EXPECT_FALSE(spared->isDisabledByType(DISABLED_UNMANNED)) << spared->getTemplate()->getName().str();
        EXPECT_FALSE(spared->isEffectivelyDead()) << spared->getTemplate()->getName().str();
        EXPECT_EQ(spared->getControllingPlayer(), &world.harness.players.player(2));
    }
}

// Reaction weapons of 1 (pristine) and 2 (damaged) damage that wait a second between shots.
const char* const REACTION_WEAPONS =
    "Weapon Spark\n  PrimaryDamage = 1\n  PrimaryDamageRadius = 20\n  DamageType = EXPLOSION\n"
    "  RadiusDamageAffects = ENEMIES\n  DelayBetweenShots = 1000\nEnd\n"
    "Weapon Flare\n  PrimaryDamage = 2\n  PrimaryDamageRadius = 20\n  DamageType = EXPLOSION\n"
    "  RadiusDamageAffects = ENEMIES\n  DelayBetweenShots = 1000\nEnd\n";

// StartsActive makes the upgrade step unnecessary. A hit must be SMALL_ARMS and reach 50 to be
// answered, and the hull's damage state picks between Spark and Flare.
const char* const REACTING_MODULE =
    "  Behavior = FireWeaponWhenDamagedBehavior ModuleTag_React\n    StartsActive = Yes\n"
    "    ReactionWeaponPristine = Spark\n    ReactionWeaponDamaged = Flare\n    DamageTypes = NONE +SMALL_ARMS\n"
    "    DamageAmount = 50\n  End\n";

// The hull has 1000 health so that several hits of 50 to 80 leave it pristine. The enemy stands 5
// away, inside the weapons' radius of 20, and its loss tells which weapon fired: 1 for Spark, 2
// for Flare, 0 for none.
struct ReactionWorld {
    ReactionWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.players.setRelation(1, 2, ENEMIES);
        harness.players.setRelation(2, 1, ENEMIES);
        harness.loadDefinitions(std::string(BLAST_TYPES) + REACTION_WEAPONS +
                                "Object Hull\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n"
                                "    InitialHealth = 1000\n  End\n" +
                                REACTING_MODULE + "End\n");
        hull = harness.place("Hull", 1, {});
        enemy = harness.place("Bystander", 2, {5.0f, 0.0f, 0.0f});
    }
    // What the enemy beside the hull lost to the hit's answer.
    float answerTo(float amount, int32_t type = DAMAGE_SMALL_ARMS)
    {
        // Health is read just before and just after the hit with no frame run between, so the
        // answer has to come from within attemptDamage itself.
        const float before = DeathWorld::health(enemy);
        DamageInfo hit;
        hit.in.damageType = type;
        hit.in.amount = amount;
        hull->attemptDamage(hit);
        return before - DeathWorld::health(enemy);
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    DamageTestHarness harness;
    Object* hull = nullptr;
    Object* enemy = nullptr;
};

// The steps share one world and build on each other. The hull has no armor entry, so the hits
// count in full: 49, 80, 50 and 50 bring it from 1000 to 771, still pristine.
TEST(DamageTriggeredBehaviorsTest, AReactionNeedsItsAmountAfterArmorAndItsTypeAndAReadyWeapon)
{
    ReactionWorld world;
    EXPECT_EQ(world.answerTo(49.0f), 0.0f) << "49 is below the amount";
    EXPECT_EQ(world.answerTo(80.0f, DAMAGE_EXPLOSION), 0.0f) << "a type not listed";
    EXPECT_EQ(world.answerTo(50.0f), 1.0f) << "the pristine weapon";
    EXPECT_EQ(world.answerTo(50.0f), 0.0f) << "the weapon is waiting for its next shot";
    // The weapon's 1000 ms wait is 30 frames at 30 frames per second, so 40 frames outlast it.
    world.run(40);
    // One Spark took 100 to 99. Had the hit during the wait been stored, a second shot would have
    // left 98.
    EXPECT_EQ(DeathWorld::health(world.enemy), 99.0f) << "the hit during the wait was not kept";

    DamageInfo hurt;
    // Not a listed type, so this hit draws no answer of its own. It takes the hull from 771 to
    // 271, which the assertion below confirms as the damaged state.
    hurt.in.damageType = DAMAGE_UNRESISTABLE;
    hurt.in.amount = 500.0f;
    world.hull->attemptDamage(hurt);
    ASSERT_EQ(world.hull->getBodyModule()->getDamageState(), BODY_DAMAGED);
    EXPECT_EQ(world.answerTo(60.0f), 2.0f) << "the damaged state fires its own weapon";
}

// Loaded after BLAST_TYPES, since the shock wave names DeathBlast. The buster gets an AI because
// its behaviour takes the target from the AI's current victim.
const char* const BUSTER =
    "Object Buster\n  KindOf = PROJECTILE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n"
    "    InitialHealth = 10\n  End\n  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
    "  Behavior = BunkerBusterBehavior ModuleTag_Bust\n    CrashThroughBunkerFX = FX_Crash\n"
    "    CrashThroughBunkerFXFrequency = 133\n    DetonationFX = FX_Bust\n    ShockwaveWeaponTemplate = DeathBlast\n"
    "  End\nEnd\n"
    "Object Bunker\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n"
    "    InitialHealth = 500\n  End\n  Behavior = GarrisonContain ModuleTag_Contain\n    ContainMax = 5\n  End\nEnd\n";

// The buster is never given a victim, so its own position has to serve for the bust. The occupied
// bunker at 60 checks that a bunker nobody aimed at keeps its occupant.
TEST(DamageTriggeredBehaviorsTest, ABusterWithoutATargetBustsAtItselfAndCrashesThroughInItsRhythm)
{
    Tests::NamedFXLists fx; // before the definitions name effects
    DeathWorld world("");
    world.harness.loadDefinitions(BUSTER);
    Object* buster = world.harness.place("Buster", 1, {});
    Object* enemy = world.harness.place("Bystander", 2, {10.0f, 0.0f, 0.0f});
    Object* bunker = world.harness.place("Bunker", 2, {60.0f, 0.0f, 0.0f});
    Object* occupant = world.harness.place("Soldier", 2, {60.0f, 0.0f, 0.0f});
    bunker->getContain()->addToContain(occupant);
    // This status is what lets the crash-through effect play while the buster is still alive.
    buster->setStatus(objectStatusBit(OBJECT_STATUS_KILLING_SELF));

    std::vector<uint32_t> crashFrames;
    for (int frame = 0; frame < 12; ++frame) {
        // Read before runFrame, which moves the counter on, so the list holds the frame in which
        // the effect was started.
        const uint32_t running = world.harness.frame();
        world.harness.runFrame();
        world.harness.queue.flush();
        if (!world.harness.client.effects.empty())
            crashFrames.push_back(running);
        // Emptied on each pass so that an effect counts for one frame alone. It also leaves the
        // list empty for the kill below, where exactly one bust is expected.
        world.harness.client.effects.clear();
    }
    // 133 ms at 30 frames per second is 3.99, which makes 4 frames; the next effect would be due
    // at 13, past the loop's end.
    EXPECT_EQ(crashFrames, (std::vector<uint32_t>{1, 5, 9})) << "a 4-frame rhythm";

    const ObjectID busterId = buster->getID();
    buster->kill();
    world.harness.queue.flush();
    ASSERT_EQ(world.harness.client.effects.size(), 1u);
    EXPECT_EQ(world.harness.client.effects[0].object, busterId) << "the bust plays at the buster";
    EXPECT_LT(DeathWorld::health(enemy), 100.0f) << "the shock wave starts at the buster";
    EXPECT_FALSE(occupant->isEffectivelyDead());
}

// The victim is changed between two direct update calls, so the test decides exactly what each
// update sees. The first sight of the bunker must stick, as the bust is played and the occupants
// are killed by that stored id.
TEST(DamageTriggeredBehaviorsTest, ABusterKillsTheOccupantsOfTheBunkerItWasSentAtAndBustsThere)
{
    Tests::NamedFXLists fx;
    DeathWorld world("");
    world.harness.loadDefinitions(BUSTER);
    Object* buster = world.harness.place("Buster", 1, {});
    Object* bunker = world.harness.place("Bunker", 2, {60.0f, 0.0f, 0.0f});
    Object* occupant = world.harness.place("Soldier", 2, {60.0f, 0.0f, 0.0f});
    bunker->getContain()->addToContain(occupant);
    // The buster's AI attacks the bunker when its update looks, then another target.
    DamageTestHarness::module<AIUpdate>(buster)->setCurrentVictim(bunker);
    DamageTestHarness::module<BunkerBusterBehavior>(buster)->update();
    DamageTestHarness::module<AIUpdate>(buster)->setCurrentVictim(
        world.harness.place("Bystander", 2, {90.0f, 0.0f, 0.0f}));
    DamageTestHarness::module<BunkerBusterBehavior>(buster)->update();
    ASSERT_EQ(DamageTestHarness::module<BunkerBusterBehavior>(buster)->getVictimID(), bunker->getID())
        << "the first target is kept";

    world.harness.queue.flush();
    // The flush brings pending effects into the list and the clear then drops them. In the other
    // order they would turn up after the kill and spoil the count of one.
    world.harness.client.effects.clear();
    buster->kill();
    world.harness.queue.flush();
    EXPECT_TRUE(occupant->isEffectivelyDead());
    ASSERT_EQ(world.harness.client.effects.size(), 1u);
    EXPECT_EQ(world.harness.client.effects[0].object, bunker->getID()) << "the bust plays at the bunker";
}

// The three bomb modules share one tag, so a single lookup by type name and tag serves them all.
// The reaction weapons are in each text because the last module names Spark and Flare.
TEST(DamageTriggeredBehaviorsTest, DeathBehavioursSaveRoundTripOnTheBench)
{
    for (const char* module :
         {"  Behavior = FireWeaponWhenDeadBehavior ModuleTag_Module\n    StartsActive = Yes\n  End\n",
          "  Behavior = NeutronBlastBehavior ModuleTag_Module\n  End\n",
          "  Behavior = FireWeaponWhenDamagedBehavior ModuleTag_Module\n    StartsActive = Yes\n"
          "    ContinuousWeaponPristine = Spark\n    ReactionWeaponPristine = Flare\n  End\n"}) {
        Tests::ModuleBenchCase bench;
        bench.definitions = std::string(BLAST_TYPES) + REACTION_WEAPONS + bomb(module);
        bench.typeName = "Bomb";
        bench.moduleTag = "ModuleTag_Module";
        Tests::checkSaveRoundTrip(bench);
    }
    Tests::ModuleBenchCase buster;
    buster.definitions = std::string(BLAST_TYPES) + BUSTER;
    buster.typeName = "Buster";
    buster.moduleTag = "ModuleTag_Bust";
    // Must exist before the round trip loads the buster's definitions, which name effects.
    Tests::NamedFXLists fx; // the buster's effects
    Tests::checkSaveRoundTrip(buster);
}

} // namespace
