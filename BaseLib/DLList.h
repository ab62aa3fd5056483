#pragma once
// Intrusive doubly linked lists: an object derives from DLNodeClass<T> and sits in at most one
// DLListClass<T> at a time. The node holds next, previous and its owning list; the list holds
// first and last. Neither owns the objects: a node removes itself from its list when destroyed,
// and a list unlinks its nodes when destroyed.

template <typename T>
class DLListClass;

template <typename T>
class DLNodeClass {
public:
    DLNodeClass() = default;
    DLNodeClass(const DLNodeClass&) {} // a copy is in no list
    DLNodeClass& operator=(const DLNodeClass&) { return *this; }
    ~DLNodeClass() { Remove(); }

    T* Next() const { return NextNode; }
    T* Prev() const { return PrevNode; }
    DLListClass<T>* Get_List() const { return List; }

    // Unlinks the node from its list; nothing when it is in none.
    void Remove()
    {
        if (List)
            List->Remove(static_cast<T*>(this));
    }

private:
    friend class DLListClass<T>;
    T* NextNode = nullptr;
    T* PrevNode = nullptr;
    DLListClass<T>* List = nullptr;
};

template <typename T>
class DLListClass {
public:
    DLListClass() = default;
    DLListClass(const DLListClass&) = delete;
    DLListClass& operator=(const DLListClass&) = delete;
    ~DLListClass() { Remove_All(); }

    T* Head() const { return First; }
    T* Tail() const { return Last; }
    bool Is_Empty() const { return First == nullptr; }

    // Adds a node; one already in a list is moved here.
    void Add_Head(T* node)
    {
        Detach(node);
        Link(node, nullptr, First);
    }
    void Add_Tail(T* node)
    {
        Detach(node);
        Link(node, Last, nullptr);
    }
    // Adds a node just before `next`, a node of this list (at the tail when `next` is null).
    void Add_Before(T* node, T* next)
    {
        Detach(node);
        Link(node, next ? Links(next)->PrevNode : Last, next);
    }

    // Unlinks a node of this list; false when it belongs to another list or none.
    bool Remove(T* node)
    {
        DLNodeClass<T>* links = node;
        if (links->List != this)
            return false;
        (links->PrevNode ? Links(links->PrevNode)->NextNode : First) = links->NextNode;
        (links->NextNode ? Links(links->NextNode)->PrevNode : Last) = links->PrevNode;
        links->NextNode = links->PrevNode = nullptr;
        links->List = nullptr;
        return true;
    }

    T* Remove_Head()
    {
        T* node = First;
        if (node)
            Remove(node);
        return node;
    }

    void Remove_All()
    {
        while (First)
            Remove(First);
    }

private:
    static DLNodeClass<T>* Links(T* node) { return node; }

    static void Detach(T* node)
    {
        if (Links(node)->List)
            Links(node)->List->Remove(node);
    }

    void Link(T* node, T* prev, T* next)
    {
        DLNodeClass<T>* links = node;
        links->PrevNode = prev;
        links->NextNode = next;
        links->List = this;
        (prev ? Links(prev)->NextNode : First) = node;
        (next ? Links(next)->PrevNode : Last) = node;
    }

    T* First = nullptr;
    T* Last = nullptr;
};
