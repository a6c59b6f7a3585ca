/*
 * Pins down how ZArray sizes its block: short runs of Add, RemoveAt, Resize, Reserve and
 * assignment are followed by checks of Count, Capacity and Data. Arrays that start with n elements
 * come from Filled, so their capacity follows the doubling shown in the first test. An instance
 * counter and strings show which slots of the block hold live objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ZArray.h"

namespace
{
// Counts live instances so we can see which slots are constructed and freed.
struct Tracked
{
    // Goes up in the constructors and down in the destructor; assignment leaves it alone, as no
    // object is made by it.
    static int live;
    int v = -1;
    Tracked() { ++live; }
    Tracked(int x) : v(x) { ++live; }
    Tracked(const Tracked& o) : v(o.v) { ++live; }
    Tracked& operator=(const Tracked& o) = default;
    ~Tracked() { --live; }
    bool operator==(const Tracked& o) const { return v == o.v; }
};
int Tracked::live = 0;

// Adds 0 to n - 1 one at a time, so the capacity is the one doubling gives: 5 elements end in 8,
// 10 in 16.
ZArray<int> Filled(u32 n)
{
    ZArray<int> a;
    for (u32 i = 0; i < n; ++i)
        a.Add(static_cast<int>(i));
    return a;
}
} // namespace

TEST(ZArray, CapacityDoublesOnAdd)
{
    ZArray<int> a;
    EXPECT_EQ(a.Capacity(), 0u);
    EXPECT_EQ(a.Data(), nullptr);
    std::vector<u32> seen;
    for (int i = 0; i < 9; ++i)
    {
        a.Add(i);
        seen.push_back(a.Capacity());
    }
    EXPECT_EQ(seen, (std::vector<u32>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    for (u32 i = 0; i < a.Count(); ++i)
        EXPECT_EQ(a[i], static_cast<int>(i));
}

TEST(ZArray, RemoveAtHalvesAtAQuarter)
{
    ZArray<int> a = Filled(5); // capacity 8
    a.RemoveAt(4);
    a.RemoveAt(3);
    ASSERT_EQ(a.Count(), 3u);
    ASSERT_EQ(a.Capacity(), 8u);
    // Three elements of 8 keep the block; this removal leaves 2, a quarter of 8, and halves it to
    // 4. The next leaves 1, a quarter of 4, and halves it to 2.
    a.RemoveAt(0);
    EXPECT_EQ(a.Count(), 2u);
    EXPECT_EQ(a.Capacity(), 4u);
    a.RemoveAt(0);
    EXPECT_EQ(a.Count(), 1u);
    EXPECT_EQ(a.Capacity(), 2u);
    EXPECT_EQ(a[0], 4 - 2);
    a.RemoveAt(1); // index == count: nothing
    EXPECT_EQ(a.Count(), 1u);
}

TEST(ZArray, RemovingTheOnlyElementFreesTheBlockButResizeKeepsIt)
{
    ZArray<int> a = Filled(1);
    a.RemoveAt(0);
    EXPECT_EQ(a.Capacity(), 0u);
    EXPECT_EQ(a.Data(), nullptr);

    ZArray<int> b = Filled(1);
    b.Resize(0);
    EXPECT_EQ(b.Count(), 0u);
    EXPECT_EQ(b.Capacity(), 1u);
}

TEST(ZArray, ResizeDownHalvesBeforeEachDecrement)
{
    ZArray<int> a = Filled(8);
    ASSERT_EQ(a.Capacity(), 8u);
    // The quarter test comes before the count drops: at 2 of 8 the block goes to 4, at 1 of 4 to
    // 2, and at 0 nothing is left to drop, so 2 stays.
    a.Resize(0);
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.Capacity(), 2u);
}

TEST(ZArray, ReserveMinimumAndReset)
{
    struct Case
    {
        u32 reserve;
        // The block is rounded down to a power of two, 5 giving 4, while Minimum keeps the number
        // asked for.
        u32 capacity;
    } cases[] = {{5, 4}, {4, 4}, {1, 1}, {0, 0}};
    for (const Case& c : cases)
    {
        ZArray<int> a;
        a.Reserve(c.reserve);
        EXPECT_EQ(a.Capacity(), c.capacity) << "reserve " << c.reserve;
        EXPECT_EQ(a.Minimum(), c.reserve);
    }

    ZArray<int> r = Filled(16);
    r.Reserve(4);
    ASSERT_EQ(r.Capacity(), 16u);
    r.Reset();
    EXPECT_EQ(r.Count(), 0u);
    EXPECT_EQ(r.Capacity(), 8u);
}

TEST(ZArray, NoShrinkKeepsCapacityUntilClear)
{
    ZArray<int> a = Filled(16);
    a.Reserve(16);
    a.SetNoShrink(true);
    a.Resize(0);
    a.Reset();
    a.Add(1);
    a.RemoveAt(0);
    EXPECT_EQ(a.Capacity(), 16u);
    a.Clear();
    EXPECT_EQ(a.Capacity(), 0u);
    EXPECT_EQ(a.Minimum(), 0u);
    EXPECT_FALSE(a.IsNoShrink());
}

TEST(ZArray, AssignmentFollowsItsOwnCapacityHistory)
{
    ZArray<int> src;
    src.Reserve(8); // capacity 8: not above the minimum, so no halving
    src.Add(7);
    ZArray<int> dst;
    dst = src;
    EXPECT_EQ(dst.Count(), 1u);
    EXPECT_EQ(dst.Minimum(), 8u);
    EXPECT_EQ(dst.Capacity(), 8u);
    EXPECT_EQ(dst[0], 7);

    ZArray<int> one = Filled(1);
    ZArray<int> big = Filled(10);
    ASSERT_EQ(big.Capacity(), 16u);
    // An array that grew to one element has capacity 1; the 2 here is left from the 16 big had
    // before.
    big = one;
    EXPECT_EQ(big.Count(), 1u);
    EXPECT_EQ(big.Capacity(), 2u);
    EXPECT_EQ(big[0], 0);
}

TEST(ZArray, AddingOwnElementWhileFull)
{
    ZArray<std::string> a;
    a.Add("first element, long enough to live on the heap");
    a.Add("b");
    ASSERT_EQ(a.Count(), a.Capacity());
    // Adding must grow the block while its argument still refers into the old one, so the value
    // has to survive the move.
    a.Add(a[0]);
    EXPECT_EQ(a[2], a[0]);
    // Appending itself must stop at the count it began with: 3 elements become 6, and a[5] copies
    // a[2], which equals a[0].
    a.Append(a);
    ASSERT_EQ(a.Count(), 6u);
    EXPECT_EQ(a[5], a[0]);
}

TEST(ZArray, AddUnique)
{
    ZArray<int> a;
    EXPECT_EQ(a.AddUnique(5), 0u);
    EXPECT_EQ(a.AddUnique(6), 1u);
    EXPECT_EQ(a.AddUnique(5), 0u);
    EXPECT_EQ(a.Count(), 2u);
}

TEST(ZArray, EverySlotIsConstructedAndFreed)
{
    {
        ZArray<Tracked> a;
        for (int i = 0; i < 5; ++i)
            a.Add(Tracked(i));
        EXPECT_EQ(Tracked::live, 8); // the whole block of capacity 8
        a.RemoveAt(0);
        EXPECT_EQ(a[0].v, 1);
        EXPECT_EQ(a[3].v, 4);
        EXPECT_EQ(Tracked::live, 8);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(ZArray, RemoveAtReleasesTheVacatedSlot)
{
    ZArray<std::string> a;
    a.Add("x");
    a.Add("a long string that needs a heap block of its own to be held");
    a.Add("z");
    a.Add("w");
    a.RemoveAt(0);
    // The slot is past the count but still constructed, so it can be read through Data().
    EXPECT_TRUE(a.Data()[3].empty());
    // Resize keeps the dropped elements until the block changes.
    a.Resize(2);
    EXPECT_EQ(a.Data()[2], "w");
}
