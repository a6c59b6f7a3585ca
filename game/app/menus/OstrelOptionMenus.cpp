/*
 * Fills the options hub and builds three pages under it: game options, audio and credits. Page
 * constructors add Back first, so index 0 stands for Back when the switch pages handle accept and
 * when panels are laid behind the rows. On the switch pages an event goes to ZMenu first; left or
 * right on the switch then flips the setting in OstrelGame at once and rewrites the row's text.
 * The pages can also be built while no OstrelGame exists.
 */
#include "game/app/menus/OstrelOptionMenus.h"

#include <algorithm>

#include "game/app/OstrelGame.h"
#include "game/app/menus/OstrelCRTMenu.h"
#include "game/app/menus/OstrelMenuText.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZMenuMgr.h"

using namespace OstrelMenus;

// --- OstrelOptionsMenu ------------------------------------------------------------------------

void OstrelOptionsMenu::AddEntries(ZArray<ZOptionsMenuEntry>& list)
{
    // Pairs of entry name and text file, added in this order. The name is also the text key:
    // {"CRT", "OstrelMenus"} gives key CRT in section OptionsMenu of OstrelMenus.
    static const char* const kEntries[][2] = {
        {"Game", "Menus"},     {"CRT", "OstrelMenus"},  {"Video", "Menus"},       {"Audio", "Menus"},
        {"Controls", "Menus"}, {"Language", "Menus"},   {"Credits", "OstrelMenus"},
    };
    for (const auto& e : kEntries)
    {
        ZOptionsMenuEntry entry;
        entry.name = ZHashedString(e[0]);
        entry.file = ZHashedString(e[1]);
        entry.section = ZHashedString("OptionsMenu");
        entry.key = ZHashedString(e[0]);
        list.Add(entry);
    }
}

bool OstrelOptionsMenu::OpenSubmenu(ZHashedString name)
{
    // The engine's menu gets the name first; the comparisons below see just those it turned down.
    const bool handled = ZOptionsMenu::OpenSubmenu(name);
    if (handled)
        return handled;
    static const ZHashedString kCRT("CRT"), kCredits("Credits");
    if (name == kCRT)
        ZMenuMgr::GetInstance()->OpenMenu(new OstrelCRTMenu());
    else if (name == kCredits)
        ZMenuMgr::GetInstance()->OpenMenu(new CreditsMenu());
    return handled;
}

// --- OstrelGameOptionsMenu --------------------------------------------------------------------

namespace
{
const ZHashedString& DialogSwitchName()
{
    // Built on the first call, so it does not depend on the order of static initialisation, and
    // shared by constructor, handler and toggle so that they compare one name.
    static const ZHashedString name("SpinnerButton_DIALOG");
    return name;
}

const ZHashedString& ReverbSwitchName()
{
    static const ZHashedString name("Spinner_Reverb");
    return name;
}
} // namespace

OstrelGameOptionsMenu::OstrelGameOptionsMenu()
{
    Add(this, new ZMenuElement(), Engine("GameOptionsMenu", "Back"), 512.0f, 640.0f, 1.0f);
    handlesBack = true;
    const OstrelGame* game = OstrelGame::GetExisting();
    // Must be set before SwitchText is called below, which reads it. Without a game it is false
    // and the row shows DB_BackColor.
    opaqueDialogBoxes = game && game->OpaqueDialogBoxes;
    ZMenuElement* spinner = Add(this, new ZMenuElement(), SwitchText(), 512.0f, 384.0f, 1.0f, kMenuAlignCentre,
                                DialogSwitchName());
    spinner->kind = ZMenuElement::kHorizontalChoice;
    // Narrow enough that the panel and the line's glow stay on screen.
    ZFitMenuText(spinner, 1.0f, kMenuRowWidth);
    ZCentreUnderlay(AddUnderlayTo(AllButFirst(this), 80.0f, 64.0f));
    AddUnderlayTo(Only(elements[0]), 80.0f, 64.0f);
}

ZString OstrelGameOptionsMenu::SwitchText() const
{
    return SpinnerText(Game("GameOptions", "DialogBoxes"),
                       Game("GameOptions", opaqueDialogBoxes ? "DB_Black" : "DB_BackColor"));
}

void OstrelGameOptionsMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    const ZHashedString name = SelectedName(this);
    // With two values, left and right do the same. Accept closes the page just on Back, the back
    // event from any row.
    if ((event->id == kMenuEventLeft || event->id == kMenuEventRight) && name == DialogSwitchName())
        ToggleDialogBoxes();
    else if ((event->id == kMenuEventAccept && selected == 0) || event->id == kMenuEventBack)
        ZMenuMgr::GetInstance()->CloseMenu();
}

