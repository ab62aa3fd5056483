#pragma once
// ModuleInfo: one ordered list of module entries of an object type (the behaviour, draw or client
// update list). New entries go to the end; erasing closes the gap, so the list order is the order
// in which a thing's modules are made. Entries point at module data owned by the module registry;
// copies of a list share that data.

#include "GameEngine/Common/System/AsciiString.h"

#include <cstdint>
#include <functional>
#include <vector>

class ModuleData;

class ModuleInfo {
public:
    struct Entry {
        AsciiString moduleName;
        AsciiString moduleTag;
        const ModuleData* data = nullptr;
        int32_t interfaceMask = 0;           // ModuleInterfaceMask bits
        bool inherited = false;              // copied from another template
        bool inheritable = false;            // read inside InheritableModule
        bool overrideableByLikeKind = false; // read inside OverrideableByLikeKind
    };

    void addModuleInfo(const Entry& entry) { m_entries.push_back(entry); }
    int getCount() const { return static_cast<int>(m_entries.size()); }
    const Entry& getNth(int index) const { return m_entries[static_cast<std::size_t>(index)]; }
    const std::vector<Entry>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }
    bool empty() const { return m_entries.empty(); }

    void setInheritedFlags(bool inherited);
    // Erases every entry the predicate answers true for, keeping the order of the rest; answers how
    // many were erased.
    int eraseIf(const std::function<bool(const Entry&)>& predicate);
    // Erases every entry with exactly this tag; answers the module name of the last one erased
    // (empty when none matched) and the count in `erased`.
    AsciiString eraseTag(const AsciiString& tag, int& erased);
    // The first entry whose data answers isAiModuleData, or null.
    const Entry* findAiEntry() const;

private:
    std::vector<Entry> m_entries;
};
