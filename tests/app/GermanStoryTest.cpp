// The story in German: with the language "Deutsch" chosen, the Meadow's
// first sign is read from the shown picture, and so are the words on the
// credits room's wall (English with no language chosen). The sign's words
// are found where the dialog box draws them, each as the pixel font's
// source draws it (every glyph's rows, one empty column between glyphs):
// the German sentences with the German name of the key bound to the
// control, and none of the English words.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GameRun.h"
#include "entity/ZScriptLogic.h"
#include "game/ZLanguageSetting.h"

namespace
{
// A glyph of the pixel font's source: its rows, top first, '#' drawn.
using Glyph = std::vector<std::string>;

// The glyphs of PressStart2P_6_Var.font.txt by character (UTF-8 bytes).
std::map<std::string, Glyph> ReadFontSource()
{
    std::map<std::string, Glyph> glyphs;
    std::ifstream in(game_run::ContentFolder() + "PressStart2P_6_Var.font.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string name;
        words >> name;
        Glyph rows;
        for (std::string row; words >> row;)
            rows.push_back(row);
        if (rows.size() != 8)
            continue;  // the header's settings
        if (name.size() == 6 && name.compare(0, 2, "U+") == 0)
        {
            const unsigned long code = std::stoul(name.substr(2), nullptr, 16);
            name.clear();
            if (code < 0x80)
                name += static_cast<char>(code);
            else if (code < 0x800)
            {
                name += static_cast<char>(0xC0 | (code >> 6));
                name += static_cast<char>(0x80 | (code & 0x3F));
            }
            else
            {
                name += static_cast<char>(0xE0 | (code >> 12));
                name += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                name += static_cast<char>(0x80 | (code & 0x3F));
            }
        }
        glyphs[name] = rows;
    }
    return glyphs;
}

// The words as the font draws them: eight rows, '#' drawn, a column
// between glyphs.
Glyph Draw(const std::map<std::string, Glyph>& font, const std::string& words)
{
    Glyph drawn(8);
    for (size_t i = 0; i < words.size();)
    {
        const unsigned char b = static_cast<unsigned char>(words[i]);
        const size_t n = b < 0x80 ? 1 : b >= 0xE0 ? 3 : 2;
        const auto glyph = font.find(words.substr(i, n));
        EXPECT_NE(glyph, font.end()) << "the font lacks a character of " << words;
        if (glyph == font.end())
            return Glyph();
        for (size_t row = 0; row < 8; ++row)
            drawn[row] += (i > 0 ? "." : "") + glyph->second[row];
        i += n;
    }
    return drawn;
}

// Whether the picture shows the words somewhere: their drawn pixels in the
// text's colour (the dialog's white unless given), the others not.
bool Shows(const game_run::Picture& picture, const Glyph& words, u32 colour = 0xFCFCFCu)
{
    if (words.empty())
        return false;
    const int w = static_cast<int>(words[0].size());
    auto white = [&](int x, int y) { return game_run::Near(picture.At(x, y), colour, 8); };
    for (int top = 0; top + 8 <= picture.height; ++top)
        for (int left = 0; left + w <= picture.width; ++left)
        {
            bool match = true;
            for (int row = 0; row < 8 && match; ++row)
                for (int x = 0; x < w && match; ++x)
                    match = white(left + x, top + row) == (words[row][x] == '#');
            if (match)
                return true;
        }
    return false;
}

void ReadTheFirstSignInGerman()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ZLanguageSetting::Apply("Deutsch");
    run.StepFor(0.5f);
    const std::map<std::string, Glyph> font = ReadFontSource();

    // The sign's dialog opened on the player, as reading it does.
    ZEntity* sign = GameRun::FindByGuid(0x12);
    ASSERT_NE(sign, nullptr);
    RunActionNow(ZString("initdialog"), ZHandle::FromObject(sign), ZHandle::FromObject(run.Player()));
    std::vector<game_run::Picture> pages;
    for (int page = 0; page < 2; ++page)
    {
        run.StepFor(3.0f);  // typed out
        ASSERT_EQ(run.OpenDialog(), "MeadowSign") << "page " << page;
        run.Draw();
        pages.push_back(run.ReadFrame());
        ASSERT_TRUE(run.Play("group Gameplay\npress Interact\n"));
        run.StepToEnd();
    }
    auto shown = [&](const std::string& words) {
        const Glyph drawn = Draw(font, words);
        for (const game_run::Picture& picture : pages)
            if (Shows(picture, drawn))
                return true;
        return false;
    };
    // The German words, an umlaut and quotation marks among them, and the
    // German name of the key bound to "Enter" and "Jump" in the sentence.
    for (const char* words : {"\xE2\x80\x9EWIESENPFAD.", "Fennick", "H\xC3\xBCgeln.", "Kreide:", "Pfeil",
                              "kletterst", "springst"})
        EXPECT_TRUE(shown(words)) << "the sign does not show " << words;
    // Found the same way, the English words would be there.
    for (const char* words : {"MEADOW", "village", "Chalked", "climbs.", "jumps."})
        EXPECT_FALSE(shown(words)) << "the sign still shows " << words;
}

TEST(GermanStoryTest, TheFirstSignIsDrawnInGermanWithTheGermanKeyNames)
{
    RunGameInChild(&ReadTheFirstSignInGerman);
}

// The words on the credits room's wall are the language's: read from the
// picture of the room as it shows before the credits open, in the orange
// they are drawn in.
struct CreditsWall
{
    const char* language;  // the Language setting: English when empty
    const char* shown;
    const char* notShown;
};

void ReadTheCreditsWall(const CreditsWall& wall)
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ZLanguageSetting::Apply(wall.language);
    ASSERT_TRUE(run.StartAt("Ostrel_Cave", 4, 0));
    run.Step(true);
    ASSERT_TRUE(run.OpenDialog().empty()) << "the credits wait a moment";
    const game_run::Picture room = run.ReadFrame();
    const std::map<std::string, Glyph> font = ReadFontSource();
    EXPECT_TRUE(Shows(room, Draw(font, wall.shown), 0xE89040u)) << "the wall does not say " << wall.shown;
    EXPECT_FALSE(Shows(room, Draw(font, wall.notShown), 0xE89040u)) << "the wall says " << wall.notShown;
}

TEST(GermanStoryTest, TheCreditsWallSaysTheEndInTheLanguageChosen)
{
    for (const CreditsWall wall : {CreditsWall{"", "THE END", "ENDE"}, CreditsWall{"Deutsch", "ENDE", "THE END"}})
    {
        SCOPED_TRACE(*wall.language ? wall.language : "English");
        RunGameInChild([wall] { ReadTheCreditsWall(wall); });
    }
}
}  // namespace
