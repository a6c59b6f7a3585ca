// Every menu page of the game, each opened on its own on the running game
// (the real game started headless), for the tests that look at every page:
// the layout test and the walk with the arrows and the pad's stick.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/app/OstrelGame.h"
#include "game/app/menus/CRTTunerPages.h"
#include "game/app/menus/CampaignMenu.h"
#include "game/app/menus/OstrelCRTMenu.h"
#include "game/app/menus/OstrelOptionMenus.h"
#include "game/app/menus/OstrelTitleMenu.h"
#include "game/world/DemoIdleMenu.h"
#include "input/ZControlMap.h"
#include "render/ZFont.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZLocMgr.h"
#include "ui/ZMenuMgr.h"

namespace menu_pages
{
// One entry of the list: a label and the action that brings the page up. A caller runs open, lets
// frames pass with RunMenus, works on the manager's top menu, then closes everything with CloseAll
// before the next entry, since all entries share one running game.
struct Page
{
    // Goes into the failure messages of the tests. The walk test also compares it with "capture"
    // to skip that page, so renaming that entry means changing the test too.
    const char* name;
    // May do more than open one menu: some entries change game fields, run frames or hold checks
    // of their own. A failed ASSERT inside leaves only this function, not the calling test.
    std::function<void(OstrelGame*)> open;
};

// Puts the menu on top of those already open; the reset question relies on this to lie over the
// CRT page.
inline void Open(ZMenu* menu)
{
    ZMenuMgr::GetInstance()->OpenMenu(menu);
}

// Builds a confirmation box with its text taken from the string table at file, section and key.
// The box is returned unopened, so the caller still has to pass it to Open.
inline ZConfirmationMenu* Question(OstrelGame* game, bool hasCancel, const char* file, const char* section, const char* key)
{
    // The cast is unchecked: it holds only as long as CreateConfirmationMenu returns a
    // ZConfirmationMenu.
    ZConfirmationMenu* box = static_cast<ZConfirmationMenu*>(game->CreateConfirmationMenu(hasCancel));
    box->SetMessage(
        ZLocMgr::GetInstance()->GetString(ZHashedString(file), ZHashedString(section), ZHashedString(key)));
    return box;
}

// Menu frames of a fixed length until the fades are over: the menus' own
// update and the end of each frame's text, without drawing.
inline void RunMenus(OstrelGame* game, int frames)
{
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    for (int i = 0; i < frames; ++i)
    {
        // Update takes the absolute time, so the clock itself must move on. The tests' usual 6
        // frames after opening make 1.8 seconds, and the 3 after closing 0.9.
        game->RealTime += 0.3f;
        game->FrameDelta = 0.3f;
        menus->Update(game->RealTime);
        // The layout test reads the menu font's queue after one more Update, so the texts of these
        // frames must not still be in it.
        game->GetMenuFont()->PostTick();
        game->GetDialogFont()->PostTick();
    }
}

// Builds the list anew at each call; nothing opens until an entry's open is called. Order matters
// where an entry leaves game state behind: the plain accessibility entry comes after the four
// modes and sets ColorBlindType back to 0 for the pages that follow.
inline std::vector<Page> Pages()
{
    return {
        {"title", [](OstrelGame*) { Open(new OstrelTitleMenu(false)); }},
        {"title-main", [](OstrelGame*) { Open(new OstrelTitleMenu(true)); }},
        {"campaigns", [](OstrelGame*) { Open(new CampaignMenu()); }},
        {"pause", [](OstrelGame* g) { Open(g->CreatePauseMenu()); }},
        {"options", [](OstrelGame* g) { Open(g->CreateOptionsMenu()); }},
        {"game-options", [](OstrelGame* g) { Open(g->CreateGameOptionsMenu()); }},
        {"crt", [](OstrelGame*) { Open(new OstrelCRTMenu()); }},
        {"crt-shape", [](OstrelGame*) { CRTTunerPage* p = new CRTShapeMenu(); p->Build(); Open(p); }},
        {"crt-color", [](OstrelGame*) { CRTTunerPage* p = new CRTColorMenu(); p->Build(); Open(p); }},
        {"crt-lighting", [](OstrelGame*) { CRTTunerPage* p = new CRTLightingMenu(); p->Build(); Open(p); }},
        {"crt-camera", [](OstrelGame*) { CRTTunerPage* p = new CRTCameraMenu(); p->Build(); Open(p); }},
        {"crt-reset", [](OstrelGame*) {
             // The page the question belongs to is opened first, so the question becomes the top
             // menu, the one the tests then examine.
             Open(new OstrelCRTMenu());
             CRTResetConfirmation* q = new CRTResetConfirmation();
             q->SetMessage(ZLocMgr::GetInstance()->GetString(ZHashedString("OstrelMenus"),
                                                            ZHashedString("OstrelCRTMenu"),
                                                            ZHashedString("ConfirmReset")));
             Open(q);
         }},
        {"video", [](OstrelGame* g) {
             // The widest display mode text: the default mode's.
             const bool windowed[3] = {g->Fullscreen, g->FullscreenWindowed, g->FullscreenWindowedStretch};
             g->Fullscreen = g->FullscreenWindowed = g->FullscreenWindowedStretch = true;
             Open(g->CreateVideoMenu());
             // Put back at once, before the caller runs its frames, so that only creating and
             // opening the page sees the forced flags.
             g->Fullscreen = windowed[0];
             g->FullscreenWindowed = windowed[1];
             g->FullscreenWindowedStretch = windowed[2];
         }},
        {"brightness", [](OstrelGame* g) { Open(g->CreateBrightnessMenu()); }},
        // Each mode's text beside the rows, the widest among them; the
        // default last.
        {"accessibility-protan", [](OstrelGame* g) { g->ColorBlindType = 1; Open(g->CreateAccessibilityMenu()); }},
        {"accessibility-deutan", [](OstrelGame* g) { g->ColorBlindType = 2; Open(g->CreateAccessibilityMenu()); }},
        {"accessibility-tritan", [](OstrelGame* g) { g->ColorBlindType = 3; Open(g->CreateAccessibilityMenu()); }},
        {"accessibility-mono", [](OstrelGame* g) { g->ColorBlindType = 4; Open(g->CreateAccessibilityMenu()); }},
        {"accessibility", [](OstrelGame* g) { g->ColorBlindType = 0; Open(g->CreateAccessibilityMenu()); }},
        {"audio", [](OstrelGame* g) { Open(g->CreateAudioMenu()); }},
        {"controls", [](OstrelGame* g) { Open(g->CreateControlsMenu()); }},
        {"bindings", [](OstrelGame* g) { Open(g->CreateControlGroupsMenu()); }},
        {"bindings-scrolled", [](OstrelGame* g) {
             // The last line of the longest list chosen: the list scrolls.
             ZControlGroupsMenu* page = static_cast<ZControlGroupsMenu*>(g->CreateControlGroupsMenu());
             Open(page);
             // Frames pass here, ahead of the caller's own, because the page's lines and elements
             // are read right below.
             RunMenus(g, 6);
             // Without more lines than rows there is nothing to scroll. The check also guards the
             // unsigned Count() - 2 below from wrapping round on a short list.
             ASSERT_GT(page->lines.Count(), static_cast<u32>(ZControlGroupsMenu::kVisibleRows));
             // The selection is an index into elements, not into lines, so the last line but one
             // is looked up by its pointer. With 20 lines that is lines[18], and one step down
             // must then choose lines[19].
             for (u32 i = 0; i < page->elements.Count(); ++i)
                 if (page->elements[i] == page->lines[page->lines.Count() - 2])
                     page->selected = static_cast<i32>(i);
             // The last step goes through the menu's own event handling instead of setting the
             // index, since the scrolling is what is under test.
             ZMenuMgr::GetInstance()->PostEvent(kMenuEventDown);
             EXPECT_EQ(page->GetSelectedElement(), page->lines[page->lines.Count() - 1]);
             EXPECT_LT(page->GetSelectedElement()->anchor.y, 768.0f) << "the chosen line is shown";
         }},
        {"bindings-menus", [](OstrelGame* g) {
             // The Menus group: more lines than the window, which cannot be
             // chosen; the arrow under the window brings up the last ones.
             ZControlGroupsMenu* page = static_cast<ZControlGroupsMenu*>(g->CreateControlGroupsMenu());
             Open(page);
             RunMenus(g, 6);
             ZControlMap* map = ZControlMap::GetInstance();
             // The group is found by its id, so its place in the control map does not matter. The
             // index is set directly, and Build then lays the lines out for the new group.
             for (u32 i = 0; i < map->GetGroupCount(); ++i)
                 if (map->GetGroupIdAt(static_cast<i32>(i)) == ZHashedString("Menus"))
                     page->selectedGroup = static_cast<i32>(i);
             page->Build(false);
             // Also a precondition of the click below, which is aimed at the arrow's anchor.
             ASSERT_LT(page->scrollDown->anchor.y, 768.0f) << "the arrow under the window shows";
             // Every line at 60 % of its size at least: the widest is cut.
             for (const ZMenuElement* line : page->lines)
                 EXPECT_GE(line->textScale, 0.6f * 0.5f * ZMenuFontScale() - 1e-5f) << line->text.GetText();
             ZMenuMgr* menus = ZMenuMgr::GetInstance();
             // Pointer events take window pixels, while anchors are in canvas units: the same
             // mapping as the layout test's ToWindow. With a scale of 1.28 and no offset, an
             // anchor at 640 lies at pixel 500.
             const f32 x = page->scrollDown->anchor.x / g->CanvasScaleX - g->CanvasOffsetX;
             const f32 y = page->scrollDown->anchor.y / g->CanvasScaleY - g->CanvasOffsetY;
             // A press and its release at the same point make one click. No frame runs before the
             // check that follows, so the list has to scroll while the events are handled.
             menus->PostPointerEvent(x, y, 0.0f, 0.0f, true, false, false);
             menus->PostPointerEvent(x, y, 0.0f, 0.0f, false, false, true);
             EXPECT_LT(page->lines[page->lines.Count() - 1]->anchor.y, 768.0f) << "the last line shows";
         }},
        {"capture", [](OstrelGame* g) {
             // The first control of the first group stands for them all. The opened page takes the
             // next input as the new binding, so nothing should be pressed on it.
             ZControlMap* map = ZControlMap::GetInstance();
             const ZHashedString group = map->GetGroupIdAt(0);
             Open(g->CreateBindingsMenu(group, map->GetControlIdAt(group, 0)));
         }},
        {"mouse", [](OstrelGame* g) { Open(g->CreateMouseMenu()); }},
        {"joysticks", [](OstrelGame* g) { Open(g->CreateJoysticksMenu()); }},
        {"language", [](OstrelGame* g) { Open(g->CreateLanguageMenu()); }},
        {"language-help", [](OstrelGame*) { Open(new ZLanguageHelpMenu()); }},
        {"credits", [](OstrelGame*) { Open(new CreditsMenu()); }},
        {"text-entry", [](OstrelGame* g) { Open(g->CreateTextEntryMenu(true)); }},
        {"demo-idle", [](OstrelGame*) { Open(new DemoIdleMenu(false, 0.0f)); }},
        {"q-exit", [](OstrelGame* g) { Open(Question(g, false, "OstrelMenus", "OstrelTitleMenu", "ConfirmExit")); }},
        {"q-new-game",
         [](OstrelGame* g) { Open(Question(g, false, "OstrelMenus", "OstrelTitleMenu", "ConfirmNewGame")); }},
        {"q-title", [](OstrelGame* g) { Open(Question(g, false, "Menus", "PauseMenu", "ConfirmReset")); }},
        {"q-reset-controls",
         [](OstrelGame* g) { Open(Question(g, false, "Menus", "ControlGroupsMenu", "ConfirmResetControls")); }},
        {"q-clear-controls",
         [](OstrelGame* g) { Open(Question(g, false, "Menus", "ControlGroupsMenu", "ConfirmClearControls")); }},
        {"q-video", [](OstrelGame* g) { Open(Question(g, true, "Menus", "VideoMenu", "ConfirmChanges")); }},
    };
}

} // namespace menu_pages