void OstrelGameOptionsMenu::ToggleDialogBoxes()
{
    ZMenuElement* element = GetSelectedElement();
    if (!element || element->GetName() != DialogSwitchName())
        return;
    // The member flips first because SwitchText reads it, and the new text is fitted again as its
    // width may differ. Without a game the row changes but no setting is written.
    opaqueDialogBoxes = !opaqueDialogBoxes;
    element->text = SwitchText();
    ZFitMenuText(element, 1.0f, kMenuRowWidth);
    if (OstrelGame* game = OstrelGame::GetExisting())
        game->OpaqueDialogBoxes = opaqueDialogBoxes;
}

// --- OstrelAudioMenu --------------------------------------------------------------------------

namespace
{
ZString ReverbText(bool on)
{
    return SpinnerText(Game("AudioMenu", "Reverb"), Game("AudioMenu", on ? "On" : "Off"));
}
} // namespace

OstrelAudioMenu::OstrelAudioMenu()
{
    Add(this, new ZMenuElement(), Engine("AudioMenu", "Back"), 512.0f, 576.0f, 1.0f);
    handlesBack = true;
    const OstrelGame* game = OstrelGame::GetExisting();
    Add(this, new ZMenuElement(), ReverbText(game && game->Reverb), 512.0f, 448.0f, 1.0f, kMenuAlignCentre,
        ReverbSwitchName())
        ->kind = ZMenuElement::kHorizontalChoice;
    ZAddVolumeRows(this);
}

void OstrelAudioMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    const ZHashedString name = SelectedName(this);
    if ((event->id == kMenuEventLeft || event->id == kMenuEventRight) && name == ReverbSwitchName())
        ToggleReverb();
    else if ((event->id == kMenuEventAccept && selected == 0) || event->id == kMenuEventBack)
        ZMenuMgr::GetInstance()->CloseMenu();
}

void OstrelAudioMenu::ToggleReverb()
{
    ZMenuElement* element = GetSelectedElement();
    OstrelGame* game = OstrelGame::GetExisting();
    if (!element || element->GetName() != ReverbSwitchName() || !game)
        return;
    // The menu keeps no copy of the setting, so without a game the text stays as it is too.
    // OnReverbChanged runs once Reverb holds its new value.
    game->Reverb = !game->Reverb;
    OstrelGame::OnReverbChanged();
    element->SetText(ReverbText(game->Reverb));
}

// --- CreditsMenu ------------------------------------------------------------------------------

CreditsMenu::CreditsMenu()
{
    Add(this, new ZMenuElement(), Game("CreditsMenu", "Back"), 256.0f, 672.0f, 0.8f, kMenuAlignMiddleLeft);
    // lineY starts at 96 and grows by 33.6 a line, with one extra step between the groups: the
    // lines stand at 96, 129.6, 196.8, 230.4 and 264.
    AddLine("Line1A", 0.0f);
    AddLine("Line1B", 32.0f);
    lineY += 33.6f;
    AddLine("Line2A", 0.0f);
    AddLine("Line2B", 32.0f);
    AddLine("Line2C", 32.0f);
    // The lines start at x 256 and reach as far right as their texts do:
    // the block, with Back under its left edge, moves sideways so that it
    // stands in the middle of the canvas.
    ZVector2 min(10000.0f, 10000.0f), max(-10000.0f, -10000.0f);
    // min and max start inside out so that real bounds replace them. Back is not measured, but it
    // is shifted with the rest.
    for (ZMenuElement* line : AllButFirst(this))
        line->GetBounds(&min, &max);
    // A block from 256 to 640 has its middle at 448 and moves right by 64.
    const f32 shift = 512.0f - 0.5f * (min.x + max.x);
    for (ZMenuElement* element : elements)
    {
        element->anchor.x += shift;
        element->RefreshLayout();
    }
    // Added after the shift, so that the panels fit the elements where they now stand.
    ZMenuUnderlay* lines = AddUnderlayTo(AllButFirst(this), 80.0f, 64.0f);
    ZMenuUnderlay* back = AddUnderlayTo(Only(elements[0]), 80.0f, 64.0f);
    // Both panels are centred on the canvas, one as wide as the other,
    // still covering all they held but not past the canvas's sides.
    f32 half = 0.0f;
    // half becomes the farthest distance of a panel's side from 512. Panels from 100 to 900 and
    // from 176 to 500 give 412, so both become 824 wide, from 100 to 924.
    for (const ZMenuUnderlay* panel : {lines, back})
        half = std::max(half, std::max(512.0f - panel->topLeft.x, panel->topLeft.x + panel->size.x - 512.0f));
    half = std::min(half, 512.0f);
    for (ZMenuUnderlay* panel : {lines, back})
    {
        panel->anchor.x = 512.0f;
        panel->size.x = 2.0f * half;
        panel->RefreshLayout();
    }
}

void CreditsMenu::AddLine(const char* key, f32 indent)
{
    Add(this, new ZMenuLabel(), Game("CreditsMenu", key), 256.0f + indent, lineY, 0.6f, kMenuAlignMiddleLeft);
    lineY += 33.6f;
}

void CreditsMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (event && event->id == kMenuEventAccept)
        ZMenuMgr::GetInstance()->CloseMenu();
}
