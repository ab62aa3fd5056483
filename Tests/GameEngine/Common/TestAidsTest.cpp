/*
 * Checks that test aid messages are queued while the aids are active and handed out once, in
 * order, by the next frameStep.
 */
#include "GameEngine/Common/TestAids.h"

#include <gtest/gtest.h>

namespace {

TEST(TestAids, OnlyTheTwentyTestAidMessagesAreTaken)
{
    TestAids aids;
    // 132 and 153 are the direct neighbours of the accepted range, 133 to 152.
    for (const int type : {132, 153, 0, -1})
        EXPECT_FALSE(aids.handleTestAidMessage(type)) << type;
    // The message is reported as handled even while the aids are off, although it will not fire.
    EXPECT_TRUE(aids.handleTestAidMessage(133));
    EXPECT_TRUE(aids.frameStep().empty()); // nothing while not active
    aids.setActive(true);
    EXPECT_TRUE(aids.frameStep().empty()); // messages taken while off are dropped, not fired now
    EXPECT_TRUE(aids.handleTestAidMessage(133));
    EXPECT_TRUE(aids.handleTestAidMessage(152));
    EXPECT_EQ(aids.frameStep(), (std::vector<int>{133, 152}));
    EXPECT_TRUE(aids.frameStep().empty());
    EXPECT_TRUE(aids.handleTestAidMessage(140));
    // Switching off discards the queued 140, so switching on again must not bring it back.
    aids.setActive(false);
    aids.setActive(true);
    EXPECT_TRUE(aids.frameStep().empty());
}

TEST(TestAids, NoCooldownFlag)
{
    // The first value carries a second bit, so the check has to test the bit and not compare the
    // whole value.
    const uint8_t flags[] = {TEST_AID_NO_COOLDOWN | TEST_AID_MONEY_FROZEN, TEST_AID_INSTANT_BUILD};
    EXPECT_TRUE(hasNoCooldownTestAidFlags(&flags[0]));
    EXPECT_FALSE(hasNoCooldownTestAidFlags(&flags[1]));
    EXPECT_FALSE(hasNoCooldownTestAidFlags(nullptr));
}

} // namespace
