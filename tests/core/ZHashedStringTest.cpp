/*
 * Checks how texts are interned into a table of 1024 chains and how the resulting 32-bit value is
 * built: the low 10 bits pick the chain, the bits above give the position in it. The table is
 * shared by the whole process and keeps what earlier tests added. The tests therefore use texts of
 * their own, or measure the table first and compare against that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/ZHashedString.h"

TEST(ZHashedString, NullIdentifier)
{
    ZHashedString def;
    EXPECT_EQ(def, ZHashedString(nullptr));
    EXPECT_EQ(def, ZHashedString("NULL"));
    EXPECT_EQ(def, ZHashedString("null"));
    EXPECT_STREQ(def.GetString(), "NULL");
    EXPECT_TRUE(def.IsNull());
    // No position bits are set, so this text must be the first entry of its chain.
    EXPECT_EQ(def.GetValue(), ZHashedString::Hash("NULL") & 0x3FF);
}

TEST(ZHashedString, HashFoldsCaseAndReadsBytesSigned)
{
    EXPECT_EQ(ZHashedString::Hash(""), 5381u);
    EXPECT_EQ(ZHashedString::Hash("a"), 5381u * 33 + 'a');
    EXPECT_EQ(ZHashedString::Hash("A"), ZHashedString::Hash("a"));
    // As a signed char the byte 0xE9 is -23, giving 177573 - 23 = 177550; read unsigned it would
    // add 233.
    EXPECT_EQ(ZHashedString::Hash("\xE9"), 5381u * 33 - 23u);
}

TEST(ZHashedString, CaseInsensitiveIdentityKeepsFirstSpelling)
{
    ZHashedString a("TestPlayerName");
    ZHashedString b("TESTPLAYERNAME");
    EXPECT_EQ(a, b);
    // b finds the entry made for a, so the spelling interned first is the one returned.
    EXPECT_STREQ(b.GetString(), "TestPlayerName");
    EXPECT_NE(a, ZHashedString("TestPlayerName2"));
    EXPECT_EQ(a.ToCaseInsensitive(), a);
}

TEST(ZHashedString, ValueEncodesBucketAndPosition)
{
    // Find two unused texts that share a bucket.
    ZHashedStringTable* table = ZHashedStringTable::GetInstance();
    std::string first, second;
    const u32 bucket = ZHashedString::Hash("bucket-probe-0") & 0x3FF;
    first = "bucket-probe-0";
    for (int i = 1; second.empty(); ++i)
    {
        std::string t = "bucket-probe-" + std::to_string(i);
        if ((ZHashedString::Hash(t.c_str()) & 0x3FF) == bucket)
            second = t;
    }
    // Other tests may already have filled this chain; its length is the position the next new text
    // gets.
    u32 before = 0;
    while (table->Lookup(bucket, before))
        ++before;
    ZHashedString h1(first.c_str());
    ZHashedString h2(second.c_str());
    // With two entries already in chain 5, the values would be (2 << 10) | 5 = 2053 and (3 << 10)
    // | 5 = 3077.
    EXPECT_EQ(h1.GetValue(), (before << 10) | bucket);
    EXPECT_EQ(h2.GetValue(), ((before + 1) << 10) | bucket);
    // One past the end of the chain is null.
    EXPECT_EQ(table->Lookup(bucket, before + 2), nullptr);
    EXPECT_EQ(ZHashedString::FromValue(((before + 2) << 10) | bucket).GetString(), nullptr);
}

TEST(ZHashedString, CaseSensitiveInterningKeepsSpellingsApart)
{
    ZHashedString a("MixedCaseProbe", true);
    ZHashedString b("mixedcaseprobe", true);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, ZHashedString("MixedCaseProbe", true));
}

TEST(ZHashedString, LongTextsAreInternedOnce)
{
    std::string longText(600, 'q');
    ZHashedString a(longText.c_str());
    ZHashedString b(longText.c_str());
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::strlen(a.GetString()), 600u);
}

TEST(ZHashedString, ConcurrentInterningAgrees)
{
    // Each thread appends only to its own vector, and the outer vector is sized beforehand, so the
    // results need no lock. Since 7 and 2000 share no factor, each thread meets each name exactly
    // once. Odd threads use upper case, so the case-insensitive match is raced as well.
    const int kThreads = 8, kNames = 2000;
    std::vector<std::vector<u32>> values(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t, &values] {
            for (int i = 0; i < kNames; ++i)
            {
                // Each thread walks the names in its own order.
                int n = (i * 7 + t * 131) % kNames;
                std::string name = "concurrent-" + std::to_string(n);
                if (t % 2)
                    for (char& c : name)
                        c = static_cast<char>(toupper(c));
                // The name's number is mixed in, and the check below takes it out again with the
                // same XOR.
                values[t].push_back(ZHashedString(name.c_str()).GetValue() ^ static_cast<u32>(n));
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int i = 0; i < kNames; ++i)
    {
        u32 expect = ZHashedString(("concurrent-" + std::to_string(i)).c_str()).GetValue();
        for (int t = 0; t < kThreads; ++t)
        {
            int idx = 0;
            // Finds the step at which thread t handled name i: for t = 1, name 131 came at step 0
            // and name 138 at step 1.
            for (; idx < kNames; ++idx)
                if ((idx * 7 + t * 131) % kNames == i)
                    break;
            EXPECT_EQ(values[t][idx] ^ static_cast<u32>(i), expect);
        }
    }
    std::set<u32> distinct;
    for (int i = 0; i < kNames; ++i)
        distinct.insert(ZHashedString(("concurrent-" + std::to_string(i)).c_str()).GetValue());
    // Agreement alone would also hold if different names shared a value; this rules that out.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kNames));
}

TEST(ZHashedString, StatsCountEveryString)
{
    ZHashedStringTable* table = ZHashedStringTable::GetInstance();
    ZHashedStringStats before = table->GetStats();
    EXPECT_EQ(before.rows, 1024);
    // The temporaries die at once, yet the text stays counted, and the second spelling adds
    // nothing.
    ZHashedString("stats-probe-unique-text");
    ZHashedString("STATS-PROBE-UNIQUE-TEXT");
    ZHashedStringStats after = table->GetStats();
    EXPECT_EQ(after.strings, before.strings + 1);
    EXPECT_LE(after.minimum, after.maximum);
    EXPECT_FLOAT_EQ(after.mean, after.strings / 1024.0f);
}
