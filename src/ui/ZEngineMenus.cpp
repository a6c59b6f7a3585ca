#include "ui/ZEngineMenus.h"

#include "game/ZBaseGame.h"
#include "render/ZFont.h"
#include "ui/ZLocMgr.h"
#include "ui/ZMenuMgr.h"

ZMenuElement* ZAddMenuText(ZMenu* menu, ZMenuElement* element, const char* section, const char* key, f32 x, f32 y,
                           f32 scaleFactor)
{
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        element->font = game->GetMenuFont();
    const i32 height = element->font ? element->font->GetLineHeight() : 0;
    element->textScale = scaleFactor * (height > 0 ? 56.0f / static_cast<f32>(height) : 1.0f);
    element->anchor = ZVector2(x, y);
    element->alignment = kMenuAlignCentre;
    if (key)
    {
        element->name = ZHashedString(key);
        element->text =
            ZLocMgr::GetInstance()->GetString(ZHashedString("Menus"), ZHashedString(section), ZHashedString(key));
    }
    element->RefreshLayout();
    menu->AddElement(element);
    return element;
}

// --- ZPauseMenu --------------------------------------------------------------------

ZPauseMenu::ZPauseMenu()
{
    ZAddMenuText(this, new ZMenuElement(), "PauseMenu", "Resume", 512.0f, 328.0f);
    AddUnderlay(80.0f, 64.0f);
}

void ZPauseMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    static const ZHashedString kResume("Resume");
    const ZMenuElement* element = GetSelectedElement();
    if (event && event->id == kMenuEventAccept && element && element->GetName() == kResume)
        ZMenuMgr::GetInstance()->CloseMenu();
}

// --- ZTextEntryMenu ------------------------------------------------------------------

ZTextEntryMenu::ZTextEntryMenu(bool hasCancel) : hasCancel(hasCancel)
{
    handlesBack = true;
    ZAddMenuText(this, new ZMenuElement(), "TextEntryMenu", "Accept", hasCancel ? 256.0f : 512.0f, 440.0f);
    if (hasCancel)
        ZAddMenuText(this, new ZMenuElement(), "TextEntryMenu", "Cancel", 768.0f, 440.0f);
    prompt = static_cast<ZMenuLabel*>(ZAddMenuText(this, new ZMenuLabel(), "TextEntryMenu", nullptr, 512.0f, 216.0f,
                                                   0.75f));
    AddUnderlay(80.0f, 64.0f);
}

void ZTextEntryMenu::SetText(ZString value)
{
    prompt->SetText(value);
}

void ZTextEntryMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    if (event->id == kMenuEventAccept && (selected == 0 || (selected == 1 && hasCancel)))
        ZMenuMgr::GetInstance()->CloseMenu();
    else if (event->id == kMenuEventBack && hasCancel)
        ZMenuMgr::GetInstance()->CloseMenu();
}

void ZTextEntryMenu::AdjustFade(f32* value)
{
    if (ZMenuMgr::GetInstance()->GetTopMenu() == this)
        *value = 0.0f;
}
