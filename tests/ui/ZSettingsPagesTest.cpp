// The pause menu (its layout with and without demo mode, resuming, the
// "Title" question and the order of what confirming it asks for), the
// audio and accessibility pages (values, steps, the underlay, the mode, the
// calibration picture and its frame), the notice box and the translators'
// help with the string export into the player's folder.
#include <algorithm>
#include <filesystem>

#include "UIPagesTestUtil.h"
#include "core/ZFileUtil.h"
#include "render/ZRenderPass.h"
#include "ui/ZMenuSlider.h"

using ui_test::PagesTest;

namespace
{
// CountNotice has to be a plain function taking a void pointer, so it leaves what it saw in these
// two globals. SetUp clears both, so that no test starts with calls counted by another.
int gNoticeCalls = 0;
void* gNoticeArgument = nullptr;
void CountNotice(void* argument)
{
    ++gNoticeCalls;
    gNoticeArgument = argument;
}

class SettingsPagesTest : public PagesTest
{
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        gNoticeCalls = 0;
        gNoticeArgument = nullptr;
    }
    // Names and anchors of a menu's elements.
    static std::vector<std::string> Names(const ZMenu* menu)
    {
        // An element without a name goes in as an empty string. The list so keeps one entry per
        // element in menu order, and an unexpected unnamed element shows up in the comparison.
        std::vector<std::string> out;
        for (const ZMenuElement* element : menu->elements)
            out.push_back(element->name.IsNull() ? "" : element->name.GetString());
        return out;
    }
};
}  // namespace

// The rows stand 56 apart. Without "Options" the "Title" row moves up from 440 to 384, so no gap
// is left where the missing row was.
TEST_F(SettingsPagesTest, ThePauseMenuLeavesOptionsOutInDemoMode)
{
    const struct
    {
        bool demo;
        std::vector<std::string> names;
        std::vector<f32> ys;
    } cases[] = {
        {false, {"Resume", "Options", "Title"}, {328.0f, 384.0f, 440.0f}},
        {true, {"Resume", "Title"}, {328.0f, 384.0f}},
    };
    for (const auto& c : cases)
    {
        // The flag is set before the page is made, because the checks read the elements that
        // CreatePauseMenu gave it. The page is never opened here, so the unique_ptr stays its
        // owner.
        game->DemoMode = c.demo;
        std::unique_ptr<ZMenu> page(game->CreatePauseMenu());
        ASSERT_NE(dynamic_cast<ZPauseMenu*>(page.get()), nullptr);
        EXPECT_EQ(Names(page.get()), c.names) << c.demo;
        // Both bounds are tested because the comparison of the names does not stop the test: a
        // page with too few elements must not be indexed past its end.
        for (u32 i = 0; i < c.ys.size() && i < page->elements.Count(); ++i)
        {
            EXPECT_EQ(page->elements[i]->anchor.x, 512.0f);
            EXPECT_EQ(page->elements[i]->anchor.y, c.ys[i]);
        }
        EXPECT_EQ(Text(page->elements[0]), "Resume");
        ASSERT_EQ(page->underlays.Count(), 1u);
        EXPECT_TRUE(page->AllowsIdleTimer());
        EXPECT_TRUE(page->FadesOnOpen());
        EXPECT_TRUE(page->FadesOnClose());
    }
}

