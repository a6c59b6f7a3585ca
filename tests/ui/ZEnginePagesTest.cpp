// The engine's pages driven through the menu manager: the question box
// (its safe button, back, callbacks and their context, the panel around a
// long question), the title page (demo mode, the exit question, a refused
// new game, the picture's fade), the options hub, game options, the mouse
// page and the about page.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "UIPagesTestUtil.h"
#include "ui/ZMenuSlider.h"

using ui_test::PagesTest;

namespace
{
int gYes = 0;
int gNo = 0;
void CountYes(void*) { ++gYes; }
void CountNo(void*) { ++gNo; }

f32 SmoothStep5(f32 x)
{
    return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}
}  // namespace

TEST_F(PagesTest, TheQuestionBoxOpensOnItsSafeButtonAndRunsTheChosenCallback)
{
    int context = 0;
    const struct
    {
        bool hasCancel;
        bool withContext;
        i32 button;  // -1: the back input
        int yes;
        int no;
    } cases[] = {
        {false, true, 0, 1, 0}, {false, true, 1, 0, 1}, {false, true, -1, 0, 1},  // back acts as "No"
        {true, true, 0, 1, 0},  {true, true, 1, 0, 1},  {true, true, 2, 0, 0},
        {true, true, -1, 0, 0},                                                   // back acts as "Cancel"
        {false, false, 0, 0, 0}, {false, false, -1, 0, 0},                         // no context: no callback
    };
    for (const auto& c : cases)
    {
        gYes = gNo = 0;
        ZConfirmationMenu* box = dynamic_cast<ZConfirmationMenu*>(game->CreateConfirmationMenu(c.hasCancel));
        ASSERT_NE(box, nullptr);
        box->yesCallback = &CountYes;
        box->noCallback = &CountNo;
        box->context = c.withContext ? &context : nullptr;
        box->SetMessage(ZString("Really?"));
        Open(box);
        ASSERT_EQ(Top(), box);
        EXPECT_EQ(box->selected, c.hasCancel ? 2 : 1);
        EXPECT_EQ(box->elements.Count(), c.hasCancel ? 4u : 3u);
        EXPECT_EQ(Text(box->elements[0]), "Yes");
        EXPECT_EQ(box->elements[0]->anchor.x, c.hasCancel ? 256.0f : 320.0f);
        if (c.button >= 0)
        {
            box->selected = c.button;
            Send(kMenuEventAccept);
        }
        else
            Send(kMenuEventBack);
        EXPECT_EQ(Top(), nullptr) << c.hasCancel << " " << c.button;
        EXPECT_EQ(gYes, c.yes) << c.hasCancel << " " << c.button;
        EXPECT_EQ(gNo, c.no) << c.hasCancel << " " << c.button;
    }
}

TEST_F(PagesTest, TheQuestionsPanelGrowsWithTheQuestion)
{
    // The string tables' backslash-n breaks the question's lines.
    ZConfirmationMenu box(true);
    box.SetMessage(ZString("A question long enough to be wider\\nthan the three buttons"));
    EXPECT_EQ(Text(box.message), "A question long enough to be wider\nthan the three buttons");
    ASSERT_EQ(box.underlays.Count(), 1u);
    ZVector2 min(10000.0f, 10000.0f), max(-10000.0f, -10000.0f);
    for (ZMenuElement* element : box.elements)
        element->GetBounds(&min, &max);
    EXPECT_FLOAT_EQ(box.underlays[0]->size.x, max.x - min.x + 160.0f);
    EXPECT_FLOAT_EQ(box.underlays[0]->size.y, max.y - min.y + 128.0f);
    EXPECT_GT(max.x - min.x, 600.0f);
    EXPECT_FLOAT_EQ(box.message->textScale, 0.75f * scale);

    // A line a third wider than a menu line is shrunk to its width, and a
    // shorter question afterwards has the full size again.
    std::string wide = "W";
    for (f32 width = 0.0f; width < 1.3f * kMenuTextWidth; wide += "W")
    {
        f32 height = 0.0f;
        font->MeasureText(wide.c_str(), 0x7FFFFFFF, &width, &height, 0.75f * scale, 0.75f * scale, 0.0f, 0.0f,
                          false);
    }
    box.SetMessage(ZString(wide.c_str()));
    EXPECT_LT(box.message->textScale, 0.75f * scale);
    EXPECT_NEAR(box.message->size.x, kMenuTextWidth, 2.0f);
    EXPECT_EQ(Text(box.message), wide);
    box.SetMessage(ZString("Short?"));
    EXPECT_FLOAT_EQ(box.message->textScale, 0.75f * scale);
}

