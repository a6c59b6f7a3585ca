// The game's options hub, game options, audio, credits, the television
// menu and its tuner pages, on the real menu manager with the engine's menu
// font and the game's string file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../game/GameTestUtil.h"
#include "GameMenusTestUtil.h"
#include "game/app/menus/CRTTunerPages.h"
#include "game/app/menus/OstrelCRTMenu.h"
#include "game/app/menus/OstrelOptionMenus.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZMenuSlider.h"
#include "ui/ZUIShaders.h"

namespace
{
using app_menus_test::GameMenusTest;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own. From the
// base come ostrel, the game object under its own type, and the helpers that open pages, post
// events and run frames.
class GameOptionMenusTest : public GameMenusTest
{
};

// The values of every setting a tuner page shows, bit for bit.
std::vector<u32> TunerBits(OstrelGame* g)
{
    // A tuner setting missing from this list could change without the comparison noticing. The 38
    // entries match the rows the page test below expects: 5 for shape, 12 for colour, 11 for
    // lighting and 10 for camera. A new slider row needs its variable added here.
    const f32 values[] = {g->FOV,          g->Overscan,     g->Barrel,        g->PixelAspectRatio, g->PixelSharpness,
                          g->ScanOpacity,  g->ScanBright,   g->NTSC,          g->NTSCBlend,        g->Sharp,
                          g->Pers,         g->Bleed,        g->NTSCLUTBlend,  g->Tint,             g->IScalar,
                          g->QScalar,      g->Sat,          g->LightPosX,     g->LightPosY,        g->DiffuseLight,
                          g->SpecularLight, g->SpecularPower, g->FresnelLight, g->BorderBrightness, g->Dim,
                          g->Refl,         g->Bloom,        g->BloomPower,    g->FilmicFOV,        g->ChrAbbSpread,
                          g->ChrAbbColor,  g->ShakyCam,     g->ShakyCamRoll,  g->ShakyCamFOV,      g->ShakyCamPower,
                          g->ShakyCamSpeed, g->GrainIntensity, g->CameraEffects};
    std::vector<u32> out;
    for (f32 v : values)
    {
        // Comparing bits is stricter than comparing floats: a value that went from 0 to -0 would
        // still be equal as a float, but differs here. An unchanged NaN also compares equal, which
        // it would not as a float.
        u32 bits = 0;
        std::memcpy(&bits, &v, 4);
        out.push_back(bits);
    }
    return out;
}
} // namespace

TEST_F(GameOptionMenusTest, OptionsListsTheGamesEntriesAndOpensTheGamesPages)
{
    // The page comes from the factory on the engine's game pointer, so the cast below shows that
    // the game's own options menu is what the engine gets.
    Open(game->CreateOptionsMenu());
    ZMenu* options = Top();
    ASSERT_NE(dynamic_cast<OstrelOptionsMenu*>(options), nullptr);
    const char* names[] = {"Game", "CRT", "Video", "Audio", "Controls", "Language", "Credits", "Back"};
    // The column starts at 188 and steps by 56, so the last entry, Back, is at 188 + 7 * 56 = 580.
    const f32 ys[] = {188, 244, 300, 356, 412, 468, 524, 580};
    // An assert and not an expect, because the loop below indexes eight elements.
    ASSERT_EQ(options->elements.Count(), 8u);
    for (u32 i = 0; i < 8; ++i)
    {
        EXPECT_EQ(NameOf(options->elements[i]), names[i]);
        EXPECT_FLOAT_EQ(options->elements[i]->anchor.y, ys[i]) << names[i];
    }
    EXPECT_EQ(options->elements[1]->text.GetText(), Game("OptionsMenu", "CRT"));
    EXPECT_EQ(options->elements[6]->text.GetText(), Game("OptionsMenu", "Credits"));

    // Each entry opens a page of the game's kind; CRT and Credits are made
    // new on every visit.
    struct Case
    {
        const char* entry;
        // Lambdas without captures convert to this plain function pointer, so one table can hold a
        // different cast for each entry.
        bool (*isGamePage)(ZMenu*);
    } cases[] = {
        {"Game", [](ZMenu* m) { return dynamic_cast<OstrelGameOptionsMenu*>(m) != nullptr; }},
        {"Audio", [](ZMenu* m) { return dynamic_cast<OstrelAudioMenu*>(m) != nullptr; }},
        {"CRT", [](ZMenu* m) { return dynamic_cast<OstrelCRTMenu*>(m) != nullptr; }},
        {"Credits", [](ZMenu* m) { return dynamic_cast<CreditsMenu*>(m) != nullptr; }},
    };
    for (const Case& c : cases)
    {
        std::vector<ZMenu*> seen;
        // Two visits show that an entry still works after its page has been opened and left once.
        for (int visit = 0; visit < 2; ++visit)
        {
            Accept(c.entry);
            ASSERT_TRUE(c.isGamePage(Top())) << c.entry;
            seen.push_back(Top());
            Send(kMenuEventBack);
            // Back must uncover the very same options object, not a rebuilt one; the next visit
            // looks for its entry on that menu.
            ASSERT_EQ(Top(), options) << c.entry;
        }
        EXPECT_EQ(menus->stack.Count(), 1u);
        (void)seen;
    }
}

