#include "game/app/menus/OstrelTitleMenu.h"

#include <algorithm>
#include <cmath>

#include "components/ZRenderableComponent.h"
#include "core/ZLog.h"
#include "core/ZMath.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZSaveData.h"
#include "audio/ZAudioMgr.h"
#include "game/app/OstrelGame.h"
#include "game/app/menus/CampaignMenu.h"
#include "game/app/menus/OstrelMenuText.h"
#include "game/app/menus/TitleServices.h"
#include "input/ZControlMap.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZFont.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZMenuMgr.h"
#include "ui/ZUIShaders.h"

using namespace OstrelMenus;

namespace
{
constexpr const char* kSection = "OstrelTitleMenu";

bool GameInProgress(const OstrelGame* game)
{
    return game && game->GetPlayer() != nullptr;
}

bool Demo(const OstrelGame* game)
{
    return game && game->DemoMode;
}

ZString Title(const char* key)
{
    return Game(kSection, key);
}

// How far a panel must rise from its place (it stands `lifted` above it
// now) for its bottom to end the gap above the box, when it stands across
// the box's columns; 0 when it need not.
f32 LiftClearOf(const ZMenuUnderlay* panel, f32 lifted, const ZVector2& min, const ZVector2& max, f32 gap)
{
    const f32 left = panel->topLeft.x;
    const f32 right = panel->topLeft.x + panel->size.x;
    // The gap counts sideways too: with a gap of 8, a panel ending at 100 need not rise for a box
    // starting at 108.
    if (right <= min.x - gap || left >= max.x + gap)
        return 0.0f;
    // Adding the present lift back gives the bottom at rest, so the result is a total lift and
    // repeated calls do not add up. A top of 500 lifted by 20 and a height of 200 rest at 720; a
    // box top of 700 with gap 8 asks for 28.
    return std::max(0.0f, panel->topLeft.y + lifted + panel->size.y - (min.y - gap));
}

// Moves the elements and the panel up by the units.
void MoveUp(const ZArray<ZMenuElement*>& elements, ZMenuUnderlay* panel, f32 by)
{
    for (ZMenuElement* element : elements)
    {
        // y grows downwards, so a negative amount lowers the element.
        element->anchor.y -= by;
        element->RefreshLayout();
    }
    if (panel)
    {
        panel->anchor.y -= by;
        panel->RefreshLayout();
    }
}
} // namespace

OstrelTitleMenu::OstrelTitleMenu(bool skipPressStart)
{
    handlesBack = true;
    OstrelGame* game = OstrelGame::GetExisting();

    logo = CreateEntity<ZEntity>(ZHashedString("Logo.zdd").GetValue(), ZHandle(), 0xFFFFFFFFu);
    if (logo)
    {
        if (ZSpatialComponent* spatial = logo->GetComponent<ZSpatialComponent>())
        {
            spatial->Current.Position.x = 128.0f;
            spatial->Current.Position.y = 48.0f;
            // Called once the new position is set, so that no history from before the move
            // remains.
            spatial->ResetTransformHistory();
        }
        // Stays hidden until the event that makes this menu the top one shows it.
        ShowLogo(false);
        if (game)
            game->StopBackgroundMusic();
    }

    thumbnail = ZCreateScreenQuad();
    thumbnail->shader = TitleServices::CreateThumbnailShader();
    // Tick switches the quad on while Continue is selected.
    thumbnail->enabled = false;
    if (game)
    {
        ZHashedString groupName;
        game->GetTitleScreenGroupName(groupName);
        if (ZRenderer* renderer = ZRenderer::GetExisting())
            if (ZRenderGroup* group = renderer->FindGroup(groupName))
                group->AddDrawable(thumbnail);
    }

    // Both pages show the copyright line, also when the title opens on the
    // main page (a return from the game).
    copyrightText = Title("Copyright");
    pressStartShown = !skipPressStart;
    if (skipPressStart)
        BuildMainPage(false);
    else
    {
        BuildPressStartPage();
        // Comes after the page is built, since it returns early without pressStartElement.
        RefreshPressStartText(false);
        screenFade = kScreenFadeSeconds;
    }
}

