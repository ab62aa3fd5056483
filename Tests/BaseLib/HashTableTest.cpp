/*
 * Checks the hash table's lookup, removal and iteration, then the point at which a reference count
 * ends an object's life. The table links to the caller's objects, so entries are compared by
 * address and two with the same name remain distinct.
 */
#include "BaseLib/HashTable.h"
#include "BaseLib/RefCount.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct NamedClass : HashableClass {
    explicit NamedClass(std::string name) : Name(std::move(name)) {}
    // The pointer is valid only while Name is alive and unchanged.
    const char* Get_Key() const override { return Name.c_str(); }
    std::string Name;
};

} // namespace

TEST(HashTableTest, FindIgnoresCaseRemoveAndIterate)
{
    HashTableClass table(2000); // raised to 2048
    EXPECT_EQ(table.Bucket_Count(), 2048);
    NamedClass a("Shadow01.tga"), b("shadow02.tga"), twin("SHADOW01.TGA");
    table.Add(&a);
    table.Add(&b);
    EXPECT_EQ(table.Find("shadow01.TGA"), &a);
    EXPECT_EQ(table.Find("missing"), nullptr);
    table.Add(&twin); // same bucket, inserted at its head: found first
    EXPECT_EQ(table.Find("shadow01.tga"), &twin);

    std::set<HashableClass*> seen;
    // A set is used because the visiting order is not part of the check.
    for (HashTableIteratorClass it(table); !it.Is_Done(); it.Next())
        seen.insert(it.Get_Current());
    EXPECT_EQ(seen, (std::set<HashableClass*>{&a, &b, &twin}));

    // Removal goes by object, not by key: a has the same name ignoring case and is found again
    // afterwards.
    EXPECT_TRUE(table.Remove(&twin));
    EXPECT_FALSE(table.Remove(&twin));
    EXPECT_EQ(table.Find("shadow01.tga"), &a);
    table.Reset();
    EXPECT_EQ(table.Find("shadow02.tga"), nullptr);
    EXPECT_TRUE(HashTableIteratorClass(table).Is_Done());
}

TEST(RefCountTest, LastReleaseDeletesThroughDeleteThis)
{
    struct ProbeClass : RefCountClass {
        explicit ProbeClass(int* calls) : Calls(calls) {}
        void Delete_This() override
        {
            ++*Calls;
            delete this;
        }
        // Points to a counter outside the object, which can still be read after the object deletes
        // itself.
        int* Calls;
    };
    int calls = 0;
    auto* probe = new ProbeClass(&calls);
    EXPECT_EQ(probe->Num_Refs(), 1);
    probe->Add_Ref();
    probe->Release_Ref();
    EXPECT_EQ(calls, 0);
    probe->Release_Ref();
    EXPECT_EQ(calls, 1);
}
