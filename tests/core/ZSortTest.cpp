/*
 * Checks an in-place quicksort that takes a three-way comparator and an untyped context pointer.
 * Results are judged independently, by std::is_sorted, std::sort or fixed expected values. Pivots
 * are drawn from the generator behind ZRand, so tests seed it where the run has to be repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/ZRandom.h"
#include "core/ZSort.h"
#include "core/ZString.h"

namespace
{
i32 CompareInts(const i32* a, const i32* b, void* context)
{
    // A non-null context is an int call counter; null turns counting off.
    if (context)
        ++*static_cast<int*>(context);
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

struct Item
{
    i32 priority;
    int id;
};

i32 ComparePriority(Item* const* a, Item* const* b, void*)
{
    // The difference cannot overflow here, since the priorities used are only 0 and 1.
    return (*a)->priority - (*b)->priority;
}
} // namespace

TEST(ZSort, SortsEveryPermutationOfSmallArrays)
{
    ZSeedRand(99);
    for (int n = 0; n <= 6; ++n)
    {
        std::vector<i32> values;
        // The list starts sorted (n = 6 gives 0 0 1 1 2 2), which next_permutation needs to reach
        // all distinct orders.
        for (int i = 0; i < n; ++i)
            values.push_back(i / 2); // with duplicates
        do
        {
            std::vector<i32> a = values;
            ZQuickSort(a.data(), static_cast<u32>(a.size()), &CompareInts, nullptr);
            ASSERT_TRUE(std::is_sorted(a.begin(), a.end()));
        } while (std::next_permutation(values.begin(), values.end()));
    }
}

TEST(ZSort, LargeArrayMatchesStdSort)
{
    ZSeedRand(5);
    ZRandom r;
    r.Seed(11);
    std::vector<i32> a(5000);
    for (i32& v : a)
        v = static_cast<i32>(r.Next() % 1000) - 500;
    std::vector<i32> expected = a;
    std::sort(expected.begin(), expected.end());
    ZQuickSort(a.data(), static_cast<u32>(a.size()), &CompareInts, nullptr);
    EXPECT_EQ(a, expected);
}

TEST(ZSort, NoneOrOneElementCallsNoComparatorAndDrawsNothing)
{
    int calls = 0;
    i32 one = 7;
    ZSeedRand(77);
    // Records the first draw after seed 77. If either sort below drew a pivot, the final ZRand
    // would return the second draw instead.
    const i32 expectedDraw = ZRand();
    ZSeedRand(77);
    ZQuickSort<i32>(nullptr, 0, &CompareInts, &calls);
    ZQuickSort(&one, 1, &CompareInts, &calls);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(one, 7);
    EXPECT_EQ(ZRand(), expectedDraw);
}

TEST(ZSort, PivotsComeFromTheSeedableGenerator)
{
    // Equal keys keep no fixed order, but the same seed gives the same one.
    Item items[8];
    for (int i = 0; i < 8; ++i)
        items[i] = {i % 2, i};
    const auto run = [&](u32 seed) {
        Item* ptrs[8];
        for (int i = 0; i < 8; ++i)
            ptrs[i] = &items[i];
        ZSeedRand(seed);
        ZQuickSort(ptrs, 8, &ComparePriority, nullptr);
        std::vector<int> ids;
        for (Item* p : ptrs)
            ids.push_back(p->id);
        for (int i = 0; i < 7; ++i)
            EXPECT_LE(ptrs[i]->priority, ptrs[i + 1]->priority);
        return ids;
    };
    EXPECT_EQ(run(1), run(1));
}

TEST(ZSort, PartitionPlacesThePivot)
{
    i32 a[] = {5, 1, 9, 3, 7};
    // Two values, 1 and 3, are below the pivot, so it must land at index 2.
    const u32 at = ZSort::Partition(a, 5, 0, &CompareInts, nullptr); // pivot 5
    EXPECT_EQ(at, 2u);
    EXPECT_EQ(a[2], 5);
    for (u32 i = 0; i < at; ++i)
        EXPECT_LT(a[i], 5);
    for (u32 i = at + 1; i < 5; ++i)
        EXPECT_GT(a[i], 5);
}

TEST(ZSort, Strings)
{
    ZString s[] = {"bb", "a", "dddd", "ccc", ""};
    // Subtracting a from b puts the longest text first.
    ZSort::QuickSortStrings(
        s, 5, [](const ZString* a, const ZString* b, void*) -> i32 { return b->Length() - a->Length(); }, nullptr);
    const char* expected[] = {"dddd", "ccc", "bb", "a", ""};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(s[i].GetText(), expected[i]);
}
