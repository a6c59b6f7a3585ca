/*
 * Checks the pool of formatted strings that each thread owns: Format returns text held in the
 * calling thread's pool, FreeAll empties that pool and DestroyPool discards it. The pool outlives
 * a test, so a test that counts buffers first brings it to a known state with FreeAll or
 * DestroyPool.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "core/ZTempString.h"

TEST(ZTempString, FormatsIntoExactBuffersUntilFreed)
{
    ZTempString::FreeAll();
    const char* key = ZTempString::Format("MemoryLine%02d", 7);
    const char* empty = ZTempString::Format("%s", "");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(key, "MemoryLine07");
    EXPECT_EQ(empty[0], 0);

    ZTempString::Pool* pool = ZTempString::GetPool();
    // Even the empty text takes a buffer of its own. The pool holds the very pointers Format
    // returned, in call order.
    ASSERT_EQ(pool->buffers.Count(), 2u);
    EXPECT_EQ(pool->buffers[0], key);
    EXPECT_EQ(pool->buffers[1], empty);

    ZTempString::FreeAll();
    EXPECT_EQ(pool->buffers.Count(), 0u);
}

TEST(ZTempString, ReleaseGivesCapacityBackOneHalvingPerEntry)
{
    ZTempString::FreeAll();
    ZTempString::Pool* pool = ZTempString::GetPool();
    for (int i = 0; i < 100; ++i)
        ZTempString::Format("%d", i);
    // 128 is the smallest power of two that holds 100 entries.
    EXPECT_EQ(pool->buffers.Capacity(), 128u);
    ZTempString::FreeAll();
    EXPECT_EQ(pool->buffers.Count(), 0u);
    // Seven of the 100 freed entries halve 128 down to 1; the other 93 leave it there.
    EXPECT_EQ(pool->buffers.Capacity(), 1u);
}

TEST(ZTempString, FailedFormattingGivesNull)
{
    // A wide character the "C" locale cannot encode makes the formatter fail.
    const wchar_t wide[] = {0x20AC, 0};
    EXPECT_EQ(ZTempString::Format("%ls", wide), nullptr);
}

TEST(ZTempString, DestroyPoolLeavesAFreshPoolForLaterUse)
{
    ZTempString::Format("before %s", "destroy");
    ZTempString::DestroyPool();
    const char* text = ZTempString::Format("after %d", 1);
    EXPECT_STREQ(text, "after 1");
    // Only the text made after DestroyPool is counted, as the first one went with the old pool.
    EXPECT_EQ(ZTempString::GetPool()->buffers.Count(), 1u);
    ZTempString::DestroyPool();
}

// A worker's text lives on while the main thread releases its own pool; it
// goes with the worker's pool when the worker ends.
TEST(ZTempString, EachThreadKeepsItsOwnPool)
{
    std::atomic<int> stage{0};
    const char* workerText = nullptr;
    const ZTempString::Pool* workerPool = nullptr;
    bool workerTextIntact = false;
    u32 workerCount = 0;

    std::thread worker([&] {
        workerText = ZTempString::Format("HTTP %d %s", 200, "OK");
        workerPool = ZTempString::GetPool();
        // Publishes workerText and workerPool: the main thread reads workerPool only after it has
        // seen stage 1.
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        workerTextIntact = strcmp(workerText, "HTTP 200 OK") == 0;
        workerCount = ZTempString::GetPool()->buffers.Count();
    });

    while (stage.load() != 1)
        std::this_thread::yield();
    const char* mainText = ZTempString::Format("frame %d", 1);
    EXPECT_NE(ZTempString::GetPool(), workerPool);
    ZTempString::FreeAll(); // the main loop's end of frame
    stage = 2;
    worker.join();

    EXPECT_TRUE(workerTextIntact);
    EXPECT_EQ(workerCount, 1u);
    // Only the pointer is compared; FreeAll has already given the buffer back, so its text must
    // not be read here.
    EXPECT_NE(mainText, nullptr);
    EXPECT_EQ(ZTempString::GetPool()->buffers.Count(), 0u);
}
