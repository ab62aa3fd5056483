/*
 * Pins down how the containers manage storage: when capacity grows or shrinks, what content
 * survives, and who owns the memory. Length is the capacity and Count the number of elements in
 * use, and the tests compare the two after each kind of change. The list test covers linking order
 * and the recycling of nodes through a shared pool.
 */
#include "BaseLib/SList.h"
#include "BaseLib/SimpleVec.h"
#include "BaseLib/Vector.h"
#include "BaseLib/Vector3.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SimpleDynVecTest, GrowthSequenceAndCapacityCut)
{
    SimpleDynVecClass<Vector3> points;
    std::vector<int> capacities;
    for (int i = 0; i < 38; ++i) {
        const int before = points.Length();
        ASSERT_TRUE(points.Append(Vector3(float(i), 0, 0)));
        if (points.Length() != before)
            capacities.push_back(points.Length());
    }
    // Each step matches the larger of 4 and a quarter of the capacity: 20 + 5 = 25, 25 + 6 = 31,
    // 31 + 7 = 38.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 16, 20, 25, 31, 38}));
    EXPECT_EQ(points[37].X, 37.0f);

    // A hint larger than the growth step wins.
    SimpleDynVecClass<Vector3> hinted;
    ASSERT_TRUE(hinted.Append_With_Hint(Vector3(), 100));
    EXPECT_EQ(hinted.Length(), 100);

    SimpleDynVecClass<Vector3> cut;
    for (int i = 0; i < 5; ++i)
        cut.Add(Vector3(float(i), 0, 0));
    // Cutting the capacity below the count drops the elements at the end: 5 become 2.
    ASSERT_TRUE(cut.Set_Capacity(2));
    EXPECT_EQ(cut.Count(), 2);
    EXPECT_EQ(cut[1].X, 1.0f);
    // Empties the vector but keeps its storage for reuse.
    cut.Reset_Count();
    EXPECT_EQ(cut.Count(), 0);
    EXPECT_EQ(cut.Length(), 2);

    SimpleVecClass<int> plain(3);
    ASSERT_TRUE(plain.Grow_Discarding(2)); // not larger: nothing happens
    EXPECT_EQ(plain.Length(), 3);
    ASSERT_TRUE(plain.Set_Capacity(0));
    EXPECT_EQ(plain.Length(), 0);
}

TEST(DynamicVectorTest, GrowsByStepKeepsContentAndShrinksWhenSparse)
{
    DynamicVectorClass<int> list(32, nullptr, 16);
    for (int i = 0; i < 33; ++i)
        ASSERT_TRUE(list.Add(i));
    // The 33rd element overflows 32 slots and adds one step of 16.
    EXPECT_EQ(list.Length(), 48);
    ASSERT_TRUE(list.Insert(0, -1));
    EXPECT_EQ(list[0], -1);
    EXPECT_EQ(list[33], 32);

    // Below a quarter of the capacity the storage halves, keeping the content.
    while (list.Count() > 12)
        list.Delete(list.Count() - 1);
    // Twelve is exactly 48 / 4, and the limit itself does not trigger shrinking.
    EXPECT_EQ(list.Length(), 48);
    list.Delete(list.Count() - 1); // 11 < 48 / 4
    EXPECT_EQ(list.Length(), 24);
    // The inserted -1 shifts the values by one, so index 10 holds 9.
    EXPECT_EQ(list[10], 9);
    EXPECT_TRUE(list.Delete(-1) == false);

    DynamicVectorClass<int> fixed(2, nullptr, 0); // no growth step: a full array refuses
    EXPECT_TRUE(fixed.Add(1) && fixed.Add(2));
    EXPECT_FALSE(fixed.Add(3));
}

TEST(DynamicVectorTest, PreallocatedBlockIsUsedUntilItOverflows)
{
    int inlineBlock[4] = {};
    DynamicVectorClass<int> list(4, inlineBlock, 10);
    for (int i = 0; i < 4; ++i)
        list.Add(i);
    // The caller's array is used in place, so the vector must not count it as its own to free.
    EXPECT_FALSE(list.Is_Owned());
    EXPECT_EQ(inlineBlock[3], 3);
    // The fifth element moves the content to an owned block of 4 + 10 slots.
    list.Add(4);
    EXPECT_TRUE(list.Is_Owned());
    EXPECT_EQ(list.Length(), 14);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[4], 4);

    VectorClass<int> resized(3);
    resized[2] = 7;
    ASSERT_TRUE(resized.Resize(5));
    EXPECT_EQ(resized[2], 7);
}

TEST(SListTest, OrderRemovalAndNodeReuse)
{
    int values[3] = {1, 2, 3};
    SList<int> list;
    list.Add_Tail(&values[1]);
    list.Add_Head(&values[0]);
    list.Add_Tail(&values[2]);
    std::vector<int> order;
    for (const SListNodeRecord* node = list.Head(); node; node = node->Next)
        order.push_back(*SList<int>::Get(node));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(list.Remove(&values[2]));
    // Removal goes by pointer, and this one is already gone.
    EXPECT_FALSE(list.Remove(&values[2]));
    list.Add_Tail(&values[2]); // the tail was fixed up by the removal
    EXPECT_EQ(list.Get_Count(), 3);
    EXPECT_EQ(list.Remove_Head(), &values[0]);

    auto& pool = NodePoolClass<SListNodeRecord>::Shared();
    // Taken after Remove_Head has given a node back, so each round below can reuse a free one and
    // the pool need not grow.
    const int total = pool.Total_Count();
    for (int round = 0; round < 1000; ++round) {
        list.Add_Head(&values[0]);
        list.Remove_Head();
    }
    EXPECT_EQ(pool.Total_Count(), total);
}
