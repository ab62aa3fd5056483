#include "GameEngine/Common/System/RandomValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t WEYL_STEP = 362437u;

// Puts the logic generator into a state whose next draw is exactly `raw`: with the xorshift words
// all 0 the xorshift part stays 0, so the draw is the Weyl counter after its step.
void setNextLogicDraw(uint32_t raw)
{
    setLogicRandomState(RandomState{0, 0, 0, 0, 0, 0, raw - WEYL_STEP});
}

uint32_t rawLogicDraw()
{
    // n = 0xFFFFFFFF: the draw itself for every value but 0xFFFFFFFF
    return static_cast<uint32_t>(getLogicRandomInt(0, -2));
}

TEST(RandomValue, SeedingSetsTheWordsFromTheFixedOffsets)
{
    seedRandom(100);
    const RandomState expected = {100, 0x6A09E6CBu, 0xBB67AEE9u, 0x3C6EF3D6u, 0xA54FF59Eu, 0x510E52E3u, 0x9B0568F0u};
    EXPECT_EQ(getLogicRandomState(), expected);
    EXPECT_EQ(getLogicRandomSeed(), 100u);
    EXPECT_EQ(getRandomSeed(), 100u);

    seedLogicRandom(0xFFFFFFFFu); // offsets wrap modulo 2^32
    EXPECT_EQ(getLogicRandomState()[1], 0x6A09E666u);
    EXPECT_EQ(getLogicRandomSeed(), 0xFFFFFFFFu);
    EXPECT_EQ(getRandomSeed(), 100u) << "seeding the logic alone keeps the shared seed";
}

// The first draws from known seeds, fixed forever: replays and saves depend on them.
TEST(RandomValue, FirstDrawsFromKnownSeedsArePinned)
{
    seedRandom(0);
    const std::vector<uint32_t> seedZero = {0x6B82C5DEu, 0x04D8BA47u, 0x3BE9B1AEu,
                                            0xD4E83C1Fu, 0x05F2C814u, 0x869AEA97u};
    for (uint32_t expected : seedZero) {
        EXPECT_EQ(rawLogicDraw(), expected);
    }

    seedRandom(12345);
    EXPECT_EQ(getLogicRandomInt(1, 6), 5);
    EXPECT_EQ(getLogicRandomInt(-5, 5), 4);
    EXPECT_EQ(getLogicRandomInt(10, 3), 1127348734) << "reversed range, unsigned arithmetic";
    EXPECT_EQ(getLogicRandomReal(0.0f, 1.0f), 0x1.631b6ep-2f);
    EXPECT_EQ(getLogicRandomReal(-2.5f, 7.5f), 0x1.3aeadcp-3f);

    // The client and audio generators follow the same algorithm from the same seed.
    seedRandom(0);
    EXPECT_EQ(static_cast<uint32_t>(getClientRandomInt(0, -2)), seedZero[0]);
    EXPECT_EQ(static_cast<uint32_t>(getAudioRandomInt(0, -2)), seedZero[0]);
}

TEST(RandomValue, IntegerRule)
{
    struct Case {
        uint32_t raw;
        int lo;
        int hi;
        int expected;
        bool draws;
    };
    const Case cases[] = {
        {0u, 3, 9, 3, true},
        {0xFFFFFFFFu, 0, 9, 5, true},            // 4294967295 mod 10, not a signed remainder
        {0xFFFFFFFFu, -5, 5, -2, true},          // -5 + 4294967295 mod 11
        {123u, 7, 7, 7, true},                   // one value: still one draw
        {5u, 10, 3, 15, true},                   // reversed: 10 + 5 mod (3 - 10 + 1 wrapped)
        {99u, INT_MIN, INT_MAX, INT_MAX, false}, // full range: n wraps to 0
        {99u, 0, -1, -1, false},
        {99u, 1, 0, 0, false}, // the empty range [1, 0]
    };
    for (const Case& c : cases) {
        setNextLogicDraw(c.raw);
        const RandomState before = getLogicRandomState();
        EXPECT_EQ(getLogicRandomInt(c.lo, c.hi), c.expected) << c.lo << ".." << c.hi;
        EXPECT_EQ(getLogicRandomState() != before, c.draws) << c.lo << ".." << c.hi;
    }
}

