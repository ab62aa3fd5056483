#pragma once
// The value types the transfer interface carries besides the engine's strings, the shared value
// types of GameType.h and the renderer's Matrix3D. Only their transferred order and widths are
// fixed: every field is 4 bytes and goes in the order declared here.

#include "GameEngine/Common/System/GameType.h"

#include <cstdint>
#include <list>
#include <vector>

// A science: the name key of its name in the science store; SCIENCE_INVALID means none.
using ScienceType = int32_t;
constexpr ScienceType SCIENCE_INVALID = -1;
using ScienceVec = std::vector<ScienceType>;

// A kind-of bit number, 0 to KINDOF_COUNT - 1.
using KindOfType = int32_t;
constexpr int32_t KINDOF_COUNT = 116;

// A set of upgrades: 128 bits, one or more per upgrade template.
struct UpgradeMaskType {
    uint64_t words[2] = {0, 0};

    bool operator==(const UpgradeMaskType&) const = default;
    UpgradeMaskType& operator|=(const UpgradeMaskType& other)
    {
        words[0] |= other.words[0];
        words[1] |= other.words[1];
        return *this;
    }
    // True when every bit of `part` is set here.
    bool containsAll(const UpgradeMaskType& part) const
    {
        return (part.words[0] & ~words[0]) == 0 && (part.words[1] & ~words[1]) == 0;
    }
    // True when the sets share a bit.
    bool intersects(const UpgradeMaskType& other) const
    {
        return (words[0] & other.words[0]) != 0 || (words[1] & other.words[1]) != 0;
    }
    // Clears the bits of `part`.
    void clearBits(const UpgradeMaskType& part)
    {
        words[0] &= ~part.words[0];
        words[1] &= ~part.words[1];
    }
};

using ObjectIDVector = std::vector<ObjectID>;
using ObjectIDList = std::list<ObjectID>;
using IntList = std::list<int32_t>;
