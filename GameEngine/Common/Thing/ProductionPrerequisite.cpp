#include "GameEngine/Common/Thing/ProductionPrerequisite.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingFactory.h"

void ProductionPrerequisite::addUnit(const AsciiString& name, bool orWithPrevious)
{
    m_units.push_back({name, nullptr, orWithPrevious});
}

void ProductionPrerequisite::addScience(ScienceType science)
{
    m_sciences.push_back(science);
}

void ProductionPrerequisite::resolveNames()
{
    if (TheThingFactory == nullptr)
        return;
    for (UnitEntry& entry : m_units)
        entry.unit = TheThingFactory->findTemplateByName(entry.name);
}

int ProductionPrerequisite::getAllPossibleBuildFacilityTemplates(const ThingTemplate* out[], int limit) const
{
    int count = 0;
    for (std::size_t i = 0; i < m_units.size() && count < limit; ++i) {
        if (i > 0 && !m_units[i].orWithPrevious)
            break;
        if (m_units[i].unit != nullptr)
            out[count++] = m_units[i].unit;
    }
    return count;
}

const ThingTemplate* ProductionPrerequisite::getExistingBuildFacilityTemplate(const ProductionPlayer& player) const
{
    const ThingTemplate* facilities[MAX_BUILD_FACILITIES];
    const int count = getAllPossibleBuildFacilityTemplates(facilities, MAX_BUILD_FACILITIES);
    for (int i = 0; i < count; ++i) {
        if (player.countObjectsOfType(facilities[i]) > 0)
            return facilities[i];
    }
    return nullptr;
}