TEST(RandomValue, RealRule)
{
    struct Case {
        uint32_t raw;
        float lo;
        float hi;
        float expected;
        bool draws;
    };
    const Case cases[] = {
        {0u, -2.0f, 6.0f, -2.0f, true},
        {0xFFFFFFFFu, -2.0f, 6.0f, 6.0f, true}, // the largest draw reaches hi exactly
        {0x80000000u, 0.0f, 1.0f, 0.5f, true},  // 2^31 / (2^32 - 1), rounded to float
        {0xFFFFFFFFu, 1e-3f, 1e30f, 1e30f, true},
        {99u, 2.5f, 2.5f, 2.5f, false}, // empty range
        {99u, 5.0f, 1.0f, 1.0f, false}, // reversed range gives hi
        {99u, -0.0f, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        setNextLogicDraw(c.raw);
        const RandomState before = getLogicRandomState();
        EXPECT_EQ(getLogicRandomReal(c.lo, c.hi), c.expected) << c.lo << ".." << c.hi;
        EXPECT_EQ(getLogicRandomState() != before, c.draws) << c.lo << ".." << c.hi;
    }

    seedRandom(77);
    for (int i = 0; i < 1000; ++i) {
        const float value = getLogicRandomReal(-3.0f, 4.0f);
        ASSERT_GE(value, -3.0f);
        ASSERT_LE(value, 4.0f);
    }
}

TEST(RandomValue, SavedStateContinuesTheSequence)
{
    seedRandom(4242);
    for (int i = 0; i < 3; ++i) {
        getLogicRandomInt(0, 100);
    }
    const RandomState saved = getLogicRandomState();
    std::vector<int> expected;
    for (int i = 0; i < 8; ++i) {
        expected.push_back(getLogicRandomInt(0, 1000000));
    }

    seedRandom(1); // another game in between
    getLogicRandomReal(0.0f, 1.0f);
    setLogicRandomState(saved);
    EXPECT_EQ(getLogicRandomState(), saved);
    EXPECT_EQ(getLogicRandomSeed(), 4242u);
    for (int value : expected) {
        EXPECT_EQ(getLogicRandomInt(0, 1000000), value);
    }
}

TEST(RandomValue, GeneratorsAreIndependent)
{
    seedRandom(31337);
    std::vector<int> logicOnly;
    for (int i = 0; i < 10; ++i) {
        logicOnly.push_back(getLogicRandomInt(0, 1 << 30));
    }
    seedRandom(31337);
    const int firstClient = getClientRandomInt(0, 1 << 30);
    seedRandom(31337);
    const int firstAudio = getAudioRandomInt(0, 1 << 30);

    // Client and audio draws between logic draws leave the logic sequence alone.
    seedRandom(31337);
    for (int expected : logicOnly) {
        getClientRandomInt(0, 9);
        getClientRandomReal(0.0f, 1.0f);
        getAudioRandomInt(0, 9);
        getAudioRandomReal(0.0f, 1.0f);
        EXPECT_EQ(getLogicRandomInt(0, 1 << 30), expected);
    }

    // Logic draws and logic seeding leave the client and audio generators alone.
    seedRandom(31337);
    getLogicRandomInt(0, 9);
    seedLogicRandom(5);
    setLogicRandomState(RandomState{1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(getClientRandomInt(0, 1 << 30), firstClient);
    EXPECT_EQ(getAudioRandomInt(0, 1 << 30), firstAudio);
}

TEST(RandomValue, RandomVariableDistributions)
{
    struct Case {
        RandomVariable::DistributionType distribution;
        float low;
        float high;
        float expected;
        bool draws;
    };
    // Next draw is the largest value, so a drawn uniform value equals high.
    const Case cases[] = {
        {RandomVariable::CONSTANT, 3.0f, 3.0f, 3.0f, false},
        {RandomVariable::CONSTANT, 1.0f, 4.0f, 4.0f, true},
        {RandomVariable::UNIFORM, 1.0f, 4.0f, 4.0f, true},
        {RandomVariable::UNIFORM, 4.0f, 1.0f, 1.0f, false}, // reversed: high, no draw
        {RandomVariable::GAUSSIAN, 1.0f, 4.0f, 0.0f, false},
        {RandomVariable::TRIANGULAR, 1.0f, 4.0f, 0.0f, false},
        {RandomVariable::LOW_BIAS, 1.0f, 4.0f, 0.0f, false},
        {RandomVariable::HIGH_BIAS, 1.0f, 4.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        const RandomVariable variable(c.distribution, c.low, c.high);
        setNextLogicDraw(0xFFFFFFFFu);
        const RandomState before = getLogicRandomState();
        EXPECT_EQ(variable.getLogicValue(), c.expected) << RandomVariable::DistributionNames[c.distribution];
        EXPECT_EQ(getLogicRandomState() != before, c.draws) << RandomVariable::DistributionNames[c.distribution];
    }

    // The client value draws from the client generator only.
    seedRandom(8);
    const RandomState logicBefore = getLogicRandomState();
    const float clientValue = RandomVariable(RandomVariable::UNIFORM, 10.0f, 20.0f).getClientValue();
    EXPECT_EQ(getLogicRandomState(), logicBefore);
    seedRandom(8);
    EXPECT_EQ(clientValue, getClientRandomReal(10.0f, 20.0f));
}

} // namespace
