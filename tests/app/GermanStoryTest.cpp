// The story in German: with the language "Deutsch" chosen, the Meadow's
// first sign is read from the shown picture, and so are the words on the
// credits room's wall (English with no language chosen). The sign's words
// are found where the dialog box draws them, each as the pixel font's
// source draws it (every glyph's rows, one empty column between glyphs):
// the German sentences with the German name of the key bound to the
// control, and none of the English words.
#include <map>
#include <string>
#include <vector>

#include "GameRun.h"
#include "ShownText.h"
#include "entity/ZScriptLogic.h"
#include "game/ZLanguageSetting.h"

namespace
{
using namespace shown_text;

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
    for (int page = 0; page < 8 && run.OpenDialog() == "MeadowSign"; ++page)
    {
        run.StepFor(3.0f);  // typed out
        run.Draw();
        pages.push_back(run.ReadFrame());
        ASSERT_TRUE(run.Play("group Gameplay\npress Interact\n"));
        run.StepToEnd();
    }
    ASSERT_GE(pages.size(), 3u) << "the sign's three texts";
    auto shown = [&](const std::string& words) {
        const Glyph drawn = Draw(font, words);
        for (const game_run::Picture& picture : pages)
            if (Shows(picture, drawn))
                return true;
        return false;
    };
    // The German words, an umlaut and quotation marks among them, and the
    // German name of the key bound to "Enter" and "Jump" in the sentence.
    // The lantern's line says "du" as every other line does, and the
    // walkers are "Stapfer".
    for (const char* words : {"\xE2\x80\x9EWIESENPFAD.", "Fennick", "H\xC3\xBCgeln.", "Kreide:", "Pfeil",
                              "kletterst", "springst", "Frag", "Stapfern"})
        EXPECT_TRUE(shown(words)) << "the sign does not show " << words;
    // Found the same way, the English words would be there, and so would
    // the translation's older words.
    for (const char* words : {"MEADOW", "village", "Chalked", "climbs.", "jumps.", "Fragt", "Wanderern"})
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

// The door prompt over the meadow's lower room's door, which stands by the
// light rock pillar, in English ("Up") and in German ("Pfeil hoch", long
// enough to reach over the pillar's foot): read from the shown picture,
// each of the key name's letters is drawn in white, and every pixel beside
// one (left, right, above, below) that is not itself a letter's is dark,
// over the pillar as over the room's back.
// language: the Language setting, English when empty.
void ReadTheDoorPrompt(const char* language)
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ZLanguageSetting::Apply(language);
    ASSERT_TRUE(run.StartAt("Ostrel_Start", 1, 1));
    ZEntity* door = GameRun::FindByGuid(0x31);
    ASSERT_NE(door, nullptr);
    run.PutPlayer(ZVector3(GameRun::PositionOf(door).x, 168.0f, 0.0f));
    run.StepFor(0.5f);
    run.Step(true);
    const game_run::Picture picture = run.ReadFrame();
    ZBindingPrompt enter;
    enter.group = ZHashedString("Gameplay");
    enter.control = ZHashedString("Enter");
    const std::string name = ZControlMap::GetInstance()->GetBindingText(enter, nullptr).GetText();
    ASSERT_FALSE(name.empty());
    const Glyph drawn = Draw(ReadFontSource(), name);
    ASSERT_FALSE(drawn.empty());
    const int w = static_cast<int>(drawn[0].size());
    const auto channels = [&](int x, int y, int at) { return static_cast<int>((picture.At(x, y) >> at) & 0xFF); };
    const auto white = [&](int x, int y) { return channels(x, y, 0) >= 0xF0 && channels(x, y, 8) >= 0xF0 && channels(x, y, 16) >= 0xF0; };
    const auto dark = [&](int x, int y) { return channels(x, y, 0) < 0x60 && channels(x, y, 8) < 0x60 && channels(x, y, 16) < 0x60; };
    const auto letter = [&](int left, int top, int x, int y) {
        return x >= left && x < left + w && y >= top && y < top + 8 && drawn[y - top][x - left] == '#';
    };
    // Where the letters are drawn: every one of their pixels white.
    int found = 0, atLeft = -1, atTop = -1;
    for (int top = 1; top + 9 <= picture.height; ++top)
        for (int left = 1; left + w + 1 <= picture.width; ++left)
        {
            bool all = true;
            for (int row = 0; row < 8 && all; ++row)
                for (int x = 0; x < w && all; ++x)
                    all = drawn[row][x] != '#' || white(left + x, top + row);
            if (all)
            {
                ++found;
                atLeft = left;
                atTop = top;
            }
        }
    ASSERT_EQ(found, 1) << "the prompt \"" << name << "\" is not drawn whole, once";
    int light = 0;
    std::string first;
    for (int row = 0; row < 8; ++row)
        for (int x = 0; x < w; ++x)
        {
            if (drawn[row][x] != '#')
                continue;
            const int px = atLeft + x, py = atTop + row;
            const int beside[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
            for (const auto& b : beside)
                if (!letter(atLeft, atTop, b[0], b[1]) && !dark(b[0], b[1]) && light++ == 0)
                    first = std::to_string(b[0]) + ", " + std::to_string(b[1]);
        }
    EXPECT_EQ(light, 0) << "pixels beside the letters of \"" << name << "\" that are not dark, the first at " << first;
}

TEST(GermanStoryTest, TheDoorPromptReadsBesideTheLightPillarInEitherLanguage)
{
    for (const char* language : {"", "Deutsch"})
    {
        SCOPED_TRACE(*language ? language : "English");
        RunGameInChild([language] { ReadTheDoorPrompt(language); });
    }
}
}  // namespace
