// Sciences, rank levels and special-power templates: the block readers in normal and map loads,
// the lookups, the resets after a map, and the use checks over stand-in players and objects.
#include "GameEngine/Common/RTS/ProgressionStores.h"
#include "GameEngine/Common/RTS/Rank.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/Common/Thing/ThingTestSupport.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Tests::loadDefinitions;

const std::string BadDefinition = "code 0xDEAD0006";

// The error text of a failed load of the test file in the block that starts with `line`.
std::string failureAt(const char* line)
{
    // The message quotes the first line of the block, even when the fault is in a field further
    // down, so callers pass the header line and not the bad field. The closing newline is part of
    // the text that is compared.
    return std::string("Error parsing INI file 'Data\\INI\\Test.ini' (Line: '") + line + "')\n";
}

// Publishes a fresh name key generator for each test. Stores are locals of the test bodies, so
// they are created after SetUp and destroyed before TearDown clears the global pointer.
class ProgressionStoresTest : public ::testing::Test {
protected:
    void SetUp() override { TheNameKeyGenerator = &m_keys; }
    void TearDown() override { TheNameKeyGenerator = nullptr; }

    // A science's type is the key of its name, made by the same generator the stores use. A name
    // that no block defined gets a key as well, which lets the tests ask the stores about unknown
    // sciences.
    ScienceType type(const char* name) { return static_cast<ScienceType>(m_keys.nameToKey(name)); }

    NameKeyGenerator m_keys;
};

// --- Sciences ---

TEST_F(ProgressionStoresTest, RootSciencesFollowPrerequisitesDefinedEarlier)
{
    ScienceStore store;
    ASSERT_EQ(loadDefinitions("Science SCIENCE_Late\n  PrerequisiteSciences = None\nEnd\n"), "");
    ASSERT_EQ(loadDefinitions("Science SCIENCE_A\nEnd\n"
                              "Science SCIENCE_B\n  SciencePurchasePointCost = 2\nEnd\n"
                              "Science SCIENCE_AB\n  PrerequisiteSciences = SCIENCE_A SCIENCE_B\nEnd\n"
                              "Science SCIENCE_Top\n  PrerequisiteSciences = SCIENCE_AB SCIENCE_A\n"
                              "  IsGrantable = Yes\nEnd\n"),
              "");
    const struct {
        const char* name;
        std::vector<const char*> roots;
    } cases[] = {
        {"SCIENCE_A", {"SCIENCE_A"}},
        {"SCIENCE_AB", {"SCIENCE_A", "SCIENCE_B"}},
        {"SCIENCE_Top", {"SCIENCE_A", "SCIENCE_B"}}, // through SCIENCE_AB, SCIENCE_A only once
    };
    // The vectors are compared in order. For SCIENCE_Top, SCIENCE_AB brings in SCIENCE_A and
    // SCIENCE_B, and the direct SCIENCE_A is then already there, which leaves A, B. A science
    // without prerequisites is its own root.
    for (const auto& c : cases) {
        ScienceVec expected;
        for (const char* root : c.roots)
            expected.push_back(type(root));
        const ScienceInfo* info = store.findScienceInfo(type(c.name));
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->definition().rootSciences, expected) << c.name;
    }
    EXPECT_EQ(store.purchaseCost(type("SCIENCE_B")), 2);
    EXPECT_TRUE(store.isGrantable(type("SCIENCE_Top")));
    EXPECT_FALSE(store.isGrantable(type("SCIENCE_A")));
    // Names come back in the order the blocks were loaded, not sorted: SCIENCE_Late was loaded by
    // the first call.
    EXPECT_EQ(store.allScienceNames(),
              (std::vector<AsciiString>{"SCIENCE_Late", "SCIENCE_A", "SCIENCE_B", "SCIENCE_AB", "SCIENCE_Top"}));
    EXPECT_EQ(store.nameOfScience(type("SCIENCE_AB")), "SCIENCE_AB");
    EXPECT_EQ(store.nameOfScience(SCIENCE_INVALID), "");

    // A prerequisite defined only in a later block contributes nothing.
    ASSERT_EQ(loadDefinitions("Science SCIENCE_Early\n  PrerequisiteSciences = SCIENCE_Late\nEnd\n"), "");
    // SCIENCE_Late was loaded at the top of the test with None as its prerequisites, so it is its
    // own root and the only one passed on here.
    EXPECT_EQ(store.findScienceInfo(type("SCIENCE_Early"))->definition().rootSciences,
              ScienceVec{type("SCIENCE_Late")});
}

