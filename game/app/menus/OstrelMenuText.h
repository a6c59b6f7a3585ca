// What the game's menus share: the game's menu font and its scale, texts of
// the string files, and placing a text element.
//
// A text scale factor s means glyphs 56 x s menu units tall: the element's
// scale is s x 56 / the menu font's line height.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "ui/ZMenu.h"

class ZFont;

namespace OstrelMenus
{
// The game's menu font, or null before the game has one.
ZFont* Font();
// factor x 56 / the menu font's line height (factor without a font).
f32 Scale(f32 factor);
// The text of the key in the section of the string file.
ZString Text(const char* file, const char* section, const char* key);
// The game's own texts ("OstrelMenus") and the engine's ("Menus").
inline ZString Game(const char* section, const char* key) { return Text("OstrelMenus", section, key); }
inline ZString Engine(const char* section, const char* key) { return Text("Menus", section, key); }
// "< label: value >", the text of an on/off spinner.
ZString SpinnerText(const ZString& label, const ZString& value);

// Gives the element the menu font, the text, the anchor, the alignment, the
// scale for the factor and the name, lays it out and appends it.
ZMenuElement* Add(ZMenu* menu, ZMenuElement* element, const ZString& text, f32 x, f32 y, f32 factor,
                  i32 alignment = kMenuAlignCentre, ZHashedString name = ZHashedString());
// The selected element's name, the empty id when nothing is selected.
ZHashedString SelectedName(const ZMenu* menu);
// Every element of the menu except the first.
ZArray<ZMenuElement*> AllButFirst(const ZMenu* menu);
// A list of the one element.
ZArray<ZMenuElement*> Only(ZMenuElement* element);
} // namespace OstrelMenus
