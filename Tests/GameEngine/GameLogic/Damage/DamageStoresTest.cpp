// Damage records, the armor and damage-effect stores, and experience trackers.

#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/GameEngine/GameLogic/Damage/CombatFixtures.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;

// Gives each test a new harness with the combat definitions already loaded. Definitions that a
// test loads later go on top of these, so a block such as Armor Thin can be redefined without
// touching other tests.
class DamageStoresTest : public ::testing::Test {
protected:
    DamageStoresTest() { harness.loadDefinitions(Tests::combatDefinitions()); }

    // The error code of reading `text`, or 0.
    ErrorCode loadError(const std::string& text, INILoadMode mode = INI_LOAD_NORMAL)
    {
        // Takes the error text, which the tests here ignore; they compare the code alone.
        std::string message;
        return Tests::loadDefinitionText(definitionBlockTable(), text, &message, mode, "Combat.ini");
    }

    DamageTestHarness harness;
};

// --- DamageInfo ---

TEST_F(DamageStoresTest, DamageInfoStartsFromItsDefaultsAndSavesWhole)
{
    const DamageInfo fresh;
    EXPECT_EQ(fresh.in.damageType, DAMAGE_EXPLOSION);
    // DAMAGE_UNRESISTABLE in this field acts as "not set": effectiveDamageFXType then falls back
    // to damageType, here DAMAGE_EXPLOSION. With DAMAGE_SNIPER set further down, that value wins
    // over DAMAGE_FLAME.
    EXPECT_EQ(fresh.in.damageFXType, DAMAGE_UNRESISTABLE);
    EXPECT_EQ(fresh.in.deathType, DEATH_NORMAL);
    EXPECT_EQ(fresh.in.effectiveDamageFXType(), DAMAGE_EXPLOSION);

    DamageInfo damage;
    damage.in.sourceID = ObjectID{7};
    damage.in.sourceTemplate = harness.thing("Rover");
    damage.in.sourcePlayerMask = 0x0004;
    damage.in.damageType = DAMAGE_FLAME;
    damage.in.damageFXType = DAMAGE_SNIPER;
    damage.in.amount = 12.5f;
    damage.in.kill = true;
    damage.in.shockWaveVector = {1.0f, 2.0f, 3.0f};
    damage.in.shockWaveTaperOff = 0.25f;
    damage.out.actualDamageDealt = 11.0f;
    damage.out.noEffect = true;
    EXPECT_EQ(damage.in.effectiveDamageFXType(), DAMAGE_SNIPER);

    const std::vector<uint8_t> saved = Tests::savedBytes(damage);
    DamageInfo loaded;
    Tests::loadBytes(loaded, saved);
    // The same pointer comes back, so the loaded record refers to the defined type and not to a
    // copy.
    EXPECT_EQ(loaded.in.sourceTemplate, harness.thing("Rover"));
    EXPECT_EQ(loaded.in.damageFXType, DAMAGE_SNIPER);
    EXPECT_TRUE(loaded.out.noEffect);
    // Saving the loaded record again and comparing the bytes covers the saved fields that have no
    // check of their own, such as the shock wave vector.
    EXPECT_EQ(Tests::savedBytes(loaded), saved);
}

