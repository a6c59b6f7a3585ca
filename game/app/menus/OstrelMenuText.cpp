/*
 * Supplies the menus' font, scale and texts and places elements in them. Scale asks for the font
 * anew on each call, so Add sizes text by the line height of the menu font in use at that moment.
 */
#include "game/app/menus/OstrelMenuText.h"

#include <cstdio>

#include "game/ZBaseGame.h"
#include "render/ZFont.h"
#include "ui/ZLocMgr.h"

namespace OstrelMenus
{
ZFont* Font()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GetMenuFont() : nullptr;
}

f32 Scale(f32 factor)
{
    const ZFont* font = Font();
    const i32 height = font ? font->GetLineHeight() : 0;
    // A line height of 28 turns factor 0.5 into 0.5 * 56 / 28 = 1.0; a height of 0 must not reach
    // the division.
    return height > 0 ? factor * 56.0f / static_cast<f32>(height) : factor;
}

ZString Text(const char* file, const char* section, const char* key)
{
    return ZLocMgr::GetInstance()->GetString(ZHashedString(file), ZHashedString(section), ZHashedString(key));
}

ZString SpinnerText(const ZString& label, const ZString& value)
{
    ZString out("< ");
    out += label;
    out += ": ";
    out += value;
    out += " >";
    return out;
}

ZMenuElement* Add(ZMenu* menu, ZMenuElement* element, const ZString& text, f32 x, f32 y, f32 factor, i32 alignment,
                  ZHashedString name)
{
    element->font = Font();
    element->text = text;
    element->anchor = ZVector2(x, y);
    element->alignment = alignment;
    element->textScale = Scale(factor);
    element->name = name;
    // The layout is refreshed once font, text, anchor, alignment and scale are set, and before the
    // menu gets the element.
    element->RefreshLayout();
    menu->AddElement(element);
    return element;
}

ZHashedString SelectedName(const ZMenu* menu)
{
    const ZMenuElement* element = menu ? menu->GetSelectedElement() : nullptr;
    return element ? element->GetName() : ZHashedString();
}

ZArray<ZMenuElement*> AllButFirst(const ZMenu* menu)
{
    ZArray<ZMenuElement*> out;
    // A menu of one element or none gives an empty list.
    for (u32 i = 1; i < menu->elements.Count(); ++i)
        out.Add(menu->elements[i]);
    return out;
}

ZArray<ZMenuElement*> Only(ZMenuElement* element)
{
    ZArray<ZMenuElement*> out;
    out.Add(element);
    return out;
}
} // namespace OstrelMenus