TEST_F(GameOptionMenusTest, TelevisionMenuRowsFollowDeveloperMode)
{
    struct Case
    {
        bool devMode;
        std::vector<std::string> names;
        // Rows are 64 apart and end with Reset at 448 in both modes. The extra camera row
        // therefore pushes the top up, from 192 to 128, instead of pushing the bottom down. The
        // first element is the unnamed one at 640.
        std::vector<f32> ys;
    } cases[] = {
        {false,
         {"", "SpinnerButton_CRT_SIM", "TunerButton_Shape", "TunerButton_Color", "TunerButton_Lighting", "ResetButton"},
         {640, 192, 256, 320, 384, 448}},
        {true,
         {"", "SpinnerButton_CRT_SIM", "TunerButton_Shape", "TunerButton_Color", "TunerButton_Lighting",
          "TunerButton_Camera", "ResetButton"},
         {640, 128, 192, 256, 320, 384, 448}},
    };
    for (const Case& c : cases)
    {
        // Developer mode has to be set before the menu is made: the constructor lays out the rows,
        // and this menu is neither opened nor rebuilt before its elements are counted.
        ostrel->DevMode = c.devMode;
        OstrelCRTMenu menu;
        ASSERT_EQ(menu.elements.Count(), c.names.size()) << c.devMode;
        for (u32 i = 0; i < menu.elements.Count(); ++i)
        {
            EXPECT_EQ(NameOf(menu.elements[i]), c.names[i]) << c.devMode;
            EXPECT_FLOAT_EQ(menu.elements[i]->anchor.y, c.ys[i]) << c.names[i];
        }
        EXPECT_EQ(menu.underlays.Count(), 2u);
        EXPECT_TRUE(menu.handlesBack);
        // Without developer mode there is no camera row and the pointer stays null, so code that
        // uses cameraButton must check it or know the mode.
        EXPECT_EQ(menu.cameraButton != nullptr, c.devMode);
    }
}

TEST_F(GameOptionMenusTest, TheSimulationSwitchEnablesAndDisablesRowsAtOnce)
{
    // Developer mode is needed for the camera row to exist; the loop over the three buttons below
    // calls through cameraButton without a null check.
    ostrel->DevMode = true;
    ostrel->CRTSim = true;
    Open(new OstrelCRTMenu());
    OstrelCRTMenu* crt = dynamic_cast<OstrelCRTMenu*>(Top());
    ASSERT_NE(crt, nullptr);
    EXPECT_EQ(crt->selected, 0);
    const std::string on = "< " + Game("GameOptions", "CRTSim") + ": " + Game("GameOptions", "On") + " >";
    const std::string off = "< " + Game("GameOptions", "CRTSim") + ": " + Game("GameOptions", "Off") + " >";
    EXPECT_EQ(crt->elements[1]->text.GetText(), on);
    struct Step
    {
        i32 event;
        // Both directions flip the switch, whichever way it stood. From on, the four presses give
        // off, on, off, on, so each direction is tried from both states.
        bool simAfter;
    } steps[] = {{kMenuEventLeft, false}, {kMenuEventLeft, true}, {kMenuEventRight, false}, {kMenuEventRight, true}};
    for (const Step& s : steps)
    {
        ASSERT_TRUE(Select("SpinnerButton_CRT_SIM"));
        menus->PostEvent(s.event);
        EXPECT_EQ(ostrel->CRTSim, s.simAfter);
        // The menu keeps its own copy of the switch in crtSim; it has to change in the same press
        // as the game's setting, or the rows and the setting would disagree.
        EXPECT_EQ(crt->crtSim, s.simAfter);
        EXPECT_EQ(NameOf(crt->GetSelectedElement()), "SpinnerButton_CRT_SIM") << "the switch keeps the selection";
        EXPECT_EQ(crt->elements[1]->text.GetText(), s.simAfter ? on : off);
        EXPECT_TRUE(crt->shapeButton->IsSelectable());
        EXPECT_TRUE(crt->resetButton->IsSelectable());
        // Only these three depend on the simulation. Shape and Reset, checked above, stay
        // selectable in both states.
        for (ZMenuElement* e : {crt->colorButton, crt->lightingButton, crt->cameraButton})
            EXPECT_EQ(e->IsSelectable(), s.simAfter) << NameOf(e);
    }
    // Off: moving down from the switch skips to Reset past the disabled rows
    // ... after Shape.
    ASSERT_TRUE(Select("SpinnerButton_CRT_SIM"));
    // The loop ended with the simulation on, so this one press turns it off. The two downs then go
    // to Shape and from there straight to Reset, over the colour, lighting and camera rows.
    menus->PostEvent(kMenuEventLeft);
    menus->PostEvent(kMenuEventDown);
    EXPECT_EQ(NameOf(crt->GetSelectedElement()), "TunerButton_Shape");
    menus->PostEvent(kMenuEventDown);
    EXPECT_EQ(NameOf(crt->GetSelectedElement()), "ResetButton");
}

