// Object types: build cost and time for a player, armour and weapon set choice, redefinitions that
// append, deep copies of a copied definition, type equivalence and the special rows.
#include "Tests/GameEngine/Common/Thing/ThingTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Tests::FakeProductionPlayer;

class ThingTemplateTest : public Tests::ThingTestBase {};

// The speed limits are handed in as an argument, so this test needs no global data.
TEST_F(ThingTemplateTest, BuildTimeFollowsPowerHandicapAndTestAids)
{
    ASSERT_EQ(load("Object Plain\nEnd\n"
                   "Object Slow\n  BuildTime = 2.5\nEnd\n"),
              0u);
    ProductionSpeedRules rules;
    rules.lowEnergyPenaltyModifier = 1.0f;
    rules.minLowEnergyProductionSpeed = 0.2f;
    rules.maxLowEnergyProductionSpeed = 0.8f;

    // Frames come at 30 per second and fractions are cut off. Ratio 0.9 is held to speed 0.8, and
    // 30 / 0.8 = 37.5 gives 37; ratio 0 is raised to 0.2, and 30 / 0.2 gives 150. Slow takes 2.5 *
    // 30 = 75 frames, doubled to 150 by the handicap of 2. With the instant-build aid the answer
    // is 1 frame, not 0.
    struct Case {
        const char* name;
        float energyRatio;
        float timeHandicap;
        uint32_t testAids;
        int32_t frames;
    } const cases[] = {
        {"Plain", 1.0f, 1.0f, 0, 30},  // no BuildTime: one second
        {"Plain", 0.5f, 1.0f, 0, 60},  // speed 0.5: twice as long
        {"Plain", 2.0f, 1.0f, 0, 30},  // full power: the maximum speed does not apply
        {"Plain", 0.9f, 1.0f, 0, 37},  // speed min(0.9, 0.8)
        {"Plain", 0.0f, 1.0f, 0, 150}, // speed raised to the minimum 0.2
        {"Slow", 1.0f, 2.0f, 0, 150},  {"Slow", 1.0f, 1.0f, ProductionPlayer::TEST_AID_INSTANT_BUILD, 1},
    };
    for (const Case& c : cases) {
        FakeProductionPlayer player;
        player.energyRatio = c.energyRatio;
        player.timeHandicap = c.timeHandicap;
        player.testAidFlags = c.testAids;
        EXPECT_EQ(thing(c.name).calcTimeForPlayer(player, rules), c.frames) << c.name << " ratio " << c.energyRatio;
    }
}

// Owned Barracks count as factories for Trooper because its prerequisites name them. The first
// factory brings no gain; each further one multiplies the time by the factor.
TEST_F(ThingTemplateTest, MultipleFactoriesShortenTheTimeOncePerExtraFactory)
{
    ASSERT_EQ(load("Object Barracks\nEnd\n"
                   "Object Trooper\n  BuildTime = 10\n  Prerequisites\n    Object = Barracks\n  End\nEnd\n"),
              0u);
    // Runs once both types are loaded, so the prerequisite name can be tied to its template and
    // the owned objects counted by that template.
    m_things->postProcessLoad();
    ProductionSpeedRules rules;
    rules.multipleFactory = 0.85f;
    const ThingTemplate& trooper = thing("Trooper");
    // Ten seconds are 300 frames. Two factories give 300 * 0.85 = 255, three give 255 * 0.85 =
    // 216.75, cut to 216. Owning none leaves the time at 300, the same as owning one.
    for (const auto& [factories, frames] : {std::pair{0, 300}, {1, 300}, {2, 255}, {3, 216}}) {
        FakeProductionPlayer player;
        player.counts[&thing("Barracks")] = factories;
        EXPECT_EQ(trooper.calcTimeForPlayer(player, rules), frames) << factories << " factories";
    }
    // Being named as a prerequisite is what makes Barracks a build facility; Trooper is named by
    // no type.
    EXPECT_TRUE(thing("Barracks").isBuildFacility());
    EXPECT_FALSE(trooper.isBuildFacility());
}

// The change is a signed share added to 1, whereas the other two are plain factors: 1000 * 0.75 =
// 750, times 0.8 is 600, times 1.5 is 900. Without a player the cost is 0.
TEST_F(ThingTemplateTest, CostAppliesChangesKindOfFactorAndHandicap)
{
    ASSERT_EQ(load("Object Tank\n  BuildCost = 1000\nEnd\n"), 0u);
    FakeProductionPlayer player;
    player.costChange = -0.25f;
    player.kindOfFactor = 0.8f;
    player.costHandicap = 1.5f;
    EXPECT_EQ(thing("Tank").calcCostForPlayer(&player), 900u);
    EXPECT_EQ(thing("Tank").calcCostForPlayer(nullptr), 0u);
}

