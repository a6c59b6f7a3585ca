/*
 * Runs the title page: it lays out the menu rows, shows the title image while the page is on top
 * and fades the screen in. Control comes through the menu events: becoming top or being revealed
 * turns the image on, closing or being covered turns it off, and the frame event advances the
 * fade. Leaving the program takes two steps, because the confirmation only sets a flag that the
 * next revealed event acts on.
 */
#include "game/ZBaseGame.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZMenuMgr.h"
#include "ui/ZUIShaders.h"

namespace
{
// The quintic smooth step x^3 (x (6x - 15) + 10).
f32 SmoothStep5(f32 x)
{
    return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}
}  // namespace

ZTitleMenu::ZTitleMenu()
{
    // Build sets the timer to 0, so the full fade time has to be set after it; in the other order
    // there would be no fade-in.
    Build();
    fadeTimer = kFadeSeconds;
}

ZTitleMenu::~ZTitleMenu()
{
    ZDeleteScreenQuad(titleDrawable);
    titleDrawable = nullptr;
}

void ZTitleMenu::Build()
{
    fadeTimer = 0.0f;
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    // The test of titleDrawable keeps a repeated Build from making a second quad. The quad starts
    // disabled until ShowTitle, and it stays this menu's to delete even when no renderer or group
    // takes it.
    if (game && game->UsesEngineTitleLayout() && !titleDrawable)
    {
        titleDrawable = ZCreateScreenQuad();
        titleDrawable->shader = new TitleBackdrop();
        titleDrawable->enabled = false;
        ZHashedString groupName;
        game->GetTitleScreenGroupName(groupName);
        if (ZRenderer* renderer = ZRenderer::GetExisting())
            if (ZRenderGroup* group = renderer->FindGroup(groupName))
                group->AddDrawable(titleDrawable);
    }
    quitting = false;
    handlesBack = true;
    ZAddMenuText(this, new ZMenuElement(), "TitleMenu", "NewGame", 512.0f, 520.0f);
    // Without a game object the full set of rows is built; only a running demo is limited to
    // "NewGame".
    if (!(game && game->DemoMode))
    {
        ZAddMenuText(this, new ZMenuElement(), "TitleMenu", "Options", 512.0f, 576.0f);
        ZAddMenuText(this, new ZMenuElement(), "TitleMenu", "Exit", 512.0f, 632.0f);
    }
    AddUnderlayTo(elements, 80.0f, 64.0f);
}

bool ZTitleMenu::SuppressesSlide(i32 direction, i32 managerState)
{
    return direction == ZMenuMgr::kForward && managerState == ZMenuMgr::kFadingIn && !reopened;
}

void ZTitleMenu::ShowTitle(bool visible)
{
    if (titleDrawable)
        titleDrawable->enabled = visible;
}

void ZTitleMenu::OnConfirmExit(void* menu)
{
    static_cast<ZTitleMenu*>(menu)->quitting = true;
    ZMenuMgr::GetInstance()->CloseAll(ZMenuMgr::kBackward);
}

void ZTitleMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    switch (event->id)
    {
    case kMenuEventAccept:
    {
        const ZMenuElement* element = GetSelectedElement();
        if (!element || !game)
            break;
        const ZHashedString name = element->GetName();
        if (name == ZHashedString("NewGame"))
        {
            if (game->ShowWorld())
            {
                menus->CloseAll(ZMenuMgr::kForward);
                game->QuitToTitle(false);
            }
        }
        else if (name == ZHashedString("Options"))
            menus->OpenMenu(game->CreateOptionsMenu());
        else if (name == ZHashedString("Exit"))
            ZAskConfirmation(false, "TitleMenu", "ConfirmExit", this, &OnConfirmExit, nullptr);
        break;
    }
    case kMenuEventBecameTop:
        if (game)
            game->ResetWorld(false);
        ShowTitle(true);
        break;
    case kMenuEventClosing:
    case kMenuEventCovered: ShowTitle(false); break;
    case kMenuEventRevealed:
        ShowTitle(true);
        if (quitting)
        {
            // Cleared before the exit so that a later reveal does not ask for it again.
            quitting = false;
            if (game)
                game->Exit();
        }
        break;
    case kMenuEventFrame:
        if (!game)
            break;
        if (fadeTimer >= 0.0f)
        {
            const f32 t = fadeTimer - game->FrameDelta;
            fadeTimer = t;
            // The timer runs down while the value must rise from 0 to 1, hence the subtraction.
            // With half the time left the curve gives 0.5 and so does the result; with a quarter
            // left it gives about 0.104, so the result is 0.896.
            game->ScreenFadeOut = t > 0.0f ? 1.0f - SmoothStep5(t / kFadeSeconds) : 1.0f;
        }
        else
            game->ScreenFadeOut = 1.0f;
        break;
    default: break;
    }
}
