/*
 * Chains named objects into buckets through a link inside each object, so adding and removing
 * allocate nothing. Add, Find and Remove all pick the chain from the object's name, so a key
 * changed while linked would send them to the wrong bucket. The iterator follows the same links
 * live and ends on null.
 */
#include "BaseLib/HashTable.h"

#include "BaseLib/Crc.h"

#include <bit>
#include <strings.h>

HashTableClass::HashTableClass(int bucketCount)
    : BucketCount(static_cast<int>(std::bit_ceil(static_cast<uint32_t>(bucketCount > 1 ? bucketCount : 1)))),
      Buckets(new HashableClass*[static_cast<size_t>(BucketCount)]())
{}

uint32_t HashTableClass::Bucket_Of(const char* name) const
{
    // The count is a power of two, so the mask acts as a remainder: 8 buckets keep the low three
    // bits, 0..7.
    return Upper_Name_CRC(name, 0) & static_cast<uint32_t>(BucketCount - 1);
}

void HashTableClass::Add(HashableClass* object)
{
    if (!object)
        return;
    HashableClass*& head = Buckets[Bucket_Of(object->Get_Key())];
    object->NextHash = head;
    head = object;
}

HashableClass* HashTableClass::Find(const char* name) const
{
    if (!name)
        return nullptr;
    for (HashableClass* object = Buckets[Bucket_Of(name)]; object; object = object->NextHash)
        if (strcasecmp(object->Get_Key(), name) == 0)
            return object;
    return nullptr;
}

bool HashTableClass::Remove(HashableClass* object)
{
    if (!object)
        return false;
    // link addresses the pointer that leads to the object, so a bucket head needs no special case.
    for (HashableClass** link = &Buckets[Bucket_Of(object->Get_Key())]; *link; link = &(*link)->NextHash) {
        if (*link == object) {
            *link = object->NextHash;
            object->NextHash = nullptr;
            return true;
        }
    }
    return false;
}

void HashTableClass::Reset()
{
    // Objects keep their old NextHash, which Add overwrites.
    for (int i = 0; i < BucketCount; ++i)
        Buckets[i] = nullptr;
}

void HashTableIteratorClass::First()
{
    Bucket = 0;
    Current = Table.Buckets[0];
    Advance_Bucket();
}

void HashTableIteratorClass::Next()
{
    if (!Current)
        return;
    // Removing the current object before this step clears its link, and the rest of its bucket is
    // skipped.
    Current = Current->NextHash;
    Advance_Bucket();
}

void HashTableIteratorClass::Advance_Bucket()
{
    while (!Current && ++Bucket < Table.BucketCount)
        Current = Table.Buckets[Bucket];
}
