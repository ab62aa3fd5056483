// The commander's difficulty records and the personalities' changes to them.

#include "GameEngine/GameLogic/AI/AIDifficultyParameters.h"

#include <gtest/gtest.h>

namespace {

TEST(CommanderDifficultyTest, TheEasyRecordAndTheHardOneForOtherValues)
{
    // The arguments are difficulty, then personality; personality 0 leaves the record as it is.
    const DifficultyParameters easy = commanderDifficultyParameters(0, 0);
    EXPECT_EQ(easy.decisionInterval, 240);
    // Exact float comparison works here because the plain record is expected to hold these very
    // literals; the personalities' computed values below are compared with a tolerance.
    EXPECT_EQ(easy.reserveShare, 0.6f);
    EXPECT_EQ(easy.attackSizeFactor, 1.8f);
    EXPECT_EQ(easy.pauseFactor, 2.5f);
    EXPECT_EQ(easy.productionDelay, 18000);
    EXPECT_EQ(easy.factoryLimit, 2);
    EXPECT_EQ(easy.helpDuringAttack, 0);
    EXPECT_EQ(easy.economyFactor, 0.5f);

    const DifficultyParameters normal = commanderDifficultyParameters(1, 0);
    EXPECT_EQ(normal.decisionInterval, 120);
    EXPECT_EQ(normal.productionDelay, 12600);
    EXPECT_EQ(normal.factoryLimit, 3);
    EXPECT_EQ(normal.economyFactor, 0.75f);

    // Only 0 and 1 have records of their own here; 5 and -1 must give the same values as 2, so an
    // unknown difficulty plays as hard rather than failing.
    for (int32_t difficulty : {2, 5, -1}) {
        const DifficultyParameters hard = commanderDifficultyParameters(difficulty, 0);
        EXPECT_EQ(hard.decisionInterval, 60) << difficulty;
        EXPECT_EQ(hard.reserveShare, 0.3f) << difficulty;
        EXPECT_EQ(hard.productionDelay, 10800) << difficulty;
        EXPECT_EQ(hard.factoryLimit, 0) << difficulty;
        EXPECT_EQ(hard.helpDuringAttack, 1) << difficulty;
    }
    // A personality outside 1 to 3 changes nothing.
    const DifficultyParameters unchanged = commanderDifficultyParameters(0, 7);
    EXPECT_EQ(unchanged.reserveShare, easy.reserveShare);
    EXPECT_EQ(unchanged.attackSizeFactor, easy.attackSizeFactor);
    EXPECT_EQ(unchanged.pauseFactor, easy.pauseFactor);
    EXPECT_EQ(unchanged.economyFactor, easy.economyFactor);
}

TEST(CommanderDifficultyTest, PersonalitiesShiftTheRecord)
{
    struct Case {
        // Personality stands first in a row but is the second argument of the call below, so keep
        // the order in mind when adding cases.
        int32_t personality;
        int32_t difficulty;
        float reserveShare;
        float attackSizeFactor;
        float pauseFactor;
        float economyFactor;
    };
    // The reserve share shifts by a sum, the other factors by a product. From the easy record
    // (0.6, 1.8, 2.5, 0.5), personality 1 gives 0.6 - 0.1 = 0.5, 1.8 * 0.75 = 1.35 and 2.5 * 0.6 =
    // 1.5. Personality 3 gives 0.6 + 0.15 = 0.75, 1.8 * 1.4 = 2.52 and 2.5 * 1.5 = 3.75. Both
    // leave the economy factor alone, while personality 2 raises the normal one to 0.75 * 1.5 =
    // 1.125.
    const Case cases[] = {
        {1, 2, 0.2f, 0.75f, 0.6f, 1.0f},     // "aggressiv", hard
        {1, 0, 0.5f, 1.35f, 1.5f, 0.5f},     // "aggressiv", easy
        {2, 1, 0.45f, 1.625f, 1.8f, 1.125f}, // "techniker", normal
        {3, 2, 0.45f, 1.4f, 1.5f, 1.0f},     // "igel", hard
        {3, 0, 0.75f, 2.52f, 3.75f, 0.5f},   // "igel", easy
    };
    for (const Case& c : cases) {
        const DifficultyParameters p = commanderDifficultyParameters(c.difficulty, c.personality);
        EXPECT_FLOAT_EQ(p.reserveShare, c.reserveShare) << c.personality << " " << c.difficulty;
        EXPECT_FLOAT_EQ(p.attackSizeFactor, c.attackSizeFactor) << c.personality << " " << c.difficulty;
        EXPECT_FLOAT_EQ(p.pauseFactor, c.pauseFactor) << c.personality << " " << c.difficulty;
        EXPECT_FLOAT_EQ(p.economyFactor, c.economyFactor) << c.personality << " " << c.difficulty;
    }
    // The pauses after a help and after an attack.
    const DifficultyParameters easy = commanderDifficultyParameters(0, 0);
    // Both pauses scale with the pause factor: 180 * 2.5 = 450 after a help and 600 * 2.5 = 1500
    // after an attack.
    EXPECT_EQ(commanderHelpPause(easy), 450);
    EXPECT_EQ(commanderAttackPause(easy), 1500);
    const DifficultyParameters aggressive = commanderDifficultyParameters(2, 1);
    // The factor is 0.6 here, already changed by the personality: 180 * 0.6 = 108 and 600 * 0.6 =
    // 360.
    EXPECT_EQ(commanderHelpPause(aggressive), 108);
    EXPECT_EQ(commanderAttackPause(aggressive), 360);
}

} // namespace