TEST_F(ProgressionStoresTest, ScienceNamesAndUnknownTypes)
{
    ScienceStore store;
    ASSERT_EQ(loadDefinitions("Science SCIENCE_Known\nEnd\n"), "");
    EXPECT_EQ(store.scienceFromName(""), SCIENCE_INVALID);
    EXPECT_EQ(store.scienceFromName("SCIENCE_Unknown"), type("SCIENCE_Unknown")); // exists or not
    EXPECT_EQ(store.scienceTypeOfName("SCIENCE_Known"), type("SCIENCE_Known"));
    // Unlike scienceFromName, which gives a key for whatever name it gets, this lookup demands a
    // defined science and throws for others.
    EXPECT_EQ(Tests::thrownErrorCode([&] { store.scienceTypeOfName("SCIENCE_Unknown"); }), ERROR_BAD_INI);

    UnicodeString name;
    UnicodeString description;
    EXPECT_TRUE(store.nameAndDescription(type("SCIENCE_Known"), name, description));
    EXPECT_FALSE(store.nameAndDescription(type("SCIENCE_Unknown"), name, description));
    // An unknown science costs 0, the same answer a free one would give, so the cost cannot tell
    // whether a science exists.
    EXPECT_EQ(store.purchaseCost(type("SCIENCE_Unknown")), 0);

    // A list naming an unknown science is a definition error, and the failed block adds nothing.
    for (const INILoadMode mode : {INI_LOAD_NORMAL, INI_LOAD_OVERRIDE}) {
        EXPECT_EQ(loadDefinitions("Science SCIENCE_Bad\n  PrerequisiteSciences = SCIENCE_Nowhere\nEnd\n", mode),
                  failureAt("Science SCIENCE_Bad"));
        EXPECT_EQ(store.scienceCount(), 1u);
        // No entry may stay behind under the invalid type either, which a block dropped halfway
        // could otherwise leave.
        EXPECT_EQ(store.findScienceInfo(SCIENCE_INVALID), nullptr);
    }
}

TEST_F(ProgressionStoresTest, ASecondScienceIsAnErrorExceptInAMapWhichResetUndoes)
{
    ScienceStore store;
    ASSERT_EQ(loadDefinitions("Science SCIENCE_One\n  SciencePurchasePointCost = 1\nEnd\n"), "");
    EXPECT_EQ(loadDefinitions("Science SCIENCE_One\nEnd\n"), failureAt("Science SCIENCE_One"));

    // In a map load the second block starts as a copy of the existing entry, so the fields it does
    // not name keep their values: the cost stays 1 while IsGrantable changes.
    ASSERT_EQ(loadDefinitions("Science SCIENCE_One\n  IsGrantable = Yes\nEnd\n"
                              "Science SCIENCE_MapOnly\nEnd\n",
                              INI_LOAD_OVERRIDE),
              "");
    EXPECT_EQ(store.purchaseCost(type("SCIENCE_One")), 1); // copied from the entry it overrides
    EXPECT_TRUE(store.isGrantable(type("SCIENCE_One")));
    // The override of SCIENCE_One does not count as a science of its own; the second one is
    // SCIENCE_MapOnly.
    EXPECT_EQ(store.scienceCount(), 2u);

    // Reset drops both kinds of map data: the override, which uncovers the old values, and the
    // science that only the map defined.
    store.reset();
    EXPECT_FALSE(store.isGrantable(type("SCIENCE_One")));
    EXPECT_EQ(store.findScienceInfo(type("SCIENCE_MapOnly")), nullptr);
    EXPECT_EQ(store.scienceCount(), 1u);
}

// Stands in for a player. It has no base class, so the prerequisite checks can rely on nothing
// beyond hasScience.
struct SciencePlayer {
    std::set<ScienceType> owned;
    bool hasScience(ScienceType science) const { return owned.count(science) != 0; }
};

