/*
 * Tests how a weapon's damage is estimated, which weapon an object picks, whether it may and can
 * attack a target, and where it must stand to do so. A fixture loads weapon and object definitions
 * from text, sets the relations between the players, and creates objects that are placed by hand.
 * The tests then drive the game through fake modules (armor, container, stealth, turret AI,
 * spawns) and through the harness's terrain and pathfinder, whose plain fields stand in for game
 * state. Many tables and sequences carry state from one step to the next, so their order matters.
 * Distances are mostly given as the gap left after the bounding radii are taken off.
 */
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/WeaponTestModules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Index into the test armor's coefficient table. The tests write this entry to scale the guns
// alone: with 0 a Gun does nothing to that victim, while a FLAME weapon such as Flamer still does
// its 10.
constexpr int32_t SMALL_ARMS = 3;

// Gun: 20 SMALL_ARMS to 97.5; Flamer: 10 FLAME to 47.5; Pepper: a clip of one reloading by itself;
// OneShot: a clip of one that is not reloaded; Artillery: 50 from 47.5 to 297.5; Knife: a contact
// weapon; PilotKiller: KILL_PILOT; the rest carry the damage and death types the estimate treats
// apart.
const char* const attackWeapons =
    "Weapon Gun\n  PrimaryDamage = 20\n  AttackRange = 100\n  DamageType = SMALL_ARMS\nEnd\n"
    "Weapon Flamer\n  PrimaryDamage = 10\n  AttackRange = 50\n  DamageType = FLAME\nEnd\n"
    "Weapon Pepper\n  PrimaryDamage = 1\n  AttackRange = 100\n  ClipSize = 1\n"
    "  ClipReloadTime = 1000\nEnd\n"
    "Weapon OneShot\n  PrimaryDamage = 1\n  AttackRange = 100\n  ClipSize = 1\n"
    "  AutoReloadsClip = No\nEnd\n"
    "Weapon Artillery\n  PrimaryDamage = 50\n  AttackRange = 300\n  MinimumAttackRange = 50\nEnd\n"
    "Weapon Knife\n  PrimaryDamage = 5\n  AttackRange = 10\nEnd\n"
    "Weapon PilotKiller\n  PrimaryDamage = 5\n  AttackRange = 100\n  DamageType = KILL_PILOT\nEnd\n"
    "Weapon Torch\n  PrimaryDamage = 10\n  DamageType = FLAME\n  DeathType = BURNED\nEnd\n"
    "Weapon Rifle\n  PrimaryDamage = 10\n  DamageType = SNIPER\nEnd\n"
    "Weapon Megaphone\n  PrimaryDamage = 0\n  DamageType = SURRENDER\nEnd\n"
    "Weapon Clearer\n  PrimaryDamage = 10\n  AllowAttackGarrisonedBldgs = Yes\nEnd\n"
    "Weapon Defuser\n  PrimaryDamage = 10\n  DamageType = DISARM\nEnd\n"
    "Weapon Rappel\n  PrimaryDamage = 10\n  DamageType = DEPLOY\nEnd\n";

// Armed types carry a turret AI; victims a body with a test armor. Radii: Shed 10, the others 1.
const char* const attackTypes =
    "Object Duo\n  KindOf = VEHICLE\n  Behavior = TestTurretAI ModuleTag_AI\n  End\n"
    "  Body = TestArmorBody ModuleTag_Body\n  End\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Flamer\n    Weapon = SECONDARY Gun\n  End\n"
    "End\n"
    "Object Twins\n  KindOf = VEHICLE\n  Behavior = TestTurretAI ModuleTag_AI\n  End\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Gun\n    Weapon = SECONDARY Gun\n  End\n"
    "End\n"
    "Object Picky\n  KindOf = VEHICLE\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Flamer\n    Weapon = SECONDARY Gun\n"
    "    AutoChooseSources = SECONDARY FROM_SCRIPT\n  End\n"
    "End\n"
    "Object Hunter\n  KindOf = VEHICLE\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Gun\n    Weapon = SECONDARY Pepper\n"
    "    PreferredAgainst = SECONDARY INFANTRY\n  End\n"
    "End\n"
    "Object Trapper\n  KindOf = VEHICLE\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Gun\n    Weapon = SECONDARY OneShot\n"
    "    PreferredAgainst = SECONDARY INFANTRY\n  End\n"
    "End\n"
    "Object Turret\n  KindOf = IMMOBILE\n  Behavior = TestTurretAI ModuleTag_AI\n  End\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Gun\n  End\n"
    "End\n"
    "Object Howitzer\n  KindOf = VEHICLE\n  Behavior = TestTurretAI ModuleTag_AI\n  End\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Artillery\n  End\n"
    "End\n"
    "Object Brawler\n  KindOf = INFANTRY\n  Behavior = TestTurretAI ModuleTag_AI\n  End\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Knife\n  End\n"
    "End\n"
    "Object PilotHunter\n  KindOf = INFANTRY\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY PilotKiller\n  End\n"
    "End\n"
    "Object Grunt\n  KindOf = INFANTRY\n  Body = TestArmorBody ModuleTag_Body\n  End\n"
    "  Behavior = TestStealthUpdate ModuleTag_Stealth\n  End\n"
    "End\n"
    "Object Spy\n  KindOf = INFANTRY DISGUISER\n  Body = TestArmorBody ModuleTag_Body\n  End\n"
    "  Behavior = TestStealthUpdate ModuleTag_Stealth\n  End\n"
    "End\n"
    "Object Hero\n  KindOf = INFANTRY HERO\n  Body = TestArmorBody ModuleTag_Body\n  End\nEnd\n"
    "Object Mine\n  KindOf = MINE\n  Body = TestArmorBody ModuleTag_Body\n  End\nEnd\n"
    "Object Ghost\n  KindOf = INFANTRY UNATTACKABLE\n  Body = TestArmorBody ModuleTag_Body\n  End\nEnd\n"
    "Object Bush\n  KindOf = SHRUBBERY\n  Body = TestArmorBody ModuleTag_Body\n  End\nEnd\n"
    "Object Shed\n  KindOf = STRUCTURE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 10\n"
    "  Body = TestArmorBody ModuleTag_Body\n  End\n  Behavior = TestContain ModuleTag_Contain\n  End\n"
    "End\n"
    "Object Span\n  KindOf = BRIDGE\n  Body = TestArmorBody ModuleTag_Body\n  End\nEnd\n"
    "Object Carrier\n  KindOf = VEHICLE\n  Behavior = TestSpawnBehavior ModuleTag_Spawn\n  End\nEnd\n"
    "Object Lookout\n  KindOf = STRUCTURE\n  EnterGuard = Yes\nEnd\n";