TEST_F(PagesTest, ButtonsWithLongerWordsSpreadEvenlyOverTheirRow)
{
    // A translation's words on the three buttons: where two would come
    // closer than two spaces, the gaps between all of them are made equal,
    // within the span the row had while it fits, else two spaces each
    // about the row's middle.
    const struct
    {
        const char* words[3];
        bool fits;
    } cases[] = {
        {{"Ja", "Nein", "Vorgang abbrechen"}, true},
        {{"Yes, please do", "No, do not", "Cancel the question"}, false},
    };
    for (const auto& c : cases)
    {
        ZConfirmationMenu box(true);
        ZMenuElement* row[3] = {box.elements[0], box.elements[1], box.elements[2]};
        for (u32 i = 0; i < 3; ++i)
        {
            row[i]->text = ZString(c.words[i]);
            row[i]->RefreshLayout();
        }
        const auto leftOf = [](const ZMenuElement* e) { return e->anchor.x - 0.5f * e->size.x; };
        const auto rightOf = [](const ZMenuElement* e) { return e->anchor.x + 0.5f * e->size.x; };
        const f32 left = leftOf(row[0]), right = rightOf(row[2]);
        ZKeepApart(row, 3);
        const f32 gap1 = leftOf(row[1]) - rightOf(row[0]), gap2 = leftOf(row[2]) - rightOf(row[1]);
        EXPECT_NEAR(gap1, gap2, 0.01f) << c.words[2];
        EXPECT_GE(gap1 + 0.01f, ZTwoSpaces(row[0])) << c.words[2];
        if (c.fits)
        {
            EXPECT_NEAR(leftOf(row[0]), left, 0.01f);
            EXPECT_NEAR(rightOf(row[2]), right, 0.01f);
        }
        else
        {
            EXPECT_NEAR(gap1, ZTwoSpaces(row[0]), 0.01f);
            EXPECT_NEAR(leftOf(row[0]) + rightOf(row[2]), left + right, 0.01f);
        }
    }
}

