// The input settings: the controls hub, the bindings list and the
// controller list.
#include <algorithm>
#include <cmath>

#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "render/ZFont.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZLocMgr.h"
#include "ui/ZMenuMgr.h"

namespace
{
// A text element at the anchor with the given alignment, the text of the
// key (none for a null key) and 56 units a line times the factor.
ZMenuElement* Place(ZMenu* menu, ZMenuElement* element, const char* section, const char* key, f32 x, f32 y,
                    i32 alignment, f32 factor)
{
    // ZAddMenuText centres the element and may already lay it out, so the alignment is set after
    // it and the layout refreshed. Callers read topLeft and size straight after this returns, as
    // the bindings list does to place its header.
    ZAddMenuText(menu, element, section, key, x, y, factor);
    element->alignment = alignment;
    element->RefreshLayout();
    return element;
}

// Shuts input down and starts it again, or does nothing without a game. The constructors of all
// three pages here call it, so opening any of them restarts input.
void ReinitInput()
{
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
    {
        game->DeinitInput();
        game->InitInput();
    }
}

// Shows the elements and, when the game uses them, the underlays.
void ShowNow(ZMenu* menu)
{
    for (ZMenuElement* element : menu->elements)
        element->SetQuadVisible(true);
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    // Without a game, or with one that does not use underlays, the panels stay as they are and the
    // elements alone are shown.
    if (game && game->UseMenuUnderlays())
        for (ZMenuUnderlay* underlay : menu->underlays)
            underlay->SetQuadVisible(true);
}

// Unlike ZMenuString, which reads "Menus", this takes the file as well, because the names of
// groups, controls and inputs come from other string files.
ZString Loc(const char* file, ZHashedString section, ZHashedString key)
{
    return ZLocMgr::GetInstance()->GetString(ZHashedString(file), section, key);
}

// Calls the factory through a member pointer; if the factory is virtual, this still reaches a
// derived game's override. Without a game no page opens.
void OpenFromGame(ZMenu* (ZBaseGame::*factory)())
{
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        ZMenuMgr::GetInstance()->OpenMenu((game->*factory)());
}
}  // namespace

// --- ZControlsMenu ----------------------------------------------------------------------

ZControlsMenu::ZControlsMenu()
{
    // Pads plugged in since start-up are known before any input page opens.
    ReinitInput();
    // The order is also the element index that HandleEvent switches on, so a new entry needs its
    // case at the same position. The rows land at y = 300, 356, 412 and 468.
    static const char* const kKeys[] = {"Bindings", "Mouse", "Joysticks", "Back"};
    for (i32 i = 0; i < 4; ++i)
        ZAddMenuText(this, new ZMenuElement(), "ControlsMenu", kKeys[i], 512.0f, 300.0f + 56.0f * static_cast<f32>(i));
    AddUnderlay(80.0f, 64.0f);
}

void ZControlsMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    // The base class goes first, so whatever this event does to the selection is settled before
    // selected is read below.
    ZMenu::HandleEvent(event, data);
    if (!event || event->id != kMenuEventAccept)
        return;
    switch (selected)
    {
    case 0: OpenFromGame(&ZBaseGame::CreateControlGroupsMenu); break;
    case 1: OpenFromGame(&ZBaseGame::CreateMouseMenu); break;
    case 2: OpenFromGame(&ZBaseGame::CreateJoysticksMenu); break;
    case 3: ZMenuMgr::GetInstance()->CloseMenu(); break;
    default: break;
    }
}

// --- ZControlGroupsMenu -------------------------------------------------------------------

