/*
 * Exercises the choice of quality levels through a manager that each test builds for itself and
 * that registers as TheGameLODManager on construction. A static level change reports true when it
 * applies; unknown, out-of-range and repeated levels are refused, except that Custom may be
 * repeated. The dynamic half derives a level from a value and three thresholds.
 */
#include "GameEngine/Common/GameLODManager.h"

#include "GameEngine/Common/Singletons.h"

#include <gtest/gtest.h>

namespace {

TEST(GameLODManager, StaticLevels)
{
    GameLODManager manager;
    EXPECT_EQ(TheGameLODManager, &manager);
    EXPECT_STREQ(GameLODManager::staticLevelName(STATIC_GAME_LOD_VERY_HIGH), "VeryHigh");
    EXPECT_STREQ(GameLODManager::staticLevelName(STATIC_GAME_LOD_CUSTOM), "Custom");
    EXPECT_STREQ(GameLODManager::staticLevelName(-1), "");

    EXPECT_FALSE(manager.setStaticLevel(STATIC_GAME_LOD_UNKNOWN));
    EXPECT_TRUE(manager.setStaticLevel(STATIC_GAME_LOD_HIGH));
    EXPECT_FALSE(manager.setStaticLevel(STATIC_GAME_LOD_HIGH)); // unchanged
    EXPECT_TRUE(manager.setStaticLevel(STATIC_GAME_LOD_CUSTOM));
    EXPECT_TRUE(manager.setStaticLevel(STATIC_GAME_LOD_CUSTOM)); // Custom always applies
    EXPECT_FALSE(manager.setStaticLevel(7));
    EXPECT_EQ(manager.getStaticLevel(), STATIC_GAME_LOD_CUSTOM);

    // Disabling static levels refuses further changes but keeps the level already set.
    manager.setStaticLevelsEnabled(false);
    EXPECT_FALSE(manager.setStaticLevel(STATIC_GAME_LOD_LOW));
    EXPECT_EQ(manager.getStaticLevel(), STATIC_GAME_LOD_CUSTOM);
}

TEST(GameLODManager, DynamicLevelsAndCounters)
{
    GameLODManager manager;
    manager.setDynamicThresholds(10.0f, 20.0f, 30.0f);
    // The level counts the thresholds strictly below the value: 30.5 passes 10, 20 and 30 and
    // gives 3, while 30.0 passes two and gives 2.
    EXPECT_EQ(manager.chooseDynamicLevel(30.5f), 3);
    EXPECT_EQ(manager.chooseDynamicLevel(30.0f), 2);
    EXPECT_EQ(manager.chooseDynamicLevel(15.0f), 1);
    EXPECT_EQ(manager.chooseDynamicLevel(10.0f), 0);
    EXPECT_TRUE(manager.setDynamicLevel(2));
    EXPECT_FALSE(manager.setDynamicLevel(2));
    EXPECT_FALSE(manager.setDynamicLevel(-1));
    EXPECT_EQ(manager.getDynamicLevel(), 2);

    // Mask 3: pieces 3, 7, 11 ... are made (count after the increment AND 3 == 3).
    manager.setDebrisSkipMask(3);
    std::vector<int> made;
    for (int piece = 1; piece <= 8; ++piece)
        if (manager.countDebrisPiece())
            made.push_back(piece);
    EXPECT_EQ(made, (std::vector<int>{3, 7}));
}

} // namespace
