// The bodies: the active body's damage steps and health rules, the variants, their data and saves.

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/GameLogic/Object/Body/ActiveBody.h"
#include "GameEngine/GameLogic/Object/Body/HighlanderBody.h"
#include "GameEngine/GameLogic/Object/Body/InactiveBody.h"
#include "GameEngine/GameLogic/Object/Body/StructureBody.h"
#include "GameEngine/GameLogic/Object/Body/UndeadBody.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/BodyTestModules.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleTypes.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <sstream>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

using Tests::DamageTestHarness;

// A unit of the given body entry ("ActiveBody\n    MaxHealth = 100 ...").
std::string unitWithBody(const char* type, const std::string& body, const char* kinds = "VEHICLE")
{
    // The body text must end in a newline, because the "End" that closes the Body entry is
    // appended straight after it. The second "End" closes the Object.
    return std::string("Object ") + type + "\n  KindOf = " + kinds + "\n  Body = " + body + "  End\nEnd\n";
}

// One fresh game world with the body test modules registered. The tests build one per case, so
// health, flags and random numbers from one case cannot reach the next.
struct BodyWorld {
    BodyWorld()
    {
        // The module kinds are registered before a definition is loaded, since the texts name test
        // modules such as TestContain or CountingDie that the loader has to find.
        Tests::useLogicModuleKinds(harness.modules);
        Tests::registerBodyTestModules(harness.modules);
    }
    // Defines the type under the fixed name "Unit" and places one for player 0 at the origin. A
    // test can place further objects of "Unit" afterwards, as the retaliation test does for its
    // attacker.
    Object* make(const std::string& body, const char* kinds = "VEHICLE")
    {
        harness.load(unitWithBody("Unit", body, kinds));
        return harness.place("Unit", 0, {});
    }
    DamageTestHarness harness;
};

// Fills only the input half. attemptDamage writes its results into the out half of the same
// struct, and a test that needs an attacker sets in.sourceID itself.
DamageInfo damageOf(int32_t type, float amount, bool kill = false)
{
    DamageInfo damage;
    damage.in.damageType = type;
    damage.in.amount = amount;
    damage.in.kill = kill;
    return damage;
}

// A fragment for unitWithBody: the first line completes its "Body = " and the last newline lets
// the closing "End" start a line of its own.
const char* const HEALTH_100 = "ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n";

TEST(ActiveBodyTest, DamageStepsAsATable)
{
    // The health and dealt columns are the values expected after a single hit on a body that
    // starts at 100 of 100.
    struct Case {
        const char* name;
        DamageInfo damage;
        bool indestructible;
        float health;
        float dealt;
    };
    // The output is preset to 7, a value that a 30 point hit on this body would not produce.
    // Finding 7 afterwards shows that the field was not written, where a 0 could also mean it was
    // reset.
    DamageInfo untouched = damageOf(DAMAGE_EXPLOSION, 30.0f);
    untouched.out.actualDamageDealt = 7.0f; // an indestructible body leaves even the output alone
    // The kill row carries amount 0 and still expects 100 dealt, because a kill takes the whole
    // remaining health. The negative row expects 0 dealt and no rise above 100, so healing cannot
    // come in through an ordinary damage type.
    const Case cases[] = {
        {"kill flag with amount 0 kills", damageOf(DAMAGE_EXPLOSION, 0.0f, true), false, 0.0f, 100.0f},
        {"indestructible", untouched, true, 100.0f, 7.0f},
        {"negative amount does not heal", damageOf(DAMAGE_EXPLOSION, -20.0f), false, 100.0f, 0.0f},
        {"subdual against cap 0 changes nothing", damageOf(32, 500.0f), false, 100.0f, 0.0f},
        {"plain damage", damageOf(DAMAGE_EXPLOSION, 30.0f), false, 70.0f, 30.0f},
    };
    for (const Case& test : cases) {
        BodyWorld world;
        Object* unit = world.make(HEALTH_100);
        BodyModuleInterface* body = unit->getBodyModule();
        ASSERT_NE(dynamic_cast<ActiveBody*>(body), nullptr);
        body->setIndestructible(test.indestructible);
        // The table is const and attemptDamage writes to the struct it gets, so each case works on
        // a copy.
        DamageInfo damage = test.damage;
        unit->attemptDamage(damage);
        EXPECT_EQ(body->getHealth(), test.health) << test.name;
        EXPECT_EQ(damage.out.actualDamageDealt, test.dealt) << test.name;
        EXPECT_EQ(body->getSubdualDamage(), 0.0f) << test.name;
        // Death must agree with the health column: only the kill row ends at 0, so it alone
        // expects a dead unit.
        EXPECT_EQ(unit->isEffectivelyDead(), test.health <= 0.0f) << test.name;
    }
}

// With no fields given, maximum and current health are both 0, so each ratio of the two would be 0
// / 0. The test walks the three places where that division could matter: the damage state, a
// change of maximum and a hit.
TEST(ActiveBodyTest, AMaximumOfZeroGivesNoNaN)
{
    BodyWorld world;
    Object* unit = world.make("ActiveBody ModuleTag_Body\n");
    BodyModuleInterface* body = unit->getBodyModule();
    // A body without a maximum has no usable health ratio and counts as the worst state.
    EXPECT_EQ(body->getDamageState(), BODY_RUBBLE);
    // Keeping the ratio means scaling health by new over old maximum, here 50 / 0. Taken literally
    // that is infinity times 0, which is NaN, so a zero maximum needs its own path and health
    // stays 0.
    body->setMaxHealth(50.0f, PRESERVE_RATIO);
    EXPECT_FALSE(std::isnan(body->getHealth()));
    EXPECT_EQ(body->getHealth(), 0.0f);
    DamageInfo damage = damageOf(DAMAGE_EXPLOSION, 10.0f);
    unit->attemptDamage(damage);
    // A NaN would pass unnoticed through later comparisons, since each ordered comparison with it
    // is false. It is therefore tested for directly.
    EXPECT_FALSE(std::isnan(body->getHealth()));
}