TEST_F(ProgressionStoresTest, PlayerPrerequisitesAskThePlayer)
{
    ScienceStore store;
    ASSERT_EQ(loadDefinitions("Science SCIENCE_A\nEnd\nScience SCIENCE_B\n  PrerequisiteSciences = SCIENCE_A\nEnd\n"
                              "Science SCIENCE_C\n  PrerequisiteSciences = SCIENCE_B\nEnd\n"),
              "");
    SciencePlayer player;
    EXPECT_TRUE(store.playerHasPrerequisites(player, type("SCIENCE_A"))); // none needed
    // An unknown science answers false, although it has no prerequisite that the player could be
    // missing.
    EXPECT_FALSE(store.playerHasPrerequisites(player, type("SCIENCE_Unknown")));
    EXPECT_FALSE(store.playerHasPrerequisites(player, type("SCIENCE_C")));
    player.owned.insert(type("SCIENCE_B"));
    // The direct check looks one level down: owning SCIENCE_B is enough for SCIENCE_C, even though
    // SCIENCE_A, which B itself needs, is not owned. The root check looks at the far end of the
    // chain instead, so it still fails until SCIENCE_A is added.
    EXPECT_TRUE(store.playerHasPrerequisites(player, type("SCIENCE_C")));
    EXPECT_FALSE(store.playerHasRootPrerequisites(player, type("SCIENCE_C"))); // its root is SCIENCE_A
    player.owned.insert(type("SCIENCE_A"));
    EXPECT_TRUE(store.playerHasRootPrerequisites(player, type("SCIENCE_C")));
}

TEST_F(ProgressionStoresTest, TheStoreIsTheDefinitionReadersScienceLookupWhileItExists)
{
    // Without a store the reader reports ERROR_BUG, a fault of the program; with a store, an
    // unknown name is ERROR_BAD_INI, a fault of the data.
    EXPECT_EQ(Tests::thrownErrorCode([] { INI::scanScienceToken("SCIENCE_A"); }), ERROR_BUG);
    {
        // The inner scope sets the lifetime: the constructor publishes the store as the global and
        // as the reader's lookup, and the destructor has to withdraw both, or they would point at
        // a dead object.
        ScienceStore store;
        EXPECT_EQ(TheScienceStore, &store);
        ASSERT_EQ(loadDefinitions("Science SCIENCE_A\nEnd\n"), "");
        EXPECT_EQ(INI::scanScienceToken("SCIENCE_A"), type("SCIENCE_A"));
        EXPECT_EQ(Tests::thrownErrorCode([] { INI::scanScienceToken("SCIENCE_B"); }), ERROR_BAD_INI);
    }
    EXPECT_EQ(TheScienceStore, nullptr);
    EXPECT_EQ(definitionLookup(DefinitionKind::SCIENCE), nullptr);
}

// --- Ranks ---

TEST_F(ProgressionStoresTest, RankLevelsInOrderAndMapOverridesUntilReset)
{
    // The rank blocks name sciences, which are looked up through the science store, so that store
    // has to exist and hold SCIENCE_Rank3 before the ranks are loaded.
    ScienceStore sciences;
    RankInfoStore ranks;
    ASSERT_EQ(loadDefinitions("Science SCIENCE_Rank3\nEnd\n"), "");
    ASSERT_EQ(loadDefinitions("Rank 1\n  SkillPointsNeeded = 0\nEnd\n"
                              "Rank 2\n  SkillPointsNeeded = 200\n  SciencePurchasePointsGranted = 1\nEnd\n"
                              "Rank 3\n  SkillPointsNeeded = 500\n  SciencesGranted = SCIENCE_Rank3\nEnd\n"),
              "");
    ASSERT_EQ(ranks.rankLevelCount(), 3);
    // Levels count from 1, so with three ranks both 0 and 4 lie outside and give null.
    EXPECT_EQ(ranks.rankInfo(0), nullptr);
    EXPECT_EQ(ranks.rankInfo(4), nullptr);
    EXPECT_EQ(ranks.rankInfo(2)->definition().skillPointsNeeded, 200);
    EXPECT_EQ(ranks.rankInfo(3)->definition().sciencesGranted, ScienceVec{type("SCIENCE_Rank3")});

    // With three levels defined, a normal load accepts only rank 4 next: 5 would leave a gap and 2
    // exists already. A map may change existing levels but not add one, so 4 fails there. The last
    // block has the right number but grants an unknown science, and the count shows that it was
    // not kept.
    EXPECT_EQ(loadDefinitions("Rank 5\nEnd\n"), failureAt("Rank 5"));
    EXPECT_EQ(loadDefinitions("Rank 2\nEnd\n"), failureAt("Rank 2")); // already defined
    EXPECT_EQ(loadDefinitions("Rank 4\nEnd\n", INI_LOAD_OVERRIDE), failureAt("Rank 4"));
    EXPECT_EQ(loadDefinitions("Rank Two\nEnd\n"), failureAt("Rank Two"));
    EXPECT_EQ(loadDefinitions("Rank 4\n  SciencesGranted = SCIENCE_Nowhere\nEnd\n"), failureAt("Rank 4"));
    EXPECT_EQ(ranks.rankLevelCount(), 3);

    ASSERT_EQ(loadDefinitions("Rank 2\n  SkillPointsNeeded = 150\nEnd\n", INI_LOAD_OVERRIDE), "");
    EXPECT_EQ(ranks.rankInfo(2)->definition().skillPointsNeeded, 150);
    EXPECT_EQ(ranks.rankInfo(2)->definition().sciencePurchasePointsGranted, 1u); // copied
    // Takes the override off again, so rank 2 goes back from 150 to 200 while the number of levels
    // stays the same.
    ranks.reset();
    EXPECT_EQ(ranks.rankInfo(2)->definition().skillPointsNeeded, 200);
    EXPECT_EQ(ranks.rankLevelCount(), 3);
}

