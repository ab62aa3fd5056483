/*
 * Fills a unit's AI settings from INI along two routes. The field table covers turret blocks and
 * mood settings, while locomotor lines enter through their own method and fill the per-set lists
 * that hasAnyLocomotorSet scans. Both routes refuse a repeated definition with ERROR_BAD_INI, but
 * only the locomotor route lets override loading replace one.
 */
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"

#include <strings.h>

// Order matters: a name's index is its bit number in AutoAcquireFlags, so NO at index 2 is 0x04.
// The null ends the list.
const char* const AutoAcquireEnemiesNames[] = {"YES",  "STEALTHED", "NO", "NOTWHILEATTACKING", "ATTACK_BUILDINGS",
                                               nullptr};

AIUpdateModuleData::AIUpdateModuleData() = default;
AIUpdateModuleData::~AIUpdateModuleData() = default;

bool AIUpdateModuleData::hasAnyLocomotorSet() const
{
    for (const auto& list : m_locomotorTemplates.lists)
        if (!list.empty())
            return true;
    return false;
}

void AIUpdateModuleData::parseTurret(INI& ini, void*, void* store, const void*)
{
    // The cast must match the element type of m_turretData, since store is the address that the
    // Turret or AltTurret row's offset selects.
    auto& slot = *static_cast<std::unique_ptr<TurretAIData, TurretDeleter>*>(store);
    if (slot != nullptr)
        throw ERROR_BAD_INI; // one block per turret
    slot.reset(TurretAIData::parse(ini));
}

void AIUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    // Static, so the rows outlive this call.
    static const FieldParse rows[] = {
        {"Turret", &AIUpdateModuleData::parseTurret, nullptr, MODULE_DATA_OFFSET(AIUpdateModuleData, m_turretData[0])},
        {"AltTurret", &AIUpdateModuleData::parseTurret, nullptr,
         MODULE_DATA_OFFSET(AIUpdateModuleData, m_turretData[1])},
        {"AutoAcquireEnemiesWhenIdle", &INI::parseNameFlags, AutoAcquireEnemiesNames,
         MODULE_DATA_OFFSET(AIUpdateModuleData, m_autoAcquireEnemiesWhenIdle)},
        {"MoodAttackCheckRate", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(AIUpdateModuleData, m_moodAttackCheckRate)},
        {"ForbidPlayerCommands", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(AIUpdateModuleData, m_forbidPlayerCommands)},
        {"TurretsLinked", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(AIUpdateModuleData, m_turretsLinked)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(rows, 0);
}

void AIUpdateModuleData::parseLocomotorSetLine(INI& ini)
{
    const int32_t set = INI::lookupNameIndex(ini.nextToken(), LocomotorSetNames);
    std::vector<const LocomotorTemplate*>& list = m_locomotorTemplates.lists[set];
    // Override loading passes this check even for a filled set.
    if (!list.empty() && ini.getLoadMode() != INI_LOAD_OVERRIDE)
        throw ERROR_BAD_INI; // a second line for a filled set
    // Resolve every name before changing the set, so a failed line leaves it as it was.
    std::vector<const LocomotorTemplate*> templates;
    for (const char* token = ini.nextTokenOrNull(); token != nullptr; token = ini.nextTokenOrNull()) {
        if (*token == '\0' || strcasecmp(token, "None") == 0)
            continue;
        // If either singleton is null, any name other than "None" fails the line.
        const LocomotorTemplate* found = TheLocomotorStore != nullptr && TheNameKeyGenerator != nullptr
                                             ? TheLocomotorStore->findTemplate(TheNameKeyGenerator->nameToKey(token))
                                             : nullptr;
        if (found == nullptr)
            throw ERROR_BAD_INI;
        templates.push_back(found);
    }
    // Replaces the list rather than appending. A line with only "None" leaves the set empty, so it
    // counts as absent and a later line may still fill it.
    list = std::move(templates);
}
