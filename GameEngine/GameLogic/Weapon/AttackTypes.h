#pragma once
// The kinds of attack an attack-ability test is asked about, its answers, and the criteria of the
// weapon choice against a victim.

#include <cstdint>

enum AbleToAttackType : int32_t {
    ATTACK_NEW_TARGET = 0,
    ATTACK_NEW_TARGET_FORCED = 1,
    ATTACK_CONTINUED_TARGET = 2,
    ATTACK_CONTINUED_TARGET_FORCED = 3,
    // Asked by the guard states of the unit AI.
    ATTACK_GUARD_RETALIATION = 4,
};

// Bit 0 marks a forced attack.
constexpr bool isForcedAttack(AbleToAttackType type)
{
    return (static_cast<int32_t>(type) & 1) != 0;
}

// ATTACK_POSSIBLE_AFTER_MOVING and ATTACK_POSSIBLE are the answers that allow an attack.
enum CanAttackResult : int32_t {
    ATTACK_NOT_POSSIBLE = 0,
    ATTACK_NO_USABLE_WEAPON = 1,
    ATTACK_POSSIBLE_AFTER_MOVING = 2,
    ATTACK_POSSIBLE = 3,
};

constexpr bool isAttackAllowed(CanAttackResult result)
{
    return result == ATTACK_POSSIBLE_AFTER_MOVING || result == ATTACK_POSSIBLE;
}

enum WeaponChoiceCriteria : int32_t {
    PREFER_MOST_DAMAGE = 0,
    PREFER_LONGEST_RANGE = 1,
};