namespace
{
// 28 units is half of the 56 unit line, matching the 0.5 factor of the rows, with a fifth added as
// spacing: 33.6 units a row. Row 0 starts at 144, and 13 rows end at 144 + 436.8 = 580.8.
constexpr f32 kRowStep = 28.0f * 1.2f;
constexpr f32 kFirstRowY = 144.0f;
constexpr f32 kLinesX = 272.0f;
// Where the header and the lines end: within the panel, which stays inside
// the canvas's margin.
constexpr f32 kTextRight = 1024.0f - kMenuSafeMargin - 32.0f;
// Where lines outside the shown window wait: far below the canvas, out of
// the pointer's reach.
constexpr f32 kParkedY = 10000.0f;

// The values are element indices, so they depend on the order in which Build adds elements.
// Inserting one before the control lines shifts every link after it.
void SetLinks(ZMenuElement* element, i32 up, i32 down, i32 left, i32 right)
{
    element->links[ZMenuElement::kLinkUp] = up;
    element->links[ZMenuElement::kLinkDown] = down;
    element->links[ZMenuElement::kLinkLeft] = left;
    element->links[ZMenuElement::kLinkRight] = right;
}

// The display name file of a group: the engine's groups name themselves in
// "EngineControls", the game's in "Controls".
const char* NamesFile(const ZControlGroup* group)
{
    return group && group->engine ? "EngineControls" : "Controls";
}

// Whether a binding is listed with the input handler's current devices.
bool BindingShown(const ZInputBinding& binding, const ZInputHandler* input)
{
    // Keyboard and mouse bindings fall to the default and are listed even without an input
    // handler. Pad and joystick bindings exclude each other: the first need a pad selected, the
    // second a joystick present and no pad selected.
    switch (ZInputHandler::GetBindingClass(binding))
    {
    case kInputFamilyXInput: return input && input->IsPadSelected();
    case kInputFamilyJoystick: return input && !input->IsPadSelected() && input->HasJoystick();
    default: return true;
    }
}
}  // namespace

ZControlGroupsMenu::ZControlGroupsMenu()
{
    // Comes before Build, which asks the handler for the current devices when it decides which
    // bindings to list.
    ReinitInput();
    selectedGroup = 0;
    Build(true);
}

ZControlGroupsMenu::~ZControlGroupsMenu() = default;

ZString ZControlGroupsMenu::BuildHeader(const ZString& format, const ZString& controls, const ZString& group)
{
    // "%1" is replaced first, so a "%2" inside the controls text would be replaced too, while a
    // "%1" in a group's name stays as it is. The format "%1: %2" with "Controls" and "Movement"
    // gives "Controls: Movement".
    ZString text = ZString::Replace(format, ZString("%1"), controls);
    return ZString::Replace(text, ZString("%2"), group);
}