// Loads the definitions in the order they depend on each other, and hands out objects that stay
// known to the fixture until teardown. Each test gets a fresh fixture from gtest, so armor
// factors, statuses and terrain changes never reach the next test.
class AttackTest : public ::testing::Test {
protected:
    AttackTest()
    {
        // The store exists before the weapon text is read, and the weapons are read before the
        // object types, whose WeaponSet blocks refer to them by name.
        store = std::make_unique<WeaponStore>();
        std::string message;
        const ErrorCode code =
            Tests::loadDefinitionText(definitionBlockTable(), attackWeapons, &message, INI_LOAD_NORMAL, "Weapon.ini");
        // A failed load is reported with the parser's message but does not stop the constructor,
        // so later failures in the same test may just follow from this one.
        EXPECT_EQ(code, ErrorCode{}) << message;
        // The Behavior and Body lines in attackTypes name these test modules, so they are
        // registered before those types are loaded.
        Tests::registerWeaponTestModules(harness.modules);
        harness.load(attackTypes);
        // Player 1 attacks; 2 is its enemy, 3 its ally, 0 the neutral player.
        for (auto [a, b, relation] : {std::tuple{1, 2, ENEMIES}, {2, 1, ENEMIES}, {1, 3, ALLIES}, {3, 1, ALLIES}})
            harness.players.setRelation(a, b, relation);
    }
    // The order matters. Container links are cut first, while the objects can still be reached, so
    // that none points at a container during the logic's reset. The store goes after that reset,
    // because the weapons the objects carry were made from its templates.
    ~AttackTest() override
    {
        for (Object* object : made)
            object->friend_setContainedBy(nullptr);
        harness.logic.reset();
        store.reset();
    }

    // An object of `type` for `player` (0: neutral) at (x, y).
    Object* make(const char* type, int32_t player, float x, float y = 100.0f)
    {
        // Player 0 is expressed as a null team, not as a team of its own. The other numbers index
        // the harness's players, whose relations the constructor has set.
        Object* object = harness.create(type, player == 0 ? nullptr : &harness.players.player(player).team);
        object->setPosition({x, y, 0.0f});
        // Remembered for the destructor, which has to visit each object created here, including
        // those a test makes inline and keeps no pointer to.
        made.push_back(object);
        return object;
    }

    // Sets both halves of the link, since nothing here does it for the test: the passenger has to
    // know its container, and the container has to list the passenger. Questions put to the
    // passenger use the first half, questions put to the container the second.
    static void putInside(Object* passenger, Object* container)
    {
        passenger->friend_setContainedBy(container);
        Tests::findTestModule<Tests::TestContain>(container)->contained.push_back(passenger);
    }

    // The lookup result is dereferenced at once, so the name must be one defined in attackWeapons.
    const WeaponTemplate& weapon(const char* name) const { return *store->findWeaponTemplate(AsciiString(name)); }

    Tests::LogicTestHarness harness;
    // Held by pointer so that the destructor can end it at a chosen moment, after the logic's
    // reset but before the harness, which is declared first and so destroyed last.
    std::unique_ptr<WeaponStore> store;
    // Plain pointers that own nothing; the list serves teardown.
    std::vector<Object*> made;
};

// --- Estimates ---

TEST_F(AttackTest, DamageIsEstimatedThroughTheVictimsArmorAndSomeTypesCountOnlyAgainstTheirTargets)
{
    Object* source = make("Twins", 1, 100.0f);
    Object* grunt = make("Grunt", 2, 150.0f);
    Object* bush = make("Bush", 0, 160.0f);
    Object* shed = make("Shed", 2, 200.0f);
    Object* mine = make("Mine", 2, 170.0f);
    // Scales SMALL_ARMS hits on this one grunt. The other damage types keep their full factor,
    // which is why Rappel reaches 10 x 1.5 = 15 against the same victim further down.
    Tests::findTestModule<Tests::TestArmorBody>(grunt)->armor.coefficient[SMALL_ARMS] = 0.25f;
    auto* contain = Tests::findTestModule<Tests::TestContain>(shed);
    contain->garrisonable = true;
    WeaponBonus bonus;
    // Shows which estimates are real amounts and which are fixed marks. Rifle gives 10 x 1.5 = 15,
    // while Torch against the bush gives 1 and not 15, so that 1 is a flat answer the bonus does
    // not touch.
    bonus.setField(WEAPONBONUSFIELD_DAMAGE, 1.5f);
    const Coord3D spot{300.0f, 300.0f, 0.0f};

    // The rows run in order and share their objects, so a setup stays in force for the rows below
    // it. The grunt added to the shed for the second Rifle row is still inside for the first
    // Megaphone row and both Clearer rows, until the last Megaphone row clears the list. Moving a
    // row can change the expected value of others.
    const struct {
        const char* weapon;
        const Object* victim;
        std::function<void()> setup;
        float expected;
    } cases[] = {
        {"Gun", grunt, {}, 7.5f},    // 20 x 1.5 x 0.25
        {"Gun", nullptr, {}, 30.0f}, // at a position: the amount itself
        {"Torch", bush, {}, 1.0f},   // burns shrubbery
        {"Gun", bush, {}, 0.0f},     // anything else does not
        {"Rifle", shed, {}, 0.0f},   // an empty building: nobody to hit
        {"Rifle", shed, [&] { contain->contained.push_back(grunt); }, 15.0f},
        {"Megaphone", shed, {}, 1.0f}, // occupied and garrisonable
        {"Clearer", shed, {}, 1.0f},
        {"Clearer", shed, [&] { contain->immuneToClearing = true; }, 15.0f},
        {"Megaphone", shed, [&] { contain->contained.clear(); }, 0.0f},
        {"Defuser", mine, {}, 1.0f},
        {"Defuser", grunt, {}, 0.0f},
        {"Rappel", grunt, {}, 1.0f}, // on the ground
        {"Rappel", grunt, [&] { grunt->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET)); }, 15.0f},
    };
    for (const auto& c : cases) {
        // Rows without a setup hold an empty std::function, and calling one would throw.
        if (c.setup)
            c.setup();
        EXPECT_FLOAT_EQ(weapon(c.weapon).estimateWeaponTemplateDamage(source, c.victim, &spot, bonus), c.expected)
            << c.weapon << " at " << (c.victim != nullptr ? c.victim->getTemplate()->getName().str() : "a position");
    }
    // Without a source, or with neither victim nor position, the estimate is 0. The Gun row with a
    // null victim gave 30 because a position was passed.
    EXPECT_EQ(weapon("Gun").estimateWeaponTemplateDamage(nullptr, grunt, &spot, bonus), 0.0f);
    EXPECT_EQ(weapon("Gun").estimateWeaponTemplateDamage(source, nullptr, nullptr, bonus), 0.0f);

    // A weapon out of ammunition for good estimates nothing; one that reloads by itself still does.
    std::unique_ptr<Weapon> oneShot(store->createWeapon(&weapon("OneShot"), 0));
    std::unique_ptr<Weapon> pepper(store->createWeapon(&weapon("Pepper"), 0));
    // The loop variable hides the fixture's list of the same name; these weapons are freed by the
    // unique_ptrs and never enter that list.
    for (Weapon* made : {oneShot.get(), pepper.get()}) {
        // Both clips hold one round, so a single shot empties them. After it the two weapons
        // differ just in whether the clip refills by itself.
        made->loadAmmoNow(source);
        made->fireWeaponAtPosition(source, spot, nullptr);
    }
    // No bonus is passed on this path, so Pepper's estimate is its plain PrimaryDamage of 1.
    EXPECT_EQ(oneShot->estimateWeaponDamage(source, nullptr, &spot), 0.0f);
    EXPECT_EQ(pepper->estimateWeaponDamage(source, nullptr, &spot), 1.0f);
}