OstrelTitleMenu::~OstrelTitleMenu()
{
    // The audio and texture managers may already be gone when the menu is destroyed, hence
    // GetExisting. The quad goes before the texture is released.
    if (ZAudioMgr* audio = ZAudioMgr::GetExisting())
        audio->ReleaseSound(ZHashedString("VTL Stinger").GetValue());
    ZDeleteScreenQuad(thumbnail);
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
        textures->ReleaseTexture(ZHashedString("Texture_Thumbnail"));
    if (logo)
        ZEntity::Destroy(logo);
}

void OstrelTitleMenu::BuildPressStartPage()
{
    pressStartElement = new ZMenuImage();
    // HandleEvent finds the page's accept action by this name; the words on screen are queued
    // separately by Tick.
    pressStartElement->name = ZHashedString("PressStart");
    AddElement(pressStartElement);
}

void OstrelTitleMenu::RefreshPressStartText(bool force)
{
    pressStartPrompt.group = ZHashedString("VisOnly");
    pressStartPrompt.control = ZHashedString("PressStart");
    bool changed = false;
    ZString binding;
    if (ZControlMap* controls = ZControlMap::GetExisting())
        binding = controls->GetBindingText(pressStartPrompt, &changed);
    // A change of binding reported while the main page is up ends here without new text. The
    // forced call on returning to the press-start page makes up for it.
    if (!pressStartElement || !(changed || force))
        return;
    pressStartText = ZControlMap::FillInBindingText(Title("PressStart"), binding);
    copyrightText = Title("Copyright");
}

void OstrelTitleMenu::BuildMainPage(bool animate)
{
    screenFade = 0.0f;
    // Callers that swap pages have cleared the elements by now, so the old pointer must not be
    // used again.
    pressStartElement = nullptr;
    pressStartShown = false;
    exitPending = false;
    // The sign gives the direction: positive while the main page comes, negative while the
    // press-start page does.
    pageTransition = animate ? kPageSeconds : 0.0f;

    const OstrelGame* game = OstrelGame::GetExisting();
    const bool demo = Demo(game);
    const bool offerContinue = GameInProgress(game) && !demo;
    ZArray<const char*> keys;
    if (offerContinue)
        keys.Add("Continue");
    keys.Add("NewGame");
    if (!demo)
    {
        keys.Add("Options");
        keys.Add("Exit");
    }
    const f32 n = offerContinue ? 4.0f : 3.0f;
    // With four entries row starts at -3 and the entries stand at y 505.6, 550.4, 595.2 and 640;
    // with three it starts at -2.5, giving 528, 572.8 and 617.6. The demo's single entry also
    // stands at 528.
    f32 row = -n / 2.0f - 1.0f;
    for (const char* key : keys)
    {
        Add(this, new ZMenuElement(), Title(key), 128.0f, 640.0f + 44.8f * row, 0.8f, kMenuAlignMiddleLeft,
            ZHashedString(key));
        row += 1.0f;
    }
    entriesPanel = AddUnderlayTo(elements, kPanelMarginX, kPanelMarginY);
    thumbnailFrame = new ZMenuUnderlay();
    thumbnailFrame->SetSize(364.8f, 281.6f);
    thumbnailFrame->SetPosition(832.0f, 576.0f);
    underlays.Add(thumbnailFrame);
    // The new panels stand at their places, so the lifts and the shader's raise must start from 0
    // before PlaceMainPage moves anything by a difference.
    entriesLift = 0.0f;
    thumbnailLift = 0.0f;
    TitleServices::RaiseThumbnail(thumbnail ? thumbnail->shader : nullptr, 0.0f);
    PlaceMainPage();
    // When built by the constructor the entries stay hidden until the menu becomes the top one.
    SetElementsVisible(animate);
}

