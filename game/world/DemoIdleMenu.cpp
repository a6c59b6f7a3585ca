/*
 * Runs a countdown popup that ends in one of two ways. Tick lowers remaining, each menu frame
 * event writes it anew as text, and PostTick quits to the title once it reaches zero; accepting
 * Resume or going back closes the menus before that. The countdown text comes from the
 * translations, so it is checked before it serves as a printf format.
 */
#include "game/world/DemoIdleMenu.h"

#include <cstdio>
#include <cstring>

#include "core/ZLog.h"
#include "game/ZBaseGame.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZLocMgr.h"
#include "ui/ZMenuMgr.h"

namespace
{
ZString IdleText(const char* key)
{
    return ZLocMgr::GetInstance()->GetString(ZHashedString("OstrelMenus"), ZHashedString("DemoIdleMenu"),
                                             ZHashedString(key));
}

ZMenuElement* Place(ZMenu* menu, ZMenuElement* element, const ZString& text, f32 y)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    element->font = game ? game->GetMenuFont() : nullptr;
    element->text = text;
    element->anchor = ZVector2(512.0f, y);
    element->alignment = kMenuAlignCentre;
    ZFitMenuText(element, 1.0f);
    menu->AddElement(element);
    return element;
}
} // namespace

DemoIdleMenu::DemoIdleMenu(bool withoutResume, f32 seconds)
    : ZTickable(kPhaseFrame), remaining(seconds > 0.0f ? seconds : kDefaultSeconds)
{
    if (!withoutResume)
        Place(this, new ZMenuElement(), IdleText("Prompt"), 480.0f)->name = ZHashedString("Resume");
    // Must come before RefreshCountdown, which writes into this label. The default 15.99 shows as
    // 15, since the seconds are cut to whole numbers.
    countdown = Place(this, new ZMenuLabel(), ZString(), 400.0f);
    RefreshCountdown();
    AddUnderlay(80.0f, 64.0f);
}

bool DemoIdleMenu::IsCountdownFormatSafe(const char* format)
{
    if (!format)
        return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // strchr also finds the closing zero of its string, so *p is tested first; otherwise a
        // format ending in % would run on past its end.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        int digits = 0;
        while (*p >= '0' && *p <= '9')
        {
            ++p;
            ++digits;
        }
        // "%03d" passes: the flag loop takes the 0, and the 3 is a width of one digit. "%1000d"
        // has four digits and fails, as do "%s" and a lone % at the end.
        if (digits > 3 || (*p != 'd' && *p != 'i'))
            return false;
        if (++conversions > 1)
            return false;
    }
    return true;
}

ZString DemoIdleMenu::FormatCountdown(const ZString& format, i32 seconds)
{
    char buffer[kCountdownBytes];
    if (IsCountdownFormatSafe(format.GetText()))
        std::snprintf(buffer, sizeof buffer, format.GetText(), seconds);
    else
        std::snprintf(buffer, sizeof buffer, "%d", seconds);
    return ZString(buffer);
}

void DemoIdleMenu::RefreshCountdown()
{
    if (countdown)
        countdown->SetText(FormatCountdown(IdleText("Countdown"), static_cast<i32>(remaining)));
}

void DemoIdleMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    static const ZHashedString kResume("Resume");
    const ZMenuElement* element = GetSelectedElement();
    // Back works with any element selected, and so also when Resume was not made.
    if ((event->id == kMenuEventAccept && element && element->GetName() == kResume) || event->id == kMenuEventBack)
        ZMenuMgr::GetInstance()->CloseAll(ZMenuMgr::kBackward);
    else if (event->id == kMenuEventFrame)
        RefreshCountdown();
}

void DemoIdleMenu::Tick(f32 dt, u8 phase)
{
    if (phase & kPhaseFrame)
        remaining -= dt;
}

void DemoIdleMenu::PostTick(f32 dt, u8 phase)
{
    if (!(phase & kPhaseFrame) || remaining > 0.0f || ended)
        return;
    // Once: the close runs only after the popup's fade-out, and until then
    // this is called every frame.
    ended = true;
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (game)
        game->QuitToTitle(true);
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    // Closed before the title menu opens, since CloseAll would otherwise take that one down too.
    menus->CloseAll(ZMenuMgr::kBackward);
    if (game)
        menus->OpenMenu(game->CreateTitleMenu(false));
}