TEST_F(SettingsPagesTest, CancelResumesAndDecliningTheTitleQuestionStaysPaused)
{
    Open(game->CreatePauseMenu());
    EXPECT_TRUE(game->IsPaused());
    Send(kMenuEventBack);
    EXPECT_EQ(Top(), nullptr);
    EXPECT_FALSE(game->IsPaused());

    // The pointer is kept so that the checks below can tell a return to this very page from a new
    // pause menu opened in its place.
    ZMenu* page = game->CreatePauseMenu();
    Open(page);
    Accept("Options");
    EXPECT_NE(dynamic_cast<ZOptionsMenu*>(Top()), nullptr);
    Send(kMenuEventBack);
    EXPECT_EQ(Top(), page);

    // The 1 only marks the first way to decline, an accept while "No" is selected; the second is
    // the back event. The marker has to differ from the value of kMenuEventBack, or both passes
    // would take the accept branch.
    for (const i32 decline : {1, static_cast<i32>(kMenuEventBack)})
    {
        Accept("Title");
        ZConfirmationMenu* box = dynamic_cast<ZConfirmationMenu*>(Top());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Text(box->message), "Quit to the title?\nThis journey will be lost.");
        EXPECT_EQ(box->selected, 1);  // opens on "No"
        if (decline == 1)
            Send(kMenuEventAccept);
        else
            Send(kMenuEventBack);
        EXPECT_EQ(Top(), page);
        EXPECT_TRUE(game->IsPaused());
        EXPECT_EQ(recorder->quits, 0);
    }
    // After two declined questions the page still has to work: "Resume" closes it like any other
    // time.
    Accept("Resume");
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(SettingsPagesTest, ConfirmingTheTitleResetsClosesEverythingAndOpensTheTitle)
{
    for (const bool demo : {false, true})
    {
        game->DemoMode = demo;
        recorder->quits = 0;
        // The options page lies under the pause menu, so that closing everything has more to
        // remove than the pause menu and its question box.
        Open(game->CreateOptionsMenu());
        ZMenu* page = game->CreatePauseMenu();
        Open(page);
        Accept("Title");
        ZConfirmationMenu* box = dynamic_cast<ZConfirmationMenu*>(Top());
        ASSERT_NE(box, nullptr);
        box->selected = 0;
        // Posted straight to the menu manager, with Run called only after the checks, because the
        // three requests are examined while they are still in the queue.
        menus->PostEvent(kMenuEventAccept);
        EXPECT_EQ(recorder->quits, 1);
        // Queued in order: the box closes, every menu closes, the title opens.
        ASSERT_EQ(menus->requests.Count(), 3u) << demo;
        // The order matters: if the title were opened before the request to close everything, it
        // would be closed along with the other menus.
        EXPECT_EQ(menus->requests[0].kind, ZMenuMgr::kClose);
        EXPECT_EQ(menus->requests[1].kind, ZMenuMgr::kCloseAll);
        EXPECT_EQ(menus->requests[2].kind, ZMenuMgr::kOpen);
        ZMenu* title = menus->requests[2].menu;
        ASSERT_NE(dynamic_cast<ZTitleMenu*>(title), nullptr);
        // Both flags are the opposite of demo mode: true on the pass without it, false on the pass
        // with it.
        EXPECT_EQ(title->reopened, !demo);
        EXPECT_EQ(title->reopenedEntrance, !demo);
        Run(12);
        // One menu left means that the options page, the pause menu and the box are all gone, and
        // the title queued behind them is not.
        ASSERT_EQ(menus->stack.Count(), 1u) << demo;
        EXPECT_EQ(Top(), title);
        // The next pass counts the stack again and needs it to start empty.
        menus->Clear();
    }
}

