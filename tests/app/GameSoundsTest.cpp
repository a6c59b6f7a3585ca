// Every sound the game plays is in its packages: the sounds and tunes the
// game's code plays by file name, and every tune or sound the campaign's
// content names (a "playsound" line of a script, a music or sound file name
// in a definition or a map), found as the game finds it: the plain name,
// then under the kernel's and the campaign's prefixes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/ZStreamMgr.h"

namespace
{
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Named
{
    std::string name;
    std::string where;
};

void AddPackages()
{
    const std::string run = std::string(PALOVEX_RUN_DIR) + "/";
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Engine.zpk").c_str());
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Ostrel.zpk").c_str());
}

bool Packed(const std::string& name) { return ZStreamMgr::GetInstance()->FindSource(name.c_str(), false) >= 0; }

TEST(GameSoundsTest, TheSoundsTheGamePlaysByNameArePacked)
{
    AddPackages();
    // What plays them: the menus' navigation sound, the intro's stinger,
    // the title's music, the player's jumps, wall hug, landing and death,
    // the dialog's typing and choice tunes, the dialog, throw and pickup
    // cues of the engine's components.
    for (const char* name : {"menu.wav", "vtl3.wav", "theme.zms", "jump.zms", "dbljump.zms", "wallhug.zms",
                             "landing.zms", "death.zms", "dialog.zms", "dialog_opt.zms", "Talky.wav", "Throw.wav",
                             "Pickup.wav"})
        EXPECT_TRUE(Packed(name)) << name;
}

TEST(GameSoundsTest, EveryTuneAndSoundTheContentNamesIsPacked)
{
    AddPackages();
    const std::filesystem::path folder = std::filesystem::path(PALOVEX_SOURCE_DIR) / "content/ostrel";
    std::set<std::string> prefixes = {""};
    std::vector<Named> named;
    const std::regex campaign(R"re(<(Campaign|Kernel)\s+ID="([^"]+)")re");
    const std::regex playsound(R"re(playsound\s+([^\s"]+))re", std::regex::icase);
    const std::regex file(R"re("([^"\s]+\.(zms|wav))")re", std::regex::icase);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string source = entry.path().filename().string();
        if (entry.path().extension() != ".xml")
            continue;
        const std::string text = ReadText(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), campaign), end; it != end; ++it)
            prefixes.insert((*it)[2].str() + "_");
        for (std::sregex_iterator it(text.begin(), text.end(), playsound), end; it != end; ++it)
            named.push_back({(*it)[1].str() + ".zms", source});
        for (std::sregex_iterator it(text.begin(), text.end(), file), end; it != end; ++it)
            named.push_back({(*it)[1].str(), source});
    }
    ASSERT_GT(prefixes.size(), 1u) << "no campaign definition found";
    ASSERT_FALSE(named.empty()) << "the content names no tune";
    for (const Named& n : named)
    {
        bool found = false;
        for (const std::string& prefix : prefixes)
            found = found || Packed(prefix + n.name);
        EXPECT_TRUE(found) << n.where << " names " << n.name << ", which no package holds under any prefix";
    }
}
} // namespace