// Subdual damage is kept in a store apart from health. The test fills it, heals it by far more
// than it holds, then fills it again to see whether the surplus healing was remembered.
TEST(ActiveBodyTest, SubdualHealingStopsAtZeroAndNeverLowersHealth)
{
    BodyWorld world;
    Object* unit = world.make("ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n"
                              "    SubdualDamageCap = 150\n");
    BodyModuleInterface* body = unit->getBodyModule();
    // 120 lies between the health of 100 and the cap of 150: enough to subdue the unit, yet stored
    // without being cut by the cap.
    DamageInfo subdual = damageOf(DAMAGE_SUBDUAL_UNRESISTABLE, 120.0f);
    unit->attemptDamage(subdual);
    EXPECT_EQ(body->getSubdualDamage(), 120.0f);
    EXPECT_TRUE(unit->isDisabledByType(DISABLED_SUBDUED));
    // Subduing disables the unit but takes no health.
    EXPECT_EQ(body->getHealth(), 100.0f);
    // A negative amount of a subdual type heals the store. 500 against 120 overshoots by 380.
    DamageInfo heal = damageOf(DAMAGE_SUBDUAL_UNRESISTABLE, -500.0f);
    unit->attemptDamage(heal);
    // Without a floor at 0 the store would stand at -380, and the next hit of 30 would leave -350
    // instead of 30.
    EXPECT_EQ(body->getSubdualDamage(), 0.0f);
    EXPECT_FALSE(unit->isDisabledByType(DISABLED_SUBDUED));
    // The next attack counts in full.
    DamageInfo again = damageOf(DAMAGE_SUBDUAL_UNRESISTABLE, 30.0f);
    unit->attemptDamage(again);
    EXPECT_EQ(body->getSubdualDamage(), 30.0f);
}

TEST(ActiveBodyTest, ForcedStateAndVeterancyKeepTheRatio)
{
    BodyWorld world;
    // Only the elite bonus is set, and the test moves between levels 0 and 2, where this factor
    // applies.
    world.harness.globalData.healthBonusElite = 1.2f;
    Object* unit = world.make(HEALTH_100);
    BodyModuleInterface* body = unit->getBodyModule();
    // Forcing a state moves health to match it, so that state and health do not contradict each
    // other. DAMAGED begins at half, and one point below that is 49.
    body->setDamageState(BODY_DAMAGED);
    EXPECT_EQ(body->getHealth(), 0.5f * 100.0f - 1.0f);
    EXPECT_EQ(body->getDamageState(), BODY_DAMAGED);
    // The maximum grows from 100 to 120 and health by the same factor, from 49 to 58.8, so the
    // unit stays at 49 percent and in the same damage state. The armour flag for the level is
    // switched along with it.
    body->onVeterancyLevelChanged(0, 2, false);
    EXPECT_FLOAT_EQ(body->getMaxHealth(), 120.0f);
    EXPECT_FLOAT_EQ(body->getHealth(), 49.0f * 1.2f);
    EXPECT_TRUE(body->testArmorSetFlag(1));
    // The way back divides by the same factor. Health returns to 49, so promoting and demoting a
    // unit in turn neither heals nor hurts it.
    body->onVeterancyLevelChanged(2, 0, false);
    EXPECT_FLOAT_EQ(body->getMaxHealth(), 100.0f);
    EXPECT_FLOAT_EQ(body->getHealth(), 49.0f);
    EXPECT_FALSE(body->testArmorSetFlag(1));
}

// A promotion can change what the control bar shows, but only when the bar shows the unit itself
// or the container it sits in. The cases vary the selection, the direction of the change and the
// feedback flag.
TEST(ActiveBodyTest, APromotionWithFeedbackMarksTheControlBarShowingTheUnit)
{
    struct Case {
        const char* name;
        int32_t from;
        int32_t to;
        bool feedback;
        bool selectUnit;      // the unit is the first selected object
        bool selectContainer; // its container is the only selected object
        int dirty;
    };
    // The first row is the base case. The last two keep the unit selected and change only the
    // feedback or the direction, so a 0 there cannot come from the selection.
    const Case cases[] = {
        {"selected unit promoted", 0, 1, true, true, false, 1},
        {"unit inside the selected container", 0, 2, true, false, true, 1},
        {"unselected unit", 0, 1, true, false, false, 0},
        {"without feedback", 0, 1, false, true, false, 0},
        {"demotion", 2, 1, true, true, false, 0},
    };
    for (const Case& test : cases) {
        BodyWorld world;
        world.harness.load("Object Bunker\n  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n" +
                           unitWithBody("Unit", HEALTH_100));
        Object* unit = world.harness.place("Unit", 0, {});
        Object* bunker = world.harness.place("Bunker", 0, {});
        // The unit is inside the bunker in each case, so the "unselected unit" row also covers a
        // contained unit whose container is not selected.
        unit->friend_setContainedBy(bunker);
        if (test.selectUnit)
            world.harness.client.selected = {unit->getID(), bunker->getID()};
        if (test.selectContainer)
            world.harness.client.selected = {bunker->getID()};
        unit->getBodyModule()->onVeterancyLevelChanged(test.from, test.to, test.feedback);
        // The work for the client waits in the queue, so the count is read only after a flush.
        world.harness.queue.flush();
        EXPECT_EQ(world.harness.client.controlBarDirty, test.dirty) << test.name;
        // The link was set on the unit directly, so it is taken back the same way before the world
        // and its objects go.
        unit->friend_setContainedBy(nullptr);
    }
}