TEST_F(SettingsPagesTest, TheAudioPageStepsItsThreeVolumes)
{
    game->registerConfigVars();
    // The unique_ptr owns the page while the assertions can still leave the test early. Open is
    // later given the released pointer, and from there on the page is only looked at through the
    // plain pointer.
    std::unique_ptr<ZMenu> made(game->CreateAudioMenu());
    ZAudioMenu* page = dynamic_cast<ZAudioMenu*>(made.get());
    ASSERT_NE(page, nullptr);
    // Back is element 0 and the spinners are the last of each following group of three, which
    // gives the indices 3, 6 and 9 in the table below.
    ASSERT_EQ(page->elements.Count(), 10u);
    EXPECT_EQ(Text(page->elements[0]), "Back");
    EXPECT_EQ(page->elements[0]->anchor.y, 576.0f);
    const struct
    {
        u32 index;
        const char* label;
        f32 y;
        // Points at the game's own setting, so the checks see what a step really stored and not
        // merely what the spinner displays.
        f32* value;
    } rows[] = {
        {3, "Master volume", 256.0f, &game->MasterVolume},
        {6, "Music volume", 320.0f, &game->MusicVolume},
        {9, "Effects volume", 384.0f, &game->SoundVolume},
    };
    ASSERT_EQ(page->underlays.Count(), 1u);
    EXPECT_EQ(page->underlays[0]->anchor.x, 512.0f);
    EXPECT_GE(page->underlays[0]->size.x, 960.0f);

    Open(made.release());
    EXPECT_EQ(page->selected, 0);
    for (const auto& row : rows)
    {
        ZMenuSpinner* spinner = dynamic_cast<ZMenuSpinner*>(page->elements[row.index]);
        ASSERT_NE(spinner, nullptr) << row.label;
        EXPECT_EQ(spinner->anchor.x, 332.8f);
        EXPECT_EQ(spinner->anchor.y, row.y);
        EXPECT_STREQ(spinner->label->text.GetText(), row.label);
        *row.value = 0.0f;
        // The setting and the spinner are both put to 0, so that the climb starts from the same
        // known value in each.
        spinner->SetValue(0.0f);
        page->selected = static_cast<i32>(row.index);
        // Up the whole range and down again: two decimals, within 0 .. 1.
        f32 last = -1.0f;
        // Reaching 1 in 25 presses takes steps of at least 0.04. The value may stay the same but
        // never fall, so a wrap from the top back to 0 would fail. Starting the last value at -1
        // lets the first comparison pass.
        for (int i = 0; i < 25; ++i)
        {
            Send(kMenuEventRight);
            EXPECT_GE(*row.value, last);
            last = *row.value;
        }
        EXPECT_FLOAT_EQ(*row.value, 1.0f) << row.label;
        EXPECT_STREQ(spinner->valueLabel->text.GetText(), "1.00");
        Send(kMenuEventLeft);
        EXPECT_LT(*row.value, 1.0f);
        // Four characters are one digit, the point and two decimals, as in "1.00". A shorter form
        // such as "0.9" would fail.
        EXPECT_EQ(std::string(spinner->valueLabel->text.GetText()).size(), 4u);
        // Accepting a row does not close the page.
        Send(kMenuEventAccept);
        EXPECT_EQ(Top(), page);
    }
    page->selected = 0;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), nullptr);
    // The first page was closed by accepting Back, so a second one is needed to show that the back
    // event closes it too.
    Open(game->CreateAudioMenu());
    Send(kMenuEventBack);
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(SettingsPagesTest, TheAccessibilityPageWrapsItsModeOverTheCalibrationPicture)
{
    game->registerConfigVars();
    game->GameAspect = 4.0f / 3.0f;
    ZAccessibilityMenu* page = dynamic_cast<ZAccessibilityMenu*>(game->CreateAccessibilityMenu());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->elements.Count(), 8u);
    EXPECT_EQ(Text(page->elements[0]), "Back");
    EXPECT_EQ(page->elements[0]->anchor.x, 128.0f);
    EXPECT_EQ(page->elements[0]->alignment, kMenuAlignMiddleLeft);
    ZMenuElement* mode = page->elements[7];
    EXPECT_EQ(mode->name, ZHashedString("Spinner_Mode"));
    EXPECT_EQ(Text(mode), "< Mode: Off >");
    EXPECT_FLOAT_EQ(mode->anchor.y, 635.6f);
    ZMenuSpinner* correction = dynamic_cast<ZMenuSpinner*>(page->elements[3]);
    ZMenuSpinner* simulation = dynamic_cast<ZMenuSpinner*>(page->elements[6]);
    ASSERT_NE(correction, nullptr);
    ASSERT_NE(simulation, nullptr);
    // The correction row shares its height, 635.6, with the mode element. That is why the mode's
    // text has to be kept clear of the row's label further down.
    EXPECT_FLOAT_EQ(correction->anchor.y, 635.6f);
    EXPECT_EQ(simulation->anchor.y, 672.0f);
    // This row shows its sign even at zero, unlike the volumes on the audio page, which read
    // "1.00".
    EXPECT_STREQ(correction->valueLabel->text.GetText(), "+0.00");

    // The element underlay centred and at least 960 wide; the frame around
    // the picture from its size (no texture here: its margins alone).
    ASSERT_EQ(page->underlays.Count(), 2u);
    EXPECT_EQ(page->underlays[0]->anchor.x, 512.0f);
    EXPECT_GE(page->underlays[0]->size.x, 960.0f);
    // With an offset of 0.3 the centre lies at 384 - 115.2 = 268.8, and with a scale of 0.45 the
    // height is 345.6 + 128 = 473.6. The width is the bare margin of 160, because without a
    // texture there is no picture width to add.
    EXPECT_FLOAT_EQ(page->underlays[1]->anchor.y, 384.0f - 0.3f * 384.0f);
    EXPECT_FLOAT_EQ(page->underlays[1]->size.x, 160.0f);
    EXPECT_FLOAT_EQ(page->underlays[1]->size.y, 0.45f * 768.0f + 128.0f);

    Open(page);
    EXPECT_EQ(page->selected, 0);
    EXPECT_TRUE(page->preview->enabled);
    page->selected = 7;
    const char* names[] = {"Off", "Protan", "Deutan", "Tritan", "Mono"};
    // Starting from mode 0, accept steps forward just as right does (1 to 2). Right from the last
    // mode wraps from 4 to 0, and left from the first wraps from 0 to 4.
    const struct
    {
        i32 event;
        i32 mode;
    } steps[] = {{kMenuEventRight, 1}, {kMenuEventAccept, 2}, {kMenuEventRight, 3}, {kMenuEventRight, 4},
                 {kMenuEventRight, 0}, {kMenuEventLeft, 4},   {kMenuEventLeft, 3}};
    const ZMenuElement* correctionLabel = page->elements[1];
    for (const auto& step : steps)
    {
        Send(step.event);
        EXPECT_EQ(page->selected, 7);  // sideways never leaves the mode
        EXPECT_EQ(game->ColorBlindType, step.mode);
        EXPECT_EQ(Text(mode), std::string("< Mode: ") + names[step.mode] + " >");
        // Every mode's text ends well before the correction row's label
        // beside it, shrunk if need be but never below 60 % of its size.
        EXPECT_LE(mode->topLeft.x + mode->size.x, correctionLabel->topLeft.x - 0.25f * mode->size.y)
            << names[step.mode];
        // The smallest scale allowed is 0.6 * 0.65 = 0.39 times the fixture's scale; the tiny
        // allowance is for float rounding.
        EXPECT_GE(mode->textScale, 0.6f * 0.65f * scale - 1e-5f) << names[step.mode];
    }
    // Up and down reach all four controls: down each column and on into
    // the other (Back, correction, simulation, mode), up the other way;
    // sideways from Back to the simulation row beside it.
    page->selected = 0;
    // The numbers are element indices. The walk steps over 1, 2, 4 and 5, which are not controls
    // to stop at.
    for (i32 next : {3, 6, 7, 0})
    {
        Send(kMenuEventDown);
        EXPECT_EQ(page->selected, next);
    }
    for (i32 next : {7, 6, 3, 0})
    {
        Send(kMenuEventUp);
        EXPECT_EQ(page->selected, next);
    }
    Send(kMenuEventRight);
    EXPECT_EQ(page->selected, 6);
    // Back has to be selected again first: on the simulation row a left event would go to the
    // spinner instead of moving the selection.
    page->selected = 0;
    Send(kMenuEventLeft);
    EXPECT_EQ(page->selected, 6);
    // A spinner row's accept does not close; a page above hides the picture.
    page->selected = 3;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), page);
    Open(game->CreateBrightnessMenu());
    EXPECT_FALSE(page->preview->enabled);
    Send(kMenuEventBack);
    EXPECT_EQ(Top(), page);
    EXPECT_TRUE(page->preview->enabled);
    page->selected = 0;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(SettingsPagesTest, TheFrameFollowsTheCalibrationScaleOffsetAndAspect)
{
    // Overrides the two getters with values unlike the 0.45 and 0.3 seen in the test above, so a
    // frame with fixed numbers cannot pass.
    class CalibratedGame : public ui_test::RecordingGame
    {
    public:
        f32 GetCalibrationScale() override { return 0.5f; }
        f32 GetCalibrationVerticalOffset() override { return 0.25f; }
    };
    // The old game has to go before an instance of another class can take its place. The fixture's
    // pointer is then set anew, and so are the logging flag and the font, which belonged to the
    // old object.
    ZCore::DestroyInstance();
    game = ZCore::GetGameInstance<CalibratedGame>();
    game->DoLogging = false;
    game->MenuFont = font.get();
    // The texture is held by name; a size given to it holds for the next
    // page's shader too.
    {
        ZAccessibilityMenu first;
        ZTexture* texture = ZTextureMgr::GetInstance()->FindTexture(ZHashedString("__Default_Calibration Texture"));
        ASSERT_NE(texture, nullptr);
        texture->width = 320;
        texture->height = 200;
        // Taken while the first page is still alive, so that the texture and the size written into
        // it outlast that page. The release at the end of the test gives this hold back.
        ZTextureMgr::GetInstance()->StaticAcquireTexture("default_calibration.dds",
                                                         ZHashedString("__Default_Calibration Texture"));
    }
    ZAccessibilityMenu page;
    ASSERT_EQ(page.underlays.Count(), 2u);
    EXPECT_FLOAT_EQ(page.underlays[1]->anchor.x, 512.0f);
    EXPECT_FLOAT_EQ(page.underlays[1]->anchor.y, 384.0f - 0.25f * 384.0f);
    // The picture is 320 by 200, an aspect of 1.6. At half of 768 it is 384 high and 614.4 wide,
    // so the frame with its margins is 774.4 by 512.
    EXPECT_FLOAT_EQ(page.underlays[1]->size.x, 1.6f * 0.5f * 768.0f + 160.0f);
    EXPECT_FLOAT_EQ(page.underlays[1]->size.y, 0.5f * 768.0f + 128.0f);
    ZTextureMgr::GetInstance()->ReleaseTexture(ZHashedString("__Default_Calibration Texture"));
    // The font belongs to the fixture and was only lent to this game.
    game->MenuFont = nullptr;
}

