/*
 * Offers the simulation switch, the ways into the tuner pages and the reset. crtSim is the menu's
 * own copy of the game's setting: the constructor reads it, ToggleCRTSim writes it back, and the
 * switch text and the selectable buttons are derived from it. Entries other than Back are matched
 * by name rather than index, because the camera button exists only in developer mode. A tuner page
 * is built first and then opened on top.
 */
#include "game/app/menus/OstrelCRTMenu.h"

#include "game/ZConfigVars.h"
#include "game/app/OstrelGame.h"
#include "game/app/menus/CRTTunerPages.h"
#include "game/app/menus/OstrelMenuText.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZShader.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZMenuMgr.h"

using namespace OstrelMenus;

namespace
{
const ZHashedString& SwitchName()
{
    static const ZHashedString name("SpinnerButton_CRT_SIM");
    return name;
}
} // namespace

OstrelCRTMenu::OstrelCRTMenu()
{
    OstrelGame* game = OstrelGame::GetExisting();
    // In developer mode the switch and the tuner buttons move up by one step of 64 to make room
    // for the camera button, which lands at 448 - 64 = 384. Reset stays at 448 either way.
    const f32 d = game && game->DevMode ? -64.0f : 0.0f;
    Add(this, new ZMenuElement(), Engine("GameOptionsMenu", "Back"), 512.0f, 640.0f, 1.0f);
    handlesBack = true;
    // Set before the switch is added, since SwitchText reads it.
    crtSim = game && game->CRTSim;
    ZMenuElement* spinner = Add(this, new ZMenuElement(), SwitchText(), 512.0f, 192.0f + d, 1.0f, kMenuAlignCentre,
                                SwitchName());
    spinner->kind = ZMenuElement::kHorizontalChoice;
    shapeButton = Add(this, new ZMenuElement(), Game("GameOptions", "CRTTuner_Shape"), 512.0f, 256.0f + d, 1.0f,
                      kMenuAlignCentre, ZHashedString("TunerButton_Shape"));
    colorButton = Add(this, new ZMenuElement(), Game("GameOptions", "CRTTuner_Color"), 512.0f, 320.0f + d, 1.0f,
                      kMenuAlignCentre, ZHashedString("TunerButton_Color"));
    lightingButton = Add(this, new ZMenuElement(), Game("GameOptions", "CRTTuner_Lighting"), 512.0f, 384.0f + d,
                         1.0f, kMenuAlignCentre, ZHashedString("TunerButton_Lighting"));
    if (game && game->DevMode)
        cameraButton = Add(this, new ZMenuElement(), Game("GameOptions", "CRTTuner_Camera"), 512.0f, 448.0f + d,
                           1.0f, kMenuAlignCentre, ZHashedString("TunerButton_Camera"));
    resetButton = Add(this, new ZMenuElement(), Game("GameOptions", "Reset"), 512.0f, 448.0f, 1.0f,
                      kMenuAlignCentre, ZHashedString("ResetButton"));
    // Lines narrow enough that the panel and their glows stay on screen.
    for (ZMenuElement* line : AllButFirst(this))
        ZFitMenuText(line, 1.0f, kMenuRowWidth);
    // One panel spans everything but Back, so this has to follow the last Add; Back gets its own.
    ZCentreUnderlay(AddUnderlayTo(AllButFirst(this), 80.0f, 64.0f));
    AddUnderlayTo(Only(elements[0]), 80.0f, 64.0f);
    UpdateEnabled();
}

OstrelCRTMenu::~OstrelCRTMenu()
{
    ShowTuner(false);
}

ZString OstrelCRTMenu::SwitchText() const
{
    return SpinnerText(Game("GameOptions", "CRTSim"), Game("GameOptions", crtSim ? "On" : "Off"));
}

// Leaves Shape and Reset open whatever the switch says; the camera button is null outside
// developer mode.
void OstrelCRTMenu::UpdateEnabled()
{
    shapeButton->selectable = true;
    resetButton->selectable = true;
    colorButton->selectable = crtSim;
    lightingButton->selectable = crtSim;
    if (cameraButton)
        cameraButton->selectable = crtSim;
}