// --- Special powers ---

TEST_F(ProgressionStoresTest, TemplatesTakeTheDefaultsAndIdsThatAreNeverReused)
{
    ScienceStore sciences;
    SpecialPowerStore powers;
    ASSERT_EQ(loadDefinitions("Science SCIENCE_Strike\nEnd\n"), "");
    // A template that follows DefaultSpecialPower starts with its values and changes just the
    // fields its own block names: Strike keeps the timer and the reload time, while Scan switches
    // the timer off.
    ASSERT_EQ(loadDefinitions("SpecialPower DefaultSpecialPower\n  ReloadTime = 1000\n  PublicTimer = Yes\nEnd\n"
                              "SpecialPower Strike\n  Enum = SPECIAL_ARTILLERY_BARRAGE\n"
                              "  RequiredScience = SCIENCE_Strike\n  AcademyClassify = ACT_SUPERPOWER\nEnd\n"
                              "SpecialPower Scan\n  Enum = special_radar_van_scan\n  PublicTimer = No\nEnd\n"),
              "");
    ASSERT_EQ(powers.templateCount(), 3);
    const SpecialPowerTemplate* strike = powers.findTemplate("Strike");
    ASSERT_NE(strike, nullptr);
    const SpecialPowerDefinition& fields = strike->definition();
    // Ids count from 1 in load order and the default template takes one too: it has 1, Strike 2
    // and Scan 3.
    EXPECT_EQ(fields.id, 2u);
    EXPECT_EQ(fields.type, 20);
    // The stored unit differs from the written one: 1000 in the block is read as 30, and the 2000
    // in the map block further down as 60.
    EXPECT_EQ(fields.reloadTime, 30u); // from the default template
    EXPECT_TRUE(fields.publicTimer);
    EXPECT_EQ(fields.requiredScience, type("SCIENCE_Strike"));
    EXPECT_EQ(fields.academyClassify, ACT_SUPERPOWER);
    // None of the blocks sets this field, the default template included, so this is the value a
    // new definition starts with.
    EXPECT_EQ(fields.detectionTime, 300u);
    // The Enum word is accepted in lower case here and in upper case for Strike, whereas template
    // names have to match exactly.
    EXPECT_EQ(powers.findTemplate("Scan")->getSpecialPowerType(), 31);
    EXPECT_FALSE(powers.findTemplate("Scan")->definition().publicTimer);
    EXPECT_EQ(powers.findTemplate("scan"), nullptr); // names are case-sensitive
    // Ids start at 1 but indexes at 0, so id 3 is the template at index 2, and index 3 is already
    // past the end.
    EXPECT_EQ(powers.findTemplateById(3), powers.findTemplate("Scan"));
    EXPECT_EQ(powers.findTemplateById(4), nullptr);
    EXPECT_EQ(powers.templateAt(0), powers.findTemplate("DefaultSpecialPower"));
    EXPECT_EQ(powers.templateAt(3), nullptr);
    EXPECT_EQ(powers.templateAt(-1), nullptr);

    EXPECT_EQ(loadDefinitions("SpecialPower Strike\nEnd\n"), failureAt("SpecialPower Strike"));
    EXPECT_EQ(loadDefinitions("SpecialPower Other\n  Enum = SPECIAL_NO_SUCH_POWER\nEnd\n"),
              failureAt("SpecialPower Other"));
    EXPECT_EQ(loadDefinitions("SpecialPower Other2\n  AcademyClassify = ACT_RADAR\nEnd\n"),
              failureAt("SpecialPower Other2"));
    EXPECT_EQ(powers.templateCount(), 3); // failed blocks add nothing and take no id

    // A map's template of an existing name keeps its id; a new one gets the next.
    ASSERT_EQ(loadDefinitions("SpecialPower Strike\n  ReloadTime = 2000\nEnd\nSpecialPower MapPower\nEnd\n",
                              INI_LOAD_OVERRIDE),
              "");
    EXPECT_EQ(strike->getID(), 2u);
    // The pointer taken before the map load still refers to the base template; the map's values
    // are reached through finalOverride. The override began as a copy, so it keeps the academy
    // class it does not name.
    EXPECT_EQ(strike->finalOverride()->definition().reloadTime, 60u);
    EXPECT_EQ(strike->finalOverride()->definition().academyClassify, ACT_SUPERPOWER);
    const SpecialPowerTemplate* mapPower = powers.findTemplate("MapPower");
    ASSERT_NE(mapPower, nullptr);
    // Read before the reset, because that removes the template behind mapPower.
    const uint32_t mapId = mapPower->getID();
    EXPECT_EQ(mapId, 4u);

    powers.reset();
    EXPECT_EQ(powers.findTemplate("MapPower"), nullptr);
    // With the override gone, the base template is its own final override again.
    EXPECT_EQ(strike->finalOverride(), strike);
    ASSERT_EQ(loadDefinitions("SpecialPower Later\nEnd\n"), "");
    // MapPower had id 4 and no longer exists, yet the next template gets 5. Handing 4 out again
    // would let an id kept from the map find a different power.
    EXPECT_EQ(powers.findTemplate("Later")->getID(), mapId + 1);
}