TEST_F(GameOptionMenusTest, ResetAsksAndOnlyYesRestoresTheTelevision)
{
    struct Case
    {
        const char* answer; // element index in the question
        // Position of the answer among the question's elements. It is written straight into the
        // selection below, so the order Yes, No, Cancel is part of what is tested.
        u32 index;
        bool resets;
    } cases[] = {{"Yes", 0, true}, {"No", 1, false}, {"Cancel", 2, false}};
    for (const Case& c : cases)
    {
        // Each answer starts from an empty menu stack; the frames run after the close let it
        // finish before the next menu opens.
        menus->CloseAll(0);
        Run();
        // All of these are moved off the values checked below, so a reset shows in each of them.
        // The switch is turned off as well, to show afterwards that Yes leaves it alone.
        ostrel->CRTSim = false;
        ostrel->FOV = 40.0f;
        ostrel->Overscan = 1.5f;
        ostrel->Tint = 5.5f;
        ostrel->LightPosX = -3.0f;
        Open(new OstrelCRTMenu());
        OstrelCRTMenu* crt = dynamic_cast<OstrelCRTMenu*>(Top());
        Accept("ResetButton");
        CRTResetConfirmation* question = dynamic_cast<CRTResetConfirmation*>(Top());
        ASSERT_NE(question, nullptr) << c.answer;
        EXPECT_EQ(question->message->text.GetText(), Lines(Game("OstrelCRTMenu", "ConfirmReset")))
            << "the question's lines are broken where its text says";
        // Starts at a half so that the 0 can only come from AdjustFade: the question, like the
        // menu under it, leaves the picture undimmed while the player decides.
        f32 fade = 0.5f;
        question->AdjustFade(&fade);
        EXPECT_EQ(fade, 0.0f);
        question->selected = static_cast<i32>(c.index);
        Send(kMenuEventAccept);
        EXPECT_EQ(Top(), crt) << c.answer;
        // Compares two truths: for Yes the setting must equal its default, for No and Cancel it
        // must not. With No, 40 == 15 is false and resets is false, so the check passes.
        EXPECT_EQ(ostrel->FOV == 15.0f, c.resets) << c.answer;
        EXPECT_EQ(ostrel->Overscan == 0.98f, c.resets) << c.answer;
        // Tint's default is not a round decimal, so it is matched within a small tolerance, while
        // the others are compared exactly.
        EXPECT_EQ(std::fabs(ostrel->Tint - 5.1831856f) < 1e-5f, c.resets) << c.answer;
        EXPECT_EQ(ostrel->LightPosX == 5.0f, c.resets) << c.answer;
        EXPECT_FALSE(ostrel->CRTSim) << "the switch is not reset";
    }
}