void ZControlGroupsMenu::Build(bool hidden)
{
    // Everything is made anew, but selectedGroup and firstShownLine outlive the rebuild, so the
    // page comes back to the same group and scroll position. The maps are keyed by element
    // pointers and must be emptied with the elements, or a new element at an old address could
    // match a stale entry.
    ClearElements();
    ClearUnderlays();
    groupEntries.Clear();
    controlEntries.Clear();
    lines.Clear();
    // PlaceLines tests these for null, which matters on the early return below, where no arrows
    // are made.
    scrollUp = nullptr;
    scrollDown = nullptr;

    const char* kSection = "ControlGroupsMenu";
    // The elements up to "Clear" must be added in the order of the enum in the class (kTitle to
    // kClear), since links and HandleEvent use those indices.
    ZMenuElement* title = Place(this, new ZMenuLabel(), kSection, "Groups", 48.0f, 48.0f, kMenuAlignTopLeft, 1.0f);
    // The header starts at 256, or two spaces after the title when the
    // title reaches that far, so that the two read as two columns' heads
    // and not as one phrase.
    f32 gap = 0.0f;
    if (title->font)
    {
        f32 height = 0.0f;
        title->font->MeasureText("  ", 0x7FFFFFFF, &gap, &height, title->textScale, title->textScale, 0.0f, 0.0f,
                                 false);
    }
    // A title 230 wide with a gap of 20 ends at 48 + 230 + 20 = 298, so the header moves there; a
    // title 150 wide leaves it at 256.
    const f32 headerX = std::max(256.0f, title->topLeft.x + title->size.x + gap);
    ZMenuElement* header =
        Place(this, new ZMenuLabel(), kSection, nullptr, headerX, 48.0f, kMenuAlignTopLeft, 1.0f);
    ZMenuElement* back = Place(this, new ZMenuElement(), kSection, "Back", 48.0f, 720.0f, kMenuAlignBottomLeft, 1.0f);
    // "Reset" and "Clear" above it start at 256, or two spaces after "Back"
    // when a longer word reaches that far.
    const f32 buttonsX = std::max(256.0f, back->topLeft.x + back->size.x + ZTwoSpaces(back));
    ZMenuElement* reset =
        Place(this, new ZMenuElement(), kSection, "Reset", buttonsX, 720.0f, kMenuAlignBottomLeft, 1.0f);
    ZMenuElement* clear =
        Place(this, new ZMenuElement(), kSection, "Clear", buttonsX, 656.0f, kMenuAlignBottomLeft, 1.0f);

    ZControlMap* map = ZControlMap::GetInstance();
    const ZHashedString groupName = map->GetGroupIdAt(selectedGroup);
    const i32 groupIndex = map->FindGroup(groupName);
    ZControlGroup* group = groupIndex >= 0 ? map->GetGroup(groupName) : nullptr;
    if (group)
    {
        header->text = BuildHeader(ZMenuString(kSection, "ControlsHeader"), ZMenuString(kSection, "Controls"),
                                   Loc(NamesFile(group), ZHashedString(), group->name));
        // The room shrinks as the header moves right, so a long title makes the header smaller or
        // cuts it sooner.
        ZFitMenuText(header, 1.0f, kTextRight - headerX);
    }

    // The group entries do not exist yet, but the links of the fixed buttons need their number, so
    // the groups are counted first. This test must match the one in the loop that adds the
    // entries.
    i32 listed = 0;
    for (u32 g = 0; g < map->GetGroupCount(); ++g)
    {
        const ZControlGroup* entry = map->GetGroup(map->GetGroupIdAt(static_cast<i32>(g)));
        if (entry && !entry->hidden)
            ++listed;
    }
    // Links to element 5 (the first group entry) lead nowhere while there
    // is no entry.
    const i32 g = listed;
    // The last group entry has index 4 + g: with three groups the entries are 5, 6 and 7, and up
    // from "Back" leads to 7. With none listed, 4 is "Clear" itself.
    SetLinks(back, 4 + g, kFirstGroup, kReset, kReset);
    SetLinks(reset, kClear, kFirstGroup, kBack, kBack);
    SetLinks(clear, 4 + g, kReset, kBack, kBack);
    // Without a group to list (an empty control map) the fixed elements
    // stand alone.
    if (!group)
    {
        // With no lines and no arrows this still builds the panel around the fixed elements.
        PlaceLines();
        if (!hidden)
            ShowNow(this);
        return;
    }
    // Must equal the number of lines the loop below adds, as the last line is recognised by k ==
    // controlCount - 1 to link down to "Back".
    const i32 controlCount = map->CountVisibleControls(groupName);

    ZBaseGame* game = ZBaseGame::GetExistingGame();
    const bool rebindable = group->editable || (game && game->DevMode);
    const i32 firstLine = kFirstGroup + g + (rebindable ? 0 : 1);

    i32 j = 0;
    for (u32 index = 0; index < map->GetGroupCount(); ++index)
    {
        const ZControlGroup* entry = map->GetGroup(map->GetGroupIdAt(static_cast<i32>(index)));
        if (!entry || entry->hidden)
            continue;
        ZMenuElement* button = Place(this, new ZMenuElement(), kSection, nullptr, 64.0f,
                                     kFirstRowY + kRowStep * static_cast<f32>(j), kMenuAlignTopLeft, 0.5f);
        button->SetText(Loc(NamesFile(entry), ZHashedString(), entry->name));
        // Stores the index among all groups of the map, hidden ones included, because
        // selectedGroup is passed to GetGroupIdAt. With the second of three groups hidden, the
        // third is entry j = 1 but keeps index 2.
        groupEntries.Insert(button, static_cast<i32>(index));
        // Entry j is element 5 + j, so its neighbours are 4 + j and 6 + j. The first entry's up
        // and the last entry's down lead to "Back", which closes the ring.
        const i32 up = j == 0 ? kBack : 4 + j;
        const i32 down = j == g - 1 ? kBack : 6 + j;
        // Sideways into the first control line (the entry itself when the
        // group lists none); a group that cannot be bound sets no side
        // links.
        const i32 self = static_cast<i32>(elements.Count()) - 1;
        const i32 side = rebindable ? (controlCount > 0 ? firstLine : self) : -1;
        SetLinks(button, up, down, side, side);
        ++j;
    }

    i32 row = 0;
    if (!rebindable)
    {
        Place(this, new ZMenuLabel(), kSection, "CannotBind", kLinesX, kFirstRowY, kMenuAlignTopLeft, 0.5f)->name =
            ZHashedString();
        // The notice takes row 0 and row 1 stays blank, so the lines start at 144 + 67.2 = 211.2
        // and 11 of the 13 rows are left for them.
        row = 2;
    }
    firstLineRow = row;

    const ZInputHandler* input = ZInputHandler::GetExisting();
    i32 k = 0;
    for (i32 c = 0; c < static_cast<i32>(group->controls.Count()); ++c)
    {
        const ZControl* control = group->controls[static_cast<u32>(c)];
        if (!control || control->hidden)
            continue;
        ZString text = Loc(NamesFile(group), group->name, control->name);
        text = text + ZString(": ");
        bool padShown = false;
        bool first = true;
        // Lists the bindings as "Name: A, B". The separator hangs on first and not on the loop
        // index, since a binding skipped for the current device must not leave a comma behind.
        for (const ZInputBinding& binding : control->bindings)
        {
            if (!BindingShown(binding, input))
                continue;
            ZHashedString name;
            ZHashedString category;
            ZInputHandler::GetInputName(binding, name, category);
            if (!first)
                text = text + ZString(", ");
            text = text + Loc("Input", category, name);
            first = false;
            padShown = padShown || ZInputHandler::IsPadBinding(binding);
        }
        // Only a line that shows a pad binding is parsed for markup; in the others the text stays
        // literal.
        if (padShown)
            text = ZString::ParseMarkup(text);
        ZMenuElement* line =
            Place(this, rebindable ? new ZMenuElement() : new ZMenuLabel(), kSection, nullptr, kLinesX,
                  kFirstRowY + kRowStep * static_cast<f32>(row), kMenuAlignTopLeft, 0.5f);
        line->text = text;
        ZFitMenuText(line, 0.5f, kTextRight - kLinesX);
        // The value is the position in group->controls, hidden controls included, as
        // GetControlIdAt is later given it. It differs from k once a hidden control has been
        // skipped.
        controlEntries.Insert(line, c);
        lines.Add(line);
        if (rebindable)
        {
            // The lines are added one after another with no other element between them, so self -
            // 1 and self + 1 are the neighbouring lines.
            const i32 self = static_cast<i32>(elements.Count()) - 1;
            SetLinks(line, k == 0 ? kBack : self - 1, k == controlCount - 1 ? kBack : self + 1, kFirstGroup,
                     kFirstGroup);
        }
        ++row;
        ++k;
    }

    // The arrows, after every element the links name: over the window's
    // first row and under its last, across the middle of the lines.
    const f32 arrowsX = (kLinesX + kTextRight) * 0.5f;
    constexpr f32 kHalfLine = 28.0f * 0.5f;
    scrollUp = Place(this, new ZMenuLabel(), kSection, "ScrollUp", arrowsX, kFirstRowY - kRowStep + kHalfLine,
                     kMenuAlignCentre, 0.5f);
    scrollDown = Place(this, new ZMenuLabel(), kSection, "ScrollDown", arrowsX,
                       kFirstRowY + kRowStep * static_cast<f32>(kVisibleRows) + kHalfLine, kMenuAlignCentre, 0.5f);

    // Settles firstShownLine first, since PlaceLines derives every line's row from it.
    ScrollToSelection();
    PlaceLines();
    if (!hidden)
        ShowNow(this);
}

