/*
 * Provides two kinds of generator: one that walks through a large state array, refilled a whole
 * block at a time, and one that hashes a seed and a counter. The shared instances are
 * function-local statics, created on first use, and each draw advances them for all their callers,
 * so the order of calls decides who gets which number.
 */
#include "BaseLib/Random.h"

void Random_Generator::Seed(uint32_t seed)
{
    State[0] = seed;
    for (int i = 1; i < STATE_SIZE; ++i) {
        State[i] = 69069u * State[i - 1];
    }
    // Marks the block as used up, so the first draw after seeding mixes the state before handing
    // out a word.
    Index = STATE_SIZE;
}

uint32_t Random_Generator::operator()()
{
    constexpr int SHIFT = 397;
    constexpr uint32_t MATRIX_A = 0x9908B0DFu;
    constexpr uint32_t UPPER = 0x80000000u;
    constexpr uint32_t LOWER = 0x7FFFFFFFu;
    if (Index >= STATE_SIZE) {
        for (int i = 0; i < STATE_SIZE; ++i) {
            const uint32_t y = (State[i] & UPPER) | (State[(i + 1) % STATE_SIZE] & LOWER);
            // The update is in place and must run upwards: from i = 227 on, (i + 397) % 624 wraps
            // to words already renewed in this pass, and the last word also pairs with the new
            // word 0.
            State[i] = State[(i + SHIFT) % STATE_SIZE] ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
        }
        Index = 0;
    }
    // Tempering works on a copy; the stored word stays as it is for the next refill.
    uint32_t y = State[Index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

float Random_Unit_Float(Random_Generator& generator)
{
    constexpr float LARGEST_BELOW_ONE = 0.99999994f;
    const float value = static_cast<float>(static_cast<double>(generator()) * (1.0 / 4294967296.0));
    // The double product is below 1, but narrowing can round it up: 4294967295 / 2^32 becomes
    // 1.0f.
    return value < 1.0f ? value : LARGEST_BELOW_ONE;
}

Random_Generator& Get_Particle_Random_Generator()
{
    static Random_Generator generator(Random_Generator::DEFAULT_SEED);
    return generator;
}

uint32_t CounterRandomClass::Next()
{
    static constexpr uint32_t ROUND_KEY[4] = {0xBAA96887u, 0x1E17D32Cu, 0x03BCDC3Cu, 0x0F33D1B2u};
    static constexpr uint32_t ROUND_MIX[4] = {0x4B0F3B58u, 0xE874F0C3u, 0x6955C5A6u, 0x55A7CA46u};
    uint32_t left = Seed;
    uint32_t right = Counter;
    for (int round = 0; round < 4; ++round) {
        const uint32_t keyed = right ^ ROUND_KEY[round];
        const uint32_t low = keyed & 0xFFFFu;
        const uint32_t high = keyed >> 16;
        const uint32_t squares = low * low + ~(high * high);
        // Swaps the 16-bit halves, so the high bits of the squares reach the low half of the
        // result.
        const uint32_t swapped = (squares >> 16) | (squares << 16);
        const uint32_t next = left ^ ((swapped ^ ROUND_MIX[round]) + low * high);
        left = right;
        right = next;
    }
    // Only the counter moves on; after 2^32 draws it wraps and the sequence repeats.
    ++Counter;
    return right;
}

CounterRandomClass& Get_Shared_Counter_Random()
{
    static CounterRandomClass generator(0, 0);
    return generator;
}

float randomUnitReal()
{
    static Random_Generator generator(1);
    // The low 12 bits give 4096 evenly spaced values, 0 and 4095 mapping to exactly 0 and 1.
    return static_cast<float>(generator() & 4095u) / 4095.0f;
}
