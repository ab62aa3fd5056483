/*
 * Reads Armor blocks into tables of damage coefficients and scales damage by them. The store
 * registers itself as block reader and name lookup when built and withdraws both when destroyed.
 * Each block goes through the override bookkeeping before its lines are parsed, so reset can bring
 * earlier values back.
 */
#include "GameEngine/GameLogic/Object/Armor.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/Object/Damage.h"

#include <strings.h>

int32_t lookupDamageTypeIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int32_t index = 0; index < DAMAGE_TYPE_COUNT; ++index)
        if (strcasecmp(name, DamageTypeNames[index]) == 0)
            return index;
    return -1;
}

void damageTypeRange(const char* token, int32_t& first, int32_t& end)
{
    if (strcasecmp(token, "Default") == 0) {
        first = 0;
        end = DAMAGE_TYPE_COUNT;
        return;
    }
    first = lookupDamageTypeIndex(token);
    if (first < 0)
        throw ERROR_BAD_INI; // never an index outside the tables
    end = first + 1;
}

float ArmorTemplate::adjustDamage(int32_t damageType, float amount) const
{
    // These types return before the table is read, so even a "Default" line has no effect on them.
    if (damageType == DAMAGE_UNRESISTABLE || damageType == DAMAGE_SUBDUAL_UNRESISTABLE)
        return amount;
    if (damageType < 0 || damageType >= DAMAGE_TYPE_COUNT)
        return amount;
    // An amount of 80 at coefficient 0.25 gives 20; a negative product gives 0, so the result
    // never heals.
    const float adjusted = amount * m_coefficients[static_cast<std::size_t>(damageType)];
    return adjusted > 0.0f ? adjusted : 0.0f;
}

namespace {

void parseArmorLine(INI& ini, void* instance, void*, const void*)
{
    int32_t first = 0;
    int32_t end = 0;
    // The type token must be read before the percentage. An unknown type throws before any
    // coefficient changes.
    damageTypeRange(ini.nextToken(), first, end);
    const float value = INI::scanPercentToken(ini.nextToken(ini.percentSeparators()));
    auto* armor = static_cast<ArmorTemplate*>(instance);
    // Later lines overwrite earlier ones, so a "Default" line placed after a single type replaces
    // that type's value too.
    for (int32_t type = first; type < end; ++type)
        armor->setCoefficient(type, value);
}

} // namespace

ArmorStore::ArmorStore()
{
    // The first this comes back as the store argument of readArmorBlock, which casts it to
    // ArmorStore again.
    installDefinitionStore(TheArmorStore, this, "Armor", &ArmorStore::readArmorBlock, DefinitionKind::ARMOR, this);
}

ArmorStore::~ArmorStore()
{
    removeDefinitionStore(TheArmorStore, this, "Armor", DefinitionKind::ARMOR, this);
}

const ArmorTemplate* ArmorStore::findArmorTemplate(const AsciiString& name) const
{
    if (TheNameKeyGenerator == nullptr)
        return nullptr;
    return m_armors.find(TheNameKeyGenerator->nameToKey(name));
}

void ArmorStore::readArmorBlock(INI& ini, void* store)
{
    static_cast<ArmorStore*>(store)->parseArmorDefinition(ini);
}

void ArmorStore::parseArmorDefinition(INI& ini)
{
    static const FieldParse fields[] = {
        {"Armor", &parseArmorLine, nullptr, 0},
        {nullptr, nullptr, nullptr, 0},
    };
    const AsciiString name(ini.nextToken());
    const NameKeyType key = TheNameKeyGenerator->nameToKey(name);
    // beginBlock has to come before clear, because it copies the old coefficients for reset. The
    // entry is then rewritten in place, so pointers already handed out see the new values.
    ArmorTemplate& armor = m_armors.beginBlock(key, ini.getLoadMode() == INI_LOAD_OVERRIDE);
    armor.clear();
    ini.parseFields(&armor, fields);
}