void ZControlGroupsMenu::ScrollBy(i32 rows)
{
    const i32 shown = kVisibleRows - firstLineRow;
    const i32 count = static_cast<i32>(lines.Count());
    // With 20 lines and 13 shown the window starts at 7 at most, so a step of 12 from 0 stops at
    // 7. When all lines fit, count - shown is negative or zero and the outer max gives 0.
    firstShownLine = std::max(0, std::min(firstShownLine + rows, count - shown));
    PlaceLines();
}

void ZControlGroupsMenu::ClickArrows(const ZMenuPointerData* data)
{
    // Acts once for each press; a button kept down does not go on scrolling.
    if (!data || !data->pressed || data->held)
        return;
    f32 x = data->x, y = data->y;
    if (const ZBaseGame* game = ZBaseGame::GetExistingGame())
    {
        // Brings the pointer into canvas units, in which the arrows are placed. The offset is
        // added before scaling: x = 100 with offset 20 and scale 0.5 gives 60.
        x = (x + game->CanvasOffsetX) * game->CanvasScaleX;
        y = (y + game->CanvasOffsetY) * game->CanvasScaleY;
    }
    // An arrow answers a row's height around it, as wide as the lines.
    const i32 page = std::max(1, kVisibleRows - firstLineRow - 1);
    for (ZMenuElement* arrow : {scrollUp, scrollDown})
    {
        // A parked arrow means that nothing lies beyond its end, so it takes no click.
        if (!arrow || arrow->anchor.y >= kParkedY)
            continue;
        // The reach is 16.8 units up and down: the upper arrow, centred at 124.4, answers from
        // 107.6 to 141.2.
        if (x >= kLinesX && x <= kTextRight && std::fabs(y - arrow->anchor.y) <= kRowStep * 0.5f)
        {
            PlayMenuSound();
            // A page is one row less than the window, 12 of 13 or 10 of 11 under the notice, so
            // one line stays in view for orientation. The selection does not move, and may be out
            // of sight until the next navigation event.
            ScrollBy(arrow == scrollUp ? -page : page);
            return;
        }
    }
}