// The callback runs when both it and its argument are set, whichever of accept or back closes the
// box. If either one is missing, the box just closes.
TEST_F(SettingsPagesTest, TheNoticeRunsItsCallbackOnlyWithAnArgument)
{
    const struct
    {
        bool callback;
        bool argument;
        bool back;
        int calls;
    } cases[] = {
        {true, true, false, 1}, {true, true, true, 1}, {true, false, false, 0}, {false, true, true, 0},
    };
    int argument = 0;
    for (const auto& c : cases)
    {
        gNoticeCalls = 0;
        ZNoticeMenu* notice = new ZNoticeMenu();
        ASSERT_EQ(notice->elements.Count(), 2u);
        EXPECT_EQ(Text(notice->elements[0]), "OK");
        // The width is copied before SetMessage, as the underlay is fitted to the new message. The
        // count of 1 below shows that it does not gain a second underlay.
        const f32 narrow = notice->underlays[0]->size.x;
        notice->SetMessage(ZString("A much longer message than the button alone\nover two lines"));
        ASSERT_EQ(notice->underlays.Count(), 1u);
        EXPECT_GT(notice->underlays[0]->size.x, narrow);
        notice->callback = c.callback ? &CountNotice : nullptr;
        notice->callbackArgument = c.argument ? &argument : nullptr;
        Open(notice);
        EXPECT_EQ(notice->selected, 0);  // one accept dismisses it
        Send(c.back ? kMenuEventBack : kMenuEventAccept);
        EXPECT_EQ(Top(), nullptr);
        EXPECT_EQ(gNoticeCalls, c.calls);
        // The argument is compared only after a call: it is not cleared between the cases, so in
        // the last two it still holds the address from an earlier one.
        if (c.calls)
        {
            EXPECT_EQ(gNoticeArgument, &argument);
        }
    }
}

