#pragma once
// StringNameMapClass: an open hash map from a StringClass key to a value (a pointer, or an int in the
// counting maps), with a free list of entries. The asset manager's tables use it (textures, tree
// names, exclusion lists).
//
// - Buckets and entries grow together; their number is 0 or a power of two. An insert that finds
//   no free entry grows both to max(4, 2 x capacity) and re-chains every entry.
// - Insert does not look for an equal key: callers that want one entry per key Find first.
// - Keys compare byte for byte (case-sensitive); callers that want case-blind keys fold them first.
// - Remove pushes the entry on the free list, so the next insert reuses it.
// Not thread-safe.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BaseLib/StringClass.h"
#include "BaseLib/Vector.h"

template <typename T>
class StringNameMapClass {
public:
    // Keys longer than 7 bytes hash their last 8 bytes' first word (little-endian) w as
    // w + (w >> 10) + (w >> 20) + (w >> 5); shorter keys fold h = h * 38 + byte from 0.
    static uint32_t Hash(const char* key, size_t length)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(key);
        if (length > 7) {
            const uint8_t* word = bytes + length - 8;
            const uint32_t w =
                uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24;
            return w + (w >> 10) + (w >> 20) + (w >> 5);
        }
        uint32_t hash = 0;
        for (size_t i = 0; i < length; ++i)
            hash = hash * 38 + bytes[i];
        return hash;
    }

    void Insert(const char* key, const T& value)
    {
        if (freeHead < 0)
            Grow();
        const int index = freeHead;
        Entry& entry = entries[size_t(index)];
        freeHead = entry.Next;
        entry.Key = key;
        entry.Value = value;
        int& head = buckets[Bucket_Of(key, std::strlen(key))];
        entry.Next = head;
        head = index;
    }

    // The value of the first entry whose key equals `key`, or null.
    T* Find(const char* key) { return Find(key, std::strlen(key)); }
    const T* Find(const char* key) const { return const_cast<StringNameMapClass*>(this)->Find(key); }
    // The same for the first `length` bytes of `key`.
    T* Find(const char* key, size_t length)
    {
        if (capacity == 0)
            return nullptr;
        for (int index = buckets[Bucket_Of(key, length)]; index >= 0; index = entries[size_t(index)].Next) {
            Entry& entry = entries[size_t(index)];
            if (size_t(entry.Key.Get_Length()) == length && std::memcmp(entry.Key.Peek_Buffer(), key, length) == 0)
                return &entry.Value;
        }
        return nullptr;
    }

    // Unlinks the first entry with the key and frees it; false when there is none.
    bool Remove(const char* key)
    {
        return Remove_If(key, [](const T&) { return true; });
    }
    // The same for the first entry with the key that holds `value`.
    bool Remove(const char* key, const T& value)
    {
        return Remove_If(key, [&value](const T& held) { return held == value; });
    }

    // Frees every entry; the capacity stays.
    void Clear()
    {
        for (int& head : buckets) {
            while (head >= 0) {
                const int index = head;
                head = entries[size_t(index)].Next;
                Free_Entry(index);
            }
        }
    }

    // Calls visit(key, value) for every entry, bucket by bucket.
    template <typename Visit>
    void For_Each(Visit&& visit)
    {
        for (int head : buckets)
            for (int index = head; index >= 0; index = entries[size_t(index)].Next)
                visit(entries[size_t(index)].Key, entries[size_t(index)].Value);
    }

    int Get_Capacity() const { return capacity; }
    // The entry an insert would take next (-1: the next insert grows the map).
    int Peek_Free_Head() const { return freeHead; }

private:
    struct Entry {
        int Next = -1;
        StringClass Key;
        T Value{};
    };

    template <typename Match>
    bool Remove_If(const char* key, Match&& match)
    {
        if (capacity == 0)
            return false;
        for (int* link = &buckets[Bucket_Of(key, std::strlen(key))]; *link >= 0; link = &entries[size_t(*link)].Next) {
            const int index = *link;
            Entry& entry = entries[size_t(index)];
            if (entry.Key != key || !match(entry.Value))
                continue;
            *link = entry.Next;
            Free_Entry(index);
            return true;
        }
        return false;
    }

    size_t Bucket_Of(const char* key, size_t length) const { return Hash(key, length) & uint32_t(capacity - 1); }

    void Free_Entry(int index)
    {
        Entry& entry = entries[size_t(index)];
        entry.Key = "";
        entry.Value = T{};
        entry.Next = freeHead;
        freeHead = index;
    }

    // Doubles the capacity (at least 4): entries keep their places, every chain is rebuilt and the new
    // entries form the free list, lowest first.
    void Grow()
    {
        const int grown = std::max(4, capacity * 2);
        std::vector<int> oldBuckets(size_t(grown), -1);
        oldBuckets.swap(buckets);
        entries.resize(size_t(grown));
        capacity = grown;
        for (int head : oldBuckets) {
            for (int index = head; index >= 0;) {
                Entry& entry = entries[size_t(index)];
                const int next = entry.Next;
                int& bucket = buckets[Bucket_Of(entry.Key.Peek_Buffer(), size_t(entry.Key.Get_Length()))];
                entry.Next = bucket;
                bucket = index;
                index = next;
            }
        }
        for (int index = grown - 1; index >= int(oldBuckets.size()); --index) {
            entries[size_t(index)].Next = freeHead;
            freeHead = index;
        }
    }

    std::vector<int> buckets;
    std::vector<Entry> entries;
    int freeHead = -1;
    int capacity = 0;
};

// The set of names an exclusion free keeps: each name exactly as given, mapped to its place in the
// list.
class AssetExclusionListClass {
public:
    explicit AssetExclusionListClass(const DynamicVectorClass<StringClass>& names)
    {
        for (int i = 0; i < names.Count(); ++i)
            map.Insert(names[i], i);
    }
    // Whether the first `length` bytes of `name` are a listed name (exactly).
    bool Is_Listed(const char* name, size_t length) { return map.Find(name, length) != nullptr; }
    bool Is_Listed(const char* name) { return Is_Listed(name, std::strlen(name)); }

private:
    StringNameMapClass<int> map;
};
