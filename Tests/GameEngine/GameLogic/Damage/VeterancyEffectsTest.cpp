// What a change of veterancy level does to an object: the weapon-set flags, bonus conditions and
// model conditions of the new level, the level's upgrade, the body's notice, and the promotion
// shown (animation and sound) only where the unit can be seen.

#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "Tests/Support/DamageTestHarness.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;
using Tests::RecordingClient;

// Changes the veterancy of placed units through their experience trackers and checks what follows
// from it. One test walks a single Ranker through the levels and reads its flags, its weapon, its
// body and the conditions sent to its drawable. The other promotes one unit for each row of a
// table and looks at the animations and sounds recorded by the client and the audio. Both kinds of
// output travel through queues, which must be flushed before they are read. For the length of each
// test the fixture puts its own upgrade centre in place of the global one.
const char* const veterancyDefinitions =
    "Weapon Cannon\n  PrimaryDamage = 10\n  AttackRange = 100\nEnd\n"
    "Weapon VeteranCannon\n  PrimaryDamage = 10\n  AttackRange = 150\nEnd\n"
    "Weapon EliteCannon\n  PrimaryDamage = 10\n  AttackRange = 200\nEnd\n"
    "Object Ranker\n  KindOf = VEHICLE\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Cannon\n  End\n"
    "  WeaponSet\n    Conditions = VETERAN\n    Weapon = PRIMARY VeteranCannon\n  End\n"
    "  WeaponSet\n    Conditions = ELITE\n    Weapon = PRIMARY EliteCannon\n  End\n"
    "  Body = DamageBody ModuleTag_Body\n  End\n"
    "End\n"
    "Object Marker\n  KindOf = VEHICLE IGNORED_IN_GUI\n  Body = DamageBody ModuleTag_Body\n  End\nEnd\n";

// An upgrade centre with one veterancy upgrade.
class OneLevelUpgrades : public UpgradeCenter {
public:
    // Hands out the address of a member, so the centre has to live as long as anyone uses the
    // result. The levels other than upgradedLevel have no upgrade and get null.
    const UpgradeTemplate* findVeterancyUpgrade(int32_t level) const override
    {
        return level == upgradedLevel ? &upgrade : nullptr;
    }
    int32_t upgradedLevel = LEVEL_ELITE;
    // The upgrade's bit lies in the second word of the mask, so code that handled only the first
    // word would miss it.
    UpgradeTemplate upgrade{AsciiString("Upgrade_EliteTraining"), UpgradeMaskType{{0, 1u << 3}}};
};

class VeterancyEffectsTest : public ::testing::Test {
protected:
    VeterancyEffectsTest()
    {
        harness.loadDefinitions(veterancyDefinitions);
        harness.globalData.levelGainAnimationName = "LevelUp";
        harness.globalData.levelGainAnimationTime = 2.0f;
        harness.globalData.levelGainAnimationZRise = 5.0f;
        harness.audio.sounds.unitPromoted.setEventName("Promoted");
        // The client must know the name set above, or the animation is left out.
        harness.client.knownAnimations.insert("LevelUp");
        m_oldUpgrades = TheUpgradeCenter;
        TheUpgradeCenter = &upgrades;
    }
    // The body of a destructor runs before the members are destroyed, so the global pointer no
    // longer points at `upgrades` when that goes away.
    ~VeterancyEffectsTest() override { TheUpgradeCenter = m_oldUpgrades; }

    // The model conditions the drawable was last told of, among `bits`.
    ModelConditionFlags shownConditions(Object* object, std::initializer_list<int> bits)
    {
        // Changes still in the queue would be missing from the requests. The requests are then
        // replayed from the first to the latest, so the last word on a bit counts.
        harness.queue.flush();
        ModelConditionFlags shown;
        for (const DrawableRequest& request : RecordingClient::fromHandle(object->getDrawable())->requests)
            if (request.kind == DrawableRequest::CHANGE_MODEL_CONDITIONS)
                for (int bit : bits) { // cleared, then set
                    // bit / 64 picks the word and bit % 64 the place in it. Clearing first lets a
                    // bit found in both masks of a request end up set.
                    if ((request.clearConditions[bit / 64] >> (bit % 64)) & 1u)
                        shown.set(bit, false);
                    if ((request.setConditions[bit / 64] >> (bit % 64)) & 1u)
                        shown.set(bit, true);
                }
        return shown;
    }