// The client makes the systems of each bone group from the request the body queues; the logic
// keeps no id of them.
TEST(ActiveBodyTest, BodyParticleSystemsAreMadeByTheClientOnTheDamageBones)
{
    BodyWorld world;
    GlobalData& global = world.harness.globalData;
    // A prefix picks the bones of a group, a system name picks the template and a maximum limits
    // how many bones are used. Medium fire gets a system but no bones of its own, so it can appear
    // only on bones of another group.
    global.autoFireParticleSmallPrefix = "FireS";
    global.autoFireParticleSmallSystem = "SmallFire";
    global.autoFireParticleSmallMax = 2;
    global.autoFireParticleMediumSystem = "MediumFire";
    global.autoSmokeParticleSmallPrefix = "Smoke";
    // This template is missing from the recorder's list below. The smoke group has a matching bone
    // and room for five, so only the unknown name can keep smoke away.
    global.autoSmokeParticleSmallSystem = "NoSuchSmoke";
    global.autoSmokeParticleSmallMax = 5;
    // Each bone gets its own x position, which later serves as its identity when the recorded
    // systems are compared.
    const auto bone = [](const char* name, float x) {
        Matrix3D transform;
        transform.Set_Translation({x, 0.0f, 0.0f});
        return BoneTable::Bone{name, transform};
    };
    BoneTable bones;
    bones.addState(
        {"Unit", {}, {bone("FireS01", 1), bone("FireS02", 2), bone("FireS03", 3), bone("Smoke01", 9)}, {}, {}});
    // The global points at a local table, so it has to be cleared before this function returns.
    // Otherwise it would dangle into later tests.
    TheBoneSource = &bones;
    Tests::RecordingBodyParticles particles;
    particles.templates = {"SmallFire", "MediumFire"};
    Object* unit = world.make(HEALTH_100);
    const ObjectID id = unit->getID();
    // A multiset keeps two systems made on the same bone as two entries, so doubled systems show
    // up in the size instead of being merged.
    const auto systemsOf = [&] {
        std::multiset<std::pair<std::string, float>> found;
        for (const auto& system : particles.systems[id])
            found.insert({system.templateName, system.position.x});
        return found;
    };

    // 60 of 100 leaves 40, below half and above a tenth, which is the DAMAGED state.
    DamageInfo damage = damageOf(DAMAGE_EXPLOSION, 60.0f); // to DAMAGED
    unit->attemptDamage(damage);
    EXPECT_TRUE(particles.systems.empty()); // nothing runs before the queue's flush
    world.harness.queue.flush();
    const auto plain = systemsOf();
    ASSERT_EQ(plain.size(), 2u); // two of the three fire bones, each once; no smoke template
    // The plain set drops duplicates. Two entries in both the multiset and the set mean two
    // different bones. Which two of the three is left open.
    const std::set<std::pair<std::string, float>> distinct(plain.begin(), plain.end());
    EXPECT_EQ(distinct.size(), 2u);
    for (const auto& [name, x] : plain)
        EXPECT_EQ(name, "SmallFire");

    // Aflame: the small-fire bones take medium fire, twice as many; the smoke bones small fire.
    unit->setStatus(objectStatusBit(OBJECT_STATUS_AFLAME));
    unit->getBodyModule()->setAflame(true);
    world.harness.queue.flush();
    // Twice the small-fire maximum of 2 allows 4 systems, but there are only three bones, so each
    // gets one. The single smoke bone at x = 9 now carries small fire, which has a known template.
    EXPECT_EQ(systemsOf(), (std::multiset<std::pair<std::string, float>>{
                               {"MediumFire", 1.0f}, {"MediumFire", 2.0f}, {"MediumFire", 3.0f}, {"SmallFire", 9.0f}}));
    // Each request clears the object's earlier systems before making new ones. The first request
    // counts too, although nothing was there to clear.
    EXPECT_EQ(particles.removals[id], 2);

    // Destroying takes a logic frame to finish, and the removal then travels to the client through
    // the queue. Both steps are needed before the recorder can be checked.
    world.harness.logic.destroyObject(unit);
    world.harness.runFrame();
    world.harness.queue.flush();
    EXPECT_EQ(particles.systems.count(id), 0u);
    EXPECT_EQ(particles.removals[id], 3);
    // Pairs with the assignment above: the table ends with this scope.
    TheBoneSource = nullptr;
}

// A sample rover shot by another's cannon until it dies: its health and damage state after each
// hit, and how often its death ran. `changes` counts the requests its drawable got that set a
// damage-state condition.
std::vector<std::string> sampleRoverUnderFire(bool drawables, int* changes)
{
    SpecialPowerStore powers; // the power the sample workshop holds, by name
    BodyWorld world;
    world.harness.loadDefinitions("SpecialPower SuperweaponSampleAirDrop\nEnd\n");
    // The units' AI, locomotors and death modules are left out: the harness moves nothing, the target
    // stays as it died, and only the bodies matter.
    const bool loaded = Tests::loadSampleTypesWithoutAI(
        world.harness, {"Armor.ini", "Weapon.ini", "Object/SampleStructures.ini", "Object/SampleUnits.ini"});
    // A plain EXPECT, because the fatal ASSERT macros can only be used in functions returning
    // void. The empty log returned below then also fails the caller's comparison.
    EXPECT_TRUE(loaded) << "ORVANE_SOURCE_DIR is not set";
    if (!loaded)
        return {};
    // A relation holds in one direction only, so enmity between the two players is set from both
    // sides.
    world.harness.players.setRelation(1, 2, ENEMIES);
    world.harness.players.setRelation(2, 1, ENEMIES);
    // The client hook is taken away only while the rovers are placed, which leaves them without
    // drawables. It is put back before the shooting, so the rest of the run is the same in both
    // modes.
    ThingClientInterface* client = TheThingClient;
    if (!drawables)
        TheThingClient = nullptr;
    Object* shooter = world.harness.place("SampleRover", 1, {0, 0, 0});
    Object* target = world.harness.place("SampleRover", 2, {100, 0, 0});
    TheThingClient = client;

    std::vector<std::string> log;
    BodyModuleInterface* body = target->getBodyModule();
    float health = body->getHealth();
    // The limit ends the loop if the target does not die, for example when the cannon does not
    // fire. The test then fails on its log instead of hanging.
    for (int frame = 0; frame < 3000 && !target->isEffectivelyDead(); ++frame) {
        Weapon* cannon = shooter->getWeaponSet()->getCurrentWeapon();
        // Firing is tried each frame, but only a ready weapon shoots, so the weapon's own reload
        // time sets the pace.
        if (cannon != nullptr && cannon->getStatus() == READY_TO_FIRE)
            cannon->fireWeapon(shooter, target, nullptr);
        world.harness.runCombatFrame();
        // Only a change of health is logged, so frames without a hit leave no entry. Two hits
        // landing in one frame would give a single entry.
        if (body->getHealth() != health) {
            health = body->getHealth();
            log.push_back("health " + std::to_string(static_cast<int>(health)) + " state " +
                          BodyDamageTypeNames[body->getDamageState()]);
        }
    }
    world.harness.queue.flush();
    const auto& untracked = world.harness.client.radarUntracked;
    // An object is dropped from the radar when it dies, so the number of times the target's ID was
    // untracked tells how often its death ran.
    log.push_back("deaths " + std::to_string(std::count(untracked.begin(), untracked.end(), target->getID())));
    *changes = 0;
    // The conditions are stored as 64 bit words: the word is bit / 64 and the place in it bit %
    // 64. Bit 70, for instance, is place 6 of word 1. Names are looked up, so the test does not
    // depend on bit numbers.
    const auto setsDamageBit = [](const DrawableRequest& request) {
        for (const char* name : {"DAMAGED", "REALLYDAMAGED", "RUBBLE"}) {
            const int bit = ModelConditionFlags::bitOf(name);
            if ((request.setConditions[bit / 64] >> (bit % 64)) & 1u)
                return true;
        }
        return false;
    };
    // Without a drawable there are no requests to count and the result stays 0.
    if (Drawable* drawable = target->getDrawable())
        for (const DrawableRequest& request : Tests::RecordingClient::fromHandle(drawable)->requests)
            *changes += request.kind == DrawableRequest::CHANGE_MODEL_CONDITIONS && setsDamageBit(request) ? 1 : 0;
    return log;
}

