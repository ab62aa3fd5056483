#pragma once
// Overridable: the base of definitions that a definition load in override mode (a map's own
// "map.ini" and "solo.ini") may override. The base definition is the first link of a chain of
// overrides; readers use the last link (lastOverride). Each link owns the next one: deleting a link
// deletes every link after it, each through its own memory pool. A link made by a map's own
// definition files is marked temporary, and the store's reset drops it (removeTemporaryOverrides).
//
// Overridable has no pool of its own: the concrete definition class supplies it.

#include "GameEngine/Common/System/MemoryPoolObject.h"

#include <vector>

class Overridable : public MemoryPoolObject {
public:
    ~Overridable() override;
    Overridable(const Overridable&) = delete;

    // The last link of the chain that starts here (this link when it has no override).
    Overridable* lastOverride()
    {
        Overridable* link = this;
        while (link->m_nextOverride != nullptr)
            link = link->m_nextOverride;
        return link;
    }
    const Overridable* lastOverride() const { return const_cast<Overridable*>(this)->lastOverride(); }
    Overridable* getNextOverride() const { return m_nextOverride; }

    // Appends `link` (owned from now on) after the last link of the chain.
    void appendOverride(Overridable* link);

    // The chain starting at this link without its temporary links: a temporary link is deleted with
    // every link after it and the answer is null; otherwise this link keeps the cleaned rest of the
    // chain and the answer is this link.
    Overridable* removeTemporaryOverrides();

    bool isTemporary() const { return m_temporary; }
    void markAsTemporary() { m_temporary = true; }

protected:
    Overridable() = default;
    // Copying a definition keeps the chain and the temporary mark of the target.
    Overridable& operator=(const Overridable&) { return *this; }

private:
    Overridable* m_nextOverride = nullptr;
    bool m_temporary = false;
};

// A store's reset after a map: removes the temporary links from the chain of every base entry in
// `entries` (a store's owned list), and drops the base entries that are temporary themselves (each
// deleted with its chain). The order of the kept entries stays.
template <typename Entry>
void removeTemporaryEntries(std::vector<Entry*>& entries)
{
    std::vector<Entry*> kept;
    kept.reserve(entries.size());
    for (Entry* entry : entries)
        if (entry->removeTemporaryOverrides() != nullptr)
            kept.push_back(entry);
    entries = std::move(kept);
}
