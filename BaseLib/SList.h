#pragma once
// Singly linked list of object pointers. Its nodes come from a shared pool of 256-node blocks
// under a spin lock (NodePoolClass), so adding and removing does not touch the heap once the pool
// has warmed up. The list does not own its objects.

#include "BaseLib/NodePool.h"

struct SListNodeRecord {
    SListNodeRecord* Next;
    void* Data;
};

template <typename T>
class SList {
public:
    SList() = default;
    SList(const SList&) = delete;
    SList& operator=(const SList&) = delete;
    ~SList() { Remove_All(); }

    // Iteration: for (auto* node = list.Head(); node; node = node->Next) ... Get(node).
    const SListNodeRecord* Head() const { return HeadNode; }
    static T* Get(const SListNodeRecord* node) { return static_cast<T*>(node->Data); }

    bool Is_Empty() const { return HeadNode == nullptr; }
    int Get_Count() const { return Count; }

    void Add_Head(T* object)
    {
        SListNodeRecord* node = Pool().Allocate();
        node->Data = object;
        node->Next = HeadNode;
        HeadNode = node;
        if (!TailNode)
            TailNode = node;
        ++Count;
    }

    void Add_Tail(T* object)
    {
        SListNodeRecord* node = Pool().Allocate();
        node->Data = object;
        if (TailNode)
            TailNode->Next = node;
        else
            HeadNode = node;
        TailNode = node;
        ++Count;
    }

    // The first object, removed from the list; null when empty.
    T* Remove_Head()
    {
        if (!HeadNode)
            return nullptr;
        SListNodeRecord* node = HeadNode;
        HeadNode = node->Next;
        if (!HeadNode)
            TailNode = nullptr;
        T* object = static_cast<T*>(node->Data);
        Pool().Free(node);
        --Count;
        return object;
    }

    // Removes the first occurrence of `object`; false when it is not in the list.
    bool Remove(T* object)
    {
        SListNodeRecord* previous = nullptr;
        for (SListNodeRecord* node = HeadNode; node; previous = node, node = node->Next) {
            if (node->Data != object)
                continue;
            (previous ? previous->Next : HeadNode) = node->Next;
            if (TailNode == node)
                TailNode = previous;
            Pool().Free(node);
            --Count;
            return true;
        }
        return false;
    }

    void Remove_All()
    {
        while (HeadNode)
            Remove_Head();
    }

private:
    static NodePoolClass<SListNodeRecord>& Pool() { return NodePoolClass<SListNodeRecord>::Shared(); }

    SListNodeRecord* HeadNode = nullptr;
    SListNodeRecord* TailNode = nullptr;
    int Count = 0;
};