TEST(ActiveBodyTest, SampleRoverUnderFireLogsEachStateOnce)
{
    // 40 a hit through the sample vehicle armour against 400: damaged at half, really damaged at a
    // tenth, rubble at 0.
    std::vector<std::string> expected;
    // The thresholds belong to the worse state: hit 5 leaves 200, exactly half, and is already
    // DAMAGED, and hit 9 leaves 40, exactly a tenth, and is REALLYDAMAGED. Hit 4 with 240 is the
    // last PRISTINE one.
    for (int hit = 1; hit <= 10; ++hit) {
        const char* state = hit < 5 ? "PRISTINE" : hit < 9 ? "DAMAGED" : hit < 10 ? "REALLYDAMAGED" : "RUBBLE";
        expected.push_back("health " + std::to_string(400 - 40 * hit) + " state " + state);
    }
    expected.push_back("deaths 1");
    int withDrawableChanges = 0;
    int withoutDrawableChanges = 0;
    // Both runs are compared with the same log, so the logic must come out the same whether or not
    // anything is drawn.
    EXPECT_EQ(sampleRoverUnderFire(true, &withDrawableChanges), expected);
    EXPECT_EQ(sampleRoverUnderFire(false, &withoutDrawableChanges), expected);
    EXPECT_EQ(withDrawableChanges, 3); // one condition change for each new damage state
    EXPECT_EQ(withoutDrawableChanges, 0);
}

// A hit from an enemy asks a human player's idle units nearby to retaliate.
TEST(ActiveBodyTest, AHumanPlayersIdleUnitsNearbyRetaliateAgainstAnEnemyAttacker)
{
    // victimKinds comes last and has a default, so only the row about a damaged drone has to name
    // it.
    struct Case {
        const char* name;
        const char* helperKinds;
        bool helperIdle;
        PlayerType ownerType;
        bool retaliation;
        float helperDistance;
        bool ordered;
        const char* victimKinds = "VEHICLE";
    };
    // The first row meets each condition and expects the order. The others each change one
    // condition and expect none, so a failing row names the check that broke.
    const Case cases[] = {
        {"idle unit nearby", "VEHICLE", true, PLAYER_HUMAN, true, 20.0f, true},
        {"drone", "VEHICLE DRONE", true, PLAYER_HUMAN, true, 20.0f, false},
        {"busy unit", "VEHICLE", false, PLAYER_HUMAN, true, 20.0f, false},
        {"computer player", "VEHICLE", true, PLAYER_COMPUTER, true, 20.0f, false},
        {"retaliation off", "VEHICLE", true, PLAYER_HUMAN, false, 20.0f, false},
        {"beyond the friends radius", "VEHICLE", true, PLAYER_HUMAN, true, 90.0f, false},
        {"a damaged drone calls no one", "VEHICLE", true, PLAYER_HUMAN, true, 20.0f, false, "VEHICLE DRONE"},
    };
    for (const Case& test : cases) {
        BodyWorld world;
        // The attacker at 100 is within the retaliation distance of 200. The friends radius of 50
        // is measured around the victim at the origin: a helper at 20 is inside, one at 90 is not.
        world.harness.ai.data.maxRetaliationDistance = 200.0f;
        world.harness.ai.data.retaliationFriendsRadius = 50.0f;
        // Besides placing the victim, this defines "Unit", which the attacker is placed from
        // below.
        Object* victim = world.make(HEALTH_100, test.victimKinds);
        world.harness.loadDefinitions(
            "Weapon Gun\n  PrimaryDamage = 10\n  AttackRange = 150\n  DamageType = SMALL_ARMS\n  AntiGround = Yes\nEnd\n"
            "Object Helper\n  KindOf = " +
            std::string(test.helperKinds) +
            "\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Gun\n  End\n"
            "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n");
        world.harness.players.setRelation(0, 1, ENEMIES);
        world.harness.players.setRelation(1, 0, ENEMIES);
        world.harness.players.player(0).type = test.ownerType;
        world.harness.players.player(0).retaliation = test.retaliation;
        Object* helper = world.harness.place("Helper", 0, {test.helperDistance, 0, 0});
        Object* attacker = world.harness.place("Unit", 1, {100, 0, 0});
        // The test AI records the commands it is given, so the order can be read back without the
        // helper moving.
        auto* ai = Tests::findTestModule<Tests::TestAIUpdate>(helper);
        ai->idle = test.helperIdle;
        DamageInfo hit = damageOf(DAMAGE_EXPLOSION, 10.0f);
        // Without a source ID the hit would have no attacker for the helper to be sent against.
        hit.in.sourceID = attacker->getID();
        victim->attemptDamage(hit);
        // Fatal on a mismatch, because front() below must not be called on an empty list.
        ASSERT_EQ(ai->commands.size(), test.ordered ? 1u : 0u) << test.name;
        if (test.ordered) {
            const AICommandRecord& order = ai->commands.front();
            EXPECT_EQ(order.command, AICMD_GUARD_RETALIATE);
            EXPECT_EQ(order.source, CMD_FROM_AI);
            // The order names the attacker, not the victim, as the object to guard against.
            EXPECT_EQ(order.object, attacker);
            EXPECT_EQ(order.integer, 0x7FFFFFFF);
        }
    }
}

// A type with two armour sets: the plain one doubles healing, the upgraded one halves everything.
TEST(ActiveBodyTest, TheArmorSetFlagsChooseTheArmorOfDamageAndHealing)
{
    BodyWorld world;
    world.harness.loadDefinitions(
        "Armor Plain\n  Armor = Default 100%\n  Armor = HEALING 200%\nEnd\n"
        "Armor Half\n  Armor = Default 50%\nEnd\n"
        "Object Armored\n  KindOf = VEHICLE\n"
        "  ArmorSet\n    Conditions = None\n    Armor = Plain\n  End\n"
        "  ArmorSet\n    Conditions = PLAYER_UPGRADE\n    Armor = Half\n  End\n"
        "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n");
    Object* unit = world.harness.place("Armored", 0, {});
    BodyModuleInterface* body = unit->getBodyModule();
    // Returns the health after the hit. The calls below build on one another, so each expected
    // value depends on those before it and their order matters.
    const auto apply = [&](int32_t type, float amount) {
        DamageInfo damage = damageOf(type, amount);
        unit->attemptDamage(damage);
        return body->getHealth();
    };
    // The plain set has no explosion entry, so the default of 100% applies: 100 - 40 = 60.
    EXPECT_EQ(apply(DAMAGE_EXPLOSION, 40.0f), 60.0f);
    // Healing passes through the armour too: 10 at 200% gives 20, and 60 becomes 80.
    EXPECT_EQ(apply(DAMAGE_HEALING, 10.0f), 80.0f);
    body->setArmorSetFlag(3); // PLAYER_UPGRADE
    // The same hit now costs 40 at 50%, which is 20, so 80 becomes 60. The flag has chosen the
    // second set.
    EXPECT_EQ(apply(DAMAGE_EXPLOSION, 40.0f), 60.0f);
    // The upgraded set has no healing entry, so its default also halves healing: 10 gives 5.
    EXPECT_EQ(apply(DAMAGE_HEALING, 10.0f), 65.0f);
    body->clearArmorSetFlag(3);
    // With the flag gone the plain set is back and the hit costs the full 40: 65 - 40 = 25.
    EXPECT_EQ(apply(DAMAGE_EXPLOSION, 40.0f), 25.0f);
}