// Changes firstShownLine only; the caller must run PlaceLines to move the elements. When the
// selection is not a control line, the window stays where it was, apart from the limit at the end.
void ZControlGroupsMenu::ScrollToSelection()
{
    const i32 shown = kVisibleRows - firstLineRow;
    const i32 count = static_cast<i32>(lines.Count());
    const ZMenuElement* selection = GetSelectedElement();
    for (i32 k = 0; k < count; ++k)
        if (lines[static_cast<u32>(k)] == selection)
            firstShownLine = ZMenuFirstVisibleRow(k, count, shown);
    // A rebuild with fewer lines keeps the window inside the list.
    firstShownLine = std::min(firstShownLine, std::max(count - shown, 0));
}

void ZControlGroupsMenu::PlaceLines()
{
    const i32 shown = kVisibleRows - firstLineRow;
    for (i32 k = 0; k < static_cast<i32>(lines.Count()); ++k)
    {
        ZMenuElement* line = lines[static_cast<u32>(k)];
        const i32 row = k - firstShownLine;
        const f32 y = kFirstRowY + kRowStep * static_cast<f32>(firstLineRow + row);
        line->anchor.y = row >= 0 && row < shown ? y : y + kParkedY;
        line->RefreshLayout();
    }
    const i32 count = static_cast<i32>(lines.Count());
    // With 20 lines and 13 shown, a start of 0 gives only the lower arrow, 3 gives both and 7 only
    // the upper one.
    const bool more[2] = {firstShownLine > 0, firstShownLine + shown < count};
    ZMenuElement* arrows[2] = {scrollUp, scrollDown};
    for (i32 k = 0; k < 2; ++k)
        if (arrows[k])
        {
            // Kept below the canvas while nothing lies beyond its end.
            const bool parked = arrows[k]->anchor.y >= kParkedY;
            // The arrow moves only when its state must change: parked with lines beyond, or in
            // place with none. Adding the offset without this test would push it further away on
            // each call.
            if (parked == more[k])
                arrows[k]->anchor.y += more[k] ? -kParkedY : kParkedY;
            arrows[k]->RefreshLayout();
        }
    // The panel surrounds what is shown and stays on the canvas.
    ZArray<ZMenuElement*> shownElements;
    for (ZMenuElement* element : elements)
        if (element->anchor.y < kParkedY)
            shownElements.Add(element);
    // While the page is on screen the new panel shows at once.
    const bool visible =
        elements.Count() > 0 && elements[0]->renderInstance && elements[0]->renderInstance->enabled;
    ClearUnderlays();
    ZMenuUnderlay* panel = AddUnderlayTo(shownElements, 80.0f, 64.0f);
    // The edges are cut to the canvas, then centre and size are worked out again from them. A
    // panel from -32 to 900 becomes 0 to 900, with its centre at 450 and a width of 900.
    const f32 left = std::max(panel->topLeft.x, 0.0f);
    const f32 top = std::max(panel->topLeft.y, 0.0f);
    const f32 right = std::min(panel->topLeft.x + panel->size.x, 1024.0f);
    const f32 bottom = std::min(panel->topLeft.y + panel->size.y, 768.0f);
    panel->anchor = ZVector2((left + right) * 0.5f, (top + bottom) * 0.5f);
    panel->size = ZVector2(right - left, bottom - top);
    panel->RefreshLayout();
    if (visible)
        ShowNow(this);
}

void ZControlGroupsMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    switch (event->id)
    {
    case kMenuEventAccept:
    {
        ZMenuElement* element = GetSelectedElement();
        if (!element)
            break;
        if (const ZMap<ZMenuElement*, i32>::Node* entry = groupEntries.FindNode(element))
        {
            // Read before Build, which empties groupEntries and so destroys the node; element is
            // not to be used after it either.
            selectedGroup = entry->value;
            // The scroll position belonged to the previous group's list, and Build would otherwise
            // keep it.
            firstShownLine = 0;
            Build(false);
        }
        else if (const ZMap<ZMenuElement*, i32>::Node* line = controlEntries.FindNode(element))
        {
            ZControlMap* map = ZControlMap::GetInstance();
            const ZHashedString group = map->GetGroupIdAt(selectedGroup);
            if (ZBaseGame* game = ZBaseGame::GetExistingGame())
                ZMenuMgr::GetInstance()->OpenMenu(
                    game->CreateBindingsMenu(group, map->GetControlIdAt(group, line->value)));
        }
        else if (selected == kBack)
            ZMenuMgr::GetInstance()->CloseMenu();
        else if (selected == kReset)
            ZAskConfirmation(false, "ControlGroupsMenu", "ConfirmResetControls", this, &OnConfirmReset, nullptr);
        else if (selected == kClear)
            ZAskConfirmation(false, "ControlGroupsMenu", "ConfirmClearControls", this, &OnConfirmClear, nullptr);
        break;
    }
    case kMenuEventBecameTop:
        // Coming to the top puts the selection on "Back", whatever was selected before.
        selected = kBack;
        if (elements.Count() > 2)
            elements[kBack]->OnSelected();
        break;
    // Bindings may have changed on the page above, and the line texts are composed only in Build.
    case kMenuEventRevealed: Build(false); break;
    case kMenuEventPointer: ClickArrows(data); break;
    case kMenuEventUp:
    case kMenuEventDown:
    case kMenuEventLeft:
    case kMenuEventRight:
    case kMenuEventNext:
    {
        // The base class has already moved the selection. The lines and the panel are laid out
        // again only when the window really moved.
        const i32 before = firstShownLine;
        ScrollToSelection();
        if (firstShownLine != before)
            PlaceLines();
        break;
    }
    default: break;
    }
}

