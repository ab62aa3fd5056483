/*
 * Keeps attack priorities per object type and named lists of object types, and saves both by type
 * name instead of by pointer or id. Names become templates through one lookup in the thing factory
 * at the time they are needed. Setting and querying a priority must derive the key in the same
 * way, from the final override. Loading feeds the saved entries through the ordinary setters into
 * an empty container, so the same key and uniqueness rules apply to loaded data.
 */
#include "GameEngine/GameLogic/ScriptEngine/ScriptVariables.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

namespace {

// Without a thing factory every name counts as unknown: list queries skip it, and loading a
// priority entry throws.
const ThingTemplate* templateNamed(const AsciiString& name)
{
    return TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr;
}

} // namespace

int32_t AttackPrioritySet::priorityOf(const ThingTemplate* thing) const
{
    if (thing == nullptr || m_priorities.empty())
        return m_defaultPriority;
    const ThingTemplate* key = thing->getFinalOverride();
    const auto found = m_priorities.find(key->getTemplateID());
    // The stored pointer must match as well as the id; an entry under the same id for another
    // template yields the default priority.
    return found != m_priorities.end() && found->second.first == key ? found->second.second : m_defaultPriority;
}

void AttackPrioritySet::setPriority(const ThingTemplate* thing, int32_t priority)
{
    if (thing == nullptr)
        return;
    const ThingTemplate* key = thing->getFinalOverride();
    m_priorities[key->getTemplateID()] = {key, priority};
}

void AttackPrioritySet::clear()
{
    m_name.clear();
    m_defaultPriority = 1;
    m_priorities.clear();
}

void AttackPrioritySet::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    xfer.xferAsciiString(m_name);
    xfer.xferInt(m_defaultPriority);
    uint16_t count = static_cast<uint16_t>(m_priorities.size());
    xfer.xferUnsignedShort(count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // Entries already present would otherwise survive beside the saved ones.
        if (!m_priorities.empty())
            throw XFER_STATUS_BAD_VALUE;
        for (uint16_t i = 0; i < count; ++i) {
            AsciiString name;
            int32_t priority = 0;
            xfer.xferAsciiString(name);
            xfer.xferInt(priority);
            const ThingTemplate* thing = templateNamed(name);
            if (thing == nullptr)
                throw XFER_STATUS_UNKNOWN_NAME;
            // The key is derived again from the template found by name, so template ids may differ
            // between the saving and the loading run.
            setPriority(thing, priority);
        }
        return;
    }
    for (auto& [id, entry] : m_priorities) {
        (void)id;
        // The transfer takes a reference it may write to, so the template's name is copied to a
        // local first.
        AsciiString name = entry.first->getName();
        xfer.xferAsciiString(name);
        xfer.xferInt(entry.second);
    }
}

void ObjectTypes::addType(const AsciiString& name)
{
    if (!containsName(name))
        m_typeNames.push_back(name);
}

void ObjectTypes::removeType(const AsciiString& name)
{
    const auto found = std::find(m_typeNames.begin(), m_typeNames.end(), name);
    if (found != m_typeNames.end())
        m_typeNames.erase(found);
}

bool ObjectTypes::containsName(const AsciiString& name) const
{
    return std::find(m_typeNames.begin(), m_typeNames.end(), name) != m_typeNames.end();
}

bool ObjectTypes::containsTemplate(const ThingTemplate* thing) const
{
    return thing != nullptr && containsName(thing->getName());
}

bool ObjectTypes::anyBuildableBy(const GamePlayer& player) const
{
    for (const AsciiString& name : m_typeNames)
        if (const ThingTemplate* thing = templateNamed(name); thing != nullptr && player.canBuild(thing))
            return true;
    return false;
}

int32_t ObjectTypes::resolveTemplates(std::vector<const ThingTemplate*>& templates, std::vector<int32_t>& counts) const
{
    for (const AsciiString& name : m_typeNames)
        if (const ThingTemplate* thing = templateNamed(name))
            templates.push_back(thing);
    // Entries already in `templates` count too: with 2 present and 3 names resolved, `counts`
    // grows to 5, its existing values stay, and 5 is returned.
    counts.resize(templates.size(), 0);
    return static_cast<int32_t>(templates.size());
}

void ObjectTypes::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    xfer.xferAsciiString(m_listName);
    uint16_t count = static_cast<uint16_t>(m_typeNames.size());
    xfer.xferUnsignedShort(count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        if (!m_typeNames.empty())
            throw XFER_STATUS_BAD_VALUE;
        for (uint16_t i = 0; i < count; ++i) {
            AsciiString name;
            xfer.xferAsciiString(name);
            // A repeated name in the record is dropped here, so the list can end up shorter than
            // the saved count.
            addType(name);
        }
        return;
    }
    for (AsciiString& name : m_typeNames)
        xfer.xferAsciiString(name);
}