// --- Weapon choice ---

TEST_F(AttackTest, TheBestWeaponFollowsTheEstimateAndEqualDamageGoesToTheLowerSlotEqualRangeToTheHigher)
{
    Object* duo = make("Duo", 1, 100.0f);     // Flamer 10, Gun 20 (SMALL_ARMS)
    Object* twins = make("Twins", 1, 100.0f); // Gun, Gun
    Object* picky = make("Picky", 1, 100.0f); // Flamer, Gun chosen by itself for scripts only
    Object* grunt = make("Grunt", 2, 130.0f);
    // A reference into the grunt's body module: each write below changes the armor that the next
    // choice is estimated against.
    Tests::TestArmor& armor = Tests::findTestModule<Tests::TestArmorBody>(grunt)->armor;
    // Each source keeps the slot its previous row left. The second longest-range row for twins
    // leaves slot 1 current, so the slot 0 expected in the row after it, where nothing does
    // damage, shows that a failed choice falls back to slot 0 instead of keeping the old one. The
    // picky rows differ just in who gives the order: the Gun's 20 is passed over for the Flamer's
    // 10 unless a script asks.
    const struct {
        Object* source;
        float smallArms;
        WeaponChoiceCriteria criteria;
        CommandSourceType order;
        int32_t slot;
        bool chosen;
    } cases[] = {
        {duo, 1.0f, PREFER_MOST_DAMAGE, CMD_FROM_PLAYER, 1, true},     // 20 against 10
        {duo, 0.5f, PREFER_MOST_DAMAGE, CMD_FROM_PLAYER, 0, true},     // 10 and 10: the lower slot
        {duo, 0.5f, PREFER_LONGEST_RANGE, CMD_FROM_PLAYER, 1, true},   // 97.5 against 47.5
        {duo, 0.0f, PREFER_MOST_DAMAGE, CMD_FROM_PLAYER, 0, true},     // the gun does nothing here
        {twins, 1.0f, PREFER_LONGEST_RANGE, CMD_FROM_PLAYER, 1, true}, // equal range: the higher slot
        {twins, 1.0f, PREFER_MOST_DAMAGE, CMD_FROM_PLAYER, 0, true},
        {twins, 1.0f, PREFER_LONGEST_RANGE, CMD_FROM_PLAYER, 1, true},
        {twins, 0.0f, PREFER_MOST_DAMAGE, CMD_FROM_PLAYER, 0, false}, // no weapon does anything
        {picky, 1.0f, PREFER_MOST_DAMAGE, CMD_FROM_PLAYER, 0, true},
        {picky, 1.0f, PREFER_MOST_DAMAGE, CMD_FROM_SCRIPT, 1, true},
    };
    for (const auto& c : cases) {
        // Has to come before the choice, which weighs the weapons by what gets through this armor.
        armor.coefficient[SMALL_ARMS] = c.smallArms;
        EXPECT_EQ(c.source->chooseBestWeaponForTarget(grunt, c.criteria, c.order), c.chosen)
            << c.source->getTemplate()->getName().str() << " " << c.smallArms << " " << c.criteria;
        EXPECT_EQ(c.source->getWeaponSet()->getCurrentSlot(), c.slot)
            << c.source->getTemplate()->getName().str() << " " << c.smallArms << " " << c.criteria;
    }

    // A weapon whose turret already aims at the victim counts as not ready: the ready one wins.
    armor.coefficient[SMALL_ARMS] = 1.0f;
    auto* turrets = Tests::findTestModule<Tests::TestTurretAI>(duo);
    // Slot 1 is the Gun, which would win with 20 against 10. Marked as aiming at this very victim,
    // it loses to the Flamer in slot 0.
    turrets->aimingSlot = 1;
    turrets->aimingAt = grunt;
    EXPECT_TRUE(duo->chooseBestWeaponForTarget(grunt, PREFER_MOST_DAMAGE, CMD_FROM_PLAYER));
    EXPECT_EQ(duo->getWeaponSet()->getCurrentSlot(), 0);
    // Ends the aiming state; otherwise the Gun would go on counting as not ready in the choices
    // below.
    turrets->aimingSlot = -1;

    // A locked set keeps its slot; without a victim slot 0 becomes current.
    ASSERT_TRUE(duo->getWeaponSet()->lockWeaponSlot(0, LOCKED_TEMPORARILY));
    // The lock makes the call succeed without a new choice: by damage alone the Gun in slot 1
    // would have been taken.
    EXPECT_TRUE(duo->chooseBestWeaponForTarget(grunt, PREFER_MOST_DAMAGE, CMD_FROM_PLAYER));
    EXPECT_EQ(duo->getWeaponSet()->getCurrentSlot(), 0);
    duo->getWeaponSet()->releaseWeaponLock(LOCKED_TEMPORARILY);
    // With the lock gone the Gun in slot 1 wins again, so the slot 0 seen after the next call
    // comes from the missing victim and is not left over from the lock.
    EXPECT_TRUE(duo->chooseBestWeaponForTarget(grunt, PREFER_MOST_DAMAGE, CMD_FROM_PLAYER));
    EXPECT_TRUE(duo->chooseBestWeaponForTarget(nullptr, PREFER_MOST_DAMAGE, CMD_FROM_PLAYER));
    EXPECT_EQ(duo->getWeaponSet()->getCurrentSlot(), 0);

    // The other choice rule: nothing without a victim, and only weapons that reach it now.
    GlobalData global;
    // Switched on after the checks of the first rule, as it changes the answer to the same call:
    // without a victim the choice succeeded with slot 0 above and fails here.
    TheWritableGlobalData->weaponChoiceLikeValdors = true;
    EXPECT_FALSE(duo->chooseBestWeaponForTarget(nullptr, PREFER_MOST_DAMAGE, CMD_FROM_PLAYER));
    // The duo stands at x = 100, so the victim is now 80 away: past the Flamer's 47.5 but within
    // the Gun's 97.5.
    grunt->setPosition({180.0f, 100.0f, 0.0f}); // beyond the flamer
    EXPECT_TRUE(duo->chooseBestWeaponForTarget(grunt, PREFER_LONGEST_RANGE, CMD_FROM_PLAYER));
    // Now the weapon that reaches does nothing and the weapon that would hurt does not reach, so
    // no choice is left.
    armor.coefficient[SMALL_ARMS] = 0.0f;
    EXPECT_FALSE(duo->chooseBestWeaponForTarget(grunt, PREFER_MOST_DAMAGE, CMD_FROM_PLAYER));
}

