#pragma once
// Multi-lists: doubly linked lists of objects where one object may sit in any number of lists at
// once. Each membership is a small node taken from a shared node pool (blocks of 256 under a spin
// lock); an object keeps the chain of its own nodes, so leaving a list and being destroyed cost
// only the walk over the lists it is in. The destructor of MultiListObjectClass takes the object
// out of every list. Lists are used on one thread at a time; only the pool is shared.
//
// "Only once" adds refuse an object that is already in the list (false, nothing changes).

#include "BaseLib/NodePool.h"

class GenericMultiListClass;
class MultiListObjectClass;

struct MultiListNodeRecord {
    MultiListNodeRecord* Prev; // neighbours in the list (the list's head node closes the ring)
    MultiListNodeRecord* Next;
    MultiListNodeRecord* NextList; // next node of the same object (another membership)
    MultiListObjectClass* Object;
    GenericMultiListClass* List;
};

// The shared pool every multi-list takes its nodes from.
NodePoolClass<MultiListNodeRecord>& MultiListNodePool();

class MultiListObjectClass {
public:
    MultiListObjectClass() = default;
    // A copy starts in no list.
    MultiListObjectClass(const MultiListObjectClass&) {}
    MultiListObjectClass& operator=(const MultiListObjectClass&) { return *this; }
    virtual ~MultiListObjectClass();

private:
    friend class GenericMultiListClass;
    MultiListNodeRecord* ListNode = nullptr; // head of this object's chain of memberships
};

class GenericMultiListClass {
public:
    GenericMultiListClass();
    GenericMultiListClass(const GenericMultiListClass&) = delete;
    GenericMultiListClass& operator=(const GenericMultiListClass&) = delete;
    // Empties the list; the objects stay alive.
    virtual ~GenericMultiListClass();

    bool Add_Head(MultiListObjectClass* object, bool onlyOnce = true);
    bool Add_Tail(MultiListObjectClass* object, bool onlyOnce = true);
    // Inserts right after `existing`; false when `existing` is not in this list.
    bool Add_After(MultiListObjectClass* object, const MultiListObjectClass* existing, bool onlyOnce = true);
    bool Contains(const MultiListObjectClass* object) const;
    // Removes one membership of the object; true when it was in the list.
    bool Remove(MultiListObjectClass* object);
    // The first object, removed from the list; null when empty.
    MultiListObjectClass* Remove_Head();
    MultiListObjectClass* Peek_Head() const;
    bool Is_Empty() const { return Head.Next == &Head; }
    int Count() const;

protected:
    friend class GenericMultiListIterator;
    friend class MultiListObjectClass;

    bool Insert(MultiListObjectClass* object, MultiListNodeRecord* after, bool onlyOnce);
    MultiListNodeRecord* Find_Node(const MultiListObjectClass* object) const;
    void Remove_Node(MultiListNodeRecord* node);

    MultiListNodeRecord Head; // sentinel: Head.Next is the first node, Head.Prev the last
};

// Walks a list from the first node to the end in list order. Removing the current object through
// the iterator moves it to the following one.
class GenericMultiListIterator {
public:
    explicit GenericMultiListIterator(GenericMultiListClass& list) : List(&list) { First(); }
    void First() { Current = List->Head.Next; }
    void Next() { Current = Current->Next; }
    bool Is_Done() const { return Current == &List->Head; }
    MultiListObjectClass* Current_Object() const { return Is_Done() ? nullptr : Current->Object; }
    void Remove_Current_Object();

private:
    GenericMultiListClass* List;
    MultiListNodeRecord* Current;
};

// Typed list of T (derived from MultiListObjectClass). Add puts the object at the head.
template <typename T>
class MultiListClass : public GenericMultiListClass {
public:
    bool Add(T* object, bool onlyOnce = true) { return Add_Head(object, onlyOnce); }
    bool Add_After(T* object, const T* existing, bool onlyOnce = true)
    {
        return GenericMultiListClass::Add_After(object, existing, onlyOnce);
    }
    T* Remove_Head() { return static_cast<T*>(GenericMultiListClass::Remove_Head()); }
    T* Peek_Head() const { return static_cast<T*>(GenericMultiListClass::Peek_Head()); }
    void Reset_List()
    {
        while (!Is_Empty())
            GenericMultiListClass::Remove_Head();
    }
};

template <typename T>
class MultiListIterator : public GenericMultiListIterator {
public:
    explicit MultiListIterator(MultiListClass<T>& list) : GenericMultiListIterator(list) {}
    T* Peek_Obj() const { return static_cast<T*>(Current_Object()); }
};

// Typed list holding one reference (RefCountClass) per membership: adding raises the count,
// removing lowers it, and the destructor releases every member. Remove_Head hands the list's
// reference to the caller.
template <typename T>
class RefMultiListClass : public GenericMultiListClass {
public:
    ~RefMultiListClass() override { Reset_List(); }

    bool Add(T* object, bool onlyOnce = true) { return Add_Head(object, onlyOnce); }
    bool Add_Head(T* object, bool onlyOnce = true)
    {
        return Counted(GenericMultiListClass::Add_Head(object, onlyOnce), object);
    }
    bool Add_Tail(T* object, bool onlyOnce = true)
    {
        return Counted(GenericMultiListClass::Add_Tail(object, onlyOnce), object);
    }
    bool Add_After(T* object, const T* existing, bool onlyOnce = true)
    {
        return Counted(GenericMultiListClass::Add_After(object, existing, onlyOnce), object);
    }
    bool Remove(T* object)
    {
        if (!GenericMultiListClass::Remove(object))
            return false;
        object->Release_Ref();
        return true;
    }
    T* Remove_Head() { return static_cast<T*>(GenericMultiListClass::Remove_Head()); }
    T* Peek_Head() const { return static_cast<T*>(GenericMultiListClass::Peek_Head()); }
    void Reset_List()
    {
        while (T* object = Remove_Head())
            object->Release_Ref();
    }

private:
    static bool Counted(bool added, T* object)
    {
        if (added)
            object->Add_Ref();
        return added;
    }
};

template <typename T>
class RefMultiListIterator : public GenericMultiListIterator {
public:
    explicit RefMultiListIterator(RefMultiListClass<T>& list) : GenericMultiListIterator(list) {}
    T* Peek_Obj() const { return static_cast<T*>(Current_Object()); }
    // The current object with a reference added for the caller; null at the end.
    T* Get_Obj() const
    {
        T* object = Peek_Obj();
        if (object)
            object->Add_Ref();
        return object;
    }
    // Removes the current object (releasing the list's reference) and moves to the next one.
    void Remove_Current_Object()
    {
        T* object = Peek_Obj();
        GenericMultiListIterator::Remove_Current_Object();
        if (object)
            object->Release_Ref();
    }
};
