#pragma once
// Random generators of the renderer library. Display-side only: nothing here may feed the
// simulation (the logic draws only from the logic generator). Not thread-safe: the shared
// instances are used by the main (render) thread.

#include <array>
#include <cstdint>

// Mersenne Twister MT19937 (standard twist and tempering) with its own seeding rule:
// state word 0 = seed, each following word = 69069 x the previous one (mod 2^32).
class Random_Generator {
public:
    static constexpr uint32_t DEFAULT_SEED = 4357;

    explicit Random_Generator(uint32_t seed = DEFAULT_SEED) { Seed(seed); }

    void Seed(uint32_t seed);
    // Next tempered 32-bit word.
    uint32_t operator()();
    // The next word as a signed integer times 2^-31: [-1, 1).
    float Signed_Unit() { return static_cast<float>(static_cast<int32_t>((*this)())) * (1.0f / 2147483648.0f); }

private:
    static constexpr int STATE_SIZE = 624;
    std::array<uint32_t, STATE_SIZE> State{};
    int Index = STATE_SIZE;
};

// Next output times 2^-32 as a float in [0, 1) (results that would round up to 1 give the largest
// float below 1).
float Random_Unit_Float(Random_Generator& generator);

// The generator the particle buffers share, seeded once with 4357.
Random_Generator& Get_Particle_Random_Generator();

// Stateless-style generator: the output is a hash of (seed, counter), and the counter increases by
// one per draw, so the same (seed, counter) always repeats the same sequence. The hash is four
// rounds of a Feistel-like mix: each round squares the 16-bit halves of one word xored with a round
// constant and folds the result into the other word with a second constant. The eight constants
// and the mixing are fixed forever: effects built on fixed noise depend on them.
class CounterRandomClass {
public:
    explicit CounterRandomClass(uint32_t seed = 0, uint32_t counter = 0) : Seed(seed), Counter(counter) {}

    void Set_Seed(uint32_t seed, uint32_t counter = 0)
    {
        Seed = seed;
        Counter = counter;
    }
    uint32_t Get_Seed() const { return Seed; }
    uint32_t Get_Counter() const { return Counter; }

    uint32_t Next();
    // The next value as a signed integer times 2^-31: [-1, 1).
    float Signed_Unit() { return static_cast<float>(static_cast<int32_t>(Next())) * (1.0f / 2147483648.0f); }

private:
    uint32_t Seed;
    uint32_t Counter;
};

// The library's shared counter generator, seeded (0, 0) at start-up; vector randomizers draw from it.
CounterRandomClass& Get_Shared_Counter_Random();

// Uniform real in [0, 1], as (v & 4095) / 4095 of the library's own process-wide generator (never the
// C runtime's). Camera shake and other visual jitter only.
float randomUnitReal();
