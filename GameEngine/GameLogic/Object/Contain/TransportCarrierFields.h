#pragma once
// The definition fields that the rider carriers share with the transport (Slots, the exit's
// scatter, facing, velocity, bone and pitch rate, InitialPayload and HealthRegen%PerSec): one
// field-table fragment for any data class `D` with members of those names, so TransportContain's
// data and MobNexusContain's read them with the same rows. A data class adds it to its chain beside
// its own rows.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/GameLogic/Object/Contain/TransportContain.h"

template <class D>
void addTransportCarrierFields(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"Slots", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, slots)},
        {"ScatterNearbyOnExit", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, scatterNearbyOnExit)},
        {"OrientLikeContainerOnExit", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, orientLikeContainerOnExit)},
        {"KeepContainerVelocityOnExit", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, keepContainerVelocityOnExit)},
        {"ExitBone", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, exitBone)},
        {"ExitPitchRate", &INI::parseDegreesPerSecond, nullptr, MODULE_DATA_OFFSET(D, exitPitchRate)},
        {"InitialPayload", &TransportContainModuleData::parseInitialPayload, nullptr,
         MODULE_DATA_OFFSET(D, initialPayload)},
        {"HealthRegen%PerSec", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, healthRegenPercentPerSecond)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}
