#pragma once
// The registration of a definition store while it lives: the block readers of its keywords, the
// lookup of its kind (for a store whose definitions fields name; none for the others) and its
// slot, if it has one. The slot is taken only while empty, or always where the store's rule says
// so; it is left only while it still holds the store. The store's constructor installs it, its
// destructor removes it with the same keywords and lookup.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include <initializer_list>

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"

// How a store takes its slot when it is created.
enum class SlotRule { WHILE_EMPTY, ALWAYS };

// One keyword of a store and the reader of its blocks.
struct DefinitionStoreBlock {
    const char* keyword;
    BlockReaderProc reader;
};

// `store` is handed to the readers as it is, so a reader may cast it back to the store's class.
template <typename Store>
void installDefinitionStore(Store* store, std::initializer_list<DefinitionStoreBlock> blocks,
                            DefinitionKind kind = DefinitionKind::COUNT, const DefinitionLookup* lookup = nullptr)
{
    if (lookup != nullptr)
        installDefinitionLookup(kind, lookup);
    for (const DefinitionStoreBlock& block : blocks)
        installBlockReader(block.keyword, block.reader, store);
}

template <typename Slot, typename Store>
void installDefinitionStore(Slot*& slot, SlotRule rule, Store* store,
                            std::initializer_list<DefinitionStoreBlock> blocks,
                            DefinitionKind kind = DefinitionKind::COUNT, const DefinitionLookup* lookup = nullptr)
{
    installDefinitionStore(store, blocks, kind, lookup);
    if (rule == SlotRule::ALWAYS || slot == nullptr)
        slot = store;
}

template <typename Slot, typename Store>
void installDefinitionStore(Slot*& slot, Store* store, const char* keyword, BlockReaderProc reader,
                            DefinitionKind kind = DefinitionKind::COUNT, const DefinitionLookup* lookup = nullptr)
{
    installDefinitionStore(slot, SlotRule::WHILE_EMPTY, store, {{keyword, reader}}, kind, lookup);
}

template <typename Store>
void removeDefinitionStore(Store* store, std::initializer_list<const char*> keywords,
                           DefinitionKind kind = DefinitionKind::COUNT, const DefinitionLookup* lookup = nullptr)
{
    for (const char* keyword : keywords)
        removeBlockReader(keyword, store);
    if (lookup != nullptr)
        removeDefinitionLookup(kind, lookup);
}

template <typename Slot, typename Store>
void removeDefinitionStore(Slot*& slot, Store* store, std::initializer_list<const char*> keywords,
                           DefinitionKind kind = DefinitionKind::COUNT, const DefinitionLookup* lookup = nullptr)
{
    if (slot == store)
        slot = nullptr;
    removeDefinitionStore(store, keywords, kind, lookup);
}

template <typename Slot, typename Store>
void removeDefinitionStore(Slot*& slot, Store* store, const char* keyword, DefinitionKind kind = DefinitionKind::COUNT,
                           const DefinitionLookup* lookup = nullptr)
{
    removeDefinitionStore(slot, store, {keyword}, kind, lookup);
}
