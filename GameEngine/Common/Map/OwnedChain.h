#pragma once
// Singly linked lists whose entries own the entries after them (map objects, polygon triggers,
// build lists, script data).

// Deletes the entries after `owner`, one at a time: a map holds thousands of entries, and deleting
// them through each other's destructors would recurse once per entry.
template <typename T>
void deleteFollowingEntries(T& owner, T* T::*next)
{
    T* entry = owner.*next;
    owner.*next = nullptr;
    while (entry != nullptr) {
        T* after = entry->*next;
        entry->*next = nullptr;
        delete entry;
        entry = after;
    }
}

// A new chain of copies of `first` and the entries after it, in order, each made by `copyOne`
// (which returns a new unlinked entry); a failed copy deletes what was made and rethrows.
template <typename T, typename Copy>
T* copyOwnedChain(const T* first, T* T::*next, Copy copyOne)
{
    T* head = nullptr;
    T* last = nullptr;
    try {
        for (const T* entry = first; entry != nullptr; entry = entry->*next) {
            T* copy = copyOne(*entry);
            if (last == nullptr)
                head = copy;
            else
                last->*next = copy;
            last = copy;
        }
    } catch (...) {
        delete head;
        throw;
    }
    return head;
}