struct FakePlayer {
    std::set<ScienceType> owned;
    bool hasScience(ScienceType science) const { return owned.count(science) != 0; }
};

// Stands in for an object that has the module of exactly one power. The module lookup returns the
// object itself merely as a pointer that is not null.
struct FakeObject {
    const SpecialPowerTemplate* servedPower = nullptr;
    FakePlayer* player = nullptr;
    const void* findSpecialPowerModule(const SpecialPowerTemplate* power) const
    {
        return power == servedPower ? this : nullptr;
    }
    FakePlayer* getControllingPlayer() const { return player; }
};

TEST_F(ProgressionStoresTest, UsingAPowerNeedsItsModuleAndTheRequiredScience)
{
    ScienceStore sciences;
    SpecialPowerStore powers;
    ASSERT_EQ(loadDefinitions("Science SCIENCE_Needed\nEnd\n"
                              "SpecialPower Free\nEnd\n"
                              "SpecialPower Gated\n  RequiredScience = SCIENCE_Needed\nEnd\n"),
              "");
    const SpecialPowerTemplate* free = powers.findTemplate("Free");
    const SpecialPowerTemplate* gated = powers.findTemplate("Gated");
    FakePlayer player;
    FakeObject object{free, nullptr};
    // There is no controlling player here, so a power without a required science has to be
    // answered before a player is asked for.
    EXPECT_TRUE(SpecialPowerStore::canUseSpecialPower(&object, free)); // the module alone answers
    // The object serves only the free power, so the missing module decides this, whatever sciences
    // are owned.
    EXPECT_FALSE(SpecialPowerStore::canUseSpecialPower(&object, gated));
    EXPECT_FALSE(SpecialPowerStore::canUseSpecialPower(&object, nullptr));
    // The cast gives the null pointer an object type, which a bare nullptr does not carry.
    EXPECT_FALSE(SpecialPowerStore::canUseSpecialPower(static_cast<const FakeObject*>(nullptr), free));

    // Now the module is there and only the science is missing, so the change from false to true
    // below comes from the player's set alone.
    object = FakeObject{gated, &player};
    EXPECT_FALSE(SpecialPowerStore::canUseSpecialPower(&object, gated));
    player.owned.insert(type("SCIENCE_Needed"));
    EXPECT_TRUE(SpecialPowerStore::canUseSpecialPower(&object, gated));
}