TEST_F(PagesTest, AWideTextShrinksToSixtyPercentAtMostThenIsCutAfterAWord)
{
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "word" + std::to_string(i) + ", ";
    const struct
    {
        std::string text;
        f32 maxWidth;
        bool cut;
    } cases[] = {
        {"Fits", 400.0f, false},
        {words, 20000.0f, false},
        {words, 600.0f, true},
        // Each line of two is fitted on its own; the short one stays whole.
        {"Short\n" + words, 600.0f, true},
        // One word too long for the width is cut within it.
        {std::string(100, 'W'), 300.0f, true},
    };
    for (const auto& c : cases)
    {
        ZMenuElement element;
        element.font = font.get();
        element.text = ZString::UnescapeNewlines(ZString(c.text.c_str()));
        ZFitMenuText(&element, 0.5f, c.maxWidth);
        const std::string shown = Text(&element);
        EXPECT_LE(element.size.x, c.maxWidth + 0.01f) << c.text;
        EXPECT_GE(element.textScale, 0.6f * 0.5f * scale - 1e-5f) << c.text;
        if (!c.cut)
        {
            EXPECT_EQ(shown, c.text);
            EXPECT_FLOAT_EQ(element.textScale, 0.5f * scale) << c.text;
            continue;
        }
        EXPECT_FLOAT_EQ(element.textScale, 0.6f * 0.5f * scale) << c.text;
        // Every line ends with the dots or is whole; a cut one ends a word.
        ZArray<ZString> lines;
        ZString::Split(element.text, ZString("\n"), lines);
        bool anyCut = false;
        for (const ZString& line : lines)
        {
            const std::string l = line.GetText();
            if (l.size() < 3 || l.compare(l.size() - 3, 3, "...") != 0)
                continue;
            anyCut = true;
            const std::string head = l.substr(0, l.size() - 3);
            EXPECT_NE(head.back(), ' ') << l;
            EXPECT_NE(head.back(), ',') << l;
            if (c.text[0] != 'W')
            {
                EXPECT_NE(words.find(head + ","), std::string::npos) << l << " does not end a word";
            }
        }
        EXPECT_TRUE(anyCut) << c.text;
        if (c.text.rfind("Short", 0) == 0)
        {
            EXPECT_EQ(lines[0], ZString("Short"));
        }
    }

    // Any width the text fits at 60 % of its size or more: shrunk, never
    // cut (a font's glyphs do not shrink quite in step with the scale).
    for (const char* text : {"< Mode: Off >", "< Mode: Protan >", "Controls of Gameplay"})
    {
        ZMenuElement element;
        element.font = font.get();
        element.text = ZString(text);
        ZFitMenuText(&element, 0.65f, 10000.0f);
        const f32 full = element.size.x;
        for (f32 share = 0.62f; share < 1.0f; share += 0.01f)
        {
            element.text = ZString(text);
            ZFitMenuText(&element, 0.65f, full * share);
            EXPECT_EQ(Text(&element), text) << share;
            EXPECT_LE(element.size.x, full * share + 0.01f) << text << " " << share;
        }
    }

    // A line with button pictures (inline codes, whose bytes hold zeros) is
    // cut between whole characters: the pictures before the cut are kept
    // whole, and the second of two lines is cut too.
    const ZString picture = ZString::ParseMarkup(ZString("<img>ui:s_l<img>"));
    ASSERT_EQ(picture.Length(), ZString::kInlineCodeSize);
    ZString text("Jump: ");
    text += picture;
    text += ", ";
    text += picture;
    text += "\nJump: ";
    text += picture;
    text += (", " + words).c_str();
    ZMenuElement element;
    element.font = font.get();
    element.text = text;
    ZFitMenuText(&element, 0.5f, 300.0f);
    const std::string shown(element.text.GetText(), static_cast<size_t>(element.text.Length()));
    const std::string code(picture.GetText(), static_cast<size_t>(picture.Length()));
    const size_t lineBreak = shown.find('\n');
    ASSERT_NE(lineBreak, std::string::npos);
    EXPECT_EQ(shown.substr(0, lineBreak), "Jump: " + code + ", " + code);
    EXPECT_EQ(shown.compare(lineBreak + 1, 6 + code.size(), "Jump: " + code), 0) << testing::PrintToString(shown.substr(lineBreak + 1));
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_LE(element.size.x, 300.0f + 0.01f);
}