TEST_F(AttackTest, ASlotPreferringTheVictimsKindWinsWhileReloadingButNotOutOfAmmunition)
{
    Object* hunter = make("Hunter", 1, 100.0f);   // Gun, Pepper preferring INFANTRY (reloads)
    Object* trapper = make("Trapper", 1, 100.0f); // Gun, OneShot preferring INFANTRY (does not)
    Object* grunt = make("Grunt", 2, 130.0f);
    // An enemy that is a VEHICLE, so the INFANTRY preference does not apply to it and plain damage
    // decides.
    Object* duo = make("Duo", 2, 130.0f, 120.0f);
    // One shot empties the one-round clip in the second slot of each source. The asserts below
    // make sure the two weapons really ended in different states, since the table after them rests
    // on that.
    for (Object* source : {hunter, trapper})
        source->getWeaponSet()->weaponInSlot(SECONDARY_WEAPON)->fireWeapon(source, grunt, nullptr);
    ASSERT_EQ(hunter->getWeaponSet()->weaponInSlot(SECONDARY_WEAPON)->getStatus(), RELOADING_CLIP);
    ASSERT_EQ(trapper->getWeaponSet()->weaponInSlot(SECONDARY_WEAPON)->getStatus(), OUT_OF_AMMO);

    // Against the grunt the hunter takes Pepper, although it does 1 damage to the Gun's 20 and is
    // still reloading. Against the vehicle it goes back to the Gun. The trapper's preferred weapon
    // can never be ready again, so its preference is dropped and the Gun is taken.
    for (auto [source, victim, slot] : {std::tuple{hunter, grunt, 1}, {hunter, duo, 0}, {trapper, grunt, 0}}) {
        EXPECT_TRUE(source->chooseBestWeaponForTarget(victim, PREFER_MOST_DAMAGE, CMD_FROM_PLAYER));
        EXPECT_EQ(source->getWeaponSet()->getCurrentSlot(), slot)
            << source->getTemplate()->getName().str() << " at " << victim->getTemplate()->getName().str();
    }
}

// --- Attack tests ---