TEST_F(ProgressionStoresTest, EachStoreIsMadeAtItsStartUpStepAndAnswersLookups)
{
    auto sciences = createProgressionStore(StartUpStep::Sciences);
    auto ranks = createProgressionStore(StartUpStep::Ranks);
    auto powers = createProgressionStore(StartUpStep::SpecialPowers);
    auto upgrades = createProgressionStore(StartUpStep::Upgrades);
    EXPECT_EQ(TheUpgradeCenter, upgrades.get());
    // A step that belongs to none of these stores gives null instead of an error, so a caller has
    // to allow for an empty result.
    EXPECT_EQ(createProgressionStore(StartUpStep::ThingFactory), nullptr);
    EXPECT_EQ(TheScienceStore, sciences.get());
    EXPECT_EQ(TheRankInfoStore, ranks.get());
    EXPECT_EQ(TheSpecialPowerStore, powers.get());

    ASSERT_EQ(loadDefinitions("SpecialPower Strike\nEnd\n"), "");
    EXPECT_EQ(findDefinition<SpecialPowerTemplate>(DefinitionKind::SPECIAL_POWER, "Strike"),
              TheSpecialPowerStore->findTemplate("Strike"));
    EXPECT_EQ(findDefinition<SpecialPowerTemplate>(DefinitionKind::SPECIAL_POWER, "Missing"), nullptr);
    // This is the reset of the owning pointer, which destroys the store, not the store's own reset
    // after a map. The lookup has to vanish with it.
    powers.reset();
    EXPECT_EQ(definitionLookup(DefinitionKind::SPECIAL_POWER), nullptr);
    // Without the store a special-power block is skipped, not an error.
    EXPECT_EQ(loadDefinitions("SpecialPower Strike\nEnd\n"), "");
    upgrades.reset();
    EXPECT_EQ(TheUpgradeCenter, nullptr);
}

// --- Upgrades ---

class UpgradeCenterTest : public ProgressionStoresTest {};

// Builds the expected mask for one bit number, 64 bits to a word: bit 4 is the value 16 in word 0,
// and bit 64 would be the value 1 in word 1. The 1 is widened before the shift because shifting a
// 32-bit int by 32 or more is undefined.
UpgradeMaskType upgradeBitMask(int bit)
{
    UpgradeMaskType mask;
    mask.words[bit / 64] = uint64_t{1} << (bit % 64);
    return mask;
}