TEST_F(GameOptionMenusTest, TelevisionMenuHoldsThePictureUndimmedAndShowsTheTuner)
{
    // The tuner's drawables as the set-up enters them.
    ZRenderer* renderer = ZRenderer::GetInstance();
    // The test owns the two quads and the renderer's groups get only raw pointers. That is why
    // both are taken out of their groups at the end, before the unique_ptrs destroy them.
    std::unique_ptr<ZDrawable> back(ZCreateScreenQuad());
    std::unique_ptr<ZDrawable> ball(ZCreateScreenQuad());
    // Both start hidden, so that a later enabled flag must have been set by the menus. The menu is
    // handed neither quad; the group names are the link between them.
    back->enabled = false;
    ball->enabled = false;
    renderer->GetOrCreateGroup(ZHashedString("Tuner Back Group"))->AddDrawable(back.get());
    renderer->GetOrCreateGroup(ZHashedString("Tuner Ball Group"))->AddDrawable(ball.get());

    // The menu is opened directly on the manager and the frames are stepped by hand, because the
    // checks need to look in the middle of the fade.
    menus->OpenMenu(new OstrelCRTMenu());
    EXPECT_FALSE(back->enabled || ball->enabled) << "hidden behind the menu's own entries";
    // Fading in after an opening: 1 - the manager's fade.
    Run(1, 0.1f);
    // Guards the next check: if the fade had already finished in that one short frame, the formula
    // would not be tested part of the way through.
    ASSERT_EQ(menus->state, ZMenuMgr::kFadingIn);
    EXPECT_NEAR(menus->GetTopMenuFade(), 1.0f - menus->fade, 1e-6f);
    Run();
    EXPECT_EQ(menus->GetTopMenuFade(), 0.0f) << "shown";
    EXPECT_FALSE(back->enabled || ball->enabled);
    // A tuner page above: shown beside its rows, picture undimmed; hidden
    // again back on the menu and under the reset question.
    Accept("TunerButton_Shape");
    EXPECT_NE(dynamic_cast<CRTShapeMenu*>(Top()), nullptr);
    EXPECT_EQ(menus->GetTopMenuFade(), 0.0f);
    // Both parts must be on together here, whereas the hidden checks use an or, so that one part
    // left on by itself fails them.
    EXPECT_TRUE(back->enabled && ball->enabled);
    Send(kMenuEventBack);
    EXPECT_FALSE(back->enabled || ball->enabled);
    Accept("ResetButton");
    EXPECT_FALSE(back->enabled || ball->enabled);
    Send(kMenuEventBack);
    // Closing: the dimming comes back as the menu fades out.
    menus->CloseMenu();
    // Two short frames are meant to land inside the fade out; the assert on the state stops the
    // test if they do not.
    Run(2, 0.1f);
    ASSERT_EQ(menus->state, ZMenuMgr::kFadingOut);
    EXPECT_NEAR(menus->GetTopMenuFade(), 1.0f - menus->fade, 1e-6f);
    Run();
    EXPECT_EQ(menus->stack.Count(), 0u);
    EXPECT_FALSE(back->enabled || ball->enabled) << "hidden with the menu";
    // Must come before the end of the test, where the quads are freed; otherwise the groups would
    // keep pointers to dead drawables.
    renderer->RemoveFromGroup(ZHashedString("Tuner Back Group"), back.get());
    renderer->RemoveFromGroup(ZHashedString("Tuner Ball Group"), ball.get());
}

TEST_F(GameOptionMenusTest, TunerPagesBuildTheirRowsWithoutWriting)
{
    ostrel->CRTSim = true;
    struct Case
    {
        // The lambdas below name their return type because each makes a different page class;
        // without it they would not convert to this one pointer type.
        CRTTunerPage* (*make)();
        // Two fixed elements, Back at 0 and the help text at 1, then three per row. Five shape
        // rows give 2 + 3 * 5 = 17 and twelve colour rows give 38.
        u32 elements;
        const char* firstRow;
        const char* lastRow;
    } cases[] = {
        {[]() -> CRTTunerPage* { return new CRTShapeMenu(); }, 17, "FOV", "PixelSharpness"},
        {[]() -> CRTTunerPage* { return new CRTColorMenu(); }, 38, "ScanOpacity", "Sat"},
        {[]() -> CRTTunerPage* { return new CRTLightingMenu(); }, 35, "LightPosX", "BloomPower"},
        {[]() -> CRTTunerPage* { return new CRTCameraMenu(); }, 32, "FilmicFOV", "CameraEffects"},
    };
    for (const Case& c : cases)
    {
        // Taken before the page is made, so that a write in the constructor, in Build, on opening
        // or on closing shows up in the comparison at the end.
        const std::vector<u32> before = TunerBits(ostrel);
        CRTTunerPage* page = c.make();
        page->Build();
        EXPECT_EQ(page->elements.Count(), c.elements) << c.firstRow;
        EXPECT_EQ(page->underlays.Count(), 1u);
        const u32 rows = (c.elements - 2) / 3;
        EXPECT_EQ(VariableOf(page->RowSlider(0)), c.firstRow);
        EXPECT_EQ(VariableOf(page->RowSlider(rows - 1)), c.lastRow);
        EXPECT_EQ(page->RowSlider(0)->labelText.GetText(), Game("CRTTunerMenu", c.firstRow));
        EXPECT_EQ(page->RowSlider(0)->descriptionText.GetText(),
                  Lines(Game("CRTTunerMenu", (std::string(c.firstRow) + "Desc").c_str())));
        // Rows are 28 apart from 64 down; the twelve rows of the colour page end at 64 + 11 * 28 =
        // 372.
        for (u32 r = 0; r < rows; ++r)
            EXPECT_FLOAT_EQ(page->RowSlider(r)->anchor.y, 64.0f + 28.0f * static_cast<f32>(r));
        f32 fade = 1.0f;
        page->AdjustFade(&fade);
        EXPECT_EQ(fade, 0.0f);

        // Opened and closed again without a move: every value bit for bit.
        Open(page);
        // The page opens on Back, which is why the help text is still blank: three lines of one
        // space each.
        EXPECT_EQ(page->selected, 0);
        EXPECT_EQ(menus->GetTopMenuFade(), 0.0f);
        EXPECT_EQ(std::string(page->elements[1]->text.GetText()), " \n \n ") << "help blank until a row is chosen";
        // Accept takes the page off the stack, so the checks after it look only at the manager and
        // the settings and no longer at the page.
        Send(kMenuEventAccept);
        EXPECT_EQ(menus->stack.Count(), 0u) << "accept on Back closes";
        EXPECT_EQ(TunerBits(ostrel), before) << c.firstRow;
    }
}

