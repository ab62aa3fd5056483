#pragma once
// The makers of the players' progression stores for their start-up steps.

#include "GameEngine/Common/StartUpOrder.h"
#include "GameEngine/Common/SubsystemInterface.h"

#include <memory>

// The science store, rank store, player-template store, special-power store and upgrade centre
// for the steps Sciences, Ranks, PlayerTemplates, SpecialPowers and Upgrades; null for every other
// step.
std::unique_ptr<SubsystemInterface> createProgressionStore(StartUpStep step);