TEST_F(SettingsPagesTest, ExportWritesTheTablesIntoThePlayersEnglishFolder)
{
    // Without an address the help names none, shows no placeholder and
    // asks for nothing the player has no way to do: it ends with what the
    // player does with the tables.
    game->ContactEmail = ZHashedString("").GetValue();
    const std::string noAddress = ZLanguageHelpMenu::GetHelpText().GetText();
    EXPECT_EQ(noAddress.find('<'), std::string::npos);
    EXPECT_EQ(noAddress.find(" at "), std::string::npos);
    EXPECT_EQ(noAddress.find("let us know"), std::string::npos) << noAddress;
    EXPECT_EQ(noAddress.find("official game"), std::string::npos) << noAddress;
    const std::string lastLine = "a letter they lack shows as \"?\".";
    // The sizes are unsigned, so a text shorter than the line would make the subtraction below
    // wrap round and substr throw.
    ASSERT_GE(noAddress.size(), lastLine.size());
    EXPECT_EQ(noAddress.substr(noAddress.size() - lastLine.size()), lastLine);
    // With one, the last paragraph names it.
    game->ContactEmail = ZHashedString("translate@example.org").GetValue();
    const std::string withAddress = ZLanguageHelpMenu::GetHelpText().GetText();
    EXPECT_NE(withAddress.find("as \"?\".\n\nIf you would like"), std::string::npos) << withAddress;
    EXPECT_NE(withAddress.find("write to us at translate@example.org."), std::string::npos) << withAddress;

    ZMenu* language = game->CreateLanguageMenu();
    Open(language);
    Accept("Help");
    ZLanguageHelpMenu* help = dynamic_cast<ZLanguageHelpMenu*>(Top());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->selected, 0);
    EXPECT_EQ(help->elements[0]->name, ZHashedString("Export"));
    ASSERT_EQ(help->underlays.Count(), 1u);
    EXPECT_EQ(help->underlays[0]->size.x, 1024.0f);
    EXPECT_EQ(help->underlays[0]->size.y, 768.0f);

    Accept("Export");
    // The slash at the end is needed twice: to put the file names behind it, and to match the path
    // shown in the notice.
    const std::string folder = ProductFolder() + "/Localization/English/";
    for (const char* name : {"Startup.txt", "EngineControls.txt", "Menus.txt"})
    {
        const std::string copy = ZTempHome::ReadFile(folder + name);
        // Checked on its own because two empty reads would also compare equal below.
        EXPECT_FALSE(copy.empty()) << name;
        EXPECT_EQ(copy, ZTempHome::ReadFile(std::string(PALOVEX_CONTENT_DIR) + "/" + name)) << name;
    }
    // Counts the entries of the folder: the three tables and nothing else beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 3);
    ZNoticeMenu* notice = dynamic_cast<ZNoticeMenu*>(Top());
    ASSERT_NE(notice, nullptr);
    // The path wraps, at a space of a folder's name or after a slash: its
    // lines joined again (with the space a break took) are the folder.
    std::string shown = Text(notice->message);
    const std::string first = "The string tables were written to\n";
    ASSERT_EQ(shown.compare(0, first.size(), first), 0) << shown;
    shown.erase(0, first.size());
    // At least one break is required, or the loop below would say nothing about where the path
    // wraps.
    EXPECT_NE(shown.find('\n'), std::string::npos) << shown;
    std::string rejoined;
    // The length of the rejoined text is also the index of the next character expected from the
    // folder. For "/My Games/" shown broken after "/My", that index is 3, where the folder has its
    // space, so the space is put back. If no space is due there, the break must have followed a
    // slash.
    for (char ch : shown)
    {
        if (ch != '\n')
            rejoined += ch;
        else if (rejoined.size() < folder.size() && folder[rejoined.size()] == ' ')
            rejoined += ' ';
        else
            EXPECT_EQ(rejoined.back(), '/') << shown;
    }
    EXPECT_EQ(rejoined, folder);
    // OK closes the notice and the help with it.
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), language);

    // A path that does not fit its buffer is refused, not cut.
    char tiny[16];
    EXPECT_FALSE(game->GetStringTableFolder(tiny, sizeof(tiny), false));
    // A refusal also leaves an empty string in the buffer, so a caller that ignores the result
    // does not hold half a path.
    EXPECT_EQ(tiny[0], 0);

    EXPECT_EQ(ZLanguageHelpMenu::BuildExportedText(ZString("No path here"), ZString("/x/")).GetText(),
              std::string("No path here"));
    // The text holds a backslash and an n as two characters, which become a real line break, and
    // the path goes in at both places that ask for it.
    EXPECT_EQ(ZLanguageHelpMenu::BuildExportedText(ZString("%s\\n%s"), ZString("/x/")).GetText(),
              std::string("/x/\n/x/"));
}

TEST_F(SettingsPagesTest, AFolderThatCannotBeMadeWritesNothingAndTheNoticeStillOpens)
{
    // A file where the localization folder should be.
    std::filesystem::create_directories(ProductFolder());
    Write(ProductFolder() + "/Localization", "not a folder");
    // Logging is on only around the export, whose message is looked for in the log below.
    game->DoLogging = true;
    // Opened without the language page beneath it, so that once the notice and the help have
    // closed, no menu is left.
    Open(new ZLanguageHelpMenu());
    Accept("Export");
    game->DoLogging = false;
    EXPECT_FALSE(std::filesystem::is_directory(ProductFolder() + "/Localization"));
    EXPECT_NE(LogText().find("could not be made; nothing written"), std::string::npos);
    ZNoticeMenu* notice = dynamic_cast<ZNoticeMenu*>(Top());
    ASSERT_NE(notice, nullptr);
    Send(kMenuEventBack);
    EXPECT_EQ(Top(), nullptr);
}