TEST_F(GameOptionMenusTest, TheFirstPressWritesTheShownTextAndThreeDecimalRows)
{
    ostrel->CRTSim = true;
    CRTColorMenu* color = new CRTColorMenu();
    color->Build();
    Open(color);
    ZMenuSpinner* tint = color->RowSlider(8);
    ASSERT_EQ(VariableOf(tint), "Tint");
    // The setting still holds about 5.1831856 at this point; only the label is rounded. The first
    // press is what replaces it with a two-decimal value.
    EXPECT_EQ(std::string(tint->valueLabel->text.GetText()), "5.18");
    // A row's slider is the third of its three elements, so row r sits at 4 + 3 * r; for Tint that
    // is 28.
    color->selected = 4 + 3 * 8;
    // Setting the index by hand bypasses the manager's navigation, so the page is told to refresh;
    // this is what fills in the help text checked below.
    color->RefreshSelectedElement();
    menus->PostEvent(kMenuEventRight);
    const std::string shown = tint->valueLabel->text.GetText();
    EXPECT_NE(shown, "5.18");
    // Exact equality is intended: the setting must be the very float that the label reads back as.
    // A step added to the unrounded 5.1831856 would fail here.
    EXPECT_EQ(ostrel->Tint, std::stof(shown)) << "the stored value is the shown text";
    const std::string help = tint->descriptionText.GetText();
    EXPECT_EQ(color->elements[1]->text.GetText(), help) << "selecting shows the help";
    // Back keeps the last help text.
    color->selected = 0;
    color->RefreshSelectedElement();
    EXPECT_EQ(color->elements[1]->text.GetText(), help);

    struct Case
    {
        CRTTunerPage* page;
        u32 row;
        const char* shown;
    };
    // These two pages are only built, never opened: the labels must already show the settings
    // after Build, without the menu manager.
    CRTShapeMenu shape;
    shape.Build();
    CRTCameraMenu camera;
    camera.Build();
    // Small settings need the third decimal: 0.015 could not be told from its neighbours with two.
    // The pixel shape and the film field of view keep two.
    const Case cases[] = {{&shape, 1, "0.980"}, {&camera, 1, "0.015"}, {&shape, 3, "1.14"}, {&camera, 0, "24.00"}};
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.page->RowSlider(c.row)->valueLabel->text.GetText()), c.shown);
}