void OstrelCRTMenu::ShowTuner(bool visible)
{
    // The destructor comes through here too, so a renderer that does not exist is accepted.
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!renderer)
        return;
    for (const char* name : {"Tuner Back Group", "Tuner Ball Group"})
        if (ZRenderGroup* group = renderer->FindGroup(ZHashedString(name)))
            for (ZDrawable* drawable : group->drawables)
                drawable->enabled = visible;
}

void OstrelCRTMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    static const ZHashedString kShape("TunerButton_Shape"), kColor("TunerButton_Color"),
        kLighting("TunerButton_Lighting"), kCamera("TunerButton_Camera"), kReset("ResetButton");
    const ZHashedString name = SelectedName(this);
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    switch (event->id)
    {
    case kMenuEventLeft:
    case kMenuEventRight:
        if (name == SwitchName())
            ToggleCRTSim();
        break;
    case kMenuEventAccept:
    {
        if (selected == 0)
        {
            menus->CloseMenu();
            break;
        }
        CRTTunerPage* page = nullptr;
        if (name == kShape)
            page = new CRTShapeMenu();
        else if (name == kColor)
            page = new CRTColorMenu();
        else if (name == kLighting)
            page = new CRTLightingMenu();
        else if (name == kCamera)
            page = new CRTCameraMenu();
        if (page)
        {
            // Build is virtual and fills the page, so it runs on the finished object and before
            // the manager is given it.
            page->Build();
            menus->OpenMenu(page);
        }
        else if (name == kReset)
        {
            CRTResetConfirmation* question = new CRTResetConfirmation();
            question->SetMessage(Game("OstrelCRTMenu", "ConfirmReset"));
            question->yesCallback = &OstrelCRTMenu::ResetCRTSettings;
            question->context = this;
            menus->OpenMenu(question);
        }
        break;
    }
    case kMenuEventBack: menus->CloseMenu(); break;
    default: break;
    }
}

void OstrelCRTMenu::ToggleCRTSim()
{
    ZMenuElement* element = GetSelectedElement();
    if (!element || element->GetName() != SwitchName())
        return;
    // The flag flips first because SwitchText and UpdateEnabled read it. The game's setting is
    // stored before OnCRTSimChanged, which is given no argument. The text is fitted again because
    // On and Off can differ in width.
    crtSim = !crtSim;
    element->text = SwitchText();
    ZFitMenuText(element, 1.0f, kMenuRowWidth);
    if (OstrelGame* game = OstrelGame::GetExisting())
    {
        game->CRTSim = crtSim;
        OstrelGame::OnCRTSimChanged();
    }
    UpdateEnabled();
}

void OstrelCRTMenu::ResetCRTSettings(void* menu)
{
    (void)menu;
    // The empty section is the top level. Together these calls cover the settings in the tuner
    // pages' tables; a row from another section would need its own reset here.
    ZConfigVars::ResetVar(ZHashedString(), ZHashedString("FOV"));
    ZConfigVars::ResetSection(ZHashedString("CRT"));
    ZConfigVars::ResetSection(ZHashedString("NTSC"));
    ZConfigVars::ResetSection(ZHashedString("Lighting"));
}

void OstrelCRTMenu::AdjustFade(f32* value)
{
    const ZMenuMgr* menus = ZMenuMgr::GetExisting();
    // At a fade of 0.25 during an opening or closing the value is 0.75. Leaving for a tuner page
    // or returning from one pairs state and direction the other way round and gives 0, so the
    // picture stays undimmed.
    if (menus && ((menus->state == ZMenuMgr::kFadingIn && menus->direction == ZMenuMgr::kForward) ||
                  (menus->state == ZMenuMgr::kFadingOut && menus->direction == ZMenuMgr::kBackward)))
        *value = 1.0f - menus->fade;
    else
        *value = 0.0f;
}