TEST_F(UpgradeCenterTest, GivesBitsCopiesDefaultsAndAnswersLookups)
{
    UpgradeCenter centre;
    // Creates the three veterancy upgrades before a block is read, so they hold bits 0 to 2 and
    // loaded upgrades start at bit 3.
    centre.init();
    const char* const levels[] = {"VETERAN", "ELITE", "HEROIC"};
    for (int level = 1; level <= 3; ++level) {
        const UpgradeTemplate* veterancy = centre.findVeterancyUpgrade(level);
        ASSERT_NE(veterancy, nullptr) << level;
        EXPECT_EQ(std::string(veterancy->getUpgradeName().str()),
                  std::string("Upgrade_Veterancy_") + levels[level - 1]);
        EXPECT_EQ(veterancy->getUpgradeMask(), upgradeBitMask(level - 1));
        EXPECT_EQ(veterancy->getUpgradeType(), UPGRADE_TYPE_OBJECT);
    }
    // Veterancy levels count from 1, so 0 has no upgrade, and level 1 has bit 0.
    EXPECT_EQ(centre.findVeterancyUpgrade(0), nullptr);

    ASSERT_EQ(
        loadDefinitions("Upgrade DefaultUpgrade\n  Type = OBJECT\n  BuildTime = 10.5\n  ButtonImage = Button\nEnd\n"
                        "Upgrade Upgrade_Armor\n  BuildCost = 800\nEnd\n"),
        "");
    const UpgradeTemplate* armor = centre.findUpgrade("Upgrade_Armor");
    ASSERT_NE(armor, nullptr);
    // Type, button image and build time come from DefaultUpgrade; the block of Upgrade_Armor sets
    // only the cost.
    EXPECT_EQ(armor->getUpgradeType(), UPGRADE_TYPE_OBJECT);
    EXPECT_EQ(armor->getButtonImageName(), "Button");
    EXPECT_EQ(armor->getBuildCost(), 800);
    // Bits 0 to 2 belong to the veterancy upgrades and bit 3 to DefaultUpgrade, which leaves 4 for
    // this one.
    EXPECT_EQ(armor->getUpgradeMask(), upgradeBitMask(4));
    // The build time is scaled by 30: 10.5 * 30 = 315.
    EXPECT_EQ(armor->calcTimeToBuild(false), 315);
    EXPECT_EQ(armor->calcTimeToBuild(true), 1);
    EXPECT_EQ(centre.findUpgradeByKey(m_keys.nameToKey("Upgrade_Armor")), armor);
    EXPECT_EQ(centre.findUpgrade("Upgrade_Missing"), nullptr);
    EXPECT_EQ(findDefinition<UpgradeTemplate>(DefinitionKind::UPGRADE, "Upgrade_Armor"), armor);

    // A later block changes the template it names and keeps its bit.
    ASSERT_EQ(loadDefinitions("Upgrade Upgrade_Armor\n  BuildCost = 900\nEnd\n"), "");
    // The same pointer shows the new cost, so the template is changed in place. This is a normal
    // load, in which a second science, rank or special power of the same name would be an error.
    EXPECT_EQ(armor->getBuildCost(), 900);
    EXPECT_EQ(armor->getUpgradeMask(), upgradeBitMask(4));
    EXPECT_EQ(loadDefinitions("Upgrade Upgrade_Bad\n  Type = VEHICLE\nEnd\n"), failureAt("Upgrade Upgrade_Bad"));
}

TEST_F(UpgradeCenterTest, The129thUpgradeIsADefinitionErrorNamingFileAndLine)
{
    UpgradeCenter centre;
    centre.init();
    std::string text;
    // The three veterancy upgrades made by init already take places, so this many blocks fill the
    // centre exactly: 125 blocks for a limit of 128.
    for (int index = 0; index < UpgradeCenter::MAX_TEMPLATES - 3; ++index)
        text += "Upgrade Upgrade_" + std::to_string(index) + "\nEnd\n";
    ASSERT_EQ(loadDefinitions(text), "");
    EXPECT_EQ(centre.templateCount(), UpgradeCenter::MAX_TEMPLATES);
    // Nothing is wrong with this block itself, so only the full centre can refuse it. The file
    // name differs from the usual one to show that the message takes it from the load.
    const std::string error = loadDefinitions("Upgrade Upgrade_Ok\nEnd\n", INI_LOAD_NORMAL, "Data\\INI\\More.ini");
    EXPECT_EQ(error, "Error parsing INI file 'Data\\INI\\More.ini' (Line: 'Upgrade Upgrade_Ok')\n");
    EXPECT_EQ(centre.templateCount(), UpgradeCenter::MAX_TEMPLATES);
}

} // namespace

namespace {

// Runs on the object definition fixture, whose load returns an error code, with 0 for success,
// instead of the text that the tests above compare.
class ObjectPrerequisiteTest : public Tests::ThingTestBase {};

TEST_F(ObjectPrerequisiteTest, AnObjectTypeMayNeedAScience)
{
    // Must exist before the object is read, since the Science line in its prerequisites is looked
    // up there.
    ScienceStore sciences;
    ASSERT_EQ(load("Science SCIENCE_Armour\nEnd\n"), 0u);
    ASSERT_EQ(load("Object Tank\n  Prerequisites\n    Science = SCIENCE_Armour\n  End\nEnd\n"), 0u);
    ASSERT_EQ(thing("Tank").getPrerequisites().size(), 1u);
    EXPECT_EQ(thing("Tank").getPrerequisites()[0].getSciences(),
              ScienceVec{sciences.scienceFromName("SCIENCE_Armour")});
    // The unknown science has to fail the load of the object, not just be left out of its
    // prerequisites.
    EXPECT_EQ(load("Object Truck\n  Prerequisites\n    Science = SCIENCE_Missing\n  End\nEnd\n"), ERROR_BAD_INI);
}

} // namespace