// Every row of the tuner pages, and the element test page's field of view,
// pressed to both ends: its setting stays inside the range (the Tint row's
// left end, which "%.2f" would show as 4.68, below the range's 4.6831856,
// writes 4.69), the row's text shows the value the setting holds, and no
// press logs a line about a setting.
TEST_F(GameOptionMenusTest, PressesToBothEndsKeepEveryRowInsideItsRangeAsShown)
{
    ostrel->CRTSim = true;
    // The fixture turns logging off. It has to be on here, or the count of log lines at the end
    // would stay the same whatever the presses did.
    ostrel->DoLogging = true;
    // Only the difference counts, so lines logged before this point do no harm.
    const size_t settingLines = CountInLog("The setting ");
    // Checks the slider's setting after a press.
    const auto check = [](ZMenuSpinner* slider, const char* where) {
        // The value and its limits are read from the config variable behind the slider, not from
        // the slider, so what is tested is what the game would use. A failed assert in here leaves
        // only the lambda, and the presses go on.
        const ZConfigVar* var = ZConfigVars::FindOrAddVar(slider->section, slider->name);
        const f32 value = var->GetCurrent().GetFloat();
        ASSERT_GE(value, var->minimum.GetFloat()) << where;
        ASSERT_LE(value, var->maximum.GetFloat()) << where;
        // The label is parsed and compared exactly, so rounding that goes only into the label, and
        // not into the setting, is caught at each press.
        ASSERT_EQ(std::stof(slider->valueLabel->text.GetText()), value)
            << where << " shows " << slider->valueLabel->text.GetText();
    };
    CRTTunerPage* (*const pages[])() = {
        []() -> CRTTunerPage* { return new CRTShapeMenu(); },
        []() -> CRTTunerPage* { return new CRTColorMenu(); },
        []() -> CRTTunerPage* { return new CRTLightingMenu(); },
        []() -> CRTTunerPage* { return new CRTCameraMenu(); },
    };
    for (auto make : pages)
    {
        CRTTunerPage* page = make();
        page->Build();
        Open(page);
        // The inverse of the element count: without Back and the help text, three elements make a
        // row.
        const u32 rows = (page->elements.Count() - 2) / 3;
        for (u32 r = 0; r < rows; ++r)
        {
            ZMenuSpinner* slider = page->RowSlider(r);
            const std::string name = VariableOf(slider);
            page->selected = static_cast<i32>(4 + 3 * r);
            page->RefreshSelectedElement();
            for (i32 event : {kMenuEventLeft, kMenuEventRight})
            {
                // The count is generous on purpose: once a row has reached its end, the remaining
                // presses push against the limit. The right presses start from the left end and so
                // cross the range.
                for (int press = 0; press < 120; ++press)
                {
                    menus->PostEvent(event);
                    check(slider, name.c_str());
                }
                if (name == "Tint")
                {
                    // Rounding must go inwards at the ends. The nearest two-decimal value to
                    // 4.6831856 is 4.68, which is outside the range, so the row has to stop one
                    // hundredth higher.
                    EXPECT_EQ(ostrel->Tint, event == kMenuEventLeft ? 4.69f : 5.68f);
                }
            }
        }
        menus->CloseAll(0);
        Run();
    }

    // The element test page's slider on the field of view, at its left end.
    ZTextEntryMenu* test = dynamic_cast<ZTextEntryMenu*>(ostrel->CreateTextEntryMenu(false));
    ASSERT_NE(test, nullptr);
    Open(test);
    // The slider's place on this page is found by searching, since the 4 + 3 * r layout belongs to
    // the tuner pages.
    for (u32 i = 0; i < test->elements.Count(); ++i)
        if (test->elements[i] == test->slider)
            test->selected = static_cast<i32>(i);
    for (int press = 0; press < 60; ++press)
    {
        menus->PostEvent(kMenuEventLeft);
        check(test->slider, "FOV");
    }
    EXPECT_EQ(ostrel->FOV, 1.0f);
    // This slider shows whole numbers, "1" and not "1.00", so the check that text and setting
    // agree also covers a second number format.
    EXPECT_STREQ(test->slider->valueLabel->text.GetText(), "1");
    menus->CloseAll(0);
    Run();

    EXPECT_EQ(CountInLog("The setting "), settingLines) << "a press logged a line about a setting";
    ostrel->DoLogging = false;
}

TEST_F(GameOptionMenusTest, DetentsCatchAPressLandingShortOfThem)
{
    ostrel->CRTSim = true;
    // Pressing towards the detent from just beyond one press away stops on
    // it; the next press moves on past it.
    struct Case
    {
        // Picks the colour page when true and the shape page when false; the row number counts
        // within that page.
        bool color;
        u32 row;
        f32 start;
        i32 direction;
        // Where the first press must stop. From 0.06 a press to the left has to end on 0, and from
        // -0.12 a press to the right on -0.07.
        f32 detent;
    } cases[] = {
        {false, 2, 0.06f, -1, 0.0f},       // Barrel's extra detent at 0
        {false, 2, -0.12f, +1, -0.07f},    // Barrel's default
        {false, 3, 1.05f, -1, 1.0f},       // pixel shape at 1
        {true, 11, 1.1f, -1, 1.0f},        // saturation at 1
        {false, 1, 1.02f, -1, 0.98f},      // overscan's default
    };
    for (const Case& c : cases)
    {
        menus->CloseAll(0);
        Run();
        // The casts give both branches the same type, which the conditional operator needs, as
        // neither page class converts to the other.
        CRTTunerPage* page = c.color ? static_cast<CRTTunerPage*>(new CRTColorMenu())
                                     : static_cast<CRTTunerPage*>(new CRTShapeMenu());
        page->Build();
        Open(page);
        ZMenuSpinner* slider = page->RowSlider(c.row);
        // The start value is put in directly because the presses alone might never stop at exactly
        // this distance from the detent.
        slider->SetValue(c.start);
        page->selected = static_cast<i32>(4 + 3 * c.row);
        menus->PostEvent(c.direction < 0 ? kMenuEventLeft : kMenuEventRight);
        EXPECT_NEAR(slider->GetValue(), c.detent, 1e-4f) << VariableOf(slider) << " " << c.start;
        menus->PostEvent(c.direction < 0 ? kMenuEventLeft : kMenuEventRight);
        // This margin is ten times wider than the tolerance above, so a slider stuck on the detent
        // cannot pass both checks.
        EXPECT_GT(std::fabs(slider->GetValue() - c.detent), 1e-3f) << VariableOf(slider) << " moves on";
    }
}