void ZControlGroupsMenu::OnConfirmReset(void* context)
{
    ZControlGroupsMenu* menu = static_cast<ZControlGroupsMenu*>(context);
    // The clearing must come before the defaults are set up, or it would act on the new ones.
    ZControlMap::GetInstance()->ClearAllBindings(false);
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->SetUpDefaultControlBindings();
    menu->Build(true);
}

void ZControlGroupsMenu::OnConfirmClear(void* context)
{
    ZControlGroupsMenu* menu = static_cast<ZControlGroupsMenu*>(context);
    ZControlMap::GetInstance()->ClearAllBindings(true);
    menu->Build(true);
}

// --- ZJoysticksMenu -----------------------------------------------------------------------

namespace
{
// Both tables share the index of glyphOverride: the first holds what is stored in the setting, the
// second the key of the text shown. Entry 0 stands for no override.
const char* const kGlyphFamilies[4] = {"", "xbox", "ps", "gen"};
const char* const kGlyphTexts[4] = {"Glyphs_Def", "Glyphs_Xbox", "Glyphs_PS", "Glyphs_Gen"};
}  // namespace

ZJoysticksMenu::ZJoysticksMenu()
{
    ReinitInput();
    Build(true);
}

i32 ZJoysticksMenu::GlyphOverrideFromSetting()
{
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (!game)
        return 0;
    const ZHashedString value = ZHashedString::FromValue(game->GlyphSet);
    // Starts at 1, so an empty or unknown setting falls through to 0, the default glyphs.
    for (i32 i = 1; i < 4; ++i)
        if (value == ZHashedString(kGlyphFamilies[i]))
            return i;
    return 0;
}

void ZJoysticksMenu::Build(bool hidden)
{
    ClearElements();
    ClearUnderlays();
    const char* kSection = "JoysticksMenu";
    ZInputHandler* input = ZInputHandler::GetInstance();
    // Works on a copy, so the rows and their count come from one state of the handler's list.
    const ZArray<ZJoystickInfo> controllers(input->controllers);
    const i32 chosen = input->selectedController;
    ZBaseGame* game = ZBaseGame::GetExistingGame();

    // HandleEvent relies on the order of adding: 0 is "Back", 1 the spinner, from 2 on the
    // controllers, then "None". The "Devices" heading comes last so that it does not shift them.
    Place(this, new ZMenuElement(), kSection, "Back", 512.0f, 672.0f, kMenuAlignBottomCentre, 1.0f);
    // Read from the setting on every build, so a change to the member alone would be lost here.
    glyphOverride = GlyphOverrideFromSetting();
    ZMenuElement* spinner =
        Place(this, new ZMenuElement(), kSection, nullptr, 512.0f, 588.0f, kMenuAlignBottomCentre, 1.0f);
    spinner->name = ZHashedString("Spinner_Override");
    spinner->kind = ZMenuElement::kHorizontalChoice;
    // The temporary strings live until the end of the whole expression, so the GetText pointers
    // stay valid while the text is formatted.
    spinner->text = ZString::ParseMarkup(ZString(ZTempString::Format(
        "< %s: %s >", ZMenuString(kSection, "GlyphSet").GetText(),
        ZMenuString(kSection, kGlyphTexts[glyphOverride]).GetText())));
    ZFitMenuText(spinner, 1.0f);

    const ZString selectedText = ZMenuString(kSection, "Selected");
    const f32 step = 56.0f * 0.65f;
    const u32 n = controllers.Count();
    for (u32 i = 0; i < n; ++i)
    {
        const ZJoystickInfo& record = controllers[i];
        ZString text = record.family == ZHashedString("") || record.family.IsNull()
                           ? record.GetName()
                           : Loc("Input", ZHashedString("Devices"), record.family);
        if (game && game->ShowDeviceGUIDs)
        {
            // A null string must not reach "%s", so it becomes an empty one.
            const char* family = record.glyphSet.GetString();
            const char* id = record.identifier.GetString();
            text = text + ZString(ZTempString::Format(" (%s, %s)", family ? family : "", id ? id : ""));
        }
        if (static_cast<i32>(i) == chosen)
            text = selectedText + ZString(" ") + text;
        Place(this, new ZMenuElement(), kSection, nullptr, 96.0f, 160.0f + step * static_cast<f32>(i + 1),
              kMenuAlignTopLeft, 0.65f)
            ->SetText(text);
    }
    ZString none = ZMenuString(kSection, "None");
    // Any index outside the list counts as no controller, which puts the "Selected" mark on
    // "None".
    if (chosen < 0 || chosen >= static_cast<i32>(n))
        none = selectedText + ZString(" ") + none;
    Place(this, new ZMenuElement(), kSection, nullptr, 96.0f, 160.0f + step * static_cast<f32>(n + 1),
          kMenuAlignTopLeft, 0.65f)
        ->SetText(none);
    Place(this, new ZMenuLabel(), kSection, "Devices", 96.0f, 96.0f, kMenuAlignTopLeft, 1.0f)->name = ZHashedString();

    ZArray<ZMenuElement*> list;
    for (u32 i = 2; i < elements.Count(); ++i)
        list.Add(elements[i]);
    ZArray<ZMenuElement*> buttons;
    buttons.Add(elements[0]);
    buttons.Add(elements[1]);
    for (ZMenuUnderlay* underlay : {AddUnderlayTo(list, 80.0f, 64.0f), AddUnderlayTo(buttons, 80.0f, 64.0f)})
    {
        if (underlay->size.x < 960.0f)
            underlay->size.x = 960.0f;
        // Both panels get the same middle whatever their contents: 960 units around x = 512 reach
        // from 32 to 992.
        underlay->anchor.x = 512.0f;
        underlay->alignment = kMenuAlignCentre;
        underlay->RefreshLayout();
    }
    if (!hidden)
        ShowNow(this);
}