// Wrapping a notice's text: no line wider than the width, nothing lost;
// a word that fits a line is never split, not even at a slash in it; a
// word longer than a line (a path) breaks after a slash, a word with no
// slash between characters; an inline picture stays whole, whatever its
// bytes hold; breaks given stay.
TEST_F(PagesTest, WrappedTextBreaksBetweenWordsAndAPathAfterASlash)
{
    const f32 scale = 0.5f * ZMenuFontScale();
    f32 width = 0.0f, height = 0.0f;
    font->MeasureText("/home/a.player/Documents/", 0x7FFFFFFF, &width, &height, scale, scale, 0.0f, 0.0f, false);
    const f32 line = width;
    // A button picture whose inline code holds a slash among its name's
    // hash bytes (and no line break): "@" in a case stands for it. Its code
    // holds zero bytes too, so texts are joined as ZStrings and read back
    // by their length.
    ZString pictureCode;
    for (int n = 0; n < 100000 && pictureCode.IsEmpty(); ++n)
    {
        const ZString code = ZString::ParseMarkup(ZString(("<img>ui:b" + std::to_string(n) + "<img>").c_str()));
        const std::string bytes(code.GetText(), static_cast<size_t>(code.Length()));
        if (bytes.size() == ZString::kInlineCodeSize && bytes.find('/') != std::string::npos &&
            bytes.find('\n') == std::string::npos)
            pictureCode = code;
    }
    ASSERT_FALSE(pictureCode.IsEmpty());
    const std::string picture(pictureCode.GetText(), static_cast<size_t>(pictureCode.Length()));
    const auto bytesOf = [](const ZString& text) {
        return std::string(text.GetText() ? text.GetText() : "", static_cast<size_t>(text.Length()));
    };
    const auto withPicture = [&](const std::string& text) {
        ZString out;
        size_t from = 0;
        for (size_t at = text.find('@'); at != std::string::npos; from = at + 1, at = text.find('@', from))
        {
            out += text.substr(from, at - from).c_str();
            out += pictureCode;
        }
        out += text.substr(from).c_str();
        return out;
    };
    const struct
    {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"Short", {"Short"}},
        {"", {""}},
        {"First\n\nThird", {"First", "", "Third"}},
        {"/home/a.player/Documents/My Games/Palovex/English/",
         {"/home/a.player/Documents/", "My Games/Palovex/English/"}},
        {"Written to /home/a.player/Documents/Palovex/", {"Written to", "/home/a.player/Documents/", "Palovex/"}},
        {std::string(60, 'W'), {}},
        // A word with a slash that fits a line is not cut at the slash
        // when the next word goes to the next line.
        {"Say yes/no WWWWWWWWWWWWWW", {"Say yes/no", "WWWWWWWWWWWWWW"}},
        {"Say yes/no/maybe WWWWWWWWWWWWWW", {"Say yes/no/maybe", "WWWWWWWWWWWWWW"}},
        // A picture before a word that does not fit is not cut at the slash
        // among its bytes.
        {"Jump @ WWWWWWWWWWWWWW", {"Jump @", "WWWWWWWWWWWWWW"}},
        {"Jump: @ or @, then onwards", {}},
    };
    for (const auto& c : cases)
    {
        const std::string text = bytesOf(withPicture(c.text));
        const std::string wrapped = bytesOf(ZWrapMenuText(font.get(), withPicture(c.text), scale, line));
        std::vector<std::string> lines;
        std::string joined;
        for (size_t from = 0;;)
        {
            const size_t end = wrapped.find('\n', from);
            lines.push_back(wrapped.substr(from, end == std::string::npos ? std::string::npos : end - from));
            joined += lines.back();
            font->MeasureText(lines.back().c_str(), static_cast<i32>(lines.back().size()), &width, &height, scale,
                              scale, 0.0f, 0.0f, false);
            EXPECT_LE(width, line + 0.01f) << c.text << ": " << lines.back();
            if (end == std::string::npos)
                break;
            from = end + 1;
        }
        if (!c.lines.empty())
        {
            std::vector<std::string> expected;
            for (const std::string& l : c.lines)
                expected.push_back(bytesOf(withPicture(l)));
            EXPECT_EQ(lines, expected) << c.text;
        }
        const auto pictures = [&](const std::string& in) {
            int count = 0;
            for (size_t at = in.find(picture); at != std::string::npos; at = in.find(picture, at + 1))
                ++count;
            return count;
        };
        EXPECT_EQ(pictures(wrapped), pictures(text)) << c.text << ": a picture is cut";
        std::string bare = text;
        bare.erase(std::remove_if(bare.begin(), bare.end(), [](char ch) { return ch == ' ' || ch == '\n'; }),
                   bare.end());
        joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
        EXPECT_EQ(joined, bare) << "the text loses characters";
    }
}

