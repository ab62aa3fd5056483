#pragma once
// Singly linked lists whose entries own the entries after them (map objects, polygon triggers).

// Deletes the entries after `owner`, one at a time: a map holds thousands of entries, and deleting
// them through each other's destructors would recurse once per entry.
template <typename T> void deleteFollowingEntries(T& owner, T* T::*next)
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
