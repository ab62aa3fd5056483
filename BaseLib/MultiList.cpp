/*
 * Each membership node is linked twice: into its list's ring, closed by the Head sentinel, and
 * into its object's own NextList chain. Insert and Remove_Node are where both links are changed
 * together, and the other add and remove calls go through them. Destroying either a list or an
 * object therefore unlinks the nodes from the other side too.
 */
#include "BaseLib/MultiList.h"

NodePoolClass<MultiListNodeRecord>& MultiListNodePool()
{
    return NodePoolClass<MultiListNodeRecord>::Shared();
}

MultiListObjectClass::~MultiListObjectClass()
{
    // Remove_Node moves ListNode on to the next membership, which ends the loop.
    while (ListNode)
        ListNode->List->Remove_Node(ListNode);
}

// An empty ring points at itself, so linking and unlinking never meet a null neighbour.
GenericMultiListClass::GenericMultiListClass() : Head{&Head, &Head, nullptr, nullptr, this} {}

GenericMultiListClass::~GenericMultiListClass()
{
    while (!Is_Empty())
        Remove_Node(Head.Next);
}

bool GenericMultiListClass::Add_Head(MultiListObjectClass* object, bool onlyOnce)
{
    return Insert(object, &Head, onlyOnce);
}

bool GenericMultiListClass::Add_Tail(MultiListObjectClass* object, bool onlyOnce)
{
    // In an empty list Head.Prev is Head itself, so the node becomes both first and last.
    return Insert(object, Head.Prev, onlyOnce);
}

bool GenericMultiListClass::Add_After(MultiListObjectClass* object, const MultiListObjectClass* existing, bool onlyOnce)
{
    MultiListNodeRecord* after = existing ? Find_Node(existing) : nullptr;
    return after && Insert(object, after, onlyOnce);
}

bool GenericMultiListClass::Contains(const MultiListObjectClass* object) const
{
    return Find_Node(object) != nullptr;
}

bool GenericMultiListClass::Remove(MultiListObjectClass* object)
{
    MultiListNodeRecord* node = Find_Node(object);
    if (!node)
        return false;
    Remove_Node(node);
    return true;
}

MultiListObjectClass* GenericMultiListClass::Remove_Head()
{
    if (Is_Empty())
        return nullptr;
    // Read before removal, because the node goes back to the pool.
    MultiListObjectClass* object = Head.Next->Object;
    Remove_Node(Head.Next);
    return object;
}

MultiListObjectClass* GenericMultiListClass::Peek_Head() const
{
    return Is_Empty() ? nullptr : Head.Next->Object;
}

int GenericMultiListClass::Count() const
{
    int count = 0;
    for (const MultiListNodeRecord* node = Head.Next; node != &Head; node = node->Next)
        ++count;
    return count;
}

bool GenericMultiListClass::Insert(MultiListObjectClass* object, MultiListNodeRecord* after, bool onlyOnce)
{
    if (!object || (onlyOnce && Contains(object)))
        return false;
    MultiListNodeRecord* node = MultiListNodePool().Allocate();
    node->Object = object;
    node->List = this;
    // New memberships go to the front of the chain, so with duplicates Find_Node returns the
    // latest one added, wherever it sits in the list.
    node->NextList = object->ListNode;
    object->ListNode = node;
    node->Prev = after;
    node->Next = after->Next;
    // Must come before after->Next is overwritten, since it reaches the old successor through it.
    after->Next->Prev = node;
    after->Next = node;
    return true;
}

MultiListNodeRecord* GenericMultiListClass::Find_Node(const MultiListObjectClass* object) const
{
    if (!object)
        return nullptr;
    for (MultiListNodeRecord* node = object->ListNode; node; node = node->NextList)
        if (node->List == this)
            return node;
    return nullptr;
}

void GenericMultiListClass::Remove_Node(MultiListNodeRecord* node)
{
    // Walks the links rather than the nodes, so the first node needs no special case. The node
    // must be in its object's chain, or the walk would run past the end.
    MultiListNodeRecord** link = &node->Object->ListNode;
    while (*link != node)
        link = &(*link)->NextList;
    *link = node->NextList;
    node->Prev->Next = node->Next;
    node->Next->Prev = node->Prev;
    MultiListNodePool().Free(node);
}

void GenericMultiListIterator::Remove_Current_Object()
{
    if (Is_Done())
        return;
    MultiListNodeRecord* node = Current;
    // Steps on first, as the removed node's links can't be relied on once it is freed.
    Current = Current->Next;
    List->Remove_Node(node);
}