// A version-1 input record has no damage-effect type and no template; a record whose template is
// no longer defined loads without one and keeps every other field.
TEST_F(DamageStoresTest, OlderAndOrphanedDamageRecordsLoad)
{
    // A version-1 record, written field by field.
    const Tests::TempFolder folder;
    const std::string path = folder.path("v1.bin");
    {
        XferSave v1;
        v1.open(path.c_str());
        XferVersion version = 1;
        // The version goes first, and the calls after it must keep the exact order and sizes of
        // the old layout, because the record holds nothing that marks where a field begins.
        v1.xferVersion(version, 1);
        ObjectID source = ObjectID{9};
        uint16_t mask = 2;
        int32_t type = DAMAGE_FLAME;
        int32_t death = DEATH_BURNED;
        float amount = 30.0f;
        bool kill = false;
        int32_t status = 4;
        Coord3D vector{0.0f, 0.0f, 1.0f};
        float zero = 0.0f;
        v1.xferObjectID(source);
        // The player mask takes two bytes, unlike the four-byte enum values that follow.
        v1.xferUser(&mask, 2);
        v1.xferUser(&type, 4);
        v1.xferUser(&death, 4);
        v1.xferReal(amount);
        v1.xferBool(kill);
        v1.xferUser(&status, 4);
        v1.xferCoord3D(vector);
        for (int i = 0; i < 3; ++i)
            v1.xferReal(zero);
        // Closed before the file is read back, so that all the bytes are in it.
        v1.close();
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> v1Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    DamageInfoInput old;
    // Set to something other than the default first. The check for DAMAGE_UNRESISTABLE then shows
    // that the load resets a field the old record lacks, instead of leaving the earlier value.
    old.damageFXType = DAMAGE_SNIPER;
    Tests::loadBytes(old, v1Bytes);
    EXPECT_EQ(old.damageFXType, DAMAGE_UNRESISTABLE);
    EXPECT_EQ(old.deathType, DEATH_BURNED);
    EXPECT_EQ(old.damageStatusType, 4);
    EXPECT_EQ(old.sourceTemplate, nullptr);

    DamageInfoInput orphan;
    orphan.sourceTemplate = harness.thing("Trooper");
    orphan.amount = 5.0f;
    std::vector<uint8_t> bytes = Tests::savedBytes(orphan);
    // Rename the saved template to one no type has (same length: "Trooper" -> "Vanishd").
    const std::string name = "Trooper";
    // Finds the template by its name in the raw bytes, which works because the record stores the
    // name as plain characters.
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    // Must stop the test here: with no match, the copy below would write past the end of the
    // vector.
    ASSERT_NE(at, bytes.end());
    std::copy_n("Vanishd", 7, at);
    DamageInfoInput loaded;
    // Starts with a valid template, so the null afterwards can only come from the load clearing
    // it.
    loaded.sourceTemplate = harness.thing("Rover");
    Tests::loadBytes(loaded, bytes);
    EXPECT_EQ(loaded.sourceTemplate, nullptr);
    EXPECT_EQ(loaded.amount, 5.0f);
}

// --- Armor ---

TEST_F(DamageStoresTest, ArmorScalesEachTypeAndLetsUnresistableThrough)
{
    const ArmorTemplate* plating = harness.armorStore.findArmorTemplate("Plating");
    ASSERT_NE(plating, nullptr);
    // Plating has Default 50%, so 40 becomes 20 and 10 becomes 5. SNIPER has its own 0% entry,
    // which takes the place of the default. The two unresistable types skip the table, and 40
    // stays 40.
    EXPECT_EQ(plating->adjustDamage(DAMAGE_EXPLOSION, 40.0f), 20.0f);
    EXPECT_EQ(plating->adjustDamage(DAMAGE_FLAME, 10.0f), 5.0f);
    EXPECT_EQ(plating->adjustDamage(DAMAGE_SNIPER, 40.0f), 0.0f);
    EXPECT_EQ(plating->adjustDamage(DAMAGE_UNRESISTABLE, 40.0f), 40.0f);
    EXPECT_EQ(plating->adjustDamage(DAMAGE_SUBDUAL_UNRESISTABLE, 40.0f), 40.0f);
    // Thin lists no coefficients, so each type it is asked about counts in full.
    EXPECT_EQ(harness.armorStore.findArmorTemplate("Thin")->adjustDamage(DAMAGE_SNIPER, 40.0f), 40.0f);
    EXPECT_EQ(harness.armorStore.findArmorTemplate("Unknown"), nullptr);
    // The object types resolved their armor sets through the store.
    EXPECT_EQ(harness.thing("Rover")->getArmorTemplateSets()[0].armor, plating);

    // A negative coefficient only ever gives 0; a second block replaces the first completely.
    harness.loadDefinitions("Armor Odd\n  Armor = FLAME -50%\nEnd\nArmor Thin\n  Armor = SNIPER 10%\nEnd\n");
    // 10 x -0.5 would be -5, which would heal the victim; the result is held at 0.
    EXPECT_EQ(harness.armorStore.findArmorTemplate("Odd")->adjustDamage(DAMAGE_FLAME, 10.0f), 0.0f);
    // Thin let SNIPER through whole before the second block; now 10 x 0.1 gives 1.
    EXPECT_EQ(harness.armorStore.findArmorTemplate("Thin")->adjustDamage(DAMAGE_SNIPER, 10.0f), 1.0f);
}

// Tries a wrong name in four places: a damage type in an armor, in an effect entry and in a
// throttle entry, and a veterancy level. Each has to be reported as ERROR_BAD_INI instead of being
// skipped.
TEST_F(DamageStoresTest, UnknownDamageTypeNamesAreDefinitionErrors)
{
    for (const char* text : {"Armor Bad\n  Armor = LASERS 50%\nEnd\n", "DamageFX Bad\n  MajorFX = NOPE None\nEnd\n",
                             "DamageFX Bad\n  VeterancyMajorFX = CHAMPION Default None\nEnd\n",
                             "DamageFX Bad\n  VeterancyThrottleTime = ELITE WRONG 100\nEnd\n"}) {
        const ErrorCode code = loadError(text);
        EXPECT_EQ(code, ERROR_BAD_INI) << text;
    }
}

TEST_F(DamageStoresTest, AnOverrideIsUndoneByTheStoresReset)
{
    // Taken before the override and used to the end of the test. Object types keep such pointers
    // to their armor, so both the override and its undoing must leave the address as it is.
    const ArmorTemplate* plating = harness.armorStore.findArmorTemplate("Plating");
    harness.loadDefinitions("Armor Plating\n  Armor = Default 10%\nEnd\nArmor MapOnly\nEnd\n"
                            "DamageFX MapFX\nEnd\n",
                            INI_LOAD_OVERRIDE);
    EXPECT_EQ(harness.armorStore.findArmorTemplate("Plating"), plating); // changed in place
    // Read through the old pointer: 10% of 100 is 10, where the normal block gave 50.
    EXPECT_FLOAT_EQ(plating->adjustDamage(DAMAGE_EXPLOSION, 100.0f), 10.0f);
    EXPECT_NE(harness.armorStore.findArmorTemplate("MapOnly"), nullptr);
    EXPECT_NE(harness.damageFXStore.findDamageFX("MapFX"), nullptr);

    // Each store undoes its own overrides, so both need the call. A changed entry gets its former
    // values back, and an entry that came only from the override disappears.
    harness.armorStore.reset();
    harness.damageFXStore.reset();
    EXPECT_EQ(harness.armorStore.findArmorTemplate("Plating"), plating);
    EXPECT_EQ(plating->adjustDamage(DAMAGE_EXPLOSION, 100.0f), 50.0f);
    // The SNIPER entry is back as well, which shows that the whole table is restored and not just
    // the default.
    EXPECT_EQ(plating->adjustDamage(DAMAGE_SNIPER, 100.0f), 0.0f);
    EXPECT_EQ(harness.armorStore.findArmorTemplate("MapOnly"), nullptr);
    EXPECT_EQ(harness.damageFXStore.findDamageFX("MapFX"), nullptr);
}

// --- Damage effects ---

TEST_F(DamageStoresTest, DamageEffectsChooseByAmountAndAttackerLevel)
{
    // Set up before the definitions that refer to Big, EliteBig and Small by name.
    const Tests::NamedFXLists lists;
    harness.loadDefinitions("DamageFX Sparks\n  MajorFX = Default Big\n  VeterancyMajorFX = ELITE Default EliteBig\n"
                            "  ThrottleTime = FLAME 100\nEnd\n"
                            "DamageFX Graded\n  AmountForMajorFX = Default 30\n  MajorFX = Default Big\n"
                            "  MinorFX = Default Small\nEnd\n");
    const DamageFX& sparks = *harness.damageFXStore.findDamageFX("Sparks");
    const DamageFX& graded = *harness.damageFXStore.findDamageFX("Graded");

    struct Case {
        const DamageFX* fx;
        float amount;
        int32_t level;
        const char* expected; // null: none
    };
    // Sparks sets no amount for its major effect, so 0.5 is enough for Big, while 0 chooses
    // nothing. Its ELITE entry holds for that level alone, and HEROIC goes back to Big. Graded
    // needs 30, and the limit itself counts: 29 gives Small, 30 gives Big.
    const Case cases[] = {
        {&sparks, 0.5f, LEVEL_REGULAR, "Big"},    {&sparks, 0.0f, LEVEL_REGULAR, nullptr},
        {&sparks, 5.0f, LEVEL_ELITE, "EliteBig"}, {&sparks, 5.0f, LEVEL_HEROIC, "Big"},
        {&graded, 29.0f, LEVEL_REGULAR, "Small"}, {&graded, 30.0f, LEVEL_REGULAR, "Big"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fx->chooseFX(DAMAGE_EXPLOSION, c.amount, c.level), c.expected ? lists.fx(c.expected) : nullptr)
            << c.amount << " " << c.level;
    EXPECT_EQ(sparks.getDamageFXThrottleTime(DAMAGE_FLAME, nullptr), 3u); // ceil(100 ms x 0.03)
    // A type without a throttle entry gets 0 frames.
    EXPECT_EQ(sparks.getDamageFXThrottleTime(DAMAGE_EXPLOSION, nullptr), 0u);

    // Played through the client queue at the victim, with the source as second object.
    Object* victim = harness.place("Trooper", 1, {0, 0, 0});
    Object* source = harness.place("Rover", 2, {10, 0, 0});
    sparks.doDamageFX(DAMAGE_EXPLOSION, 3.0f, source, victim);
    // An amount of 0 chooses no effect, so this call adds nothing and the count below stays at 1.
    sparks.doDamageFX(DAMAGE_EXPLOSION, 0.0f, source, victim);
    // The effects wait in the queue, and the recording client sees them only after the flush.
    harness.queue.flush();
    ASSERT_EQ(harness.client.effects.size(), 1u);
    EXPECT_EQ(harness.client.effects[0].fx, lists.fx("Big"));
    EXPECT_EQ(harness.client.effects[0].object, victim->getID());
    EXPECT_EQ(harness.client.effects[0].second, source->getID());
}

// --- Experience ---

TEST_F(DamageStoresTest, ExperienceReachesTheLevelsOfTheTypesThresholds)
{
    Object* rover = harness.place("Rover", 1, {0, 0, 0});
    ExperienceTracker& tracker = *rover->getExperienceTracker();
    // Rover's thresholds are 0, 100, 200 and 400. 99 is one short of veteran, 200 reaches elite
    // exactly, and 10000 stays at heroic because there is no higher level.
    const std::pair<int32_t, int32_t> cases[] = {
        {99, LEVEL_REGULAR}, {150, LEVEL_VETERAN}, {200, LEVEL_ELITE}, {400, LEVEL_HEROIC}, {10000, LEVEL_HEROIC}};
    for (const auto& [experience, level] : cases) {
        tracker.setExperienceAndLevel(experience, false);
        EXPECT_EQ(rover->getVeterancyLevel(), level) << experience;
    }
    // The level change reaches the object: the veterancy weapon-set flag and bonus condition.
    tracker.setExperienceAndLevel(150, false);
    // The tracker was at heroic before the call, so this also shows that setting less experience
    // takes the level down again. Flag 0 goes with veteran and flag 1 with elite.
    EXPECT_TRUE(rover->testWeaponSetFlag(0));
    EXPECT_TRUE(rover->testWeaponBonusCondition(WEAPONBONUSCONDITION_VETERAN));
    tracker.setVeterancyLevel(LEVEL_ELITE, false);
    // Setting a level directly also moves the experience to that level's threshold, 200 for elite,
    // so that the two agree.
    EXPECT_EQ(tracker.getCurrentExperience(), 200);
    // The flag of the old level has to go when the new one is set, or the object would match the
    // weapon sets of two levels at once.
    EXPECT_FALSE(rover->testWeaponSetFlag(0));
    EXPECT_TRUE(rover->testWeaponSetFlag(1));
    // Five levels up from elite goes past the top. The gain is cut to heroic and still returns
    // true, because a level was gained; at heroic even one more level is refused.
    EXPECT_TRUE(tracker.gainExpForLevel(5, false));
    EXPECT_EQ(tracker.getVeterancyLevel(), LEVEL_HEROIC);
    EXPECT_FALSE(tracker.canGainExpForLevel(1));

    // An untrainable owner gains nothing through experience, but takes a level set directly.
    Object* post = harness.place("Post", 1, {50, 0, 0});
    // Post has no IsTrainable entry, so the 1000 points are dropped.
    post->getExperienceTracker()->addExperience(1000, true);
    EXPECT_EQ(post->getVeterancyLevel(), LEVEL_REGULAR);
    post->getExperienceTracker()->setVeterancyLevel(LEVEL_ELITE, false);
    EXPECT_EQ(post->getVeterancyLevel(), LEVEL_ELITE);
}

// A tracker with a sink hands its experience on and keeps none itself. Each step cuts the scaled
// amount to a whole number before the next one uses it.
TEST_F(DamageStoresTest, ExperienceFlowsDownTheSinkChainScaledAtEachStep)
{
    Object* launcher = harness.place("Rover", 1, {0, 0, 0});
    Object* shell = harness.place("Trooper", 1, {5, 0, 0});
    shell->getExperienceTracker()->setExperienceSink(launcher->getID());
    shell->getExperienceTracker()->setExperienceScalar(1.5f);
    launcher->getExperienceTracker()->setExperienceScalar(0.5f);
    // The second argument, true, lets the tracker that keeps the points apply its own scalar too,
    // which is the x 0.5 here.
    shell->getExperienceTracker()->addExperience(25, true); // trunc(25 x 1.5) = 37, then x 0.5 = 18
    EXPECT_EQ(launcher->getExperienceTracker()->getCurrentExperience(), 18);
    EXPECT_EQ(shell->getExperienceTracker()->getCurrentExperience(), 0);

    // A loop of sinks stops at the tracker it already visited, never running for ever.
    launcher->getExperienceTracker()->setExperienceSink(shell->getID());
    shell->getExperienceTracker()->addExperience(10, false);
    // With false, handing on still scales, 10 x 1.5 = 15, but the launcher keeps the 15 without
    // its own x 0.5. Added to the earlier 18, that makes 33.
    EXPECT_EQ(launcher->getExperienceTracker()->getCurrentExperience(), 18 + 15);

    // A sink that is gone leaves the experience where the chain ends.
    launcher->getExperienceTracker()->setExperienceSink(INVALID_ID);
    shell->getExperienceTracker()->setExperienceSink(ObjectID{99999});
    shell->getExperienceTracker()->addExperience(10, false);
    // The shell keeps the points itself. Its scalar of 1.5 is left out because the call passes
    // false, so 10 stays 10.
    EXPECT_EQ(shell->getExperienceTracker()->getCurrentExperience(), 10);
}

TEST_F(DamageStoresTest, ExperienceTrackerSavesAndRefusesALevelOutOfRange)
{
    Object* rover = harness.place("Rover", 1, {0, 0, 0});
    ExperienceTracker& tracker = *rover->getExperienceTracker();
    // 210 is more than elite's threshold of 200, so a load that rebuilt the experience from the
    // level alone would give 200 and fail the byte comparison below.
    tracker.setExperienceAndLevel(210, false);
    tracker.setExperienceSink(ObjectID{42});
    tracker.setExperienceScalar(2.0f);
    const std::vector<uint8_t> saved = Tests::savedBytes(tracker);

    Object* other = harness.place("Rover", 1, {20, 0, 0});
    // Loaded into the tracker of a second Rover that is still regular, so the values checked next
    // can only come from the saved bytes.
    Tests::loadBytes(*other->getExperienceTracker(), saved);
    EXPECT_EQ(other->getExperienceTracker()->getVeterancyLevel(), LEVEL_ELITE);
    EXPECT_EQ(other->getExperienceTracker()->getExperienceSink(), ObjectID{42});
    EXPECT_EQ(Tests::savedBytes(*other->getExperienceTracker()), saved);

    std::vector<uint8_t> corrupt = saved;
    // The four levels run from 0 to 3, so 4 is the first value out of range.
    corrupt[1] = 4; // the level after the version byte
    // Starts as OK, so a load that accepts the bad level throws nothing and fails the check below.
    XferStatus refused = XFER_STATUS_OK;
    try {
        Tests::loadBytes(*other->getExperienceTracker(), corrupt);
    } catch (XferStatus status) {
        refused = status;
    }
    EXPECT_EQ(refused, XFER_STATUS_BAD_VALUE);
}

} // namespace
