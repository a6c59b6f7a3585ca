// SDL is the platform layer's: no library but src/platform includes its
// headers, calls it or reads the variables it answers to (SDL_VIDEODRIVER,
// SDL_AUDIODRIVER, ...); the others ask the platform layer.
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
// Compared whole with the listed folder names, so it must be spelled as the build's list spells
// it.
const char kPlatformFolder[] = "src/platform";

// One line per use of SDL in a library folder other than the platform's.
std::vector<std::string> FindSDLOutsidePlatform(const fs::path& root, const std::vector<std::string>& folders)
{
    // Three forms count: an include whose name starts with SDL, an SDL_ name followed by an
    // opening parenthesis, and getenv of a literal starting with SDL_. A bare SDL_ name in a
    // comment matches none of them.
    static const std::regex use(R"((^\s*#\s*include\s*[<"]SDL)|(\bSDL_\w+\s*\()|(getenv\s*\(\s*"SDL_))");
    std::vector<std::string> found;
    for (const std::string& name : folders)
    {
        const fs::path folder = root / name;
        // Iterating a folder that does not exist would throw, so it is skipped, as src/core is in
        // the checker's own test.
        if (name == kPlatformFolder || !fs::is_directory(folder))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        {
            const fs::path& file = entry.path();
            if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp"))
                continue;
            std::ifstream in(file);
            std::string line;
            // A line gives one entry however many uses it holds.
            for (int number = 1; std::getline(in, line); ++number)
                if (std::regex_search(line, use))
                    found.push_back(fs::relative(file, root).generic_string() + ":" + std::to_string(number) + ": " +
                                    line);
        }
    }
    return found;
}

} // namespace

TEST(PlatformOnly, NoLibraryAbovePlatformUsesSDL)
{
    const std::vector<std::string> folders = SplitFolders(PALOVEX_LAYER_FOLDERS);
    // An empty or cut-short list would let the check pass with little or nothing searched.
    ASSERT_GE(folders.size(), 10u);
    const std::vector<std::string> found = FindSDLOutsidePlatform(PALOVEX_SOURCE_DIR, folders);
    std::string report;
    for (const std::string& line : found)
        report += line + "\n";
    EXPECT_TRUE(found.empty()) << report;
}

TEST(PlatformOnly, CheckerFindsIncludesCallsAndVariableReadsAndNothingElse)
{
    const std::string made = MakeTestTempFolder("palovex-sdl");
    ASSERT_FALSE(made.empty());
    const fs::path root = made;
    WriteFile(root / "src/platform/ZSound.cpp",
              "#include <SDL.h>\nconst char* d = getenv(\"SDL_AUDIODRIVER\");\nvoid f() { SDL_Init(0); }\n");
    // Only the third line counts: the space inside its parenthesis is allowed for, while the
    // comment, the platform header and HOME pass.
    WriteFile(root / "src/audio/ZMixer.cpp",
              "// SDL_AUDIODRIVER names the driver (the platform says which).\n"
              "#include \"platform/ZSound.h\"\n"
              "const char* named = std::getenv( \"SDL_AUDIODRIVER\");\n"
              "const char* home = std::getenv(\"HOME\");\n");
    WriteFile(root / "src/render/ZDraw.cpp", "#include \"SDL_video.h\"\nvoid g() { SDL_GL_SwapWindow(w); }\n");

    const std::vector<std::string> found =
        FindSDLOutsidePlatform(root, {"src/core", "src/platform", "src/render", "src/audio"});
    // Removed before the assertions, since a failed ASSERT returns at once and would leave the
    // folder behind.
    fs::remove_all(root);
    ASSERT_EQ(found.size(), 3u);
    // Results follow the order of the folder list, so render comes before audio. With one file in
    // each folder, the unspecified order of directory iteration cannot change them. rfind from
    // position 0 tests for a prefix.
    EXPECT_EQ(found[0].rfind("src/render/ZDraw.cpp:1: ", 0), 0u) << found[0];
    EXPECT_EQ(found[1].rfind("src/render/ZDraw.cpp:2: ", 0), 0u) << found[1];
    EXPECT_EQ(found[2].rfind("src/audio/ZMixer.cpp:3: ", 0), 0u) << found[2];
}
