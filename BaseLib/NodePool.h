#pragma once
// Pool of small list nodes: blocks of 256 nodes (one link word and the nodes) carved once and kept,
// a chain of free nodes, and counts of free and of all nodes, under one spin lock. Freed nodes go
// back to the free chain; blocks are released when the pool itself is destroyed or, with every node free, on request.
//
// The shared pool of a node type (Shared()) lives for the whole process, so lists held by static
// objects may still return nodes while the process ends.

#include "BaseLib/Thread.h"

#include <new>
#include <type_traits>

template <typename NodeT>
class NodePoolClass {
    static_assert(std::is_trivially_destructible_v<NodeT>, "pool nodes are plain records");

public:
    static constexpr int NODES_PER_BLOCK = 256;

    NodePoolClass() = default;
    NodePoolClass(const NodePoolClass&) = delete;
    NodePoolClass& operator=(const NodePoolClass&) = delete;
    ~NodePoolClass()
    {
        while (Blocks) {
            BlockClass* next = Blocks->Next;
            delete Blocks;
            Blocks = next;
        }
    }

    static NodePoolClass& Shared()
    {
        static NodePoolClass* const pool = new NodePoolClass; // never destroyed, see above
        return *pool;
    }

    // A value-initialised node. Throws ERROR_OUT_OF_MEMORY (through operator new) when no block
    // can be added.
    NodeT* Allocate()
    {
        SpinLockScopeClass lock(Lock);
        if (!FreeChain)
            Add_Block();
        SlotClass* slot = FreeChain;
        FreeChain = slot->NextFree;
        --FreeCount;
        return new (slot->Storage) NodeT{};
    }

    // Returns a node of this pool; null is ignored.
    void Free(NodeT* node)
    {
        if (!node)
            return;
        SpinLockScopeClass lock(Lock);
        SlotClass* slot = reinterpret_cast<SlotClass*>(node);
        slot->NextFree = FreeChain;
        FreeChain = slot;
        ++FreeCount;
    }

    // Releases every block when no node is in use; answers whether it did.
    bool Release_Blocks_If_Unused()
    {
        SpinLockScopeClass lock(Lock);
        if (FreeCount != TotalCount)
            return false;
        while (Blocks) {
            BlockClass* next = Blocks->Next;
            delete Blocks;
            Blocks = next;
        }
        FreeChain = nullptr;
        FreeCount = 0;
        TotalCount = 0;
        return true;
    }

    int Free_Count() const { return FreeCount; }
    int Total_Count() const { return TotalCount; }

private:
    union SlotClass {
        SlotClass* NextFree;
        alignas(NodeT) unsigned char Storage[sizeof(NodeT)];
    };
    struct BlockClass {
        BlockClass* Next;
        SlotClass Slots[NODES_PER_BLOCK];
    };

    void Add_Block()
    {
        BlockClass* block = new BlockClass;
        block->Next = Blocks;
        Blocks = block;
        for (int i = NODES_PER_BLOCK - 1; i >= 0; --i) {
            block->Slots[i].NextFree = FreeChain;
            FreeChain = &block->Slots[i];
        }
        FreeCount += NODES_PER_BLOCK;
        TotalCount += NODES_PER_BLOCK;
    }

    SpinLockWord Lock{0};
    BlockClass* Blocks = nullptr;
    SlotClass* FreeChain = nullptr;
    int FreeCount = 0;
    int TotalCount = 0;
};
