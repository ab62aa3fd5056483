#pragma once
// Hash table of named objects. Objects derive from HashableClass (a bucket link and a key) and are
// not owned by the table. The bucket of a name is the CRC-32 of the upper-cased name masked to the
// bucket count, so look-ups ignore case. Iteration walks bucket by bucket: its order depends on the
// names only, but it is not an order anything deterministic may rely on.

#include <cstdint>
#include <memory>

class HashableClass {
public:
    virtual ~HashableClass() = default;
    // The object's name; must not change while the object is in a table.
    virtual const char* Get_Key() const = 0;

private:
    friend class HashTableClass;
    friend class HashTableIteratorClass;
    HashableClass* NextHash = nullptr;
};

class HashTableClass {
public:
    // `bucketCount` is raised to a power of two (at least 1).
    explicit HashTableClass(int bucketCount);
    HashTableClass(const HashTableClass&) = delete;
    HashTableClass& operator=(const HashTableClass&) = delete;

    // Inserts at the head of the bucket of the object's key. An object sits in one table at most.
    void Add(HashableClass* object);
    // First object whose key equals `name` ignoring case; null when none.
    HashableClass* Find(const char* name) const;
    // Unlinks the object; false when it is not in the table.
    bool Remove(HashableClass* object);
    // Empties every bucket without deleting the objects.
    void Reset();

    int Bucket_Count() const { return BucketCount; }

private:
    friend class HashTableIteratorClass;
    uint32_t Bucket_Of(const char* name) const;

    int BucketCount;
    std::unique_ptr<HashableClass*[]> Buckets;
};

class HashTableIteratorClass {
public:
    explicit HashTableIteratorClass(const HashTableClass& table) : Table(table) { First(); }
    void First();
    void Next();
    bool Is_Done() const { return Current == nullptr; }
    HashableClass* Get_Current() const { return Current; }

private:
    void Advance_Bucket();

    const HashTableClass& Table;
    int Bucket = 0;
    HashableClass* Current = nullptr;
};