TEST_F(PagesTest, TheTitlePageListsItsEntriesAndAsksBeforeItExits)
{
    for (bool demo : {false, true})
    {
        game->DemoMode = demo;
        ZTitleMenu* title = dynamic_cast<ZTitleMenu*>(game->CreateTitleMenu(false));
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(title->elements.Count(), demo ? 1u : 3u);
        EXPECT_EQ(Text(title->elements[0]), "New Game");
        EXPECT_EQ(title->elements[0]->anchor.y, 520.0f);
        if (!demo)
        {
            EXPECT_EQ(title->elements[1]->anchor.y, 576.0f);
            EXPECT_EQ(title->elements[2]->anchor.y, 632.0f);
            EXPECT_EQ(title->elements[2]->GetName(), ZHashedString("Exit"));
        }
        EXPECT_EQ(title->underlays.Count(), 1u);
        Open(title);
        EXPECT_EQ(recorder->resets, 1);
        ASSERT_NE(title->titleDrawable, nullptr);
        EXPECT_TRUE(title->titleDrawable->enabled);
        // Back does nothing on the title page.
        Send(kMenuEventBack);
        EXPECT_EQ(Top(), title);
        menus->Clear();
        recorder->resets = 0;
    }
    game->DemoMode = false;

    ZTitleMenu* title = dynamic_cast<ZTitleMenu*>(game->CreateTitleMenu(false));
    Open(title);
    Accept("Exit");
    ZConfirmationMenu* box = dynamic_cast<ZConfirmationMenu*>(Top());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->hasCancel);
    EXPECT_EQ(box->selected, 1);  // "No"
    EXPECT_EQ(Text(box->message), "Quit the game?");
    EXPECT_FALSE(title->titleDrawable->enabled);  // covered

    // "No" returns to the title; "Yes" exits exactly once and closes all.
    box->selected = 1;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), title);
    EXPECT_TRUE(title->titleDrawable->enabled);
    EXPECT_EQ(recorder->exits, 0);
    Accept("Exit");
    Top()->selected = 0;
    Send(kMenuEventAccept);
    EXPECT_EQ(recorder->exits, 1);
    EXPECT_EQ(Top(), nullptr);
    Run();
    EXPECT_EQ(recorder->exits, 1);
}

TEST_F(PagesTest, NewGameStartsOnlyWhenTheWorldShows)
{
    for (bool shows : {false, true})
    {
        recorder->showAnswer = shows;
        recorder->quits = 0;
        Open(game->CreateTitleMenu(false));
        Accept("NewGame");
        EXPECT_EQ(recorder->quits, shows ? 1 : 0);
        EXPECT_EQ(Top() == nullptr, shows);
        menus->Clear();
    }
}

TEST_F(PagesTest, ThePictureFadesInOverOneAndAHalfSecondsOnTop)
{
    ZTitleMenu* title = new ZTitleMenu();
    menus->OpenMenu(title);
    const struct
    {
        f32 dt;
        f32 fade;
    } frames[] = {
        {0.0f, 1.0f - SmoothStep5(1.0f)},  // opens: still dark
        {0.75f, 1.0f - SmoothStep5(0.5f)},
        {0.375f, 1.0f - SmoothStep5(0.25f)},
        {0.5f, 1.0f},                      // past the end
        {0.1f, 1.0f},
    };
    for (const auto& f : frames)
    {
        game->FrameDelta = f.dt;
        game->RealTime += f.dt;
        menus->Update(game->RealTime);
        EXPECT_NEAR(game->ScreenFadeOut, f.fade, 1e-5f) << f.dt;
    }

    // One frame longer than the whole fade shows the picture at once; a
    // menu over the title holds its fade.
    menus->Clear();
    title = new ZTitleMenu();
    Open(title);
    menus->OpenMenu(new ZMenu());
    Run(3, 0.3f);
    const f32 held = title->fadeTimer;
    game->ScreenFadeOut = 0.25f;
    Run(3, 0.3f);
    EXPECT_EQ(title->fadeTimer, held);
    EXPECT_EQ(game->ScreenFadeOut, 0.25f);
    menus->Clear();
    title = new ZTitleMenu();
    menus->OpenMenu(title);
    game->FrameDelta = 30.0f;
    game->RealTime += 30.0f;
    menus->Update(game->RealTime);
    EXPECT_EQ(game->ScreenFadeOut, 1.0f);
    EXPECT_LT(title->fadeTimer, 0.0f);
}

