#pragma once
// The engine's three random generators and RandomVariable.
//
// Three separate xorwow generators (five xorshift words and a Weyl counter stepping by 362437):
//   logic  - part of the synchronised game state: its state enters the CRC and save games, and
//            every peer draws the same sequence. Game rules draw ONLY from this one.
//   client - visual choices only (particles, effects, interface). Not synchronised: logic code must
//            never read it, or peers drift apart.
//   audio  - sound variant choices. Not synchronised either.
// Each generator is used by one thread at a time (the logic by whichever thread runs the logic
// step, the client and audio ones by the main thread); they take no locks.
//
// Seeding sets state word i to seed + K[i] with six fixed offsets. The algorithm, the offsets, the
// integer and the real rules below are permanent: replays, saves and peers depend on them.
//
// Integer rule: with lo and hi taken as unsigned 32-bit values, n = hi - lo + 1 (mod 2^32);
// n == 0 gives hi without a draw; otherwise the result is lo + (draw mod n), all in unsigned 32-bit
// arithmetic, so a reversed range still gives the same value on every peer.
// Real rule: hi - lo <= 0 gives hi without a draw; otherwise u = draw / 4294967295 in double and the
// result is lo + u * (hi - lo) computed in double and rounded to float.
//
// The (file, line) arguments label a draw for diagnostics only; they never change the result.

#include <array>
#include <cstdint>

// The seven words that save games and reports carry: the base seed, then the six state words
// (five xorshift words, then the Weyl counter).
using RandomState = std::array<uint32_t, 7>;

// Seeds the logic, client and audio generators from one seed; getRandomSeed() answers it afterwards.
void seedRandom(uint32_t seed);
// Seeds only the logic generator (game setup seed at a match start). Does not change getRandomSeed().
void seedLogicRandom(uint32_t seed);
// The seed last given to seedRandom (0 before the first call).
uint32_t getRandomSeed();
// The logic generator's base seed; fed to the CRC and written in reports.
uint32_t getLogicRandomSeed();

RandomState getLogicRandomState();
// Replaces the logic generator's seed and state; the following draws continue the saved sequence.
void setLogicRandomState(const RandomState& state);

int getLogicRandomInt(int lo, int hi, const char* file = nullptr, int line = 0);
float getLogicRandomReal(float lo, float hi, const char* file = nullptr, int line = 0);
// Not synchronised: never call from logic code.
int getClientRandomInt(int lo, int hi, const char* file = nullptr, int line = 0);
float getClientRandomReal(float lo, float hi, const char* file = nullptr, int line = 0);
// Not synchronised: never call from logic code.
int getAudioRandomInt(int lo, int hi, const char* file = nullptr, int line = 0);
float getAudioRandomReal(float lo, float hi, const char* file = nullptr, int line = 0);

// A random quantity of a definition: {distribution, low, high}. INI::parseRandomRange fills it; the
// distribution names are matched ignoring case and default to UNIFORM.
class RandomVariable {
public:
    enum DistributionType : int {
        CONSTANT = 0,
        UNIFORM = 1,
        GAUSSIAN = 2,
        TRIANGULAR = 3,
        LOW_BIAS = 4,
        HIGH_BIAS = 5,
    };
    // Names indexed by DistributionType, ended by a null entry.
    static const char* const DistributionNames[];

    RandomVariable() = default;
    RandomVariable(DistributionType distribution, float low, float high)
        : m_distribution(distribution), m_low(low), m_high(high)
    {}

    void setRange(float low, float high, DistributionType distribution)
    {
        m_low = low;
        m_high = high;
        m_distribution = distribution;
    }

    DistributionType getDistributionType() const { return m_distribution; }
    float getMinimumValue() const { return m_low; }
    float getMaximumValue() const { return m_high; }

    // CONSTANT with low == high gives low without a draw; CONSTANT with other bounds and UNIFORM
    // follow the real rule on the logic generator; every other distribution gives 0.
    float getLogicValue() const;
    // The same from the client generator (effects that never touch the simulation).
    float getClientValue() const;

private:
    DistributionType m_distribution = CONSTANT;
    float m_low = 0.0f;
    float m_high = 0.0f;
};
