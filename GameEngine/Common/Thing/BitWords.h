#pragma once
// Bit access on a set kept as 64-bit words (bit n in word n / 64), shared by the name-indexed sets
// of object types and drawables (kind-of bits, model conditions). A bit outside 0 .. count - 1
// throws std::out_of_range ("invalid bitset position").

#include <cstdint>
#include <stdexcept>

inline void checkBitPosition(int bit, int count)
{
    if (bit < 0 || bit >= count)
        throw std::out_of_range("invalid bitset position");
}

inline bool testBitWord(const uint64_t* words, int bit, int count)
{
    checkBitPosition(bit, count);
    return ((words[bit / 64] >> (bit % 64)) & 1u) != 0;
}

inline void setBitWord(uint64_t* words, int bit, bool value, int count)
{
    checkBitPosition(bit, count);
    const uint64_t mask = uint64_t{1} << (bit % 64);
    if (value)
        words[bit / 64] |= mask;
    else
        words[bit / 64] &= ~mask;
}
