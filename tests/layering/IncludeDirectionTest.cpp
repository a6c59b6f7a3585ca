// The libraries depend one way: a source file may include headers of its own
// library and of the libraries before it in the build's order, never of one
// after it.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "LayerFolders.h"

#include "common/TestTempFolder.h"

namespace fs = std::filesystem;

namespace
{
// The index of the library folder that holds the file, or -1.
int LayerOf(const fs::path& file, const fs::path& root, const std::vector<std::string>& folders)
{
    const std::string relative = fs::relative(file, root).generic_string();
    for (size_t i = 0; i < folders.size(); ++i)
        if (relative.compare(0, folders[i].size() + 1, folders[i] + "/") == 0)
            return static_cast<int>(i);
    return -1;
}

// Where the build finds a quoted include: beside the including file, then
// under src/, then under the top folder. Empty when it is none of ours.
fs::path Resolve(const fs::path& includer, const std::string& name, const fs::path& root)
{
    for (const fs::path& base : {includer.parent_path(), root / "src", root})
    {
        const fs::path candidate = base / name;
        if (fs::is_regular_file(candidate))
            return fs::weakly_canonical(candidate);
    }
    return fs::path();
}

// One line per include that reaches a library later in the order.
std::vector<std::string> FindUpwardIncludes(const fs::path& root, const std::vector<std::string>& folders)
{
    static const std::regex includeLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    const fs::path canonicalRoot = fs::weakly_canonical(root);
    std::vector<std::string> found;
    for (size_t layer = 0; layer < folders.size(); ++layer)
    {
        const fs::path folder = canonicalRoot / folders[layer];
        if (!fs::is_directory(folder))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        {
            const fs::path& file = entry.path();
            if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp"))
                continue;
            std::ifstream in(file);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
            {
                std::smatch match;
                if (!std::regex_search(line, match, includeLine))
                    continue;
                const fs::path target = Resolve(file, match[1].str(), canonicalRoot);
                if (target.empty())
                    continue;
                const int targetLayer = LayerOf(target, canonicalRoot, folders);
                if (targetLayer > static_cast<int>(layer))
                    found.push_back(fs::relative(file, canonicalRoot).generic_string() + ":" + std::to_string(number) +
                                    " includes \"" + match[1].str() + "\" of " + folders[targetLayer] +
                                    ", which comes after " + folders[layer]);
            }
        }
    }
    return found;
}

} // namespace

TEST(IncludeDirection, SourcesIncludeOnlyEarlierLibraries)
{
    const std::vector<std::string> folders = SplitFolders(PALOVEX_LAYER_FOLDERS);
    ASSERT_GE(folders.size(), 10u);
    const std::vector<std::string> upward = FindUpwardIncludes(PALOVEX_SOURCE_DIR, folders);
    std::string report;
    for (const std::string& line : upward)
        report += line + "\n";
    EXPECT_TRUE(upward.empty()) << report;
}

TEST(IncludeDirection, CheckerFindsAnUpwardIncludeAndNothingElse)
{
    const std::string made = MakeTestTempFolder("palovex-layers");
    ASSERT_FALSE(made.empty());
    const fs::path root = made;
    const std::vector<std::string> folders = {"src/core", "src/entity", "src/components", "src/game", "game/world"};
    WriteFile(root / "src/core/ZBase.h", "#pragma once\n");
    WriteFile(root / "src/entity/ZThing.h", "#pragma once\n#include \"core/ZBase.h\"\n");
    // Upward: an entity source reaching a component header, and a game source
    // reaching the game's world (found under the top folder).
    WriteFile(root / "src/entity/ZThing.cpp",
              "#include \"entity/ZThing.h\"\n#include <vector>\n  #  include \"components/ZPart.h\"\n");
    WriteFile(root / "src/components/ZPart.h", "#pragma once\n#include \"entity/ZThing.h\"\n#include \"Local.h\"\n");
    WriteFile(root / "src/components/Local.h", "#pragma once\n");
    WriteFile(root / "src/game/ZGame.cpp", "#include \"game/world/Room.h\"\n#include \"missing/Nowhere.h\"\n");
    WriteFile(root / "game/world/Room.h", "#pragma once\n#include \"game/ZGame.h\"\n");
    WriteFile(root / "src/game/ZGame.h", "#pragma once\n");

    const std::vector<std::string> upward = FindUpwardIncludes(root, folders);
    fs::remove_all(root);
    ASSERT_EQ(upward.size(), 2u);
    EXPECT_EQ(upward[0].rfind("src/entity/ZThing.cpp:3 includes \"components/ZPart.h\" of src/components", 0), 0u)
        << upward[0];
    EXPECT_EQ(upward[1].rfind("src/game/ZGame.cpp:1 includes \"game/world/Room.h\" of game/world", 0), 0u)
        << upward[1];
}