TEST_F(AttackTest, WhoMayBeAttackedDependsOnRelationshipTargetabilityContainersAndStealth)
{
    // What is done to the objects before the question is asked. Most values change the victim,
    // ENCLOSED and CARRIED put it into a container, and IGNORING_STEALTH also changes the
    // attacker.
    enum Setup {
        PLAIN,
        TARGETABLE,
        ENCLOSED,
        CARRIED,
        HIDDEN,
        SEEN,
        DISGUISED_AS_ALLY,
        DISGUISED_AS_ENEMY,
        MASKED,
        SHOWS_ALLY,
        DEAD,
        IGNORING_STEALTH
    };
    const struct {
        const char* what;
        const char* type;
        int32_t player;
        Setup setup;
        // Forcing an attack lifts some refusals and not others: the rows let it reach a neutral
        // building, a disguised spy and a garrison showing an ally, but not a hidden, masked or
        // unattackable enemy.
        AbleToAttackType attack;
        CommandSourceType order;
        CanAttackResult expected;
    } cases[] = {
        {"an enemy", "Grunt", 2, PLAIN, ATTACK_NEW_TARGET, CMD_FROM_AI, ATTACK_POSSIBLE},
        {"a neutral mine", "Mine", 0, PLAIN, ATTACK_NEW_TARGET, CMD_FROM_PLAYER, ATTACK_POSSIBLE},
        {"an allied mine", "Mine", 3, PLAIN, ATTACK_NEW_TARGET, CMD_FROM_PLAYER, ATTACK_NOT_POSSIBLE},
        {"a neutral building", "Shed", 0, PLAIN, ATTACK_NEW_TARGET, CMD_FROM_PLAYER, ATTACK_NOT_POSSIBLE},
        {"a targetable neutral building", "Shed", 0, TARGETABLE, ATTACK_NEW_TARGET, CMD_FROM_PLAYER, ATTACK_POSSIBLE},
        {"a targetable building by the AI", "Shed", 0, TARGETABLE, ATTACK_NEW_TARGET, CMD_FROM_AI, ATTACK_NOT_POSSIBLE},
        {"a targetable allied building", "Shed", 3, TARGETABLE, ATTACK_NEW_TARGET, CMD_FROM_PLAYER,
         ATTACK_NOT_POSSIBLE},
        {"a neutral building by force", "Shed", 0, PLAIN, ATTACK_NEW_TARGET_FORCED, CMD_FROM_PLAYER, ATTACK_POSSIBLE},
        {"an enclosed enemy", "Grunt", 2, ENCLOSED, ATTACK_CONTINUED_TARGET_FORCED, CMD_FROM_PLAYER,
         ATTACK_NOT_POSSIBLE},
        {"an enemy on an open carrier", "Grunt", 2, CARRIED, ATTACK_NEW_TARGET, CMD_FROM_PLAYER, ATTACK_POSSIBLE},
        {"a hidden enemy", "Grunt", 2, HIDDEN, ATTACK_NEW_TARGET_FORCED, CMD_FROM_PLAYER, ATTACK_NOT_POSSIBLE},
        {"a detected enemy", "Grunt", 2, SEEN, ATTACK_NEW_TARGET, CMD_FROM_PLAYER, ATTACK_POSSIBLE},
        {"a hidden enemy seen through", "Grunt", 2, IGNORING_STEALTH, ATTACK_NEW_TARGET, CMD_FROM_PLAYER,
         ATTACK_POSSIBLE},
        {"a spy posing as an ally", "Spy", 2, DISGUISED_AS_ALLY, ATTACK_NEW_TARGET, CMD_FROM_PLAYER,
         ATTACK_NOT_POSSIBLE},
        {"a spy posing as an enemy", "Spy", 2, DISGUISED_AS_ENEMY, ATTACK_NEW_TARGET, CMD_FROM_PLAYER, ATTACK_POSSIBLE},
        {"a disguised spy by force", "Spy", 2, DISGUISED_AS_ALLY, ATTACK_NEW_TARGET_FORCED, CMD_FROM_PLAYER,
         ATTACK_POSSIBLE},
        {"a masked enemy", "Grunt", 2, MASKED, ATTACK_NEW_TARGET_FORCED, CMD_FROM_PLAYER, ATTACK_NOT_POSSIBLE},
        {"an unattackable enemy", "Ghost", 2, PLAIN, ATTACK_NEW_TARGET_FORCED, CMD_FROM_PLAYER, ATTACK_NOT_POSSIBLE},
        {"a garrison showing an ally", "Shed", 2, SHOWS_ALLY, ATTACK_NEW_TARGET, CMD_FROM_PLAYER, ATTACK_NOT_POSSIBLE},
        {"a garrison showing an ally by force", "Shed", 2, SHOWS_ALLY, ATTACK_NEW_TARGET_FORCED, CMD_FROM_PLAYER,
         ATTACK_POSSIBLE},
        {"a dying enemy", "Grunt", 2, DEAD, ATTACK_NEW_TARGET, CMD_FROM_PLAYER, ATTACK_NOT_POSSIBLE},
    };
    // New objects for each row, so no status carries over to the next. Those of earlier rows stay
    // in the world at the same places.
    for (const auto& c : cases) {
        Object* source = make("Twins", 1, 100.0f);
        Object* victim = make(c.type, c.player, 130.0f);
        // Created for each row but used just by ENCLOSED and CARRIED. It stands away from the line
        // between attacker and victim.
        Object* carrier = make("Shed", 2, 130.0f, 300.0f);
        // Of the victim types here Grunt and Spy have this module. It is used in the disguise rows
        // alone, and those name Spy.
        auto* stealth = Tests::findTestModule<Tests::TestStealthUpdate>(victim);
        const uint64_t hidden = objectStatusBit(OBJECT_STATUS_STEALTHED);
        switch (c.setup) {
        case PLAIN: break;
        case TARGETABLE: victim->setScriptStatus(Object::SCRIPT_STATUS_TARGETABLE, true); break;
        case ENCLOSED:
        case CARRIED:
            // The two rows differ in this flag alone: a passenger shut inside cannot be attacked
            // even by a forced, continued attack, while one on an open carrier can.
            Tests::findTestModule<Tests::TestContain>(carrier)->enclosing = c.setup == ENCLOSED;
            putInside(victim, carrier);
            break;
        case HIDDEN: victim->setStatus(hidden); break;
        case SEEN: victim->setStatus(hidden | objectStatusBit(OBJECT_STATUS_DETECTED)); break;
        case IGNORING_STEALTH:
            victim->setStatus(hidden);
            // This status belongs to the attacker; the victim stays stealthed and undetected.
            source->setStatus(objectStatusBit(OBJECT_STATUS_IGNORING_STEALTH));
            break;
        case DISGUISED_AS_ALLY:
        case DISGUISED_AS_ENEMY:
            // A disguise is a form of stealth here, so both bits are set. Who the spy appears to
            // be comes from the stealth module's fields and not from its real team.
            victim->setStatus(hidden | objectStatusBit(OBJECT_STATUS_DISGUISED));
            stealth->disguiseType = harness.thing("Grunt");
            // The spy belongs to player 2 in both cases. Posing as player 3, the attacker's ally,
            // protects it from an unforced attack; posing as player 2 does not.
            stealth->disguisePlayer = c.setup == DISGUISED_AS_ALLY ? 3 : 2;
            break;
        case MASKED: victim->setStatus(objectStatusBit(OBJECT_STATUS_MASKED)); break;
        case SHOWS_ALLY:
            // The building still belongs to player 2; the container just reports an ally as its
            // visible owner, and that is enough to stop an unforced attack.
            Tests::findTestModule<Tests::TestContain>(victim)->apparentPlayer = &harness.players.player(3);
            break;
        case DEAD: victim->setEffectivelyDead(true); break;
        }
        EXPECT_EQ(source->getAbleToAttackSpecificObject(c.attack, victim, c.order), c.expected) << c.what;
    }

    Object* source = make("Twins", 1, 100.0f);
    // An object cannot attack itself, not even by force.
    EXPECT_EQ(source->getAbleToAttackSpecificObject(ATTACK_NEW_TARGET_FORCED, source, CMD_FROM_PLAYER),
              ATTACK_NOT_POSSIBLE);
    Object* enemy = make("Grunt", 2, 130.0f);
    // The status refuses orders from the AI alone. The same attack ordered by the player is
    // possible, which also gives the grace period check below something to take away.
    enemy->setStatus(objectStatusBit(OBJECT_STATUS_NO_ATTACK_FROM_AI));
    EXPECT_EQ(source->getAbleToAttackSpecificObject(ATTACK_NEW_TARGET, enemy, CMD_FROM_AI), ATTACK_NOT_POSSIBLE);
    EXPECT_EQ(source->getAbleToAttackSpecificObject(ATTACK_NEW_TARGET, enemy, CMD_FROM_PLAYER), ATTACK_POSSIBLE);
    // The grace period blocks every hostile act.
    harness.logic.setGraceEndFrame(harness.frame() + 100);
    EXPECT_EQ(source->getAbleToAttackSpecificObject(ATTACK_NEW_TARGET, enemy, CMD_FROM_PLAYER), ATTACK_NOT_POSSIBLE);
}

