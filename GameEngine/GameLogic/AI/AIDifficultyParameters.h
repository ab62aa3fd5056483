#pragma once
// DifficultyParameters: the commander opponent's tempo, caution and size record. A fixed table holds
// one record per difficulty (hard, normal, easy); the commander's personality then shifts a few of
// its values. Every step asks for a fresh copy, so a change of difficulty or personality takes
// effect at the next use.

#include "GameEngine/Common/GameSetup/GameSlot.h"

#include <cstdint>

struct DifficultyParameters {
    int32_t decisionInterval = 0; // frames from one decision step to the next
    float reserveShare = 0.0f;    // share of the army's value that stays at home
    float attackSizeFactor = 0.0f;
    float pauseFactor = 0.0f;     // on the pauses after a help (x 180 frames) and an attack (x 600)
    int32_t productionDelay = 0;  // frames before unit production and upgrades may start
    int32_t factoryLimit = 0;     // factories that may take a unit order in one step; 0 all
    int32_t helpDuringAttack = 0; // a help may start while an attack gathers or runs
    float economyFactor = 0.0f;   // on the number of money hackers the growth step wants
};

// The record of the difficulty (0 easy, 1 normal, any other value hard) with the personality's
// changes (PERSONALITY_AGGRESSIVE, _TECHNICIAN, _TURTLE of the game slot; other values change nothing).
DifficultyParameters commanderDifficultyParameters(int32_t difficulty, int32_t personality);
// The pauses after a help and after an attack, in frames (the products cut towards zero).
int32_t commanderHelpPause(const DifficultyParameters& parameters);
int32_t commanderAttackPause(const DifficultyParameters& parameters);