// A bridge's indestructibility reaches its towers' bodies; a subdued projectile is jammed, not
// disabled.
TEST(ActiveBodyTest, BridgeTowersShareIndestructibilityAndASubduedProjectileJams)
{
    BodyWorld world;
    world.harness.loadDefinitions(
        "Object Bridge\n  KindOf = BRIDGE\n  Behavior = TestBridgeBehavior ModuleTag_Bridge\n  End\n"
        "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
        "Object Tower\n  KindOf = BRIDGE_TOWER\n"
        "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
        "Object Missile\n  KindOf = PROJECTILE\n  Behavior = TestProjectile ModuleTag_Projectile\n  End\n"
        "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n"
        "    SubdualDamageCap = 200\n  End\nEnd\n");
    Object* bridge = world.harness.place("Bridge", -1, {});
    auto* behavior = Tests::findTestModule<Tests::TestBridgeBehavior>(bridge);
    Object* towers[] = {world.harness.place("Tower", -1, {}), world.harness.place("Tower", -1, {})};
    // Slots 0 and 3 are filled and those between are left unset, so passing the flag on has to
    // step over gaps rather than stop at the first one.
    behavior->towers[0] = towers[0]->getID();
    behavior->towers[3] = towers[1]->getID();
    bridge->getBodyModule()->setIndestructible(true);
    for (Object* tower : towers)
        EXPECT_TRUE(tower->getBodyModule()->isIndestructible());
    bridge->getBodyModule()->setIndestructible(false);
    // The tower behind the gap is the one checked, and clearing the flag has to reach it just as
    // setting it did.
    EXPECT_FALSE(towers[1]->getBodyModule()->isIndestructible());

    Object* missile = world.harness.place("Missile", 1, {});
    auto* projectile = Tests::findTestModule<Tests::TestProjectile>(missile);
    // Two hits of 60 add up in the store: 60 is short of the 100 health and does nothing yet, 120
    // exceeds it. The cap of 200 does not interfere.
    DamageInfo subdual = damageOf(DAMAGE_SUBDUAL_UNRESISTABLE, 60.0f);
    missile->attemptDamage(subdual);
    EXPECT_EQ(projectile->jams, 0);
    DamageInfo more = damageOf(DAMAGE_SUBDUAL_UNRESISTABLE, 60.0f);
    missile->attemptDamage(more);
    // Reaching the limit goes to the projectile's own module as one jam, in place of the disabled
    // state that other units get.
    EXPECT_EQ(projectile->jams, 1);
    EXPECT_FALSE(missile->isDisabledByType(DISABLED_SUBDUED));
    EXPECT_EQ(missile->getBodyModule()->getHealth(), 100.0f);
}

// The logic generator must be drawn from the same number of times in each run of a game, so the
// number of draws is part of the behaviour. It is measured here indirectly, through the number
// that comes next.
TEST(ActiveBodyTest, OnlyCrossingBelowAQuarterWhileAliveDrawsTheFearNumber)
{
    // The logic generator's next number after a hit, against the same world drawing `draws` numbers.
    const auto nextAfterHit = [](float amount) {
        // The comparison relies on each new world starting the generator from the same point, so
        // two worlds with equal draws give the same next number.
        BodyWorld world;
        Object* unit = world.make(HEALTH_100);
        DamageInfo damage = damageOf(DAMAGE_EXPLOSION, amount);
        unit->attemptDamage(damage);
        // The wide range makes it very unlikely that two different places in the sequence give the
        // same number by chance.
        return getLogicRandomInt(0, 1 << 30);
    };
    const auto nextAfterDraws = [](int draws) {
        BodyWorld world;
        // The unit is made here as well, so numbers drawn while loading or placing would count on
        // both sides.
        world.make(HEALTH_100);
        for (int i = 0; i < draws; ++i)
            getLogicRandomInt(0, 99);
        return getLogicRandomInt(0, 1 << 30);
    };
    EXPECT_EQ(nextAfterHit(80.0f), nextAfterDraws(1));  // 100 to 20: one draw
    EXPECT_EQ(nextAfterHit(100.0f), nextAfterDraws(0)); // straight to 0: none
    EXPECT_EQ(nextAfterHit(10.0f), nextAfterDraws(0));  // still above a quarter: none
}

// The amount of this damage type is a number of occupants to kill, not health. 2.7 is cut to 2, so
// the first two of three die and the building loses nothing.
TEST(ActiveBodyTest, KillGarrisonedKillsWholeOccupantsOnly)
{
    BodyWorld world;
    world.harness.loadDefinitions(
        "Object Bunker\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n"
        "    InitialHealth = 500\n  End\n  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n" +
        unitWithBody("Unit", HEALTH_100));
    Object* bunker = world.harness.place("Bunker", 0, {});
    auto* contain = dynamic_cast<Tests::TestContain*>(bunker->getContain());
    ASSERT_NE(contain, nullptr);
    contain->garrisonable = true;
    DamageInfo clear = damageOf(36, 2.7f);
    // The estimate depends on there being someone to kill: 0 for an empty building and 1 with
    // occupants, not the number that would die.
    EXPECT_EQ(bunker->getBodyModule()->estimateDamage(clear), 0.0f); // nobody inside
    std::vector<Object*> occupants;
    occupants.push_back(world.harness.place("Unit", 0, {}));
    occupants.push_back(world.harness.place("Unit", 0, {}));
    occupants.push_back(world.harness.place("Unit", 0, {}));
    // The order of this list decides who dies, so the survivor is the last one.
    contain->contained.assign(occupants.begin(), occupants.end());
    EXPECT_EQ(bunker->getBodyModule()->estimateDamage(clear), 1.0f);
    bunker->attemptDamage(clear);
    EXPECT_TRUE(occupants[0]->isEffectivelyDead());
    EXPECT_TRUE(occupants[1]->isEffectivelyDead());
    EXPECT_FALSE(occupants[2]->isEffectivelyDead());
    EXPECT_EQ(bunker->getBodyModule()->getHealth(), 500.0f);
}