TEST_F(AttackTest, WeaponUseNeedsRangeForWhatCannotMoveAndFallsBackOnPassengersAndSpawns)
{
    Object* grunt = make("Grunt", 2, 100.0f);
    const Coord3D near{150.0f, 100.0f, 0.0f};
    const Coord3D far{400.0f, 100.0f, 0.0f};
    // Reads the grunt's position at each call, so moving the grunt is enough to change the
    // answers. Slot -1 leaves the choice of weapon open, while 0 or above asks about that slot.
    auto use = [&](Object* source, AbleToAttackType attack = ATTACK_NEW_TARGET, int32_t slot = -1) {
        return source->getAbleToUseWeaponAgainstTarget(attack, grunt, grunt->getPosition(), CMD_FROM_PLAYER, slot);
    };

    Object* twins = make("Twins", 1, 150.0f);
    Object* turret = make("Turret", 1, 150.0f);
    EXPECT_EQ(use(twins), ATTACK_POSSIBLE);
    EXPECT_EQ(use(turret), ATTACK_POSSIBLE);
    // The grunt is now 250 away from both attackers, far beyond 97.5. Twins can drive closer;
    // Turret is IMMOBILE and has no way to bring its Gun to bear.
    grunt->setPosition(far);
    EXPECT_EQ(use(twins), ATTACK_POSSIBLE_AFTER_MOVING);
    EXPECT_EQ(use(turret), ATTACK_NO_USABLE_WEAPON);
    // Guard retaliation skips the immobility refusal: the same turret and the same distance now
    // give the answer of a unit that can move.
    EXPECT_EQ(use(turret, ATTACK_GUARD_RETALIATION), ATTACK_POSSIBLE_AFTER_MOVING);
    EXPECT_EQ(twins->getAbleToUseWeaponAgainstTarget(ATTACK_NEW_TARGET, nullptr, &near, CMD_FROM_PLAYER, -1),
              ATTACK_POSSIBLE);
    EXPECT_EQ(twins->getAbleToUseWeaponAgainstTarget(ATTACK_NEW_TARGET, nullptr, &far, CMD_FROM_PLAYER, -1),
              ATTACK_POSSIBLE_AFTER_MOVING);

    // Ground weapons against an airborne victim; weapons the victim's armor makes useless.
    grunt->setPosition(near);
    // Range is no obstacle here, as the grunt stands at the same point as the twins, so the
    // refusal comes from the airborne status.
    grunt->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET));
    EXPECT_EQ(use(twins), ATTACK_NO_USABLE_WEAPON);
    grunt->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET), false);
    Tests::findTestModule<Tests::TestArmorBody>(grunt)->armor.coefficient[SMALL_ARMS] = 0.0f;
    EXPECT_EQ(use(twins), ATTACK_NO_USABLE_WEAPON);
    // Put back to full effect, because the passenger checks below use Guns against the same grunt
    // and would otherwise fail for the wrong reason.
    Tests::findTestModule<Tests::TestArmorBody>(grunt)->armor.coefficient[SMALL_ARMS] = 1.0f;

    // A garrison's passenger shoots from the firing position the building gives it.
    Object* shed = make("Shed", 1, 400.0f, 400.0f);
    auto* garrison = Tests::findTestModule<Tests::TestContain>(shed);
    garrison->garrisonable = true;
    garrison->enclosing = true;
    Object* inside = make("Twins", 1, 400.0f, 400.0f);
    putInside(inside, shed);
    // The building stands at (400, 400), nearly 400 away from the grunt, and a passenger shut
    // inside cannot move closer.
    EXPECT_EQ(use(inside), ATTACK_NO_USABLE_WEAPON);
    garrison->hasFiringPosition = true;
    // The range is now measured from here, 10 away from the grunt at x = 150, although the
    // passenger's own position is unchanged.
    garrison->firingPosition = {160.0f, 100.0f, 0.0f};
    EXPECT_EQ(use(inside), ATTACK_POSSIBLE);

    // An unarmed carrier attacks through passengers allowed to fire, a spawner through its spawns.
    garrison->passengersMayFire = false;
    // Shed has no weapon of its own, so its answer comes entirely from the Twins inside and flips
    // with the container's permission.
    EXPECT_EQ(use(shed), ATTACK_NO_USABLE_WEAPON);
    garrison->passengersMayFire = true;
    EXPECT_EQ(use(shed), ATTACK_POSSIBLE);
    Object* carrier = make("Carrier", 1, 150.0f);
    EXPECT_EQ(use(carrier), ATTACK_NO_USABLE_WEAPON);
    // Carrier has no weapons either; the answer its spawn module gives becomes its own.
    Tests::findTestModule<Tests::TestSpawnBehavior>(carrier)->slavesAnswer = ATTACK_POSSIBLE;
    EXPECT_EQ(use(carrier), ATTACK_POSSIBLE);

    // A pilot-killing weapon is no choice of its own against a hero, only when its slot is asked.
    Object* pilotHunter = make("PilotHunter", 1, 150.0f);
    Object* hero = make("Hero", 2, 160.0f);
    // Hunter and hero are 10 apart, so range plays no part. The two calls differ in the last
    // argument alone: -1 lets the object choose, 0 names the slot.
    EXPECT_EQ(
        pilotHunter->getAbleToUseWeaponAgainstTarget(ATTACK_NEW_TARGET, hero, hero->getPosition(), CMD_FROM_PLAYER, -1),
        ATTACK_NO_USABLE_WEAPON);
    EXPECT_EQ(
        pilotHunter->getAbleToUseWeaponAgainstTarget(ATTACK_NEW_TARGET, hero, hero->getPosition(), CMD_FROM_PLAYER, 0),
        ATTACK_POSSIBLE);
}

TEST_F(AttackTest, AbilityToAttackComesFromStatusTurretsPassengersSpawnsAndEnterGuard)
{
    Object* twins = make("Twins", 1, 100.0f);
    EXPECT_TRUE(twins->isAbleToAttack());
    auto* turrets = Tests::findTestModule<Tests::TestTurretAI>(twins);
    // Slot 0 sits on turret 0, slot 1 on turret 1 and the third slot on no turret. The next lines
    // switch the turrets by the same numbers.
    turrets->turretOfSlot = {0, 1, -1};
    turrets->turretEnabled = {false, true};
    EXPECT_TRUE(twins->isAbleToAttack()); // one weapon on an enabled turret
    turrets->turretEnabled = {false, false};
    EXPECT_FALSE(twins->isAbleToAttack());
    // Never cleared, so it is still set in the checks below: the blocking statuses and the
    // disabled state have to win against it as well as against two working turrets.
    twins->setStatus(objectStatusBit(OBJECT_STATUS_CAN_ATTACK));
    EXPECT_FALSE(twins->isAbleToAttack()); // the turrets are asked first
    turrets->turretEnabled = {true, true};
    for (ObjectStatusType blocking : {OBJECT_STATUS_NO_ATTACK, OBJECT_STATUS_UNDER_CONSTRUCTION, OBJECT_STATUS_SOLD}) {
        twins->setStatus(objectStatusBit(blocking));
        EXPECT_FALSE(twins->isAbleToAttack()) << blocking;
        // Cleared again so that each status is tried alone.
        twins->setStatus(objectStatusBit(blocking), false);
    }
    twins->setDisabled(DISABLED_SUBDUED);
    EXPECT_FALSE(twins->isAbleToAttack());
    twins->clearDisabled(DISABLED_SUBDUED);

    Object* shed = make("Shed", 1, 100.0f);
    auto* contain = Tests::findTestModule<Tests::TestContain>(shed);
    EXPECT_FALSE(shed->isAbleToAttack());
    // The twins could attack a moment ago. Being inside a container that has not allowed firing is
    // what takes it away, and the shed, which has no weapons, gains nothing from them either.
    putInside(twins, shed);
    EXPECT_FALSE(twins->isAbleToAttack()); // passengers fire only where the container lets them
    EXPECT_FALSE(shed->isAbleToAttack());
    // One permission turns both answers: the passenger may fire, and through it the building
    // counts as able to attack.
    contain->passengersMayFire = true;
    EXPECT_TRUE(twins->isAbleToAttack());
    EXPECT_TRUE(shed->isAbleToAttack());

    Object* carrier = make("Carrier", 1, 100.0f);
    EXPECT_FALSE(carrier->isAbleToAttack());
    Tests::findTestModule<Tests::TestSpawnBehavior>(carrier)->slavesCanAttack = true;
    EXPECT_TRUE(carrier->isAbleToAttack());
    // Lookout has neither weapon nor passengers, so EnterGuard alone makes it able. The unarmed
    // Grunt without that flag is not.
    EXPECT_TRUE(make("Lookout", 1, 100.0f)->isAbleToAttack());
    EXPECT_FALSE(make("Grunt", 1, 100.0f)->isAbleToAttack());
}

