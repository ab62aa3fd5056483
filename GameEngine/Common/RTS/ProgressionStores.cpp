/*
 * Turns a start-up step into a newly made store that the caller owns. The constructors of
 * ScienceStore, RankInfoStore, PlayerTemplateStore and EngineUpgradeCenter also publish the object
 * in a global, so a call does more than return it.
 */
#include "GameEngine/Common/RTS/ProgressionStores.h"

#include "GameEngine/Common/RTS/EngineXferServices.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/RTS/Rank.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"

std::unique_ptr<SubsystemInterface> createProgressionStore(StartUpStep step)
{
    switch (step) {
    case StartUpStep::Sciences: return std::make_unique<ScienceStore>();
    case StartUpStep::Ranks: return std::make_unique<RankInfoStore>();
    case StartUpStep::PlayerTemplates: return std::make_unique<PlayerTemplateStore>();
    case StartUpStep::SpecialPowers: return std::make_unique<SpecialPowerStore>();
    case StartUpStep::Upgrades: return std::make_unique<EngineUpgradeCenter>();
    default: return nullptr;
    }
}