    DamageTestHarness harness;
    OneLevelUpgrades upgrades;

private:
    UpgradeCenter* m_oldUpgrades = nullptr;
};

TEST_F(VeterancyEffectsTest, EachLevelHasOnlyItsOwnFlagsAndConditions)
{
    Object* ranker = harness.place("Ranker", 1, {0, 0, 0});
    // This array and `bonuses` run in step with the weapon-set flags: index 0 is VETERAN, 1 is
    // ELITE and 2 is HERO.
    const int conditions[3] = {MODELCONDITION_WEAPONSET_VETERAN, MODELCONDITION_WEAPONSET_ELITE,
                               MODELCONDITION_WEAPONSET_HERO};
    const int32_t bonuses[3] = {WEAPONBONUSCONDITION_VETERAN, WEAPONBONUSCONDITION_ELITE, WEAPONBONUSCONDITION_HERO};
    struct Step {
        int32_t level;
        int32_t flagged;    // 0..2: VETERAN, ELITE, HERO; -1: none
        const char* weapon; // of the weapon set the level chooses
    };
    // Ranker has no weapon set for HERO, so the heroic level gets its flag but falls back to the
    // Cannon of the set without conditions. The last step comes down from HEROIC to REGULAR and
    // checks that the flags are also taken away when no other level's flag replaces them.
    const Step steps[] = {{LEVEL_VETERAN, 0, "VeteranCannon"},
                          {LEVEL_ELITE, 1, "EliteCannon"},
                          {LEVEL_HEROIC, 2, "Cannon"},
                          {LEVEL_REGULAR, -1, "Cannon"}};
    for (const Step& step : steps) {
        ranker->getExperienceTracker()->setVeterancyLevel(step.level, false);
        const ModelConditionFlags shown = shownConditions(ranker, {conditions[0], conditions[1], conditions[2]});
        // All three flags are tested at each step, so one left over from the level before is
        // noticed.
        for (int32_t flag = 0; flag < 3; ++flag) {
            const bool expected = flag == step.flagged;
            EXPECT_EQ(ranker->testWeaponSetFlag(flag), expected) << step.level << " flag " << flag;
            EXPECT_EQ(ranker->testWeaponBonusCondition(bonuses[flag]), expected) << step.level << " bonus " << flag;
            EXPECT_EQ(shown.test(conditions[flag]), expected) << step.level << " condition " << flag;
        }
        // Asked for again after each change, since a new level can choose another weapon set and
        // with it another weapon.
        ASSERT_NE(ranker->getCurrentWeapon(), nullptr);
        EXPECT_STREQ(ranker->getCurrentWeapon()->getTemplate()->getName().str(), step.weapon) << step.level;
    }
    // The body heard of every change; the elite level brought its upgrade.
    const std::vector<std::pair<int32_t, int32_t>> changes = {{LEVEL_REGULAR, LEVEL_VETERAN},
                                                              {LEVEL_VETERAN, LEVEL_ELITE},
                                                              {LEVEL_ELITE, LEVEL_HEROIC},
                                                              {LEVEL_HEROIC, LEVEL_REGULAR}};
    // Compares the whole list, so a change that was reported twice, left out or told in the wrong
    // order fails too.
    EXPECT_EQ(DamageTestHarness::body(ranker)->levelChanges, changes);
    // By now the unit is back at REGULAR, so the upgrade gained at ELITE is kept when the level
    // falls.
    EXPECT_TRUE(ranker->hasUpgrade(upgrades.upgrade.getUpgradeMask()));
}