TEST_F(PagesTest, TheOptionsHubOpensThePagesOfItsEntries)
{
    ZOptionsMenu* options = dynamic_cast<ZOptionsMenu*>(game->CreateOptionsMenu());
    ASSERT_NE(options, nullptr);
    const char* names[] = {"Game", "Video", "Audio", "Controls", "Language", "About", "Back"};
    ASSERT_EQ(options->elements.Count(), 7u);
    for (u32 i = 0; i < 7; ++i)
    {
        EXPECT_EQ(options->elements[i]->GetName(), ZHashedString(names[i]));
        EXPECT_FLOAT_EQ(options->elements[i]->anchor.y, 216.0f + 56.0f * static_cast<f32>(i));
    }
    EXPECT_EQ(Text(options->elements[6]), "Back");
    Open(options);
    EXPECT_EQ(options->selected, 0);

    // Every entry opens its page through the game's factory.
    const struct
    {
        const char* entry;
        bool (*is)(ZMenu*);
    } cases[] = {
        {"Game", [](ZMenu* m) { return dynamic_cast<ZGameOptionsMenu*>(m) != nullptr; }},
        {"Video", [](ZMenu* m) { return dynamic_cast<ZVideoMenu*>(m) != nullptr; }},
        {"Audio", [](ZMenu* m) { return dynamic_cast<ZAudioMenu*>(m) != nullptr; }},
        {"Controls", [](ZMenu* m) { return dynamic_cast<ZControlsMenu*>(m) != nullptr; }},
        {"Language", [](ZMenu* m) { return dynamic_cast<ZLanguageMenu*>(m) != nullptr; }},
        {"About", [](ZMenu* m) { return dynamic_cast<ZAboutMenu*>(m) != nullptr; }},
        {"Accessibility", [](ZMenu* m) { return dynamic_cast<ZAccessibilityMenu*>(m) != nullptr; }},
    };
    for (const auto& c : cases)
    {
        if (Select(c.entry))
            Send(kMenuEventAccept);
        else  // listed by a game's hub only
        {
            EXPECT_TRUE(options->OpenSubmenu(ZHashedString(c.entry)));
            Run();
        }
        EXPECT_TRUE(c.is(Top())) << c.entry;
        menus->CloseMenu();
        Run();
        ASSERT_EQ(Top(), options) << c.entry;
    }
    EXPECT_FALSE(options->OpenSubmenu(ZHashedString("Unknown")));
    options->selected = -1;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), options);
    Accept("Back");
    EXPECT_EQ(Top(), nullptr);
    Open(game->CreateOptionsMenu());
    Send(kMenuEventBack);
    EXPECT_EQ(Top(), nullptr);

    // A game's hub with no entries of its own still has "Back", centred.
    class EmptyHub : public ZOptionsMenu
    {
    public:
        void AddEntries(ZArray<ZOptionsMenuEntry>&) override {}
        bool OpenSubmenu(ZHashedString name) override
        {
            if (ZOptionsMenu::OpenSubmenu(name))
                return true;
            ++unknown;
            return false;
        }
        int unknown = 0;
    };
    EmptyHub hub;
    hub.Build();
    ASSERT_EQ(hub.elements.Count(), 1u);
    EXPECT_EQ(hub.elements[0]->anchor.y, 384.0f);
    hub.OpenSubmenu(ZHashedString("Mine"));
    EXPECT_EQ(hub.unknown, 1);
}

