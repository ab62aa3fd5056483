/*
 * Checks the two linked list families and how membership ends. A MultiListClass takes its nodes
 * from a shared pool, so one object can be in several lists, while a DLNodeClass object belongs to
 * one list at a time. In both, destroying an object takes it out of its lists. RefMultiListClass
 * also holds a reference to each member, so the list can be what keeps an object alive.
 */
#include "BaseLib/DLList.h"
#include "BaseLib/MultiList.h"
#include "BaseLib/RefCount.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ItemClass : MultiListObjectClass {
    explicit ItemClass(int id) : Id(id) {}
    int Id;
};

struct CountedItemClass : RefCountClass, MultiListObjectClass {
    explicit CountedItemClass(int* deleted) : Deleted(deleted) {}
    // Counts destructions, so the test can tell when the last reference went.
    ~CountedItemClass() override { ++*Deleted; }
    int* Deleted;
};

std::vector<int> idsOf(MultiListClass<ItemClass>& list)
{
    std::vector<int> ids;
    for (MultiListIterator<ItemClass> it(list); !it.Is_Done(); it.Next())
        ids.push_back(it.Peek_Obj()->Id);
    return ids;
}

} // namespace

TEST(MultiListTest, AddRulesOrderAndRemoval)
{
    // Declared before the list, so the objects outlive it.
    ItemClass a(1), b(2), c(3), d(4);
    MultiListClass<ItemClass> list;
    EXPECT_TRUE(list.Add_Tail(&b));
    EXPECT_TRUE(list.Add(&a)); // Add puts it at the head
    EXPECT_TRUE(list.Add_Tail(&d));
    EXPECT_TRUE(list.Add_After(&c, &b));
    EXPECT_EQ(idsOf(list), (std::vector<int>{1, 2, 3, 4}));

    EXPECT_FALSE(list.Add_Head(&a, true)); // already there: refused, nothing changes
    EXPECT_EQ(list.Count(), 4);
    EXPECT_TRUE(list.Add_Tail(&a, false)); // without the flag it may appear twice
    EXPECT_EQ(idsOf(list), (std::vector<int>{1, 2, 3, 4, 1}));
    ItemClass stranger(9);
    EXPECT_FALSE(list.Add_After(&stranger, &stranger)); // existing member missing

    EXPECT_TRUE(list.Remove(&c));
    EXPECT_FALSE(list.Remove(&c));
    EXPECT_FALSE(list.Contains(&c));
    // Only the first of the two entries for a leaves; the one at the tail stays, as the next line
    // shows.
    EXPECT_EQ(list.Remove_Head(), &a);
    EXPECT_EQ(idsOf(list), (std::vector<int>{2, 4, 1}));

    MultiListIterator<ItemClass> it(list);
    it.Next();
    // Removal already advances the iterator. Calling Next as well would skip an object.
    it.Remove_Current_Object(); // removes 4, moves on to 1
    EXPECT_EQ(it.Peek_Obj(), &a);
    EXPECT_EQ(idsOf(list), (std::vector<int>{2, 1}));
}

TEST(MultiListTest, ObjectInSeveralListsLeavesAllWhenDestroyed)
{
    MultiListClass<ItemClass> first, second;
    ItemClass keep(1);
    {
        ItemClass gone(2);
        first.Add(&gone);
        first.Add_Tail(&keep);
        second.Add(&gone);
        EXPECT_TRUE(second.Contains(&gone));
    }
    EXPECT_EQ(idsOf(first), (std::vector<int>{1}));
    EXPECT_TRUE(second.Is_Empty());
}

TEST(MultiListTest, NodesAreReusedFromThePool)
{
    NodePoolClass<MultiListNodeRecord>& pool = MultiListNodePool();
    // Filled completely before anything is linked, because a growing vector moves its elements and
    // the list refers to them by address.
    std::vector<ItemClass> items;
    for (int i = 0; i < 300; ++i)
        items.emplace_back(i);
    MultiListClass<ItemClass> list;
    for (ItemClass& item : items)
        list.Add_Tail(&item);
    // Taken once the list is full. Each reset must return exactly 300 nodes and each refill must
    // use them up again, so both counts end where they started.
    const int total = pool.Total_Count();
    const int freeNodes = pool.Free_Count();
    EXPECT_GE(total, 512); // 300 nodes need a second block of 256
    EXPECT_EQ(total % NodePoolClass<MultiListNodeRecord>::NODES_PER_BLOCK, 0);

    for (int round = 0; round < 3; ++round) {
        list.Reset_List();
        EXPECT_EQ(pool.Free_Count(), freeNodes + 300);
        for (ItemClass& item : items)
            list.Add_Tail(&item);
    }
    EXPECT_EQ(pool.Total_Count(), total); // no new blocks: freed nodes came back
    EXPECT_EQ(pool.Free_Count(), freeNodes);
}

TEST(MultiListTest, RefListHoldsOneReferencePerMember)
{
    int deleted = 0;
    auto* first = new CountedItemClass(&deleted);
    auto* second = new CountedItemClass(&deleted);
    {
        RefMultiListClass<CountedItemClass> list;
        list.Add(first);
        list.Add_Tail(second);
        // The refused second Add must not take a reference: the count stays at 2, one from new and
        // one from the list.
        EXPECT_FALSE(list.Add(first));
        EXPECT_EQ(first->Num_Refs(), 2);
        first->Release_Ref(); // the list keeps it alive
        second->Release_Ref();
        EXPECT_EQ(deleted, 0);

        RefMultiListIterator<CountedItemClass> it(list);
        // Get_Obj adds a reference that the caller must release. Without the release below, the
        // object would outlive the list and the final count would be 1.
        CountedItemClass* held = it.Get_Obj();
        EXPECT_EQ(held->Num_Refs(), 2);
        held->Release_Ref();
    }
    EXPECT_EQ(deleted, 2); // the destructor released every member
}

namespace {

struct SmudgeClass : DLNodeClass<SmudgeClass> {
    explicit SmudgeClass(int id) : Id(id) {}
    int Id;
};

} // namespace

TEST(DLListTest, LinksMovesAndUnlinksOnDestruction)
{
    // The lists are declared first, so the nodes are destroyed before them and a, still linked at
    // the end, can unlink itself from a live list.
    DLListClass<SmudgeClass> used, free;
    SmudgeClass a(1), b(2);
    used.Add_Tail(&a);
    used.Add_Head(&b);
    EXPECT_EQ(used.Head(), &b);
    EXPECT_EQ(b.Next(), &a);
    EXPECT_EQ(a.Prev(), &b);
    EXPECT_EQ(a.Get_List(), &used);

    free.Add_Head(&b); // moving takes it out of the first list
    EXPECT_EQ(used.Head(), &a);
    EXPECT_EQ(used.Tail(), &a);
    // Remove refuses a node that now belongs to another list, and b stays in free.
    EXPECT_FALSE(used.Remove(&b));
    {
        SmudgeClass c(3);
        free.Add_Tail(&c);
        EXPECT_EQ(free.Tail(), &c);
    }
    // c unlinked itself when its block ended, which makes b the tail again.
    EXPECT_EQ(free.Tail(), &b);
    EXPECT_EQ(free.Remove_Head(), &b);
    EXPECT_TRUE(free.Is_Empty());
    EXPECT_EQ(b.Get_List(), nullptr);
}
