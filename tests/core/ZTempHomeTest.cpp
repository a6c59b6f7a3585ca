// A temporary home still alive when its process ends with exit(), as in a
// death test's child whose fixture is never destroyed, is removed then; a
// forked child leaves its parent's home alone.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/ZTempHome.h"

namespace
{
// Still reachable at the child's exit, never destroyed.
ZTempHome* g_childsHome = nullptr;
} // namespace

TEST(ZTempHomeTest, AHomeAliveAtExitIsRemovedByItsOwnProcessOnly)
{
    // "fast": the child is a fork of this process, with its TMPDIR.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string temp = MakeTestTempFolder("zolt-temp-home");
    ASSERT_FALSE(temp.empty());
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    setenv("TMPDIR", temp.c_str(), 1);
    {
        ZTempHome parents;
        EXPECT_EXIT(
            {
                g_childsHome = new ZTempHome;
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_TRUE(std::filesystem::is_directory(parents.Path())) << "the child removed its parent's home";
    }
    before ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_empty(temp, error)) << "a home is left behind";
    std::filesystem::remove_all(temp, error);
}