TEST_F(PagesTest, GameOptionsAskOnlyWhenChanged)
{
    Open(new ZMenu());
    ZMenu* under = Top();
    for (i32 leave : {kMenuEventAccept, kMenuEventBack})
    {
        Open(game->CreateGameOptionsMenu());
        Send(leave);
        EXPECT_EQ(Top(), under);
    }
    const struct
    {
        i32 button;
        bool leaves;
    } cases[] = {{0, true}, {1, true}, {2, false}, {-1, false}};
    for (const auto& c : cases)
    {
        ZGameOptionsMenu* page = dynamic_cast<ZGameOptionsMenu*>(game->CreateGameOptionsMenu());
        page->changed = true;
        Open(page);
        Send(kMenuEventBack);
        ZConfirmationMenu* box = dynamic_cast<ZConfirmationMenu*>(Top());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->selected, 2);
        if (c.button >= 0)
        {
            box->selected = c.button;
            Send(kMenuEventAccept);
        }
        else
            Send(kMenuEventBack);
        EXPECT_EQ(Top(), c.leaves ? under : page) << c.button;
        if (!c.leaves)
        {
            page->changed = false;
            Send(kMenuEventBack);
        }
    }
}

TEST_F(PagesTest, TheMouseSliderWritesTheSettingAsItMoves)
{
    ZConfigVars::RegisterFloat(ZHashedString("Input"), ZHashedString("MouseScalar"), &game->MouseScalar, 0.0f);
    ZConfigVar* var = ZConfigVars::FindOrAddVar(ZHashedString("Input"), ZHashedString("MouseScalar"));
    var->step = ZConfigValue::FromFloat(0.25f);
    var->minimum = ZConfigValue::FromFloat(-5.0f);
    var->maximum = ZConfigValue::FromFloat(5.0f);
    ZMouseMenu* page = dynamic_cast<ZMouseMenu*>(game->CreateMouseMenu());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->elements.Count(), 4u);
    ZMenuSpinner* slider = dynamic_cast<ZMenuSpinner*>(page->elements[3]);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->anchor.x, 332.8f);
    EXPECT_STREQ(slider->valueLabel->text.GetText(), "+0.00");
    EXPECT_STREQ(slider->label->text.GetText(), "Mouse speed");
    EXPECT_EQ(page->underlays[0]->anchor.x, 512.0f);
    EXPECT_GE(page->underlays[0]->size.x, 960.0f);

    Open(page);
    page->selected = 3;
    // A key step is 0.025 of the bar (0.25 of the range of 10), and values
    // map over the travel: 358.4 - 22.4 units. The setting takes the value
    // as its text shows it.
    for (int i = 0; i < 5; ++i)
        Send(kMenuEventRight);
    EXPECT_NEAR(slider->GetValue(), 5.0f * 0.025f * 358.4f / 336.0f * 10.0f, 1e-3f);
    const f32 expected = 1.33f;
    EXPECT_FLOAT_EQ(game->MouseScalar, expected);
    EXPECT_STREQ(slider->valueLabel->text.GetText(), "+1.33");
    page->selected = 0;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), nullptr);
    EXPECT_FLOAT_EQ(game->MouseScalar, expected);
}

TEST_F(PagesTest, TheSiteButtonHandsTheSettingToTheOpenerAndStays)
{
    for (const char* url : {"https://example.org/palovex", ""})
    {
        recorder->opened.clear();
        game->SiteURL = ZHashedString(url).GetValue();
        ZAboutMenu* about = dynamic_cast<ZAboutMenu*>(game->CreateAboutMenu());
        ASSERT_NE(about, nullptr);
        ASSERT_EQ(about->elements.Count(), 3u);
        EXPECT_EQ(Text(about->elements[2]), url);
        EXPECT_EQ(about->elements[2]->anchor.y, 256.0f);
        EXPECT_FALSE(about->elements[1]->IsSelectable());
        Open(about);
        Accept("SiteButton");
        EXPECT_EQ(Top(), about);
        EXPECT_EQ(recorder->opened, std::vector<std::string>{url});
        // Back leaves, even with the site button selected.
        Send(kMenuEventBack);
        EXPECT_EQ(Top(), nullptr);
    }
    Open(game->CreateAboutMenu());
    Top()->selected = 0;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), nullptr);
}