bool OstrelTitleMenu::FindCopyrightBox(ZVector2& min, ZVector2& max) const
{
    OstrelGame* game = OstrelGame::GetExisting();
    ZFont* font = game ? game->GetDialogFont() : nullptr;
    if (!font || copyrightText.IsEmpty())
        return false;
    f32 w = 0.0f;
    f32 h = 0.0f;
    // Measured with the same arguments as in QueueLine, so that the box matches the line drawn
    // there.
    font->MeasureText(copyrightText.GetText(), 0x7FFFFFFF, &w, &h, 1.0f, 1.0f, 0.0f, 0.0f, false);
    // The line's top and bottom edges (its shadow one pixel lower) at
    // points along it: the glass bends them.
    min = ZVector2(10000.0f, 10000.0f);
    max = ZVector2(-10000.0f, -10000.0f);
    bool shown = false;
    constexpr i32 kPoints = 8;
    for (i32 k = 0; k <= kPoints; ++k)
        for (const f32 y : {kCopyrightY, kCopyrightY + h + 1.0f})
        {
            // The line is centred on 128, and the extra unit takes in the shadow. A width of 100
            // is sampled from 78 to 179 in steps of 12.625.
            const f32 x = 128.0f - w / 2.0f + (w + 1.0f) * static_cast<f32>(k) / kPoints;
            f32 cx = 0.0f, cy = 0.0f;
            // Points that are not shown are left out; a single shown point is enough for a box.
            if (!game->FindShownFramePointOnCanvas(x, y, cx, cy))
                continue;
            shown = true;
            min = ZVector2(std::min(min.x, cx), std::min(min.y, cy));
            max = ZVector2(std::max(max.x, cx), std::max(max.y, cy));
        }
    return shown;
}

void OstrelTitleMenu::PlaceMainPage()
{
    if (!thumbnailFrame || !entriesPanel)
        return;
    // With no box both stay 0, which asks for the panels' own places.
    f32 wantedEntries = 0.0f;
    f32 wantedThumbnail = 0.0f;
    ZVector2 min, max;
    if (FindCopyrightBox(min, max))
    {
        wantedEntries = LiftClearOf(entriesPanel, entriesLift, min, max, kLineGap);
        wantedThumbnail = LiftClearOf(thumbnailFrame, thumbnailLift, min, max, kLineGap);
    }
    // Never so far that a panel leaves the canvas's top.
    wantedEntries = std::min(wantedEntries, std::max(0.0f, entriesPanel->topLeft.y + entriesLift));
    wantedThumbnail = std::min(wantedThumbnail, std::max(0.0f, thumbnailFrame->topLeft.y + thumbnailLift));
    // The camera's shake moves the line by a pixel or two from frame to
    // frame: the panels rise at once but come down only for a real change.
    constexpr f32 kSettle = 16.0f;
    // With a lift of 28, a wish above 12 and up to 28 changes nothing, 30 raises the panel at once
    // and 12 lowers it. A lift below 16 therefore stays until more is wanted or the page is
    // rebuilt.
    const auto steady = [](f32 wanted, f32 now) { return wanted <= now && wanted > now - kSettle; };
    if (!steady(wantedEntries, entriesLift))
    {
        MoveUp(elements, entriesPanel, wantedEntries - entriesLift);
        entriesLift = wantedEntries;
    }
    if (!steady(wantedThumbnail, thumbnailLift))
    {
        // The thumbnail is a quad and not a menu element, so the list is empty and the shader
        // raises the picture by the same lift.
        MoveUp(ZArray<ZMenuElement*>(), thumbnailFrame, wantedThumbnail - thumbnailLift);
        thumbnailLift = wantedThumbnail;
        TitleServices::RaiseThumbnail(thumbnail ? thumbnail->shader : nullptr, thumbnailLift);
    }
}

bool OstrelTitleMenu::IsSettled() const
{
    return std::fabs(pageTransition) < 0.0001f && std::fabs(screenFade) < 0.0001f;
}

bool OstrelTitleMenu::SuppressesSlide(i32 direction, i32 managerState)
{
    return direction == ZMenuMgr::kForward && managerState == ZMenuMgr::kFadingIn && !reopenedEntrance;
}

void OstrelTitleMenu::AdjustFade(f32* value)
{
    if (std::fabs(pageTransition) < 0.00001f)
    {
        pageTransition = 0.0f;
        *value = pressStartElement ? 0.0f : 1.0f;
        return;
    }
    // s runs from 1 to 0 over the half second. At 0.125 s left it is 0.25: the value is 0.75 when
    // the main page comes and 0.25 when it goes.
    const f32 s = 2.0f * std::fabs(pageTransition);
    *value = pageTransition > 0.0f ? 1.0f - s : s;
}

void OstrelTitleMenu::AdjustSlideY(f32* value)
{
    // Without a page change the caller's value is left alone. During one, in either direction, it
    // falls from 1 to 0.
    if (std::fabs(pageTransition) < 0.00001f)
    {
        pageTransition = 0.0f;
        return;
    }
    *value = SmootherStep(2.0f * std::fabs(pageTransition));
}

