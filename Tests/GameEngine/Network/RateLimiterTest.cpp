#include "GameEngine/Network/RateLimiter.h"

#include <gtest/gtest.h>

namespace {

// Allowed datagrams of `count` sent by one peer at one time.
int allowedOf(RateLimiter& limiter, uint32_t peer, uint32_t now, int count)
{
    int allowed = 0;
    for (int i = 0; i < count; ++i)
        allowed += limiter.allow(peer, now) ? 1 : 0;
    return allowed;
}

class RateLimiterTest : public testing::Test {
protected:
    void SetUp() override { limiter.init(500, 1000, 200, 400); }
    RateLimiter limiter;
};

TEST_F(RateLimiterTest, BurstThenRefillAtTheRate)
{
    EXPECT_EQ(allowedOf(limiter, 7, 5000, 1000), 1000);
    EXPECT_FALSE(limiter.allow(7, 5000));
    EXPECT_EQ(limiter.rateDroppedCount(), 1u);
    EXPECT_FALSE(limiter.allow(7, 5001)); // 500 units
    EXPECT_TRUE(limiter.allow(7, 5002));  // 500 more: one datagram
    EXPECT_FALSE(limiter.allow(7, 5002));
    EXPECT_EQ(limiter.allowedCount(), 1001u);
    EXPECT_EQ(limiter.slotDroppedCount(), 0u);
}

TEST_F(RateLimiterTest, CreditIsCappedAndTimeGoingBackGivesNone)
{
    EXPECT_EQ(allowedOf(limiter, 7, 1000, 1000), 1000);
    EXPECT_EQ(allowedOf(limiter, 7, 1000 + 120'000, 2000), 1000); // two minutes: only the burst
    EXPECT_EQ(allowedOf(limiter, 7, 500, 5), 0);                  // backwards: no credit, no failure
    EXPECT_EQ(allowedOf(limiter, 7, 502, 5), 1);                  // counts on from the new time

    // Across the 32-bit wrap of the timer.
    limiter.init(500, 1000, 200, 400);
    EXPECT_EQ(allowedOf(limiter, 8, 0xFFFFFFFFu, 1000), 1000);
    EXPECT_EQ(allowedOf(limiter, 8, 1, 5), 1);
}

TEST_F(RateLimiterTest, SixtyFifthSourceUsesTheSharedBucket)
{
    for (uint32_t peer = 1; peer <= 64; ++peer)
        ASSERT_TRUE(limiter.allow(peer, 10'000));
    // Every slot was active within the last 10 s: the 65th source is charged to the shared bucket.
    EXPECT_EQ(allowedOf(limiter, 65, 19'999, 500), 400);
    EXPECT_EQ(limiter.slotOf(65), nullptr);
    EXPECT_EQ(limiter.slotDroppedCount(), 100u);
    // At 20,000 ms the slot of source 1 has been idle 10,000 ms: a new source takes it over.
    EXPECT_EQ(allowedOf(limiter, 66, 20'000, 1), 1);
    EXPECT_NE(limiter.slotOf(66), nullptr);
    EXPECT_EQ(limiter.slotOf(1), nullptr);
}

TEST_F(RateLimiterTest, IdleSlotReusedOnlyAfterTenSeconds)
{
    for (uint32_t peer = 1; peer <= 64; ++peer)
        ASSERT_TRUE(limiter.allow(peer, 1000 + peer));
    ASSERT_TRUE(limiter.allow(100, 1000 + 1 + 9'999));
    EXPECT_EQ(limiter.slotOf(100), nullptr); // idle 9,999 ms: kept
    ASSERT_TRUE(limiter.allow(100, 1000 + 1 + 10'000));
    EXPECT_NE(limiter.slotOf(100), nullptr); // idle 10,000 ms: reused
    EXPECT_EQ(limiter.slotOf(1), nullptr);
    EXPECT_NE(limiter.slotOf(2), nullptr);
}

TEST_F(RateLimiterTest, TrustedSlotsStay)
{
    for (uint32_t peer = 1; peer <= 64; ++peer)
        limiter.setTrusted(peer, true, 0);
    limiter.setTrusted(65, true, 100'000);
    EXPECT_EQ(limiter.slotOf(65), nullptr);
    EXPECT_TRUE(limiter.allow(65, 100'000)); // the shared bucket
    EXPECT_EQ(limiter.slotOf(65), nullptr);

    // An untrusted slot is taken at once for a trusted peer, whatever its idle time.
    limiter.setTrusted(64, false, 100'000);
    limiter.setTrusted(65, true, 100'001);
    ASSERT_NE(limiter.slotOf(65), nullptr);
    EXPECT_TRUE(limiter.slotOf(65)->trusted);
    EXPECT_EQ(limiter.slotOf(64), nullptr);

    limiter.setTrusted(200, false, 0); // clearing a peer without a slot does nothing
    EXPECT_EQ(limiter.slotOf(200), nullptr);
}

TEST(RateLimiter, RateZeroAllowsEverythingUncounted)
{
    RateLimiter limiter;
    limiter.init(0, 0, 0, 0);
    EXPECT_EQ(allowedOf(limiter, 1, 0, 5000), 5000);
    EXPECT_EQ(limiter.allowedCount() + limiter.rateDroppedCount() + limiter.slotDroppedCount(), 0u);
}

TEST(RateLimiter, HugeRatesDoNotOverflow)
{
    RateLimiter limiter;
    limiter.init(0xFFFFFFF0u, 4'000'000, 0, 0);
    EXPECT_EQ(allowedOf(limiter, 1, 0, 10), 10);
    EXPECT_TRUE(limiter.allow(1, 60'000));
    RateLimiter::Bucket bucket;
    bucket.tokens = 0;
    EXPECT_TRUE(RateLimiter::takeToken(bucket, 0xFFFFFFFFu, 0xFFFFFFFFu, 60'000));
    EXPECT_EQ(bucket.tokens, 0xFFFFFFFFu - 1000);
}

} // namespace
