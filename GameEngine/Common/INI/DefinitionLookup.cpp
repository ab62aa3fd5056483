/*
 * Keeps one borrowed lookup pointer per definition kind in a fixed array, with a single range
 * check shared by installing, removing and finding. Nothing is owned or locked here, so a lookup
 * has to be removed before it is destroyed.
 */
#include "GameEngine/Common/INI/DefinitionLookup.h"

#include <cstddef>

namespace {

constexpr std::size_t KIND_COUNT = static_cast<std::size_t>(DefinitionKind::COUNT);

// The engine's slots of the definition stores' lookups (part of the singleton record).
const DefinitionLookup* TheDefinitionLookups[KIND_COUNT] = {};

std::size_t slotOf(DefinitionKind kind)
{
    // A negative kind wraps to a huge unsigned number, so one comparison rejects it along with
    // COUNT itself.
    const auto index = static_cast<std::size_t>(kind);
    return index < KIND_COUNT ? index : KIND_COUNT;
}

} // namespace

void installDefinitionLookup(DefinitionKind kind, const DefinitionLookup* lookup)
{
    const std::size_t slot = slotOf(kind);
    if (slot < KIND_COUNT)
        TheDefinitionLookups[slot] = lookup;
}

void removeDefinitionLookup(DefinitionKind kind, const DefinitionLookup* lookup)
{
    const std::size_t slot = slotOf(kind);
    if (slot < KIND_COUNT && TheDefinitionLookups[slot] == lookup)
        TheDefinitionLookups[slot] = nullptr;
}

const DefinitionLookup* definitionLookup(DefinitionKind kind)
{
    const std::size_t slot = slotOf(kind);
    return slot < KIND_COUNT ? TheDefinitionLookups[slot] : nullptr;
}