// --- Ranges and approach ---

TEST_F(AttackTest, GoalPositionsAreMeasuredWithTheSourceStandingThere)
{
    Object* twins = make("Twins", 1, 0.0f, 0.0f);       // Gun: 97.5
    Object* howitzer = make("Howitzer", 1, 0.0f, 0.0f); // 47.5 to 297.5
    Object* grunt = make("Grunt", 2, 500.0f);
    const Weapon& gun = *twins->getWeaponSet()->weaponInSlot(PRIMARY_WEAPON);
    const Weapon& artillery = *howitzer->getWeaponSet()->weaponInSlot(PRIMARY_WEAPON);
    // Both weapons' holders have radius 1, as has the grunt, so this sum serves both. It is 2, and
    // a gap of 95 means centres 97 apart.
    const float radii =
        twins->getGeometryInfo().getBoundingCircleRadius() + grunt->getGeometryInfo().getBoundingCircleRadius();
    // The stricter test keeps an extra margin at both ends. For the Gun a gap of 96 is within the
    // attack range of 97.5 but fails the stricter one; for the artillery 49 lies above the minimum
    // of 47.5 yet still fails it, and 51 passes. The Gun has no minimum, so a gap of 0 is fine.
    const struct {
        const Weapon* weapon;
        float gap;
        bool withinRange; // with the second margin
        bool withinAttackRange;
    } cases[] = {
        {&gun, 95.0f, true, true},         {&gun, 96.0f, false, true},       {&gun, 98.0f, false, false},
        {&gun, 0.0f, true, true},          {&artillery, 49.0f, false, true}, {&artillery, 51.0f, true, true},
        {&artillery, 46.0f, false, false},
    };
    for (const auto& c : cases) {
        // For a gap of 95 the goal is x = 500 - 2 - 95 = 403, on the grunt's own y. The sources
        // really stand at the origin, over 500 away, so a true result can come only from the goal.
        const Coord3D goal{500.0f - radii - c.gap, 100.0f, 0.0f};
        const Object* source = c.weapon == &gun ? twins : howitzer;
        EXPECT_EQ(c.weapon->isWithinRangeOfObject(source, goal, grunt, nullptr), c.withinRange) << c.gap;
        EXPECT_EQ(c.weapon->isGoalPositionWithinAttackRange(source, goal, grunt, nullptr), c.withinAttackRange)
            << c.gap;
    }
    const Coord3D point{200.0f, 0.0f, 0.0f};
    const float reach = twins->getGeometryInfo().getBoundingCircleRadius();
    // A point has no radius, so just the source's own is taken off: 200 - 1 - 95 puts the goal at
    // x = 104.
    EXPECT_TRUE(gun.isWithinRangeOfObject(twins, {200.0f - reach - 95.0f, 0.0f, 0.0f}, nullptr, &point));
    EXPECT_FALSE(gun.isGoalPositionWithinAttackRange(twins, {0.0f, 0.0f, 0.0f}, nullptr, nullptr));

    // A bridge is measured to its first attack point, or to the second when the first is too far.
    Object* span = make("Span", 2, 600.0f, 600.0f);
    const float gap = twins->getGeometryInfo().getBoundingCircleRadius();
    // From the twins at the origin the first point is 300 away and out of reach. The second leaves
    // a gap of 90 once the radius is taken off, so it decides. The bridge itself, at (600, 600),
    // is out of range.
    harness.terrain.bridgeAttackPoints[span->getID()] = {{0.0f, 300.0f, 0.0f}, {gap + 90.0f, 0.0f, 0.0f}};
    EXPECT_TRUE(gun.isVictimInRange(twins, span));
    EXPECT_TRUE(gun.isWithinRangeOfObject(twins, {0.0f, 0.0f, 0.0f}, span, nullptr));
    EXPECT_FALSE(gun.isWithinRangeOfObject(twins, {-10.0f, 0.0f, 0.0f}, span, nullptr)); // 100 away: too far
    // The gap to the second point grows to 100, past 97.5, and no point is left in range.
    harness.terrain.bridgeAttackPoints[span->getID()].second = {gap + 100.0f, 0.0f, 0.0f};
    EXPECT_FALSE(gun.isVictimInRange(twins, span));

    // A hill between goal and victim blocks the line; the source's height looks over a low one.
    harness.terrain.height = [](float x, float) { return x > 240.0f && x < 260.0f ? 30.0f : 0.0f; };
    const float height = twins->getGeometryInfo().getMaxHeightAbovePosition();
    // From x = 200 the line to the grunt at x = 500 crosses the hill; from x = 300, in the next
    // check, the hill lies behind the goal.
    EXPECT_FALSE(gun.isClearGoalFiringLineOfSightTerrain(twins, {200.0f, 100.0f, 0.0f}, grunt));
    EXPECT_TRUE(gun.isClearGoalFiringLineOfSightTerrain(twins, {300.0f, 100.0f, 0.0f}, grunt));
    // A line falling from the source's height at x = 200 to the ground at x = 500 is still at 0.8
    // of that height at x = 260, above the hill's 0.5. The height is captured by copy because the
    // terrain keeps the function longer than this test's locals live.
    harness.terrain.height = [height](float x, float) { return x > 240.0f && x < 260.0f ? height * 0.5f : 0.0f; };
    EXPECT_TRUE(gun.isClearGoalFiringLineOfSightTerrain(twins, {200.0f, 100.0f, 0.0f}, Coord3D{500.0f, 100.0f, 0.0f}));
}

