#pragma once
// The values of the global data (TheWritableGlobalData) that object types and things read, in one
// place. Without global data each answers the global data's own default.

#include <cstdint>

struct ProductionSpeedRules;

// LowEnergyPenaltyModifier, Min/MaxLowEnergyProductionSpeed and MultipleFactory.
ProductionSpeedRules globalProductionSpeedRules();
// Gravity, world units per frame squared (negative: down).
float globalGravity();
// MovementPenaltyDamageState: the body damage state (BodyDamageType) from which movement slows.
int32_t globalMovementPenaltyDamageState();
// DefaultOcclusionDelay, frames.
uint32_t globalDefaultOcclusionDelay();
