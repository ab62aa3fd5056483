/*
 * Holds three independent generators of one kind, so a draw from one never advances another.
 * Seeding fills all six state words from one number; the draw functions then pass their range to
 * drawInt or drawReal, which take at most one raw draw from next(). Only the logic generator can
 * be saved and restored. RandomVariable draws through the same public functions, picked by a
 * function pointer.
 */
#include "GameEngine/Common/System/RandomValue.h"

#include <cstddef>

namespace {

// Offsets added to the seed, one per state word (permanent).
constexpr std::array<uint32_t, 6> SEED_OFFSETS = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u,
                                                  0xA54FF53Au, 0x510E527Fu, 0x9B05688Cu};
constexpr uint32_t WEYL_STEP = 362437u;
constexpr double DRAW_SCALE = 4294967295.0; // 2^32 - 1: the largest draw maps to 1.0

// One xorwow generator: words[0..4] are the xorshift words, words[5] the Weyl counter.
struct Xorwow {
    // Kept for reporting only; next() neither reads nor changes it.
    uint32_t seed = 0;
    std::array<uint32_t, 6> words{};

    constexpr void reseed(uint32_t newSeed)
    {
        seed = newSeed;
        for (std::size_t i = 0; i < words.size(); ++i) {
            // The sum wraps modulo 2^32; a seed of 0 gives the offsets themselves.
            words[i] = newSeed + SEED_OFFSETS[i];
        }
    }

    uint32_t next()
    {
        // The oldest word is mixed into t before the shift below overwrites it. The moves must run
        // from the lowest index up, or one value would be copied over the others.
        uint32_t t = words[0] ^ (words[0] >> 2);
        words[0] = words[1];
        words[1] = words[2];
        words[2] = words[3];
        words[3] = words[4];
        words[4] = (words[4] ^ (words[4] << 4)) ^ (t ^ (t << 1));
        // The counter wraps freely and enters only the result, never the xorshift words.
        words[5] += WEYL_STEP;
        return words[5] + words[4];
    }

    int drawInt(int lo, int hi)
    {
        const uint32_t low = static_cast<uint32_t>(lo);
        const uint32_t high = static_cast<uint32_t>(hi);
        // Unsigned wrap-around makes negative bounds work: -2 to 2 gives a count of 5, and a raw
        // draw of 13 adds 3 to -2 and returns 1. Equal bounds give a count of 1 and still use up a
        // draw, unlike drawReal.
        const uint32_t count = high - low + 1u;
        // The count is also 0 when lo is exactly hi + 1, so that reversed range returns hi as
        // well.
        if (count == 0u) {
            return hi; // the full 32-bit range: no draw
        }
        return static_cast<int>(low + next() % count);
    }

    float drawReal(float lo, float hi)
    {
        const double low = lo;
        const double span = static_cast<double>(hi) - low;
        if (span <= 0.0) {
            return hi; // empty or reversed range: no draw
        }
        // Both ends can be reached: a raw draw of 0 gives lo and the largest gives hi. From 2 to
        // 6, a draw of 1073741824 makes u about 0.25 and the result about 3.
        const double u = static_cast<double>(next()) / DRAW_SCALE;
        return static_cast<float>(low + u * span);
    }
};

// Seeded with 0 until the first seeding call, so draws before it (even from static initialisers)
// are still reproducible.
constexpr Xorwow makeGenerator()
{
    Xorwow generator;
    generator.reseed(0);
    return generator;
}

// constinit demands that the state is computed at compile time, so no initialiser can run later
// and overwrite a seed that was already set.
constinit Xorwow logicGenerator = makeGenerator();
constinit Xorwow clientGenerator = makeGenerator();
constinit Xorwow audioGenerator = makeGenerator();
constinit uint32_t lastSeed = 0;

} // namespace

void seedRandom(uint32_t seed)
{
    lastSeed = seed;
    logicGenerator.reseed(seed);
    clientGenerator.reseed(seed);
    audioGenerator.reseed(seed);
}

void seedLogicRandom(uint32_t seed)
{
    logicGenerator.reseed(seed);
}

uint32_t getRandomSeed()
{
    return lastSeed;
}

uint32_t getLogicRandomSeed()
{
    return logicGenerator.seed;
}

RandomState getLogicRandomState()
{
    RandomState state{};
    state[0] = logicGenerator.seed;
    for (std::size_t i = 0; i < logicGenerator.words.size(); ++i) {
        // The seed takes slot 0, so each word sits one slot further on, the Weyl counter in slot
        // 6. setLogicRandomState must mirror this layout.
        state[i + 1] = logicGenerator.words[i];
    }
    return state;
}

void setLogicRandomState(const RandomState& state)
{
    // The words are copied rather than derived again from the seed, because reseeding would
    // restart the sequence at its first draw.
    logicGenerator.seed = state[0];
    for (std::size_t i = 0; i < logicGenerator.words.size(); ++i) {
        logicGenerator.words[i] = state[i + 1];
    }
}

int getLogicRandomInt(int lo, int hi, const char* /*file*/, int /*line*/)
{
    return logicGenerator.drawInt(lo, hi);
}

float getLogicRandomReal(float lo, float hi, const char* /*file*/, int /*line*/)
{
    return logicGenerator.drawReal(lo, hi);
}

int getClientRandomInt(int lo, int hi, const char* /*file*/, int /*line*/)
{
    return clientGenerator.drawInt(lo, hi);
}

float getClientRandomReal(float lo, float hi, const char* /*file*/, int /*line*/)
{
    return clientGenerator.drawReal(lo, hi);
}

int getAudioRandomInt(int lo, int hi, const char* /*file*/, int /*line*/)
{
    return audioGenerator.drawInt(lo, hi);
}

float getAudioRandomReal(float lo, float hi, const char* /*file*/, int /*line*/)
{
    return audioGenerator.drawReal(lo, hi);
}

const char* const RandomVariable::DistributionNames[] = {
    "CONSTANT", "UNIFORM", "GAUSSIAN", "TRIANGULAR", "LOW_BIAS", "HIGH_BIAS", nullptr,
};

namespace {

float randomVariableValue(RandomVariable::DistributionType distribution, float low, float high,
                          float (*drawReal)(float, float, const char*, int))
{
    switch (distribution) {
    case RandomVariable::CONSTANT:
        if (low == high) {
            return low; // no draw
        }
        return drawReal(low, high, __FILE__, __LINE__);
    // Equal bounds take no draw here either, since drawReal returns early on an empty span.
    case RandomVariable::UNIFORM: return drawReal(low, high, __FILE__, __LINE__);
    default: return 0.0f; // the other distributions are not drawn
    }
}

} // namespace

float RandomVariable::getLogicValue() const
{
    return randomVariableValue(m_distribution, m_low, m_high, &getLogicRandomReal);
}

float RandomVariable::getClientValue() const
{
    return randomVariableValue(m_distribution, m_low, m_high, &getClientRandomReal);
}
