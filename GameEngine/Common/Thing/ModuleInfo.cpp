/*
 * Edits and searches one ordered list of module entries; both erasing methods go through eraseIf,
 * and neither touches the module data the entries point at.
 */
#include "GameEngine/Common/Thing/ModuleInfo.h"

#include "GameEngine/Common/Thing/ModuleData.h"

#include <algorithm>

void ModuleInfo::setInheritedFlags(bool inherited)
{
    for (Entry& entry : m_entries)
        entry.inherited = inherited;
}

int ModuleInfo::eraseIf(const std::function<bool(const Entry&)>& predicate)
{
    const auto before = m_entries.size();
    // remove_if only shifts the kept entries forward; erase then cuts off the leftover tail.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), predicate), m_entries.end());
    return static_cast<int>(before - m_entries.size());
}

AsciiString ModuleInfo::eraseTag(const AsciiString& tag, int& erased)
{
    AsciiString lastName;
    // The name must be copied before the entries go, and the loop runs to the end so that the last
    // match wins.
    for (const Entry& entry : m_entries) {
        if (entry.moduleTag == tag)
            lastName = entry.moduleName;
    }
    erased = eraseIf([&](const Entry& entry) { return entry.moduleTag == tag; });
    return lastName;
}

const ModuleInfo::Entry* ModuleInfo::findAiEntry() const
{
    for (const Entry& entry : m_entries) {
        if (entry.data != nullptr && entry.data->isAiModuleData())
            return &entry;
    }
    return nullptr;
}
