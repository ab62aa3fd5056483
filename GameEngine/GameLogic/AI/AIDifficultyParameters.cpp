/*
 * Builds the commander's parameters by copying a difficulty row and adjusting it for personality,
 * then turns its pause factor into frame counts.
 */
#include "GameEngine/GameLogic/AI/AIDifficultyParameters.h"

#include <algorithm>

namespace {

// Hard, normal, easy.
constexpr DifficultyParameters DIFFICULTY_TABLE[] = {
    {60, 0.3f, 1.0f, 1.0f, 10800, 0, 1, 1.0f},
    {120, 0.45f, 1.3f, 1.5f, 12600, 3, 1, 0.75f},
    {240, 0.6f, 1.8f, 2.5f, 18000, 2, 0, 0.5f},
};

constexpr float HELP_PAUSE_FRAMES = 180.0f;
constexpr float ATTACK_PAUSE_FRAMES = 600.0f;

} // namespace

DifficultyParameters commanderDifficultyParameters(int32_t difficulty, int32_t personality)
{
    // The rows run from hard to easy, so difficulty 0 takes row 2. This is a copy, which leaves
    // the table unchanged by the edits below.
    DifficultyParameters parameters = DIFFICULTY_TABLE[difficulty == 0 ? 2 : (difficulty == 1 ? 1 : 0)];
    switch (personality) {
    case PERSONALITY_AGGRESSIVE:
        // The bounds keep the share between 0.05 and 0.8; hard goes from 0.3 to about 0.2 here.
        parameters.reserveShare = std::max(0.05f, parameters.reserveShare - 0.1f);
        parameters.attackSizeFactor *= 0.75f;
        parameters.pauseFactor *= 0.6f;
        break;
    case PERSONALITY_TECHNICIAN:
        parameters.attackSizeFactor *= 1.25f;
        parameters.pauseFactor *= 1.2f;
        parameters.economyFactor *= 1.5f;
        break;
    case PERSONALITY_TURTLE:
        parameters.reserveShare = std::min(0.8f, parameters.reserveShare + 0.15f);
        parameters.attackSizeFactor *= 1.4f;
        parameters.pauseFactor *= 1.5f;
        break;
    default: break;
    }
    return parameters;
}

int32_t commanderHelpPause(const DifficultyParameters& parameters)
{
    // Normal difficulty with an unchanged factor of 1.5 gives 270 frames.
    return static_cast<int32_t>(parameters.pauseFactor * HELP_PAUSE_FRAMES);
}

int32_t commanderAttackPause(const DifficultyParameters& parameters)
{
    return static_cast<int32_t>(parameters.pauseFactor * ATTACK_PAUSE_FRAMES);
}
