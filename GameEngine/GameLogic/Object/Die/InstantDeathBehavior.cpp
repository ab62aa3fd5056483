/*
 * Reads the candidate names of an instant death into lists of record pointers and later carries
 * the death out from them. Names are resolved while the definition is parsed, so onDie only draws
 * from ready pointers and never looks a name up. The draws come from the logic random generator,
 * which makes their number and order part of the game's logic rather than of its display.
 */
#include "GameEngine/GameLogic/Object/Die/InstantDeathBehavior.h"

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"

#include <strings.h>

namespace {

// Appends the record of every name of the line; "None" and unknown names append null.
template <typename Record, DefinitionKind Kind>
void parseInstantDeathCandidates(INI& ini, void*, void* store, const void*)
{
    auto& list = *static_cast<std::vector<const Record*>*>(store);
    // Null entries stay in the list because they carry weight in the draw: a line "A B None" gives
    // three entries, so one death in three plays nothing. A name written twice is twice as likely.
    while (const char* token = ini.nextTokenOrNull())
        list.push_back(strcasecmp(token, "None") == 0 ? nullptr : findDefinition<Record>(Kind, AsciiString(token)));
}

// The drawn candidate of a list with candidates.
template <typename Record>
const Record* drawInstantDeathCandidate(const std::vector<const Record*>& list)
{
    // Both bounds can be drawn, so three candidates give an index from 0 to 2. An empty list would
    // ask for 0 to -1, so callers test for empty first.
    return list[static_cast<std::size_t>(getLogicRandomInt(0, static_cast<int>(list.size()) - 1, __FILE__, __LINE__))];
}

} // namespace

void InstantDeathBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    DieModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"FX", &parseInstantDeathCandidates<FXList, DefinitionKind::FX_LIST>, nullptr,
         MODULE_DATA_OFFSET(InstantDeathBehaviorModuleData, fx)},
        {"OCL", &parseInstantDeathCandidates<ObjectCreationList, DefinitionKind::OBJECT_CREATION_LIST>, nullptr,
         MODULE_DATA_OFFSET(InstantDeathBehaviorModuleData, ocl)},
        {"Weapon", &parseInstantDeathCandidates<WeaponTemplate, DefinitionKind::WEAPON>, nullptr,
         MODULE_DATA_OFFSET(InstantDeathBehaviorModuleData, weapons)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void InstantDeathBehavior::onDie(const DamageInfo& damage)
{
    // Must come before the AI is marked, since a death that fails the conditions may not leave
    // that mark behind for other modules.
    if (!dieApplies(damage))
        return;
    Object* object = getObject();
    if (!markUnitAIDead(*object))
        return;
    const Data& data = getData();
    // The client is tested only after the draw, so the random sequence advances the same way with
    // or without one.
    if (!data.fx.empty())
        if (const FXList* fx = drawInstantDeathCandidate(data.fx); fx != nullptr && TheLogicToClient != nullptr)
            TheLogicToClient->playFXListAtObject(fx, object->getID(), INVALID_ID);
    if (!data.ocl.empty())
        if (const ObjectCreationList* list = drawInstantDeathCandidate(data.ocl))
            list->createAtObject(object, nullptr);
    if (!data.weapons.empty())
        if (const WeaponTemplate* weapon = drawInstantDeathCandidate(data.weapons);
            weapon != nullptr && TheWeaponStore != nullptr)
            TheWeaponStore->createAndFireTemporaryWeapon(weapon, object, *object->getPosition());
    // Destruction comes last because the steps above still need the object's id and position.
    if (TheGameLogic != nullptr)
        TheGameLogic->destroyObject(object);
}
