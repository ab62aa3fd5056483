/*
 * Fills a WeaponBonusSet, by setEntry in one test and by parsed lines in the other, and checks the
 * factors that come out. appendBonuses takes a mask of active conditions and adds their entries
 * into a WeaponBonus, whose fields start at 1.0.
 */
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr WeaponBonusConditionFlags bit(WeaponBonusConditionType condition)
{
    return 1u << condition;
}

TEST(WeaponBonusSet, ActiveConditionsAddTheirPercentages)
{
    WeaponBonusSet set;
    set.setEntry(WEAPONBONUSCONDITION_VETERAN, WEAPONBONUSFIELD_DAMAGE, 1.5f);
    set.setEntry(WEAPONBONUSCONDITION_HORDE, WEAPONBONUSFIELD_DAMAGE, 1.5f);
    set.setEntry(WEAPONBONUSCONDITION_HORDE, WEAPONBONUSFIELD_RATE_OF_FIRE, 1.25f);
    set.setEntry(WEAPONBONUSCONDITION_FRENZY_THREE, WEAPONBONUSFIELD_RANGE, 0.5f);

    WeaponBonus both;
    set.appendBonuses(bit(WEAPONBONUSCONDITION_VETERAN) | bit(WEAPONBONUSCONDITION_HORDE), both);
    // Each entry adds what it has above 1: 1 + 0.5 + 0.5 = 2.0.
    EXPECT_FLOAT_EQ(both.getField(WEAPONBONUSFIELD_DAMAGE), 2.0f); // not 2.25
    EXPECT_FLOAT_EQ(both.getField(WEAPONBONUSFIELD_RATE_OF_FIRE), 1.25f);
    EXPECT_FLOAT_EQ(both.getField(WEAPONBONUSFIELD_RANGE), 1.0f);

    WeaponBonus last;
    set.appendBonuses(bit(WEAPONBONUSCONDITION_FRENZY_THREE) | 0xF8000000u, last); // bits 27..31 name nothing
    // A factor below 1 lowers the field: 1 + (0.5 - 1) = 0.5.
    EXPECT_FLOAT_EQ(last.getField(WEAPONBONUSFIELD_RANGE), 0.5f);
    EXPECT_FLOAT_EQ(last.getField(WEAPONBONUSFIELD_DAMAGE), 1.0f);
}

TEST(WeaponBonusSet, ParsesOneLinePerEntry)
{
    struct Case {
        const char* line;
        ErrorCode code;
    };
    // Names match in either case and the percent sign may be left out: 80 reads as 0.8. An unknown
    // condition, an unknown field or a lacking value throws.
    const Case cases[] = {
        {"solo_ai_hard RADIUS 50%", ErrorCode(0)}, {"FRENZY_TWO pre_attack 80", ErrorCode(0)},
        {"VETERANS DAMAGE 150%", ERROR_BAD_INI},   {"VETERAN SPEED 150%", ERROR_BAD_INI},
        {"VETERAN DAMAGE", ERROR_BAD_INI},
    };
    // One set serves all the lines, so the last check also shows that the refused ones stored
    // nothing for VETERAN.
    WeaponBonusSet set;
    for (const Case& c : cases)
        EXPECT_EQ(Tests::FieldParserRun::run(WeaponBonusSet::parseWeaponBonusSet, c.line, set), c.code) << c.line;
    EXPECT_FLOAT_EQ(set.getEntry(WEAPONBONUSCONDITION_SOLO_AI_HARD, WEAPONBONUSFIELD_RADIUS), 0.5f);
    EXPECT_FLOAT_EQ(set.getEntry(WEAPONBONUSCONDITION_FRENZY_TWO, WEAPONBONUSFIELD_PRE_ATTACK), 0.8f);
    EXPECT_FLOAT_EQ(set.getEntry(WEAPONBONUSCONDITION_VETERAN, WEAPONBONUSFIELD_DAMAGE), 1.0f);
}

} // namespace
