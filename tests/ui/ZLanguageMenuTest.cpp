// The language page: its layout, the highlighted language's splash text in
// that language, a folder without a start-up table, and choosing a language
// with and without a title page under it.
#include "UIPagesTestUtil.h"
#include "core/ZRegisteredInstance.h"

using ui_test::PagesTest;

namespace
{
// Counts the calls that tell it to drop what it has cached. The test does not hand it to anyone,
// so the language change has to reach it through its base class.
class CountingInstance : public ZRegisteredInstance
{
public:
    void Invalidate() override { ++invalidated; }
    int invalidated = 0;
};

// Opens the language page with English alone or, after AddLanguages, with English, Deutsch and
// Klingon in rows 0 to 2.
class LanguageMenuTest : public PagesTest
{
protected:
    // The demo translation from the language list, and a folder of the
    // player's own without a start-up table.
    void AddLanguages()
    {
        game->AddLocLanguages();
        WriteUserFile("Localization/Klingon/Menus.txt", "[TitleMenu]\nNewGame: Qapla\n");
    }
    ZLanguageMenu* OpenLanguages()
    {
        ZLanguageMenu* page = dynamic_cast<ZLanguageMenu*>(game->CreateLanguageMenu());
        Open(page);
        return page;
    }
    // Highlights a row, lets the page notice it in one update and returns the help text. On the
    // way it checks that the underlay is drawn exactly when there is text to put on it.
    std::string Splash(ZLanguageMenu* page, i32 row)
    {
        page->selected = row;
        Run(1);
        EXPECT_EQ(page->helpUnderlay->renderInstance->enabled, !page->helpLabel->text.IsEmpty());
        return Text(page->helpLabel);
    }
};
}  // namespace

TEST_F(LanguageMenuTest, EnglishAloneStandsAtItsPlace)
{
    ZLanguageMenu* page = OpenLanguages();
    ASSERT_EQ(page->elements.Count(), 4u);
    EXPECT_EQ(Text(page->elements[0]), "English");
    EXPECT_EQ(page->elements[0]->GetName(), ZHashedString("LANG_English"));
    // The first row stands at 384 - (n + 4) * 36.4 / 2 - 64 for n languages. With one language
    // that is 384 - 91 - 64 = 229. Back stands 310 below the last language, here at 539.
    EXPECT_FLOAT_EQ(page->elements[0]->anchor.y, 229.0f);
    EXPECT_FLOAT_EQ(page->elements[1]->anchor.y, 229.0f + 136.8f);
    EXPECT_FLOAT_EQ(page->elements[2]->anchor.y, 229.0f + 273.6f);
    EXPECT_FLOAT_EQ(page->elements[3]->anchor.y, 539.0f);
    EXPECT_EQ(Text(page->elements[3]), "Back");
    EXPECT_FLOAT_EQ(page->elements[0]->textScale, 0.65f * scale);
    ASSERT_EQ(page->underlays.Count(), 3u);
    EXPECT_EQ(page->helpUnderlay, page->underlays[1]);
    EXPECT_EQ(page->helpUnderlay->size.x, 960.0f);
    EXPECT_EQ(Splash(page, 0), "");
}

TEST_F(LanguageMenuTest, TheHighlightedLanguageShowsItsSplashInItsOwnWords)
{
    AddLanguages();
    ZLanguageMenu* page = OpenLanguages();
    ASSERT_EQ(page->elements.Count(), 6u);
    // The same rule with three languages: seven rows of 36.4 are centred, which gives 384 - 127.4
    // - 64 = 192.6.
    const f32 y0 = 384.0f - 7.0f * 36.4f / 2.0f - 64.0f;
    EXPECT_FLOAT_EQ(page->elements[0]->anchor.y, y0);
    EXPECT_EQ(Text(page->elements[1]), "Deutsch");
    EXPECT_EQ(page->elements[1]->GetName(), ZHashedString("LANG_Deutsch"));
    EXPECT_FLOAT_EQ(page->elements[2]->anchor.y, y0 + 2.0f * 36.4f);
    EXPECT_EQ(Text(page->elements[2]), "Klingon");  // no start-up table: its folder name
    EXPECT_FLOAT_EQ(page->elements[5]->anchor.y, y0 + 2.0f * 36.4f + 310.0f);

    EXPECT_EQ(Splash(page, 1), "Menüs auf Deutsch, Geschichte auf Englisch.");
    EXPECT_EQ(Splash(page, 2), "");
    EXPECT_EQ(Splash(page, 0), "");
    // Row 1 a second time, after rows without a splash: the text has to come back and not stay
    // empty.
    EXPECT_EQ(Splash(page, 1), "Menüs auf Deutsch, Geschichte auf Englisch.");
    // Row 5 is Back, which is no language and so clears the text.
    EXPECT_EQ(Splash(page, 5), "");
    // The current language stays English meanwhile.
    EXPECT_EQ(ZMenuString("TitleMenu", "NewGame"), ZString("New Game"));

    // Back from a page above resets the highlight to English.
    page->selected = 1;
    // A plain page covers the language page and is closed again, which makes the language page the
    // top one once more.
    Open(new ZMenu());
    menus->CloseMenu();
    Run();
    EXPECT_EQ(page->selected, 0);
    EXPECT_EQ(page->shownSelection, 0);
}

TEST_F(LanguageMenuTest, ChoosingALanguageRebuildsTheMenusInIt)
{
    AddLanguages();
    CountingInstance cached;
    for (bool titleUnder : {true, false})
    {
        // The counter outlives both rounds, so it is reset to count one language change at a time.
        cached.invalidated = 0;
        Open(titleUnder ? game->CreateTitleMenu(false) : new ZMenu());
        Open(game->CreateOptionsMenu());
        ZLanguageMenu* page = OpenLanguages();
        page->selected = 1;
        // Switched on beforehand to show that choosing a language turns it off; otherwise the
        // look-up below would return a row of X.
        ZLocMgr::GetInstance()->placeholder = true;
        Send(kMenuEventAccept);
        EXPECT_EQ(game->Language, ZHashedString("Deutsch").GetValue());
        EXPECT_FALSE(ZLocMgr::GetInstance()->placeholder);
        EXPECT_EQ(ZMenuString("TitleMenu", "NewGame"), ZString("Neues Spiel"));
        EXPECT_EQ(cached.invalidated, 1);
        if (titleUnder)
        {
            // The options and language pages are gone too. What remains is a single title page,
            // marked as reopened, with its labels in the new language.
            ASSERT_EQ(menus->stack.Count(), 1u);
            ZTitleMenu* title = dynamic_cast<ZTitleMenu*>(Top());
            ASSERT_NE(title, nullptr);
            EXPECT_TRUE(title->reopened);
            EXPECT_EQ(Text(title->elements[0]), "Neues Spiel");
        }
        else
            EXPECT_EQ(Top(), nullptr);
        menus->Clear();

        // English again: the default tables.
        Open(game->CreateLanguageMenu());
        // Row 0 is English. Choosing it also puts the default tables back for the second round.
        Top()->selected = 0;
        Send(kMenuEventAccept);
        EXPECT_EQ(ZMenuString("TitleMenu", "NewGame"), ZString("New Game"));
        EXPECT_EQ(game->Language, ZHashedString("").GetValue());
        menus->Clear();
    }
}
