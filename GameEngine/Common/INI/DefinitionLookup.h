#pragma once
// The one way the definition reader reaches the stores whose definitions a field may name. Each
// store installs a lookup for its kind when it is created and removes it when it is destroyed; a
// kind without a lookup is a store that does not exist (yet), and every name looked up there
// answers none.
//
// What a lookup answers for a name, per kind (null: no such definition):
//   ARMOR ... SPECIAL_POWER  a const pointer to the definition record of that name;
//   SCIENCE                  a const pointer to the science's ScienceType value;
//   GAME_TEXT                a const pointer to the label's UnicodeString (the store's text for a
//                            missing label included).
// Names are compared case-sensitively, except by the image collection (MAPPED_IMAGE).
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/System/AsciiString.h"

enum class DefinitionKind : int {
    ARMOR,
    DAMAGE_FX,
    WEAPON,
    OBJECT_CREATION_LIST,
    FX_LIST,
    PARTICLE_SYSTEM,
    MAPPED_IMAGE,
    THING_TEMPLATE,
    UPGRADE,
    SPECIAL_POWER,
    SCIENCE,
    GAME_TEXT,
    COUNT
};

class DefinitionLookup {
public:
    virtual ~DefinitionLookup() = default;
    // The record of that name, or null.
    virtual const void* findByName(const AsciiString& name) const = 0;
};

// Installs the lookup of a kind, replacing any other.
void installDefinitionLookup(DefinitionKind kind, const DefinitionLookup* lookup);
// Clears the slot, but only while it still holds `lookup`.
void removeDefinitionLookup(DefinitionKind kind, const DefinitionLookup* lookup);
// The installed lookup, or null while the store does not exist.
const DefinitionLookup* definitionLookup(DefinitionKind kind);

// The record of that name in a kind's store; null when the store has none or does not exist.
template <typename Record>
const Record* findDefinition(DefinitionKind kind, const AsciiString& name)
{
    const DefinitionLookup* lookup = definitionLookup(kind);
    return lookup != nullptr ? static_cast<const Record*>(lookup->findByName(name)) : nullptr;
}