// Both hits land without a frame in between. The rank of the second source then decides whether it
// takes over as the last attacker, and the table pairs sources of different kinds.
TEST(ActiveBodyTest, ASecondDamageInTheSameFrameReplacesTheLastOnlyFromARankedSource)
{
    struct Case {
        const char* first;
        const char* second;
        bool secondExists;
        bool replaced;
    };
    const Case cases[] = {
        {"Soldier", "Rock", true, false},    // a plain object does not outrank a living source
        {"Rock", "Soldier", true, true},     // infantry does
        {"Rock", "PowerPlant", true, false}, // a power plant is no ranked faction structure
        {"Rock", "Soldier", false, false},   // a source that no longer exists never replaces
    };
    // The two hits are equal in type and amount, so only the source can make the difference.
    for (const Case& test : cases) {
        BodyWorld world;
        world.harness.loadDefinitions("Object Soldier\n  KindOf = INFANTRY\nEnd\nObject Rock\nEnd\n"
                                      "Object PowerPlant\n  KindOf = STRUCTURE FS_POWER\nEnd\n");
        Object* target = world.make(HEALTH_100);
        Object* first = world.harness.place(test.first, 1, {20, 0, 0});
        Object* second = world.harness.place(test.second, 1, {30, 0, 0});
        DamageInfo hit = damageOf(DAMAGE_EXPLOSION, 5.0f);
        hit.in.sourceID = first->getID();
        target->attemptDamage(hit);
        DamageInfo other = damageOf(DAMAGE_EXPLOSION, 5.0f);
        // 9999 belongs to no object placed here. The row otherwise matches the one where the
        // soldier does replace, so only the missing source prevents it.
        other.in.sourceID = test.secondExists ? second->getID() : static_cast<ObjectID>(9999);
        target->attemptDamage(other);
        const ObjectID expected = test.replaced ? second->getID() : first->getID();
        EXPECT_EQ(target->getBodyModule()->getLastAttackerId(), expected) << test.first << " then " << test.second;
    }
}

TEST(BodyVariantsTest, VariantsAsATable)
{
    {
        BodyWorld world;
        // Inactive: no health, indestructible, dies once of unresistable damage only.
        Object* inactive = world.make("InactiveBody ModuleTag_Body\n");
        EXPECT_TRUE(inactive->getBodyModule()->isIndestructible());
        EXPECT_EQ(inactive->getBodyModule()->getHealth(), 0.0f);
        // Having no health, the body counts as dead from the start. This is separate from running
        // its death, which the next block counts.
        EXPECT_TRUE(inactive->isEffectivelyDead());
        DamageInfo resisted = damageOf(DAMAGE_EXPLOSION, 10.0f);
        inactive->attemptDamage(resisted);
        EXPECT_TRUE(resisted.out.noEffect);
    }
    {
        BodyWorld world;
        world.harness.load("Object Ghost\n  Body = InactiveBody ModuleTag_Body\n  End\n"
                           "  Behavior = CountingDie ModuleTag_Die\n  End\nEnd\n");
        Object* ghost = world.harness.place("Ghost", 0, {});
        // Both hits are reported as having an effect, yet the die module may run only once. A
        // second run would repeat whatever a real type does on its death.
        for (int hit = 0; hit < 2; ++hit) {
            DamageInfo unresistable = damageOf(DAMAGE_UNRESISTABLE, 10.0f);
            ghost->attemptDamage(unresistable);
            EXPECT_FALSE(unresistable.out.noEffect);
        }
        EXPECT_EQ(Tests::findTestModule<Tests::CountingDie>(ghost)->calls, 1);
    }
    {
        BodyWorld highlanderWorld;
        // It starts at 1 health, the floor for ordinary damage, so a 50 point explosion changes
        // nothing. Unresistable damage ignores the floor and brings it to 0.
        Object* highlander =
            highlanderWorld.make("HighlanderBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 1\n");
        DamageInfo hit = damageOf(DAMAGE_EXPLOSION, 50.0f);
        highlander->attemptDamage(hit);
        EXPECT_EQ(highlander->getBodyModule()->getHealth(), 1.0f);
        DamageInfo unresistable = damageOf(DAMAGE_UNRESISTABLE, 50.0f);
        highlander->attemptDamage(unresistable);
        EXPECT_EQ(highlander->getBodyModule()->getHealth(), 0.0f);
    }
    {
        BodyWorld immortalWorld;
        Object* immortal =
            immortalWorld.make("ImmortalBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n");
        // This joins the two strongest means, the kill flag and the unresistable type, and health
        // still stops at 1.
        DamageInfo kill = damageOf(DAMAGE_UNRESISTABLE, 0.0f, true);
        immortal->attemptDamage(kill);
        EXPECT_EQ(immortal->getBodyModule()->getHealth(), 1.0f);
        EXPECT_FALSE(immortal->isEffectivelyDead());
    }
    {
        BodyWorld undeadWorld;
        Object* undead = undeadWorld.make("UndeadBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n"
                                          "    SecondLifeMaxHealth = 40\n");
        // 50 against 10 would kill, but the first life turns it into a refill to the second life's
        // maximum of 40, and armour flag 5 marks the change.
        DamageInfo blow = damageOf(DAMAGE_EXPLOSION, 50.0f);
        undead->attemptDamage(blow);
        EXPECT_EQ(undead->getBodyModule()->getHealth(), 40.0f);
        EXPECT_TRUE(undead->getBodyModule()->testArmorSetFlag(5));
        EXPECT_FALSE(undead->isEffectivelyDead());
        // The same blow exceeds 40, and there is no third life, so it kills in the ordinary way.
        DamageInfo second = damageOf(DAMAGE_EXPLOSION, 50.0f);
        undead->attemptDamage(second);
        EXPECT_EQ(undead->getBodyModule()->getHealth(), 0.0f);
        EXPECT_TRUE(undead->isEffectivelyDead());
    }
}