TEST_F(GameOptionMenusTest, TunerNavigationAndTheShapePageWithoutSimulation)
{
    struct Case
    {
        bool sim;
        // Element indices, not rows: the shape page's five sliders are at 4, 7, 10, 13 and 16, and
        // Back is at 0. With the first three disabled, 13 is the topmost that can be chosen.
        i32 from;
        i32 event;
        i32 expected;
    } cases[] = {
        // From Back down to the top row, up to the bottom row; left and right
        // to the top selectable row.
        {true, 0, kMenuEventDown, 4},
        {true, 0, kMenuEventUp, 16},
        {true, 4, kMenuEventUp, 0},
        {true, 16, kMenuEventDown, 0},
        {true, 0, kMenuEventLeft, 4},
        {true, 0, kMenuEventRight, 4},
        // With the simulation off the first three rows cannot be chosen.
        {false, 0, kMenuEventDown, 13},
        {false, 13, kMenuEventUp, 0},
        {false, 0, kMenuEventRight, 13},
    };
    for (const Case& c : cases)
    {
        menus->CloseAll(0);
        Run();
        // Set before the page is made, so that its rows are built with the switch in this state.
        ostrel->CRTSim = c.sim;
        CRTShapeMenu* shape = new CRTShapeMenu();
        shape->Build();
        Open(shape);
        for (u32 r = 0; r < 3; ++r)
            EXPECT_EQ(shape->RowSlider(r)->IsSelectable(), c.sim);
        shape->selected = c.from;
        menus->PostEvent(c.event);
        EXPECT_EQ(shape->selected, c.expected) << c.sim << " " << c.from << " " << c.event;
    }
    // Back from any row closes the page; accept on a slider does not.
    ostrel->CRTSim = true;
    menus->CloseAll(0);
    Run();
    CRTShapeMenu* shape = new CRTShapeMenu();
    shape->Build();
    Open(shape);
    // Element 7 is the slider of the second row, a row in the middle of the page.
    shape->selected = 7;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), shape);
    Send(kMenuEventBack);
    EXPECT_EQ(menus->stack.Count(), 0u);
}

