/*
 * Turns "CrateData" blocks into crate templates and finds them again by name. The constructor
 * registers a static reader that forwards each block to parseCrateBlock, which picks the template
 * to fill and lets the field table write its values. A template copies "DefaultCrate" at the
 * moment it is created, so that block has to be read before those that rely on it.
 */
#include "GameEngine/GameLogic/System/CrateSystem.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr const char* CrateBlockKeyword = "CrateData";

// The position in this list is the number stored, so ELITE gives 2. The null ends the list.
const char* const CrateVeterancyNames[] = {"REGULAR", "VETERAN", "ELITE", "HEROIC", nullptr};

// "CrateObject = Name Chance": appends the row; a chance that is not a number is ERROR_BAD_INI.
void parseCrateObjectRow(INI& ini, void*, void* store, const void*)
{
    auto& rows = *static_cast<std::vector<std::pair<AsciiString, float>>*>(store);
    // The two tokens are read in separate statements because the name must be taken before the
    // chance; as arguments of one call their order would not be fixed.
    const AsciiString name(ini.nextToken());
    const float chance = INI::scanRealToken(ini.nextToken());
    rows.emplace_back(name, chance);
}

} // namespace

const FieldParse* CrateTemplate::fieldParseTable()
{
    // Offsets count from CrateValues, so the parser must be handed values(), not the template
    // itself.
    static const FieldParse table[] = {
        {"CreationChance", &INI::parseReal, nullptr, offsetof(CrateValues, creationChance)},
        {"VeterancyLevel", &INI::parseNameIndex, CrateVeterancyNames, offsetof(CrateValues, veterancyLevel)},
        {"KilledByType", &KindOfMaskType::parse, nullptr, offsetof(CrateValues, killedByType)},
        {"KillerScience", &INI::parseScience, nullptr, offsetof(CrateValues, killerScience)},
        {"CrateObject", &parseCrateObjectRow, nullptr, offsetof(CrateValues, crateObjects)},
        {"OwnedByMaker", &INI::parseBool, nullptr, offsetof(CrateValues, ownedByMaker)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

CrateSystem::CrateSystem()
{
    installDefinitionStore(TheCrateSystem, this, CrateBlockKeyword, &CrateSystem::readCrateBlock);
}

CrateSystem::~CrateSystem()
{
    removeDefinitionStore(TheCrateSystem, this, CrateBlockKeyword);
    for (CrateTemplate* crate : m_templates)
        delete crate;
}

void CrateSystem::reset()
{
    removeTemporaryEntries(m_templates);
}

CrateTemplate* CrateSystem::findBase(const AsciiString& name) const
{
    // Searches only the heads of the override chains; callers follow the chain themselves.
    for (CrateTemplate* crate : m_templates)
        if (std::strcmp(crate->getName().str(), name.str()) == 0)
            return crate;
    return nullptr;
}

const CrateTemplate* CrateSystem::findCrateTemplate(const AsciiString& name) const
{
    const CrateTemplate* base = findBase(name);
    return base != nullptr ? base->finalOverride() : nullptr;
}

CrateTemplate* CrateSystem::newCrateTemplate(const AsciiString& name)
{
    if (name.isEmpty())
        return nullptr;
    auto* crate = new CrateTemplate(name);
    // While "DefaultCrate" itself is being created this finds nothing, and it starts from the
    // initial values of CrateValues.
    if (const CrateTemplate* defaults = findCrateTemplate(AsciiString("DefaultCrate")))
        crate->values() = defaults->values();
    m_templates.push_back(crate);
    return crate;
}

void CrateSystem::readCrateBlock(INI& ini, void* system)
{
    static_cast<CrateSystem*>(system)->parseCrateBlock(ini);
}

void CrateSystem::parseCrateBlock(INI& ini)
{
    const AsciiString name(ini.nextToken());
    const bool mapLoad = ini.getLoadMode() == INI_LOAD_OVERRIDE;
    CrateTemplate* base = findBase(name);
    CrateTemplate* target = nullptr;
    if (base == nullptr) {
        target = newCrateTemplate(name);
        // Null comes back only for an empty name, which makes the block invalid.
        if (target == nullptr)
            throw ERROR_BAD_INI;
        if (mapLoad)
            target->markAsTemporary();
    } else if (mapLoad) {
        target = new CrateTemplate(name);
        // Copied before the append: afterwards the final override would be the new template
        // itself. Fields the map's block leaves out keep the values in force until then.
        target->values() = base->finalOverride()->values();
        target->markAsTemporary();
        base->appendOverride(target);
    } else {
        // A repeated block outside a map load edits the existing values in place, and its
        // CrateObject rows are added to those already there.
        target = static_cast<CrateTemplate*>(base->lastOverride());
    }
    ini.parseFields(&target->values(), CrateTemplate::fieldParseTable());
}