// The choice first looks for the set that shares the most conditions with the wanted flags, then
// for the fewest conditions that were not asked for. No exact match is needed, so a type with at
// least one set gets an answer.
TEST_F(ThingTemplateTest, SetChoicePrefersSharedThenFewestExtraConditions)
{
    ASSERT_EQ(load("Object Tank\n"
                   "  WeaponSet\n    Conditions = VETERAN ELITE\n  End\n"
                   "  WeaponSet\n    Conditions = PLAYER_UPGRADE\n  End\n"
                   "  WeaponSet\n    Conditions = None\n  End\n"
                   "  WeaponSet\n    Conditions = VETERAN\n  End\n"
                   "  ArmorSet\n    Conditions = VETERAN ELITE\n  End\n"
                   "  ArmorSet\n    Conditions = HERO\n  End\n"
                   "End\n"),
              0u);
    const ThingTemplate& tank = thing("Tank");
    const auto& weapons = tank.getWeaponTemplateSets();
    ASSERT_EQ(weapons.size(), 4u);
    // These bits mirror the positions of the condition names, and the indexes used below follow
    // the order of the WeaponSet blocks in the text.
    constexpr WeaponSetFlags veteran = 1u << 0, elite = 1u << 1, hero = 1u << 2, upgrade = 1u << 3;
    EXPECT_EQ(tank.findWeaponTemplateSet(hero), &weapons[2]); // nothing shared: fewest bits
    // Sets 0 and 3 both share VETERAN, but set 0 also asks for ELITE, so set 3 wins with no extra
    // condition.
    EXPECT_EQ(tank.findWeaponTemplateSet(veteran), &weapons[3]);
    // Set 0 now shares two conditions and beats set 3, which shares one.
    EXPECT_EQ(tank.findWeaponTemplateSet(veteran | elite), &weapons[0]);
    // Sets 1 and 3 each share one condition and have none to spare; set 0 shares one as well but
    // has ELITE too many.
    EXPECT_EQ(tank.findWeaponTemplateSet(veteran | upgrade), &weapons[1]); // tie: the earlier set
    EXPECT_EQ(tank.findWeaponTemplateSet(hero), &weapons[2]);              // from the cache
    // Without an unconditioned set the one with fewest bits still wins.
    EXPECT_EQ(tank.findArmorTemplateSet(1u << 4), &tank.getArmorTemplateSets()[1]);
    // A set knows the type it belongs to, which matters once sets are copied from one type to
    // another.
    EXPECT_EQ(weapons[0].getOwner(), &tank);
    EXPECT_FALSE(tank.canPossiblyHaveAnyWeapon()); // no weapon store: every slot empty

    ASSERT_EQ(load("Object Bare\nEnd\n"), 0u);
    // With no sets at all there is nothing to fall back on, and the answer is null.
    EXPECT_EQ(thing("Bare").findWeaponTemplateSet(veteran), nullptr);
}

// Three refused lines: a plain name mixed with a "+" name, NONE next to another name, and a name
// that is not a condition.
TEST_F(ThingTemplateTest, ConditionNamesFollowTheNamedSetRules)
{
    for (const char* line : {"VETERAN +ELITE", "VETERAN NONE", "GOLD"}) {
        // A new factory for each line keeps the Tank left by a refused load out of the next one.
        // The global is pointed at it again because the assignment destroys the factory it
        // referred to.
        m_things = std::make_unique<ThingFactory>();
        TheThingFactory = m_things.get();
        EXPECT_EQ(load(std::string("Object Tank\n  ArmorSet\n    Conditions = ") + line + "\n  End\nEnd\n"),
                  ERROR_BAD_INI)
            << line;
    }
}

