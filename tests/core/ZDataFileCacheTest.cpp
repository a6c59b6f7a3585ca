/*
 * Checks a cache that loads a data file by name through ZStreamMgr and hands out one shared tree
 * for it. The tests write files into a folder, add the folder as a source and ask the cache;
 * comparing pointers shows whether the same tree came back. An empty name and a missing, withdrawn
 * or damaged file give the shared null node, not a null pointer. The last test covers a separate
 * table from aliases to file names.
 */
#include "ContentTestUtil.h"
#include "core/ZDataFileCache.h"

using namespace content_test;

namespace
{
// Adds nothing to ContentTest; it gives these tests a suite name of their own.
class ZDataFileCacheTest : public ContentTest
{
};

TEST_F(ZDataFileCacheTest, OneTreePerFileReadOnce)
{
    Write("defs/Hero.zdd", BuildZdd({"Hero", {{"hp", "10"}}, {}}));
    ZStreamMgr::GetInstance()->AddFolderSource(Path("defs").c_str());
    ZDataFileCache* cache = ZDataFileCache::GetInstance();

    const EZNode* first = cache->GetOrLoad(ZHashedString("Hero.zdd"));
    ASSERT_FALSE(first->IsNull());
    EXPECT_STREQ(first->FindValue(ZHashedString("hp"))->GetText(), "10");

    // Rewriting the file shows it is not read again; the name's case does
    // not matter.
    Write("defs/Hero.zdd", BuildZdd({"Hero", {{"hp", "99"}}, {}}));
    // The same pointer comes back, and it still reads 10 though the file now says 99.
    EXPECT_EQ(cache->GetOrLoad(ZHashedString("HERO.ZDD")), first);
    EXPECT_STREQ(first->FindValue(ZHashedString("hp"))->GetText(), "10");
    EXPECT_EQ(cache->GetCachedCount(), 1u);
}

TEST_F(ZDataFileCacheTest, MissingThenAvailableThenGone)
{
    ZDataFileCache* cache = ZDataFileCache::GetInstance();
    EXPECT_EQ(cache->GetOrLoad(ZHashedString()), &EZNode::GetNullNode());
    EXPECT_EQ(cache->GetOrLoad(ZHashedString("Late.zdd")), &EZNode::GetNullNode());
    // A miss leaves no entry behind; one would keep the file from being found once a source holds
    // it.
    EXPECT_EQ(cache->GetCachedCount(), 0u);

    // A source added later makes the next request load it.
    Write("late/Late.zdd", BuildZdd({"Late", {}, {}}));
    ZStreamMgr::GetInstance()->AddFolderSource(Path("late").c_str());
    const EZNode* loaded = cache->GetOrLoad(ZHashedString("Late.zdd"));
    EXPECT_FALSE(loaded->IsNull());
    EXPECT_EQ(loaded->GetName(), ZHashedString("Late"));

    // No longer held by any source: the null node, though still cached.
    ZStreamMgr::GetInstance()->ClearSources();
    EXPECT_EQ(cache->GetOrLoad(ZHashedString("Late.zdd")), &EZNode::GetNullNode());
    EXPECT_EQ(cache->GetCachedCount(), 1u);
    // Neither the missing nor the withdrawn file has added to s_errors.
    EXPECT_TRUE(s_errors.empty());
}

TEST_F(ZDataFileCacheTest, DamagedFileIsTheNullNodeAndLoggedOnce)
{
    // Cutting the file to its first 20 bytes damages it, while its name is still found in the
    // source.
    Write("defs/Bad.zdd", BuildZdd({"Bad", {{"k", "v"}}, {}}).substr(0, 20));
    ZStreamMgr::GetInstance()->AddFolderSource(Path("defs").c_str());
    ZDataFileCache* cache = ZDataFileCache::GetInstance();
    EXPECT_EQ(cache->GetOrLoad(ZHashedString("Bad.zdd")), &EZNode::GetNullNode());
    EXPECT_EQ(cache->GetOrLoad(ZHashedString("Bad.zdd")), &EZNode::GetNullNode());
    const std::string log = LogText();
    const size_t at = log.find("Bad.zdd is damaged");
    ASSERT_NE(at, std::string::npos);
    // Searching from one past the first hit proves that the second request logged no second
    // message.
    EXPECT_EQ(log.find("Bad.zdd is damaged", at + 1), std::string::npos);
}
} // namespace

TEST_F(ZDataFileCacheTest, NameTableGivesTheFileOfAnAlias)
{
    ZDataFileCache* cache = ZDataFileCache::GetInstance();
    cache->AddName(ZHashedString("Puff"), ZHashedString("Effects_Puff.zdd"));
    cache->AddName(ZHashedString("Blade"), ZHashedString("Blade_Short.zdd"));
    cache->AddName(ZHashedString("Blade"), ZHashedString("Blade_Long.zdd")); // a later entry replaces
    cache->AddName(ZHashedString(), ZHashedString("Nothing.zdd"));           // never entered
    EXPECT_EQ(cache->FindName(ZHashedString("PUFF")), ZHashedString("Effects_Puff.zdd"));
    EXPECT_EQ(cache->FindName(ZHashedString("Blade")), ZHashedString("Blade_Long.zdd"));
    EXPECT_TRUE(cache->FindName(ZHashedString()).IsNull());
    // The table is read from alias to file, not back.
    EXPECT_TRUE(cache->FindName(ZHashedString("Effects_Puff.zdd")).IsNull());
    cache->ClearNames();
    EXPECT_TRUE(cache->FindName(ZHashedString("Puff")).IsNull());
    ZDataFileCache::DestroyInstance();
    EXPECT_TRUE(ZDataFileCache::GetInstance()->FindName(ZHashedString("Blade")).IsNull());
}