// The hive hands listed damage to the slave nearest the attacker, swallows it when listed and no
// slave exists, and takes it itself without a source object or for types it does not list.
TEST(BodyVariantsTest, HiveHandsListedDamageToTheSlaveNearestTheAttacker)
{
    struct Case {
        const char* name;
        int32_t type;
        bool withSource;
        bool withSlaves;
        float hiveHealth;
        int hitSlave; // -1: none
    };
    // A hit of 30 shows up as 70 on whichever body took it and leaves the others at 100.
    const Case cases[] = {
        {"listed, from an attacker", DAMAGE_EXPLOSION, true, true, 100.0f, 1},
        {"listed and swallowed without slaves", DAMAGE_EXPLOSION, true, false, 100.0f, -1},
        {"listed, without a source", DAMAGE_EXPLOSION, false, true, 70.0f, -1},
        {"not listed", 3 /* SMALL_ARMS */, true, true, 70.0f, -1},
    };
    for (const Case& test : cases) {
        BodyWorld world;
        world.harness.load("Object Hive\n  KindOf = STRUCTURE\n  Body = HiveStructureBody ModuleTag_Body\n"
                           "    MaxHealth = 100\n    InitialHealth = 100\n"
                           "    PropagateDamageTypesToSlavesWhenExisting = NONE +EXPLOSION\n"
                           "    SwallowDamageTypesIfSlavesNotExisting = NONE +EXPLOSION\n  End\n"
                           "  Behavior = TestSpawnBehavior ModuleTag_Spawn\n  End\nEnd\n" +
                           unitWithBody("Unit", HEALTH_100));
        Object* hive = world.harness.place("Hive", 0, {});
        // The attacker stands at 60, so the slave at 50 is nearest to it while the slave at 10 is
        // nearest to the hive. Measuring from the wrong object would hit slave 0.
        Object* slaves[] = {world.harness.place("Unit", 0, {10, 0, 0}), world.harness.place("Unit", 0, {50, 0, 0})};
        Object* attacker = world.harness.place("Unit", 1, {60, 0, 0});
        if (test.withSlaves)
            Tests::findTestModule<Tests::TestSpawnBehavior>(hive)->slaves = {slaves[0]->getID(), slaves[1]->getID()};
        DamageInfo damage = damageOf(test.type, 30.0f);
        damage.in.sourceID = test.withSource ? attacker->getID() : INVALID_ID;
        hive->attemptDamage(damage);
        EXPECT_EQ(hive->getBodyModule()->getHealth(), test.hiveHealth) << test.name;
        // A hitSlave of -1 equals neither index, so both slaves are then expected at full health.
        for (int slave = 0; slave < 2; ++slave)
            EXPECT_EQ(slaves[slave]->getBodyModule()->getHealth(), slave == test.hitSlave ? 70.0f : 100.0f)
                << test.name;
        // The swallowed hit must also be reported as without effect, or the caller could not tell
        // that it was lost.
        if (!test.withSlaves) {
            EXPECT_TRUE(damage.out.noEffect) << test.name;
        }
    }
}

// A killing blow on the first life starts one slow death, chosen by weight among those that
// apply; with none applicable no number is drawn and the second life starts all the same.
TEST(BodyVariantsTest, UndeadStartsOneWeightedSlowDeath)
{
    const auto undeadType = [](const char* deaths) {
        return std::string("Object Zombie\n  Body = UndeadBody ModuleTag_Body\n    MaxHealth = 10\n"
                           "    InitialHealth = 10\n    SecondLifeMaxHealth = 40\n  End\n") +
               deaths + "End\n";
    };
    // The middle entry has by far the largest weight but does not apply. If it were counted, the
    // draw would run over 53 instead of 3 and would nearly always land on it.
    const char* const weighted =
        "  Behavior = TestSlowDeath ModuleTag_Death1\n    Weight = 1\n  End\n"
        "  Behavior = TestSlowDeath ModuleTag_Death2\n    Weight = 50\n    NotApplicable = Yes\n  End\n"
        "  Behavior = TestSlowDeath ModuleTag_Death3\n    Weight = 2\n  End\n";
    const char* const inapplicable = "  Behavior = TestSlowDeath ModuleTag_Death1\n    NotApplicable = Yes\n  End\n";
    // The blow takes health from 10 to 1, below a quarter: the fear number is drawn first; then the
    // body draws over the applicable weights (1 + 2). The numbers after each.
    int32_t expectedPick = 0;
    int32_t afterPick = 0;
    int32_t untouched = 0;
    {
        // Replays the expected draws by hand in a world without a blow, with the same bounds in
        // the same order, to learn what the body should pick and where the generator should then
        // stand.
        BodyWorld world;
        world.harness.load(undeadType(weighted));
        world.harness.place("Zombie", 0, {});
        getLogicRandomInt(0, 99);
        // 1 falls to the first death, with weight 1. 2 and 3 fall to the third, with weight 2.
        expectedPick = getLogicRandomInt(1, 3);
        afterPick = getLogicRandomInt(0, 1 << 30);
    }
    {
        // The same replay without the pick: only the fear number is drawn.
        BodyWorld world;
        world.harness.load(undeadType(inapplicable));
        world.harness.place("Zombie", 0, {});
        getLogicRandomInt(0, 99);
        untouched = getLogicRandomInt(0, 1 << 30);
    }
    for (const char* deaths : {weighted, inapplicable}) {
        BodyWorld world;
        world.harness.load(undeadType(deaths));
        Object* zombie = world.harness.place("Zombie", 0, {});
        DamageInfo blow = damageOf(DAMAGE_EXPLOSION, 50.0f);
        zombie->attemptDamage(blow);
        // Both rows reach the second life, so it does not depend on a slow death having been
        // found.
        EXPECT_EQ(zombie->getBodyModule()->getHealth(), 40.0f);
        std::vector<int> starts;
        for (BehaviorModule* module : zombie->getModules())
            if (auto* death = dynamic_cast<Tests::TestSlowDeath*>(module))
                starts.push_back(death->starts);
        // Comparing the pointers is enough, since the loop runs over these very two.
        if (deaths == weighted) {
            EXPECT_EQ(starts, (std::vector<int>{expectedPick == 1 ? 1 : 0, 0, expectedPick == 1 ? 0 : 1}));
            // An equal next number shows that exactly the fear number and the pick were drawn. One
            // draw more or less would shift the sequence.
            EXPECT_EQ(getLogicRandomInt(0, 1 << 30), afterPick);
        } else {
            EXPECT_EQ(starts, std::vector<int>{0});
            EXPECT_EQ(getLogicRandomInt(0, 1 << 30), untouched);
        }
    }
}

