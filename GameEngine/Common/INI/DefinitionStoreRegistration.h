#pragma once
// The registration of a definition store while it lives: the block reader of its keyword, the
// lookup of its kind (for a store whose definitions fields name; none for the others) and its
// slot, which it takes only while the slot is empty and leaves only while the slot still holds it.
// The store's constructor installs it, its destructor removes it with the same keyword and lookup.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"

// `store` is handed to the reader as it is, so the reader may cast it back to the store's class.
template <typename Slot, typename Store>
void installDefinitionStore(Slot*& slot, Store* store, const char* keyword, BlockReaderProc reader,
                            DefinitionKind kind = DefinitionKind::COUNT, const DefinitionLookup* lookup = nullptr)
{
    if (lookup != nullptr)
        installDefinitionLookup(kind, lookup);
    installBlockReader(keyword, reader, store);
    if (slot == nullptr)
        slot = store;
}

template <typename Slot, typename Store>
void removeDefinitionStore(Slot*& slot, Store* store, const char* keyword, DefinitionKind kind = DefinitionKind::COUNT,
                           const DefinitionLookup* lookup = nullptr)
{
    if (slot == store)
        slot = nullptr;
    removeBlockReader(keyword, store);
    if (lookup != nullptr)
        removeDefinitionLookup(kind, lookup);
}