// Copied sets and own sets are treated differently. The first ArmorSet of Tank discards the one
// copied from the defaults, while the second Tank definition adds to the sets and prerequisites
// that Tank already owns.
TEST_F(ThingTemplateTest, NormalRedefinitionAppendsPrerequisitesAndSetsButCopiedSetsAreReplaced)
{
    ASSERT_EQ(load("Object DefaultThingTemplate\n  ArmorSet\n    Conditions = None\n  End\nEnd\n"
                   "Object Tank\n"
                   "  ArmorSet\n    Conditions = HERO\n  End\n"
                   "  Prerequisites\n    Object = Factory\n  End\n"
                   "End\n"
                   "Object Tank\n"
                   "  ArmorSet\n    Conditions = VETERAN\n  End\n"
                   "  Prerequisites\n    Object = Depot Yard\n  End\n"
                   "End\n"),
              0u);
    const ThingTemplate& tank = thing("Tank");
    ASSERT_EQ(tank.getArmorTemplateSets().size(), 2u); // the copied set went with the first new line
    // HERO is bit 2 and VETERAN bit 0, so the older own set comes first and the set without
    // conditions is gone.
    EXPECT_EQ(tank.getArmorTemplateSets()[0].conditions, 1u << 2);
    EXPECT_EQ(tank.getArmorTemplateSets()[1].conditions, 1u << 0);
    ASSERT_EQ(tank.getPrerequisites().size(), 2u);
    const ProductionPrerequisite& second = tank.getPrerequisites()[1];
    ASSERT_EQ(second.getUnitCount(), 2);
    // In "Depot Yard" the first name opens the group and the second is an alternative to it; the
    // line forms a record of its own behind Factory.
    EXPECT_FALSE(second.isUnitAlternative(0));
    EXPECT_TRUE(second.isUnitAlternative(1));
}

TEST_F(ThingTemplateTest, CopiedDefinitionOwnsItsOwnCopies)
{
    ASSERT_EQ(load("Object Source\n"
                   "  BuildVariations = A B\n  VoiceSelect = Hello\n"
                   "  UnitSpecificSounds\n    Fire = Bang\n  End\n"
                   "  WeaponSet\n    Conditions = None\n  End\n"
                   "  Prerequisites\n    Object = Depot\n  End\n"
                   "End\n"),
              0u);
    const ThingTemplate& source = thing("Source");
    // The cached answer points into the source's own sets. Were it carried over, the copy would
    // hand out a set that belongs to another template.
    ASSERT_NE(source.findWeaponTemplateSet(0), nullptr); // fills the source's cache
    MemoryPool* audioPool = DynamicAudioEventRTS::getClassMemoryPool();
    // The number of pooled audio events before the copy is the baseline for finding events that
    // were leaked or shared.
    const std::size_t audioEvents = audioPool->getUsedBlockCount();
    {
        auto copy = std::unique_ptr<ThingTemplate>(new ThingTemplate);
        copy->copyDefinitionFrom(source);
        copy->copyDefinitionFrom(source); // a second copy replaces the first one's events
        EXPECT_EQ(copy->findPerUnitSound("Fire").getEventName(), AsciiString("Bang"));
        EXPECT_EQ(copy->getAudio(TTAUDIO_voiceSelect).getEventName(), AsciiString("Hello"));
        // Equal names but different addresses: the copy has an event object of its own, so
        // destroying either template leaves the other's sound alone.
        EXPECT_NE(&copy->getAudio(TTAUDIO_voiceSelect), &source.getAudio(TTAUDIO_voiceSelect));
        // One event more, not two: the second copyDefinitionFrom has released the event that the
        // first one made.
        EXPECT_EQ(audioPool->getUsedBlockCount(), audioEvents + 1);
        // The copy's sets belong to the copy, and its cache does not point into the source.
        ASSERT_EQ(copy->getWeaponTemplateSets().size(), 1u);
        // The owner must be rewritten during the copy, since the copied set would otherwise still
        // name the source.
        EXPECT_EQ(copy->getWeaponTemplateSets()[0].getOwner(), copy.get());
        EXPECT_EQ(copy->findWeaponTemplateSet(0), &copy->getWeaponTemplateSets()[0]);
        EXPECT_NE(copy->getBuildVariations().data(), source.getBuildVariations().data());
    } // deleting the copy must leave the source whole
    EXPECT_EQ(source.getBuildVariations().size(), 2u);
    // Back at the baseline: the copy freed its own event and left that of the source in place.
    EXPECT_EQ(audioPool->getUsedBlockCount(), audioEvents);
    EXPECT_EQ(source.getAudio(TTAUDIO_voiceSelect).getEventName(), AsciiString("Hello"));
    EXPECT_EQ(source.findPerUnitSound("Fire").getEventName(), AsciiString("Bang"));
    EXPECT_EQ(source.findWeaponTemplateSet(0), &source.getWeaponTemplateSets()[0]);
    EXPECT_EQ(source.getPrerequisites().size(), 1u);
}

