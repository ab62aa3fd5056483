/*
 * Routes each hit by its damage type and source: on to a slave or occupant, to nothing, or to the
 * active body's normal handling. Two bit masks from the module data decide, and the swallow mask
 * counts only for types that are also in the propagate mask.
 */
#include "GameEngine/GameLogic/Object/Body/HiveStructureBody.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <stdexcept>

void HiveStructureBodyModuleData::buildFieldParse(FieldParseChain& chain)
{
    StructureBodyModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"PropagateDamageTypesToSlavesWhenExisting", &INI::parseBitMask39, nullptr,
         MODULE_DATA_OFFSET(HiveStructureBodyModuleData, propagateDamageTypes)},
        {"SwallowDamageTypesIfSlavesNotExisting", &INI::parseBitMask39, nullptr,
         MODULE_DATA_OFFSET(HiveStructureBodyModuleData, swallowDamageTypes)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

Object* HiveStructureBody::findReceiver(const Object& source, bool* asked) const
{
    const Object* object = getObject();
    *asked = true;
    // A spawn behaviour ends the search even when it yields null; the contain module is then not
    // tried.
    if (SpawnBehaviorInterface* spawn = object->findSpawnBehavior())
        return spawn->closestSlaveTo(*source.getPosition());
    if (const ContainModuleInterface* contain = object->getContain())
        return contain->getClosestPassenger(*source.getPosition());
    *asked = false;
    return nullptr;
}

void HiveStructureBody::attemptDamage(DamageInfo& damage)
{
    const int32_t type = damage.in.damageType;
    // Must come before the shift below, which is undefined for a negative count; type 5, for
    // example, gives the bit 32.
    if (type < 0 || type >= DAMAGE_TYPE_COUNT)
        throw std::out_of_range("damage type out of range");
    const HiveStructureBodyModuleData& data = getData();
    const uint64_t bit = uint64_t(1) << type;
    if ((data.propagateDamageTypes & bit) == 0) {
        ActiveBody::attemptDamage(damage);
        return;
    }
    // Closeness is measured from the source's position, so without a source no receiver can be
    // chosen.
    const Object* source = LogicHelpers::findObject(damage.in.sourceID);
    if (source == nullptr) {
        ActiveBody::attemptDamage(damage);
        return;
    }
    bool asked = false;
    if (Object* receiver = findReceiver(*source, &asked)) {
        // Passed on before this body's armor or damage scalar touches the amount.
        receiver->attemptDamage(damage);
        return;
    }
    // With neither module, asked is false and the structure takes even a swallowed type itself.
    if (asked && (data.swallowDamageTypes & bit) != 0) {
        damage.out.noEffect = true;
        damage.out.actualDamageDealt = damage.out.actualDamageClipped = 0.0f;
        return;
    }
    ActiveBody::attemptDamage(damage);
}

void HiveStructureBody::xfer(Xfer& xfer)
{
    xferVersionAndBase<StructureBody>(this, xfer);
}