TEST_F(GameOptionMenusTest, GameOptionsAudioAndCredits)
{
    // Game options: the dialog switch, both ways, from the setting.
    const std::string label = Game("GameOptions", "DialogBoxes");
    for (bool opaque : {true, false})
    {
        menus->CloseAll(0);
        Run();
        // The setting is changed before the page is made, so the label checked below must come
        // from the setting and not from a fixed start.
        ostrel->OpaqueDialogBoxes = opaque;
        Open(game->CreateGameOptionsMenu());
        ZMenu* page = Top();
        ASSERT_EQ(page->elements.Count(), 2u);
        EXPECT_EQ(page->selected, 0);
        EXPECT_FLOAT_EQ(page->elements[0]->anchor.y, 640.0f);
        EXPECT_FLOAT_EQ(page->elements[1]->anchor.y, 384.0f);
        EXPECT_GE(page->underlays[0]->size.x, 960.0f);
        EXPECT_EQ(page->elements[1]->text.GetText(),
                  "< " + label + ": " + Game("GameOptions", opaque ? "DB_Black" : "DB_BackColor") + " >");
        page->selected = 1;
        Send(kMenuEventAccept);
        EXPECT_EQ(ostrel->OpaqueDialogBoxes, opaque) << "accept on the switch does nothing";
        // Either direction flips the switch, so the left and right presses together return it to
        // where it began. The selection must stay on the switch in between.
        for (i32 e : {kMenuEventLeft, kMenuEventRight})
        {
            const bool before = ostrel->OpaqueDialogBoxes;
            menus->PostEvent(e);
            EXPECT_NE(ostrel->OpaqueDialogBoxes, before);
            EXPECT_EQ(page->selected, 1);
        }
        Send(kMenuEventBack);
        EXPECT_EQ(menus->stack.Count(), 0u);
    }

    // Audio: the reverb switch from the setting, the engine's rows in their
    // places, a wide centred panel.
    for (bool reverb : {false, true})
    {
        menus->CloseAll(0);
        Run();
        ostrel->Reverb = reverb;
        Open(game->CreateAudioMenu());
        ZMenu* page = Top();
        // Back, the reverb switch and three volume rows of three elements: 2 + 3 * 3 = 11. The
        // sliders are therefore at 4, 7 and 10, as on the tuner pages.
        ASSERT_EQ(page->elements.Count(), 11u);
        EXPECT_EQ(NameOf(page->elements[1]), "Spinner_Reverb");
        EXPECT_EQ(page->elements[1]->text.GetText(), "< " + Game("AudioMenu", "Reverb") + ": " +
                                                         Game("AudioMenu", reverb ? "On" : "Off") + " >");
        const char* variables[] = {"MasterVolume", "MusicVolume", "SoundVolume"};
        const f32 ys[] = {256, 320, 384};
        for (u32 r = 0; r < 3; ++r)
        {
            EXPECT_EQ(VariableOf(page->elements[4 + 3 * r]), variables[r]);
            EXPECT_FLOAT_EQ(page->elements[4 + 3 * r]->anchor.y, ys[r]);
        }
        ASSERT_EQ(page->underlays.Count(), 1u);
        EXPECT_GE(page->underlays[0]->size.x, 960.0f);
        EXPECT_FLOAT_EQ(page->underlays[0]->anchor.x, 512.0f);
        page->selected = 1;
        menus->PostEvent(kMenuEventLeft);
        // Compared with the loop's value and not with the setting before the press, so it also
        // shows that accept and the page itself have not changed it.
        EXPECT_EQ(ostrel->Reverb, !reverb);
        menus->PostEvent(kMenuEventRight);
        EXPECT_EQ(ostrel->Reverb, reverb);
        Send(kMenuEventAccept);
        EXPECT_EQ(Top(), page);
        Send(kMenuEventBack);
        EXPECT_EQ(menus->stack.Count(), 0u);
    }

    // Credits: lines that cannot be chosen, in two groups, and Back.
    Open(new CreditsMenu());
    ZMenu* credits = Top();
    struct Line
    {
        // Lines are 33.6 apart, and the gap between the two groups is twice that: 129.6 + 67.2 =
        // 196.8. The second and later lines of a group are indented by 32.
        const char* key;
        f32 x;
        f32 y;
    } lines[] = {{"Back", 256, 672},      {"Line1A", 256, 96},    {"Line1B", 288, 129.6f},
                 {"Line2A", 256, 196.8f}, {"Line2B", 288, 230.4f}, {"Line2C", 288, 264}};
    ASSERT_EQ(credits->elements.Count(), 6u);
    for (u32 i = 0; i < 6; ++i)
    {
        EXPECT_EQ(credits->elements[i]->text.GetText(), Game("CreditsMenu", lines[i].key));
        // The block moves sideways as one, its indents kept.
        EXPECT_FLOAT_EQ(credits->elements[i]->anchor.x - credits->elements[0]->anchor.x, lines[i].x - 256.0f);
        EXPECT_NEAR(credits->elements[i]->anchor.y, lines[i].y, 1e-3f);
        // Back alone can be chosen, which is what keeps the selection at 0 when up and down are
        // pressed below.
        EXPECT_EQ(credits->elements[i]->IsSelectable(), i == 0);
    }
    // Two panels, one around the lines and one around Back, both centred on
    // the canvas and as wide as each other, each covering what it holds.
    ASSERT_EQ(credits->underlays.Count(), 2u);
    for (u32 k = 0; k < 2; ++k)
    {
        const ZMenuUnderlay* panel = credits->underlays[k];
        EXPECT_NEAR(panel->topLeft.x + panel->size.x / 2.0f, 512.0f, 1.0f) << k;
        // For the first panel this compares it with itself; it has meaning for the second, which
        // must be as wide although it holds only Back.
        EXPECT_FLOAT_EQ(panel->size.x, credits->underlays[0]->size.x) << k;
        EXPECT_GE(panel->topLeft.x, 0.0f) << k;
        EXPECT_LE(panel->topLeft.x + panel->size.x, 1024.0f) << k;
        // Panel 0 must cover the text lines, elements 1 to 5, and panel 1 only element 0, so the
        // bounds of this loop depend on k.
        for (u32 i = k == 0 ? 1 : 0; i < (k == 0 ? 6u : 1u); ++i)
        {
            const ZMenuElement* e = credits->elements[i];
            EXPECT_LE(panel->topLeft.x, e->topLeft.x) << i;
            EXPECT_GE(panel->topLeft.x + panel->size.x, e->topLeft.x + e->size.x) << i;
            EXPECT_LE(panel->topLeft.y, e->topLeft.y) << i;
            EXPECT_GE(panel->topLeft.y + panel->size.y, e->topLeft.y + e->size.y) << i;
        }
    }
    for (i32 e : {kMenuEventDown, kMenuEventUp})
    {
        menus->PostEvent(e);
        EXPECT_EQ(credits->selected, 0);
    }
    Send(kMenuEventAccept);
    EXPECT_EQ(menus->stack.Count(), 0u);
}