TEST_F(AttackTest, TheApproachPointLiesInsideTheRangeOrBacksOffBeyondTheMinimum)
{
    Object* twins = make("Twins", 1, 100.0f, 100.0f);
    Object* howitzer = make("Howitzer", 1, 110.0f, 100.0f);
    Object* brawler = make("Brawler", 1, 300.0f, 300.0f);
    Object* grunt = make("Grunt", 2, 400.0f, 100.0f);
    const Weapon& gun = *twins->getWeaponSet()->weaponInSlot(PRIMARY_WEAPON);
    const Weapon& artillery = *howitzer->getWeaponSet()->weaponInSlot(PRIMARY_WEAPON);
    const Weapon& knife = *brawler->getWeaponSet()->weaponInSlot(PRIMARY_WEAPON);
    // Filled in by each call below. The return value says whether the source is already where it
    // needs to be, so false comes with a point to move to.
    Coord3D point{};

    // Along the line from the victim to the source, at 90 % of the range.
    EXPECT_FALSE(gun.computeApproachTarget(twins, grunt, nullptr, 0.0f, point));
    // 400 - 87.75 = 312.25. Stopping short of the full range leaves some room for the target to
    // move; the radii are not added here.
    EXPECT_FLOAT_EQ(point.x, 400.0f - 97.5f * 0.9f);
    EXPECT_FLOAT_EQ(point.y, 100.0f);
    // Turned by the angle offset around the victim.
    EXPECT_FALSE(gun.computeApproachTarget(twins, grunt, nullptr, PI / 2.0f, point));
    // From the victim the source lies in the -x direction, and a quarter turn from there gives -y,
    // so the point is (400, 12.25). A tolerance is needed because the cosine of a float PI / 2 is
    // not exactly 0.
    EXPECT_NEAR(point.x, 400.0f, 1e-3f);
    EXPECT_NEAR(point.y, 100.0f - 97.5f * 0.9f, 1e-3f);
    // A contact weapon walks up to the target; a source touching it is there already.
    EXPECT_FALSE(knife.computeApproachTarget(brawler, grunt, nullptr, 0.0f, point));
    EXPECT_FLOAT_EQ(point.x, 400.0f);
    // The centres are 1 apart and the radii add up to 2, so the two touch. The point returned is
    // then the source's own position, not the victim's.
    brawler->setPosition({401.0f, 100.0f, 0.0f});
    EXPECT_TRUE(knife.computeApproachTarget(brawler, grunt, nullptr, 0.0f, point));
    EXPECT_FLOAT_EQ(point.x, 401.0f);

    // Too close for the artillery: back off to the middle of its band beyond both radii.
    howitzer->setPosition({510.0f, 100.0f, 0.0f});
    grunt->setPosition({530.0f, 100.0f, 0.0f});
    const float radii =
        howitzer->getGeometryInfo().getBoundingCircleRadius() + grunt->getGeometryInfo().getBoundingCircleRadius();
    EXPECT_FALSE(artillery.computeApproachTarget(howitzer, grunt, nullptr, 0.0f, point));
    // The centres are 20 apart, a gap of 18 and well under the minimum of 47.5. The middle of the
    // band is 172.5, plus radii of 2 makes 174.5, so the howitzer goes to x = 355.5, on the side
    // it already stands on.
    EXPECT_FLOAT_EQ(point.x, 530.0f - ((297.5f + 47.5f) / 2.0f + radii));
    EXPECT_FLOAT_EQ(point.y, 100.0f);
    // Kept 10 inside the map.
    harness.terrain.boundary = {{0.0f, 0.0f}, {1000.0f, 1000.0f}};
    // Backing off by the same 174.5 from x = 40 would end at -134.5, outside the map, so the point
    // is pulled in to the border margin.
    howitzer->setPosition({20.0f, 100.0f, 0.0f});
    grunt->setPosition({40.0f, 100.0f, 0.0f});
    EXPECT_FALSE(artillery.computeApproachTarget(howitzer, grunt, nullptr, 0.0f, point));
    EXPECT_FLOAT_EQ(point.x, 10.0f);
    // Airborne and heading at the victim: it passes over to the far side.
    howitzer->setPosition({510.0f, 100.0f, 50.0f});
    grunt->setPosition({530.0f, 100.0f, 0.0f});
    // Facing 0 points along +x, towards the victim. With the height of 50 set above, the point
    // moves to 530 + 174.5 = 704.5, still well inside the map, so the border does not affect this
    // check.
    howitzer->setFacingAngle(0.0f);
    EXPECT_FALSE(artillery.computeApproachTarget(howitzer, grunt, nullptr, 0.0f, point));
    EXPECT_FLOAT_EQ(point.x, 530.0f + ((297.5f + 47.5f) / 2.0f + radii));
    // Still in the air but facing away from the victim, it backs off on its own side as a ground
    // unit would.
    howitzer->setFacingAngle(PI);
    EXPECT_FALSE(artillery.computeApproachTarget(howitzer, grunt, nullptr, 0.0f, point));
    EXPECT_FLOAT_EQ(point.x, 530.0f - ((297.5f + 47.5f) / 2.0f + radii));

    // Neither victim nor position: nothing.
    EXPECT_FALSE(gun.computeApproachTarget(twins, nullptr, nullptr, 0.0f, point));
    // The point is reset to zero, so the value of the call before does not survive.
    EXPECT_EQ(point.x, 0.0f);

    // An AI whose locomotor asks for it has the pathfinder move the point.
    Tests::findTestModule<Tests::TestTurretAI>(twins)->adjustsAttackPosition = true;
    // The shift is along y alone, so x still shows the 90 % rule and y shows that the pathfinder
    // had its say.
    harness.ai.pathfinder.attackPositionShift = {0.0f, 5.0f, 0.0f};
    const Coord3D spot{400.0f, 100.0f, 0.0f};
    EXPECT_FALSE(gun.computeApproachTarget(twins, nullptr, &spot, 0.0f, point));
    EXPECT_FLOAT_EQ(point.x, 400.0f - 97.5f * 0.9f);
    EXPECT_FLOAT_EQ(point.y, 105.0f);
    // The fake pathfinder logs its calls; the last entry names the twins, so the adjustment was
    // asked for the attacker itself.
    EXPECT_EQ(harness.ai.pathfinder.calls.back(), "adjustToAttack " + std::to_string(twins->getID()));
}

} // namespace