// Two types are equivalent when one is a build variation of the other, when one is a reskin of the
// other, or when both are reskins of one source.
TEST_F(ThingTemplateTest, SameTypeThroughOverridesReskinsAndBuildVariations)
{
    // The variation is written "tankvariant" while the type is named "TankVariant"; the comparison
    // of variations must ignore case, unlike a lookup by name in the factory.
    ASSERT_EQ(load("Object Tank\n  BuildVariations = tankvariant\nEnd\n"
                   "Object TankVariant\nEnd\n"
                   "Object Other\nEnd\n"
                   "ObjectReskin Reskin Tank\nEnd\n"
                   "ObjectReskin Reskin2 Tank\nEnd\n"),
              0u);
    const ThingTemplate* tank = &thing("Tank");
    EXPECT_TRUE(tank->isSameTypeAs(&thing("TankVariant")));
    // The relation holds in both directions, although only Tank lists the variation.
    EXPECT_TRUE(thing("TankVariant").isSameTypeAs(tank));
    EXPECT_TRUE(thing("Reskin").isSameTypeAs(tank));
    EXPECT_TRUE(thing("Reskin").isSameTypeAs(&thing("Reskin2")));
    EXPECT_FALSE(tank->isSameTypeAs(&thing("Other")));
    // A null type is equivalent to nothing and is accepted as an argument.
    EXPECT_FALSE(tank->isSameTypeAs(nullptr));
}

TEST_F(ThingTemplateTest, SpecialRowsAndDefaults)
{
    ASSERT_EQ(
        load("Object Box\n  Geometry = BOX\n  SkillPointValue = 1 -999 3 4\n  ExperienceValue = 10 20 30 40\n"
             "  MaxSimultaneousOfType = determinedbysuperweaponrestriction\nEnd\n"
             "Object Round\n  Geometry = CYLINDER\n  ShadowTexture = own\n  MaxSimultaneousOfType = 65535\nEnd\n"),
        0u);
    const ThingTemplate& box = thing("Box");
    // Box has no ShadowTexture row and falls back to a common name; Round shows that a row
    // replaces it.
    EXPECT_EQ(box.getShadowTextureName(), AsciiString("shadows"));
    EXPECT_EQ(thing("Round").getShadowTextureName(), AsciiString("own"));
    EXPECT_EQ(box.getSkillPointValue(LEVEL_REGULAR), 1);
    EXPECT_EQ(box.getSkillPointValue(LEVEL_VETERAN), 20); // unset: the experience value
    // The keyword is accepted in lower case and sets a flag in place of a number.
    EXPECT_TRUE(box.isMaxSimultaneousDeterminedBySuperweaponRestriction());
    EXPECT_EQ(thing("Round").getMaxSimultaneousOfType(), 65535);
    // This value and the crushable level below are what a type reports when its text has no such
    // row.
    EXPECT_EQ(box.getShroudClearingRange(), -1.0f);
    EXPECT_EQ(box.getCrushableLevel(), 255);

    // Audio slots: NoSound empties a slot; an empty slot and an absent per-unit sound have no event name.
    ASSERT_EQ(load("Object Quiet\n  VoiceSelect = Hi\n  VoiceSelect = NoSound\n  SoundDie = Boom\n"
                   "  UnitSpecificSounds\n    Fire = First\n    Fire = Second\n  End\nEnd\n"),
              0u);
    const ThingTemplate& quiet = thing("Quiet");
    EXPECT_EQ(quiet.getAudio(TTAUDIO_voiceSelect).getEventName(), AsciiString());
    EXPECT_EQ(quiet.getAudio(TTAUDIO_soundDie).getEventName(), AsciiString("Boom"));
    EXPECT_EQ(quiet.getAudio(TTAUDIO_voiceNearEnemy).getEventName(), AsciiString());
    // When a key is repeated in the block the first entry wins, in contrast to VoiceSelect above,
    // where the later row takes effect.
    EXPECT_EQ(quiet.findPerUnitSound("Fire").getEventName(), AsciiString("First"));
    // Per-unit sound keys are compared with case, so "fire" counts as absent and gives an empty
    // event name rather than an error.
    EXPECT_EQ(quiet.findPerUnitSound("fire").getEventName(), AsciiString());

    // 65535, accepted for Round, is the largest count allowed; one more is refused rather than
    // wrapped to 0.
    EXPECT_EQ(load("Object Many\n  MaxSimultaneousOfType = 65536\nEnd\n"), ERROR_BAD_INI);
    // The row needs four values, one for each level; three are an error and the missing one is not
    // filled in.
    EXPECT_EQ(load("Object Few\n  SkillPointValue = 1 2 3\nEnd\n"), ERROR_BAD_INI);
}

} // namespace