void ZJoysticksMenu::StepGlyphOverride(i32 step)
{
    // Wraps at both ends: 3 + 1 goes to 0 and 0 - 1 to 3. The setting must be written before
    // Build, which reads the value back from it; without a game the choice therefore returns to 0.
    glyphOverride += step;
    if (glyphOverride < 0)
        glyphOverride = 3;
    else if (glyphOverride > 3)
        glyphOverride = 0;
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
    {
        game->GlyphSet = ZHashedString(kGlyphFamilies[glyphOverride]).GetValue();
        ZBaseGame::OnGlyphSetChanged();
    }
    Build(false);
}

void ZJoysticksMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    static const ZHashedString kSpinner("Spinner_Override");
    // Valid only until the next Build, which clears the elements; nothing below reads it after a
    // rebuild.
    const ZMenuElement* element = GetSelectedElement();
    const bool onSpinner = element && element->GetName() == kSpinner;
    switch (event->id)
    {
    case kMenuEventLeft:
        if (onSpinner)
            StepGlyphOverride(-1);
        break;
    case kMenuEventRight:
        if (onSpinner)
            StepGlyphOverride(1);
        break;
    case kMenuEventAccept:
        if (!element)
            break;
        if (selected == 0)
            ZMenuMgr::GetInstance()->CloseMenu();
        else if (onSpinner)
            StepGlyphOverride(1);
        else if (selected >= 2)
        {
            ZBaseGame* game = ZBaseGame::GetExistingGame();
            ZInputHandler* input = ZInputHandler::GetInstance();
            // Element 2 is controller 0. With two controllers "None" is element 4 and passes 2,
            // one past the last index.
            input->SelectController(selected - 2, game ? game->GetWindowHandle() : nullptr);
            if (game)
            {
                game->Controller = input->GetSelectedControllerId().GetValue();
                // Ending up with no controller turns the preference off; picking one leaves the
                // flag as it was.
                if (input->selectedController < 0)
                    game->UsePreferredController = false;
            }
            // Rebuilds so that the "Selected" mark moves to the new choice.
            Build(false);
        }
        break;
    default: break;
    }
}