TEST(BodyDataTest, EmptyBlocksGiveZerosAndAFieldUnderInactiveBodyIsRefused)
{
    {
        BodyWorld world;
        Object* unit = world.make("StructureBody ModuleTag_Body\n");
        EXPECT_EQ(unit->getBodyModule()->getMaxHealth(), 0.0f);
        EXPECT_EQ(unit->getBodyModule()->getHealth(), 0.0f);
        EXPECT_EQ(unit->getBodyModule()->getSubdualHealRate(), 0u);
    }

    // Nothing is placed in this world. The text is loaded through the call that returns the error
    // code and message, so the refusal can be inspected.
    BodyWorld refused;
    std::string message;
    const ErrorCode code = Tests::loadDefinitionText(
        definitionBlockTable(), unitWithBody("Bad", "InactiveBody ModuleTag_Body\n    MaxHealth = 5\n"), &message,
        INI_LOAD_NORMAL, "Bodies.ini");
    // The cast keeps the comparison unsigned, as this value does not fit a signed 32 bit integer.
    EXPECT_EQ(static_cast<uint32_t>(code), 0xDEAD0006u);
    // The message must lead to the faulty entry, so it has to name the file and the line.
    EXPECT_NE(message.find("Bodies.ini"), std::string::npos) << message;
    EXPECT_NE(message.find("Line:"), std::string::npos) << message;
}

TEST(BodySaveTest, BodiesRoundTripAndContinueIdentically)
{
    for (const char* body : {"ActiveBody", "StructureBody", "UndeadBody"}) {
        Tests::ModuleBenchCase bench;
        bench.definitions =
            unitWithBody("Unit", std::string(body) + " ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n");
        bench.typeName = "Unit";
        bench.moduleTag = "ModuleTag_Body";
        // Leaves the body away from its initial values before saving: 40 health, a worse damage
        // state and an armour flag. A field missing from the save would otherwise hide behind a
        // default. The 60 points do not use up the first life of the UndeadBody.
        bench.setup = [](DamageTestHarness&, Object& unit) {
            DamageInfo damage = damageOf(DAMAGE_EXPLOSION, 60.0f);
            unit.attemptDamage(damage);
            unit.getBodyModule()->setArmorSetFlag(3);
        };
        SCOPED_TRACE(body);
        Tests::checkSaveRoundTrip(bench);
    }
}

TEST(BodySaveTest, OutOfRangeValuesAreInvalidData)
{
    BodyWorld world;
    Object* unit = world.make(HEALTH_100);
    auto* body = dynamic_cast<ActiveBody*>(unit->getBodyModule());
    ASSERT_NE(body, nullptr);
    const std::vector<uint8_t> saved = Tests::savedBytes(*body);
    // Health, subdual damage, previous, maximum and initial health, then the damage state.
    const float healths[5] = {100.0f, 0.0f, 100.0f, 100.0f, 100.0f};
    size_t at = 0;
    for (; at + sizeof(healths) <= saved.size(); ++at)
        if (std::memcmp(saved.data() + at, healths, sizeof(healths)) == 0)
            break;
    // Fails both when the landmark was not found and when nothing follows it. The offsets derived
    // below depend on this.
    ASSERT_LT(at + sizeof(healths), saved.size());
    const size_t stateAt = at + sizeof(healths);
    const size_t fxTypeAt = stateAt + 8;
    // 4 and -1 lie just outside the four damage states, numbered 0 to 3. 39 and -2 are refused in
    // the same way for the field 8 bytes further on.
    for (const auto& [offset, value] :
         {std::pair{stateAt, 4}, std::pair{stateAt, -1}, std::pair{fxTypeAt, 39}, std::pair{fxTypeAt, -2}}) {
        // Each case starts from the good bytes and spoils one field, so an error can come only
        // from that field.
        std::vector<uint8_t> bad = saved;
        std::memcpy(bad.data() + offset, &value, sizeof(value));
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*body, bad); }), SAVE_CODE_INVALID_DATA)
            << offset << " " << value;
    }
    // After four refused loads the same body still takes the good data and saves it back byte for
    // byte.
    Tests::loadBytes(*body, saved);
    EXPECT_EQ(Tests::savedBytes(*body), saved);
}

TEST(BodySaveTest, AnUnknownArmorFlagNameIsRefusedAndSavedParticleIdsAreDropped)
{
    BodyWorld world;
    Object* unit = world.make(HEALTH_100);
    auto* body = dynamic_cast<ActiveBody*>(unit->getBodyModule());
    ASSERT_NE(body, nullptr);
    const std::vector<uint8_t> plain = Tests::savedBytes(*body);

    body->setArmorSetFlag(3);
    std::vector<uint8_t> flagged = Tests::savedBytes(*body);
    const std::string name = "PLAYER_UPGRADE";
    // The flag is found by its text because flags are saved by name. Changing one letter keeps the
    // length, so the rest of the data stays aligned and only the lookup of the name can fail.
    const auto found = std::search(flagged.begin(), flagged.end(), name.begin(), name.end());
    ASSERT_NE(found, flagged.end());
    *found = 'Q';
    EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(*body, flagged); }), XFER_STATUS_UNKNOWN_NAME);

    // The end of a body without flags: particle count (2 bytes), flags version and count (1 + 4).
    const size_t countAt = plain.size() - 7;
    // Checks the counted offset before it is used: an unhurt body has no particle systems, so the
    // count must read 0.
    ASSERT_EQ(plain[countAt], 0);
    std::vector<uint8_t> withIds = plain;
    // The count is stored low byte first, so writing its first byte makes it 2.
    withIds[countAt] = 2;
    const uint8_t ids[8] = {7, 0, 0, 0, 9, 0, 0, 0};
    // The two IDs of 4 bytes each, 7 and 9, go right behind the 2 byte count and in front of the
    // flags, where a save with particle systems has them.
    withIds.insert(withIds.begin() + static_cast<std::ptrdiff_t>(countAt + 2), std::begin(ids), std::end(ids));
    Tests::loadBytes(*body, withIds);
    // The IDs were read past and not kept, so the count is 0 again. The armour flag set earlier is
    // gone as well, since the loaded data lists none.
    EXPECT_EQ(Tests::savedBytes(*body), plain);
    // A count past the bytes left fails at the short read.
    std::vector<uint8_t> tooMany = plain;
    // Three IDs need 12 bytes, but only the 5 bytes of the flags part follow, so the second ID
    // already runs past the end.
    tooMany[countAt] = 3;
    EXPECT_NE(Tests::thrownXferStatus([&] { Tests::loadBytes(*body, tooMany); }), XFER_STATUS_OK);
}

} // namespace