TEST_F(VeterancyEffectsTest, PromotionIsShownOnlyWhereTheUnitCanBeSeen)
{
    struct Case {
        const char* name;
        const char* type;
        int32_t player; // 1 is the local player
        std::vector<ObjectStatusType> statuses;
        int32_t from;
        int32_t to;
        // Passed to setVeterancyLevel, where the caller says whether the change may be shown at
        // all.
        bool feedback;
        // Turned off, it suppresses the display even if the caller asks for it.
        bool scriptSwitch;
        bool shown;
    };
    // Stealth hides the promotion of another player's unit unless the unit is detected or
    // disguised, while the local player's own unit is shown even when stealthed. The last four
    // rows are own units without stealth, each held back by one other reason: its kind, the
    // caller, the script switch or a falling level.
    const Case cases[] = {
        {"visible enemy", "Ranker", 2, {}, LEVEL_REGULAR, LEVEL_VETERAN, true, true, true},
        {"stealthed undetected enemy",
         "Ranker",
         2,
         {OBJECT_STATUS_STEALTHED},
         LEVEL_REGULAR,
         LEVEL_VETERAN,
         true,
         true,
         false},
        {"stealthed detected enemy",
         "Ranker",
         2,
         {OBJECT_STATUS_STEALTHED, OBJECT_STATUS_DETECTED},
         LEVEL_VETERAN,
         LEVEL_ELITE,
         true,
         true,
         true},
        {"stealthed disguised enemy",
         "Ranker",
         2,
         {OBJECT_STATUS_STEALTHED, OBJECT_STATUS_DISGUISED},
         LEVEL_REGULAR,
         LEVEL_HEROIC,
         true,
         true,
         true},
        {"own stealthed unit", "Ranker", 1, {OBJECT_STATUS_STEALTHED}, LEVEL_REGULAR, LEVEL_VETERAN, true, true, true},
        {"ignored in the interface", "Marker", 1, {}, LEVEL_REGULAR, LEVEL_VETERAN, true, true, false},
        {"no feedback asked", "Ranker", 1, {}, LEVEL_REGULAR, LEVEL_VETERAN, false, true, false},
        {"script switch off", "Ranker", 1, {}, LEVEL_REGULAR, LEVEL_VETERAN, true, false, false},
        {"level down", "Ranker", 1, {}, LEVEL_ELITE, LEVEL_VETERAN, true, true, false},
    };
    for (const Case& c : cases) {
        Object* unit = harness.place(c.type, c.player, {0, 0, 0});
        // The starting level is set without feedback, so that only the change under test can show
        // anything.
        unit->getExperienceTracker()->setVeterancyLevel(c.from, false);
        for (ObjectStatusType status : c.statuses)
            unit->setStatus(objectStatusBit(status));
        // The queues are emptied before the records are cleared. In the other order, leftovers
        // from placing and preparing the unit would arrive later and be counted for this case.
        harness.queue.flush();
        harness.audioQueue.flush();
        harness.client.worldAnimations.clear();
        harness.audio.played.clear();
        harness.logic.setScriptFlag(1, c.scriptSwitch);

        unit->getExperienceTracker()->setVeterancyLevel(c.to, c.feedback);
        harness.queue.flush();
        harness.audioQueue.flush();
        // Turned on again at once, because all the cases use the same harness.
        harness.logic.setScriptFlag(1, true);
        if (!c.shown) {
            EXPECT_TRUE(harness.client.worldAnimations.empty()) << c.name;
            EXPECT_TRUE(harness.audio.played.empty()) << c.name;
            continue;
        }
        // Exactly one animation is allowed; the assertion also guards the access to the first
        // entry below.
        ASSERT_EQ(harness.client.worldAnimations.size(), 1u) << c.name;
        const auto& shown = harness.client.worldAnimations[0];
        Coord3D healthBox;
        unit->getHealthBoxPosition(healthBox);
        EXPECT_EQ(shown.name, "LevelUp") << c.name;
        // The height to start from is the unit's health box and not its position on the ground.
        EXPECT_EQ(shown.position.z, healthBox.z) << c.name;
        EXPECT_EQ(shown.duration, 2.0f) << c.name;
        EXPECT_EQ(shown.rise, 5.0f) << c.name;
        // The whole list is compared, so a sound played twice would fail.
        EXPECT_EQ(harness.audio.played, std::vector<std::string>{"Promoted"}) << c.name;
    }

    // An animation the client does not know is left out; the sound still plays.
    harness.globalData.levelGainAnimationName = "NoSuchAnimation";
    harness.client.worldAnimations.clear();
    harness.audio.played.clear();
    Object* unit = harness.place("Ranker", 1, {0, 0, 0});
    // The unit is the local player's, feedback is asked for and the switch is on, so the unknown
    // name is the one reason left for the missing animation.
    unit->getExperienceTracker()->setVeterancyLevel(LEVEL_VETERAN, true);
    harness.queue.flush();
    harness.audioQueue.flush();
    EXPECT_TRUE(harness.client.worldAnimations.empty());
    EXPECT_EQ(harness.audio.played, std::vector<std::string>{"Promoted"});
}

} // namespace
