// Sources are picked up by globs, so a file whose name holds a wildcard or
// bracket character ("ZThing*.cpp") would be compiled like any other; the
// build refuses such a name when it configures, and none is kept.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(SourceNames, NoSourceFileNameHoldsAWildcard)
{
    const fs::path root = PALOVEX_SOURCE_DIR;
    std::string found;
    for (const char* folder : {"src", "game", "tests", "fuzz", "bench", "tools"})
    {
        if (!fs::is_directory(root / folder))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder))
        {
            const std::string name = entry.path().filename().string();
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h" && extension != ".c")
                continue;
            if (name.find_first_of("*?[]") != std::string::npos)
                found += fs::relative(entry.path(), root).generic_string() + "\n";
        }
    }
    EXPECT_TRUE(found.empty()) << found;
}