void OstrelTitleMenu::AdjustOpacity(f32* value)
{
    if (!pressStartElement)
        return;
    // elapsed runs from the menu's creation and is not restarted by a page change, so a
    // press-start page returned to after 1.5 s is opaque at once.
    const f32 t = elapsed / kScreenFadeSeconds;
    *value = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

void OstrelTitleMenu::ShowLogo(bool visible)
{
    if (!logo)
        return;
    if (ZRenderableComponent* renderable = logo->GetComponent<ZRenderableComponent>())
        renderable->SetVisible(visible);
}

void OstrelTitleMenu::ShowThumbnail(bool visible)
{
    if (thumbnail)
        thumbnail->enabled = visible;
}

void OstrelTitleMenu::QueueLine(const ZString& text, f32 y)
{
    OstrelGame* game = OstrelGame::GetExisting();
    ZFont* font = game ? game->GetDialogFont() : nullptr;
    if (!font || text.IsEmpty())
        return;
    f32 w = 0.0f;
    f32 h = 0.0f;
    font->MeasureText(text.GetText(), 0x7FFFFFFF, &w, &h, 1.0f, 1.0f, 0.0f, 0.0f, false);
    // Centred on 128, the middle of the 256-pixel picture: a width of 100 starts at 78. The line
    // is queued anew on each frame event.
    font->QueueTextWithShadow(text.GetText(), text.Length(), 128.0f - w / 2.0f, y, 1.0f, 1.0f, 0xFFFCFCFCu,
                              0xFFFCFCFCu, false, 0.0f, 0.0f, 1.0f, 1.0f);
}

void OstrelTitleMenu::Tick()
{
    OstrelGame* game = OstrelGame::GetExisting();
    const f32 dt = game ? game->FrameDelta : 0.0f;
    // Moves towards 0 from either side and is clamped so that it cannot pass it. Without a game dt
    // is 0 and the timers stand still.
    if (std::fabs(pageTransition) < 0.00001f)
        pageTransition = 0.0f;
    else if (pageTransition > 0.0f)
        pageTransition = std::max(0.0f, pageTransition - dt);
    else
        pageTransition = std::min(0.0f, pageTransition + dt);

    if (std::fabs(screenFade) < 0.00001f)
    {
        screenFade = 0.0f;
        if (game)
            game->ScreenFadeOut = 1.0f;
    }
    else
    {
        screenFade = std::max(0.0f, screenFade - dt);
        // ScreenFadeOut goes from 0 at the start of the fade to 1 at its end; with 0.75 s left it
        // is 0.5.
        if (game)
            game->ScreenFadeOut = 1.0f - SmootherStep(screenFade / kScreenFadeSeconds);
    }
    elapsed += dt;
    RefreshPressStartText(false);
    if (pressStartElement && IsSettled())
        QueueLine(pressStartText, kPressStartY);
    QueueLine(copyrightText, kCopyrightY);

    PlaceMainPage();
    // The index check keeps the cast from turning a negative selection into a huge index. Frame
    // and picture are switched together, and both stay hidden when Continue is not offered.
    if (thumbnailFrame && IsValidIndex(selected))
    {
        const bool onContinue = elements[static_cast<u32>(selected)]->GetName() == ZHashedString("Continue");
        thumbnailFrame->SetQuadVisible(onContinue);
        ShowThumbnail(onContinue);
    }
}

void OstrelTitleMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    if (!event)
    {
        ZMenu::HandleEvent(event, data);
        return;
    }
    OstrelGame* game = OstrelGame::GetExisting();
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    switch (event->id)
    {
    case kMenuEventAccept:
    {
        // An accept during a fade or page change is counted but starts nothing; ZMenu still
        // receives the event below.
        if (!IsSettled())
        {
            ++silentAccepts;
            break;
        }
        const ZHashedString name = SelectedName(this);
        if (name == ZHashedString("PressStart"))
        {
            ClearElements();
            ClearUnderlays();
            BuildMainPage(true);
        }
        else if (name == ZHashedString("NewGame"))
        {
            // The question is asked just when a game is in progress outside the demo; otherwise
            // the new game starts at once.
            if (GameInProgress(game) && !Demo(game))
            {
                ZConfirmationMenu* question = dynamic_cast<ZConfirmationMenu*>(game->CreateConfirmationMenu(false));
                if (question)
                {
                    question->SetMessage(Title("ConfirmNewGame"));
                    question->yesCallback = &OstrelTitleMenu::StartNewGame;
                    question->context = this;
                    menus->OpenMenu(question);
                }
            }
            else
                StartNewGame(this);
        }
        else if (name == ZHashedString("Continue"))
        {
            menus->CloseAll(ZMenuMgr::kForward);
            if (game)
            {
                game->QuitToTitle(false);
                game->ShowWorld();
            }
        }
        else if (name == ZHashedString("Options"))
        {
            if (game)
                menus->OpenMenu(game->CreateOptionsMenu());
        }
        else if (name == ZHashedString("Exit"))
        {
            // A yes only marks the exit through OnConfirmExit; the game exits when this menu is
            // revealed again.
            ZConfirmationMenu* question =
                game ? dynamic_cast<ZConfirmationMenu*>(game->CreateConfirmationMenu(false)) : nullptr;
            if (question)
            {
                question->SetMessage(Title("ConfirmExit"));
                question->yesCallback = &OstrelTitleMenu::OnConfirmExit;
                question->context = this;
                menus->OpenMenu(question);
            }
        }
        break;
    }
    case kMenuEventBack:
        if (!IsSettled())
            break;
        ClearElements();
        ClearUnderlays();
        // Back on the press-start page leads to the main page, just as accept does.
        if (pressStartShown)
            BuildMainPage(true);
        else
        {
            pressStartShown = true;
            // ClearUnderlays has removed both panels. Tick and PlaceMainPage test these pointers,
            // so they must be null before the next frame.
            thumbnailFrame = nullptr;
            entriesPanel = nullptr;
            ShowThumbnail(false);
            exitPending = false;
            pageTransition = -kPageSeconds;
            screenFade = 0.0f;
            BuildPressStartPage();
            RefreshPressStartText(true);
            selected = 0;
        }
        break;
    case kMenuEventBecameTop:
        TitleServices::LoadSaveThumbnail(game);
        if (game)
            game->ResetWorld(false);
        ShowLogo(true);
        if (game)
            game->StartBackgroundMusic();
        SetElementsVisible(true);
        break;
    case kMenuEventClosing:
    case kMenuEventCovered:
        ShowThumbnail(false);
        ShowLogo(false);
        if (game)
            game->StopBackgroundMusic();
        SetElementsVisible(false);
        break;
    case kMenuEventRevealed:
        ShowLogo(true);
        if (game)
            game->StartBackgroundMusic();
        if (exitPending)
        {
            // Cleared before Exit, so that another reveal does not ask for the exit again.
            exitPending = false;
            if (game)
                game->Exit();
        }
        SetElementsVisible(true);
        break;
    case kMenuEventFrame: Tick(); break;
    default: break;
    }
    ZMenu::HandleEvent(event, data);
}

