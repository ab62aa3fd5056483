#pragma once
// The model conditions of a drawable: 117 bits named by ModelConditionNames (index = bit number),
// used in definitions, saves and the draw modules, and set by the logic through the logic-to-client
// queue. The set is two unsigned 64-bit words: bits 0 to 63 in the first, 64 to 116 in the low 53
// bits of the second; no operation ever sets the 11 high bits of the second word.

#include "GameEngine/Common/Thing/BitWords.h"

#include <cstdint>

constexpr int MODEL_CONDITION_COUNT = 117;

// The names in bit order, ended by a null entry.
extern const char* const ModelConditionNames[MODEL_CONDITION_COUNT + 1];

enum ModelConditionType : int32_t {
    MODELCONDITION_INVALID = -1,
    MODELCONDITION_NIGHT = 7,
    MODELCONDITION_SNOW = 8,
    MODELCONDITION_WEAPONSET_VETERAN = 12,
    MODELCONDITION_WEAPONSET_ELITE = 13,
    MODELCONDITION_WEAPONSET_HERO = 14,
    MODELCONDITION_WEAPONSET_CRATEUPGRADE_ONE = 15,
    MODELCONDITION_WEAPONSET_CRATEUPGRADE_TWO = 16,
    MODELCONDITION_WEAPONSET_PLAYER_UPGRADE = 17,
    MODELCONDITION_RADAR_EXTENDING = 58,
    MODELCONDITION_RADAR_UPGRADED = 59,
    MODELCONDITION_SPECIAL_CHEERING = 83,
    MODELCONDITION_RIDER1 = 100,
};

class ModelConditionFlags {
public:
    // A bit outside 0 to 116 throws std::out_of_range ("invalid bitset position").
    bool test(int bit) const { return testBitWord(m_words, bit, MODEL_CONDITION_COUNT); }
    void set(int bit, bool value = true) { setBitWord(m_words, bit, value, MODEL_CONDITION_COUNT); }
    bool any() const { return (m_words[0] | m_words[1]) != 0; }
    void clear() { m_words[0] = m_words[1] = 0; }
    const uint64_t* words() const { return m_words; }
    bool operator==(const ModelConditionFlags&) const = default;
    // Clears the bits of `clear`, then sets those of `set`.
    void clearThenSet(const ModelConditionFlags& clear, const ModelConditionFlags& set)
    {
        for (int word = 0; word < 2; ++word)
            m_words[word] = (m_words[word] & ~clear.m_words[word]) | set.m_words[word];
    }

    // The bit of a name (ignoring case), or MODELCONDITION_INVALID.
    static int bitOf(const char* name);

private:
    uint64_t m_words[2] = {0, 0};
};