void OstrelTitleMenu::StartNewGame(void* menu)
{
    // The context must have been stored as an OstrelTitleMenu pointer, because a cast from void*
    // cannot check or adjust it.
    OstrelTitleMenu* title = static_cast<OstrelTitleMenu*>(menu);
    OstrelGame* game = OstrelGame::GetExisting();
    ZArray<ZString> campaigns;
    TitleServices::ListCampaignDefinitions(campaigns);
    if (campaigns.Count() > 1)
    {
        ZMenuMgr::GetInstance()->OpenMenu(new CampaignMenu());
        return;
    }
    if (campaigns.Count() == 0)
    {
        ZLog::LogLine("New Game: no campaign definition is installed; nothing is started.");
        return;
    }
    if (title)
        title->ShowLogo(false);
    // Reached with exactly one campaign. With none or several the function has returned above, and
    // save 0 is still there.
    ZSaveData::GetInstance()->Delete(0);
    if (game)
    {
        game->ShowWorld();
        TitleServices::StartCampaign(game, campaigns[0]);
    }
}

void OstrelTitleMenu::OnConfirmExit(void* menu)
{
    if (OstrelTitleMenu* title = static_cast<OstrelTitleMenu*>(menu))
        title->exitPending = true;
    ZMenuMgr::GetInstance()->CloseAll(ZMenuMgr::kBackward);
}
