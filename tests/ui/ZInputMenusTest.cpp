// The input settings pages: the controls hub (its entries, and the fresh
// look for controllers every time a page opens, with a virtual pad plugged
// in between), the bindings list (layout and links, groups that cannot be
// bound, DevMode, the bindings shown for each kind of selected controller,
// Clear against Reset, the rebuild when a page above closes, the header,
// an empty control map) and the controller list (only "None", the device
// ids of an Xbox 360 pad, the glyph override, choosing "None").
#include <cmath>

#include "UIPagesTestUtil.h"
#include "input/InputTestUtil.h"

using ui_test::PagesTest;

namespace
{
// Fixture for the input pages. It adds live device input, a control map with its default bindings
// and the Input.txt strings to the base fixture. A test plugs in a virtual device or changes the
// map, gets a page from the game's factory, sends it menu events, then checks both the page's
// elements and the shared map, handler and settings behind them.
class InputPagesTest : public PagesTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the lines below write to the fixture's game.
        PagesTest::SetUp();
        ZLocMgr* loc = ZLocMgr::GetInstance();
        loc->AddStringFile("Input.txt");
        loc->SetDefaultPath(false);
        ASSERT_TRUE(ZPlatform::InitEvents());
        ASSERT_TRUE(ZInputDevices::Start());
        // Waiting events are handled before the key and mouse state is cleared. The other way
        // round, a key event still in the queue could set that state again.
        PumpEvents();
        ZInputDevices::ClearKeyboardAndMouse();
        // Known start for every test: no controller chosen, the automatic choice on and no glyph
        // override. The controller and glyph tests count their steps from here.
        game->Controller = ZHashedString("").GetValue();
        game->UsePreferredController = true;
        game->GlyphSet = ZHashedString("").GetValue();
        // Controls before bindings: a binding is attached to a control by group and name, so the
        // control has to exist first.
        game->CreateControls();
        game->SetUpDefaultControlBindings();
    }
    void TearDown() override
    {
        menus->Clear();
        PumpEvents();
        PagesTest::TearDown();
    }

    ZControlGroupsMenu* OpenGroups()
    {
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        ZControlGroupsMenu* page = dynamic_cast<ZControlGroupsMenu*>(game->CreateControlGroupsMenu());
        EXPECT_NE(page, nullptr);
        Open(page);
        return page;
    }
    // The number of groups the list shows.
    static i32 ListedGroups()
    {
        // The tests use this count as an offset. Elements 0 to 4 are fixed, the group entries take
        // 5 to 4 + g, and what belongs to the selected group starts at 5 + g. A hidden group has
        // no entry, so counting it would shift every later index.
        ZControlMap* map = ZControlMap::GetInstance();
        i32 n = 0;
        for (u32 i = 0; i < map->GetGroupCount(); ++i)
            n += map->GetGroup(map->GetGroupIdAt(static_cast<i32>(i)))->hidden ? 0 : 1;
        return n;
    }
    static std::vector<i32> Links(const ZMenuElement* e)
    {
        // The order is up, down, left, right. Back's second link is 5, for example, and that is
        // where the Down event heads from Back.
        return {e->links[0], e->links[1], e->links[2], e->links[3]};
    }
    // The last control line (the window's arrows come after the lines).
    static const ZMenuElement* LastLine(const ZControlGroupsMenu* page)
    {
        return page->lines.Count() > 0 ? page->lines[page->lines.Count() - 1] : nullptr;
    }
    // The elements before the window's two arrows, which close the list.
    static u32 ElementsBeforeArrows(const ZControlGroupsMenu* page)
    {
        // Checks on the way that the arrows really are the last two elements. Not for a page of an
        // empty control map, which has five elements and no arrows.
        EXPECT_EQ(page->elements[page->elements.Count() - 2], page->scrollUp);
        EXPECT_EQ(page->elements[page->elements.Count() - 1], page->scrollDown);
        return page->elements.Count() - 2;
    }
    static u32 ControllerCount() { return ZInputHandler::GetInstance()->controllers.Count(); }
};
}  // namespace

TEST_F(InputPagesTest, TheControlsHubLooksForControllersEachTimeItOpens)
{
    ZControlsMenu* hub = dynamic_cast<ZControlsMenu*>(game->CreateControlsMenu());
    ASSERT_NE(hub, nullptr);
    const char* texts[] = {"Bindings", "Mouse", "Controllers", "Back"};
    ASSERT_EQ(hub->elements.Count(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Text(hub->elements[i]), texts[i]);
        EXPECT_EQ(hub->elements[i]->anchor.x, 512.0f);
        // 56 units a row: 300, 356, 412 and 468.
        EXPECT_EQ(hub->elements[i]->anchor.y, 300.0f + 56.0f * static_cast<f32>(i));
    }
    EXPECT_EQ(ControllerCount(), 0u);
    Open(hub);

    // Plugged in while the hub is open: each page that opens finds it.
    VirtualDevice pad(true, 0x045E, 0x028E);
    // Lets the device layer see the new pad. The handler's own list is checked further down, after
    // a page has opened, because opening is what refreshes it.
    PumpEvents();
    const struct
    {
        i32 index;
        bool (*is)(ZMenu*);
    } cases[] = {
        {0, [](ZMenu* m) { return dynamic_cast<ZControlGroupsMenu*>(m) != nullptr; }},
        {1, [](ZMenu* m) { return dynamic_cast<ZMouseMenu*>(m) != nullptr; }},
        {2, [](ZMenu* m) { return dynamic_cast<ZJoysticksMenu*>(m) != nullptr; }},
    };
    for (const auto& c : cases)
    {
        // The selection is set by hand for each case, so the cases do not depend on where the hub
        // left it.
        hub->selected = c.index;
        Send(kMenuEventAccept);
        EXPECT_TRUE(c.is(Top())) << c.index;
        if (c.index != 1)
        {
            EXPECT_EQ(ControllerCount(), 1u) << c.index;
        }
        Send(kMenuEventBack);
        ASSERT_EQ(Top(), hub);
    }
    ZJoysticksMenu* list = dynamic_cast<ZJoysticksMenu*>(game->CreateJoysticksMenu());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->elements.Count(), 5u);  // Back, the spinner, the pad, None, the title
    // This page was not handed to the menu manager, so the test deletes it.
    delete list;

    pad.Unplug();
    PumpEvents();
    // Building a hub is enough to look again: this one is deleted without being opened, and the
    // unplugged pad is gone from the list all the same.
    delete game->CreateControlsMenu();
    EXPECT_EQ(ControllerCount(), 0u);

    hub->selected = 3;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), nullptr);
    // Accept on "Back" closed the first hub, so the back input is tried on a new one.
    Open(game->CreateControlsMenu());
    Send(kMenuEventBack);
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(InputPagesTest, TheBindingsListLaysOutItsColumnsAndLinks)
{
    ZControlGroupsMenu* page = OpenGroups();
    const i32 g = ListedGroups();
    // At least two entries are needed: the checks below read element 6 and tell a first entry from
    // a last one.
    ASSERT_GT(g, 1);
    EXPECT_EQ(page->selected, ZControlGroupsMenu::kBack);
    const struct
    {
        i32 index;
        f32 x, y;
        i32 alignment;
        const char* text;
    } fixed[] = {
        {0, 48.0f, 48.0f, kMenuAlignTopLeft, "Groups"},
        {1, 256.0f, 48.0f, kMenuAlignTopLeft, "Controls of General"},
        {2, 48.0f, 720.0f, kMenuAlignBottomLeft, "Back"},
        {3, 256.0f, 720.0f, kMenuAlignBottomLeft, "Reset"},
        {4, 256.0f, 656.0f, kMenuAlignBottomLeft, "Clear"},
    };
    // The header stands at its place unless the title reaches so far that
    // the two would stand less than two spaces apart; then two spaces
    // after the title.
    f32 twoSpaces = 0.0f, height = 0.0f;
    font->MeasureText("  ", 0x7FFFFFFF, &twoSpaces, &height, scale, scale, 0.0f, 0.0f, false);
    const ZMenuElement* title = page->elements[0];
    // The title's right edge in canvas units, from its laid-out position and measured width.
    const f32 titleEnd = title->topLeft.x + title->size.x;
    // Together these three checks say that x is the larger of 256 and the title's end plus two
    // spaces. If that sum is 240 the header stays at 256; if it is 270 the header moves to 270.
    // Its place thus depends on the font and the title's words, which is why the loop below skips
    // the x of element 1.
    EXPECT_GE(page->elements[1]->anchor.x, 256.0f);
    EXPECT_GE(page->elements[1]->anchor.x, titleEnd + twoSpaces - 0.01f);
    EXPECT_TRUE(page->elements[1]->anchor.x == 256.0f ||
                std::fabs(page->elements[1]->anchor.x - (titleEnd + twoSpaces)) < 0.01f);
    for (const auto& f : fixed)
    {
        const ZMenuElement* e = page->elements[static_cast<u32>(f.index)];
        if (f.index != 1)
        {
            EXPECT_EQ(e->anchor.x, f.x) << f.text;
        }
        EXPECT_EQ(e->anchor.y, f.y) << f.text;
        EXPECT_EQ(e->alignment, f.alignment) << f.text;
        EXPECT_EQ(Text(e), f.text);
        EXPECT_EQ(e->textScale, scale);
    }
    // The column is a ring through Back. With three groups the entries are 5, 6 and 7: up from
    // Back or Clear goes to 7, down from Back or Reset goes to 5. Clear and Reset lead to each
    // other vertically, and sideways both go to Back.
    EXPECT_EQ(Links(page->elements[2]), (std::vector<i32>{4 + g, 5, 3, 3}));
    EXPECT_EQ(Links(page->elements[3]), (std::vector<i32>{4, 5, 2, 2}));
    EXPECT_EQ(Links(page->elements[4]), (std::vector<i32>{4 + g, 3, 2, 2}));
    for (i32 j = 0; j < g; ++j)
    {
        const ZMenuElement* entry = page->elements[static_cast<u32>(5 + j)];
        EXPECT_EQ(entry->anchor.x, 64.0f);
        EXPECT_FLOAT_EQ(entry->anchor.y, 144.0f + 33.6f * static_cast<f32>(j));
        EXPECT_FLOAT_EQ(entry->textScale, 0.5f * scale);
        // Entry j is element 5 + j, so its neighbours are 4 + j and 6 + j, and both ends lead to
        // Back. With three groups the up links are 2, 5, 6 and the down links 6, 7, 2.
        EXPECT_EQ(entry->links[0], j == 0 ? 2 : 4 + j);
        EXPECT_EQ(entry->links[1], j == g - 1 ? 2 : 6 + j);
        EXPECT_EQ(entry->links[2], -1);  // "General" cannot be bound
    }
    EXPECT_EQ(Text(page->elements[5]), "General");
    EXPECT_EQ(Text(page->elements[6]), "Utility");

    const std::string header = "%1 of %2";
    const struct
    {
        const char* format;
        const char* text;
    } headers[] = {{"%1 of %2", "Controls of Play"}, {"No fields", "No fields"}, {"%2 and %2", "Play and Play"}};
    // A format may leave a field out or use it twice: without fields it comes back as it is, and a
    // repeated %2 is filled in both times.
    for (const auto& h : headers)
        EXPECT_STREQ(
            ZControlGroupsMenu::BuildHeader(ZString(h.format), ZString("Controls"), ZString("Play")).GetText(), h.text);
}

TEST_F(InputPagesTest, GroupsThatCannotBeBoundShowTheirLinesAsTextUnlessInDevMode)
{
    for (const bool dev : {false, true})
    {
        game->DevMode = dev;
        ZControlGroupsMenu* page = OpenGroups();
        const i32 g = ListedGroups();
        // "General" (one control, Pause) is listed first and cannot be bound.
        const u32 first = static_cast<u32>(5 + g);
        if (!dev)
        {
            // Two elements here: the notice, then the one control line. The line starts at row 2,
            // at 144 + 67.2 = 211.2, which leaves the rows above it to the notice.
            ASSERT_EQ(ElementsBeforeArrows(page), first + 2);
            EXPECT_EQ(Text(page->elements[first]), "These controls cannot be changed.");
            EXPECT_FLOAT_EQ(page->elements[first + 1]->anchor.y, 144.0f + 2.0f * 33.6f);
            EXPECT_FALSE(page->elements[first + 1]->IsSelectable());
        }
        else
        {
            // No notice in DevMode, so the line is the first element after the entries and stands
            // at row 0. As the sole line it has Back both above and below it, and left and right
            // return to its group's entry, 5.
            ASSERT_EQ(ElementsBeforeArrows(page), first + 1);
            EXPECT_FLOAT_EQ(page->elements[first]->anchor.y, 144.0f);
            EXPECT_TRUE(page->elements[first]->IsSelectable());
            EXPECT_EQ(Links(page->elements[first]), (std::vector<i32>{2, 2, 5, 5}));
            EXPECT_EQ(page->elements[5]->links[3], static_cast<i32>(first));
        }
        EXPECT_EQ(page->elements[first + (dev ? 0 : 1)]->anchor.x, 272.0f);
        EXPECT_EQ(Text(page->elements[first + (dev ? 0 : 1)]), "Pause: Escape");
        // Closed before the next pass, so that its page is built under the other DevMode value.
        menus->Clear();
    }

    // A rebindable group without visible controls: right selects nothing new.
    ZControlMap::GetInstance()->AddGroup(ZHashedString("Empty"), false, true, true, false);
    // DevMode is still on from the loop's last pass, and the count below takes in the group just
    // added, so 4 + g is its entry.
    ZControlGroupsMenu* page = OpenGroups();
    const i32 g = ListedGroups();
    page->selected = 4 + g;  // the last entry, "Empty"
    Send(kMenuEventAccept);
    // Neither a notice nor a line follows the entries.
    EXPECT_EQ(ElementsBeforeArrows(page), static_cast<u32>(5 + g));
    EXPECT_EQ(page->selected, 4 + g);
    Send(kMenuEventRight);
    EXPECT_EQ(page->selected, 4 + g);
}

TEST_F(InputPagesTest, ThePointerScrollsAListLongerThanTheWindowByTheArrowsAtItsEnds)
{
    // "Menus": its lines cannot be chosen (no DevMode), so only the arrows
    // bring the lines below the window into view.
    ZControlGroupsMenu* page = OpenGroups();
    ZControlMap* map = ZControlMap::GetInstance();
    // selectedGroup is an index into the map's own group list, hidden groups included, so it is
    // looked up by id and not by the entry's place on the page.
    for (u32 i = 0; i < map->GetGroupCount(); ++i)
        if (map->GetGroupIdAt(static_cast<i32>(i)) == ZHashedString("Menus"))
            page->selectedGroup = static_cast<i32>(i);
    // Setting selectedGroup does not change the elements; the rebuild puts the group's lines on
    // the open page.
    page->Build(false);
    // The rows above the first line belong to the notice, so they are taken off the window's
    // height. With a firstLineRow of 2, two lines fewer fit than kVisibleRows.
    const i32 shown = ZControlGroupsMenu::kVisibleRows - page->firstLineRow;
    ASSERT_GT(static_cast<i32>(page->lines.Count()), shown);
    ASSERT_FALSE(page->lines[0]->IsSelectable());
    // Lines and arrows out of view stay in the page's lists and are moved below the canvas, whose
    // height is 768. This holds for lines scrolled off the top too, so the bottom edge is the one
    // to test.
    const auto onCanvas = [](const ZMenuElement* e) { return e->anchor.y < 768.0f; };
    const auto click = [&](const ZMenuElement* arrow) {
        // Canvas units back to the game's pointer units.
        const f32 x = arrow->anchor.x / game->CanvasScaleX - game->CanvasOffsetX;
        const f32 y = arrow->anchor.y / game->CanvasScaleY - game->CanvasOffsetY;
        // Press and release at the same point, without movement, and then one update to handle
        // both.
        menus->PostPointerEvent(x, y, 0.0f, 0.0f, true, false, false);
        menus->PostPointerEvent(x, y, 0.0f, 0.0f, false, false, true);
        Run(1);
    };
    // Kept across the clicks below, so scrolling has to move the existing elements. If it rebuilt
    // them, this pointer would be left dangling.
    const ZMenuElement* last = page->lines[page->lines.Count() - 1];
    EXPECT_FALSE(onCanvas(page->scrollUp));
    ASSERT_TRUE(onCanvas(page->scrollDown));
    EXPECT_FALSE(onCanvas(last));
    EXPECT_TRUE(onCanvas(page->lines[0]));
    // The arrows sit outside the window's rows: under the last, over the
    // first.
    const ZMenuElement* lastShown = page->lines[static_cast<u32>(shown - 1)];
    EXPECT_TRUE(onCanvas(lastShown));
    EXPECT_GT(page->scrollDown->topLeft.y, lastShown->topLeft.y + lastShown->size.y);

    // Down: the window moves on to the end of the list.
    click(page->scrollDown);
    EXPECT_TRUE(onCanvas(last));
    EXPECT_FALSE(onCanvas(page->lines[0]));
    EXPECT_TRUE(onCanvas(page->scrollUp));
    EXPECT_FALSE(onCanvas(page->scrollDown));
    EXPECT_GT(page->scrollDown->anchor.y, 5000.0f) << "out of the pointer's reach";
    // At the end of the list its last lines fill the window. Of 20 lines with 8 shown, the first
    // in view is 20 - 8 = 12.
    const ZMenuElement* firstShown = page->lines[page->lines.Count() - static_cast<u32>(shown)];
    EXPECT_TRUE(onCanvas(firstShown));
    EXPECT_LT(page->scrollUp->topLeft.y + page->scrollUp->size.y, firstShown->topLeft.y);
    for (const ZMenuElement* line : page->lines)
    {
        if (onCanvas(line))
        {
            // Clear is anchored by its bottom edge at 656, so its text reaches upwards from there.
            // The limit of 600 keeps 56 units free for it.
            EXPECT_LT(line->topLeft.y + line->size.y, 656.0f - 56.0f) << "above Clear";
        }
    }

    // Up: back to the start.
    click(page->scrollUp);
    EXPECT_TRUE(onCanvas(page->lines[0]));
    EXPECT_FALSE(onCanvas(last));
    EXPECT_FALSE(onCanvas(page->scrollUp));
    EXPECT_TRUE(onCanvas(page->scrollDown));

    // A list that fits shows neither arrow.
    page->selectedGroup = 0;
    // Rebuilt for the short group. The window had been scrolled before, and nothing of that may
    // keep an arrow in view.
    page->Build(false);
    ASSERT_LE(static_cast<i32>(page->lines.Count()), ZControlGroupsMenu::kVisibleRows);
    EXPECT_FALSE(onCanvas(page->scrollUp));
    EXPECT_FALSE(onCanvas(page->scrollDown));
}

TEST_F(InputPagesTest, TheLinesShowTheBindingsOfTheSelectedKindOfController)
{
    const ZString padLine = ZString::ParseMarkup(ZString("Pause: Escape, <img>xbox:start<img>"));
    const struct
    {
        int device;  // 0 none, 1 pad, 2 plain joystick
        std::string text;
    } cases[] = {
        {0, "Pause: Escape"},
        {1, padLine.GetText()},
        {2, "Pause: Escape, Button 10"},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<VirtualDevice> device;
        // Both devices carry the same ids; the first argument alone makes one a pad and the other
        // a plain joystick.
        if (c.device)
            device = std::make_unique<VirtualDevice>(c.device == 1, 0x045E, 0x028E);
        // The plug-in event has to be handled before the page is built. Nothing is chosen by hand:
        // opening the page picks the device up.
        PumpEvents();
        ZControlGroupsMenu* page = OpenGroups();
        EXPECT_EQ(ZInputHandler::GetInstance()->IsPadSelected(), c.device == 1);
        EXPECT_EQ(ZInputHandler::GetInstance()->HasJoystick(), c.device == 2);
        EXPECT_EQ(Text(LastLine(page)), c.text) << c.device;
        menus->Clear();
        // Unplugged and pumped after the page has closed, so the next case starts without this
        // device.
        device.reset();
        PumpEvents();
    }

    // A control bound to pad inputs only shows its name and ": ".
    ZControlMap* map = ZControlMap::GetInstance();
    // The loop has unplugged its devices, so the one binding left belongs to a kind of controller
    // that is not there, and the line keeps its prefix with nothing after it.
    map->ClearBindings(ZHashedString("General"), ZHashedString("Pause"));
    map->SetBinding(ZHashedString("General"), ZHashedString("Pause"),
                    ZInputBinding::Button(ZInputBinding::kDeviceXInput, 16));
    ZControlGroupsMenu* page = OpenGroups();
    EXPECT_EQ(Text(LastLine(page)), "Pause: ");
}

TEST_F(InputPagesTest, ClearKeepsGroupsThatCannotBeBoundAndResetRestoresAll)
{
    // DevMode makes the lines of "General" selectable, which shows that Clear passes the group
    // over even then.
    game->DevMode = true;
    ZControlMap* map = ZControlMap::GetInstance();
    const ZHashedString general("General"), pause("Pause"), utility("Utility"), console("OpenConsole");
    const u32 pauseDefaults = map->GetControl(general, pause)->bindings.Count();
    const u32 consoleDefaults = map->GetControl(utility, console)->bindings.Count();
    // With no default binding, the zero expected after Clear would prove nothing.
    ASSERT_GT(consoleDefaults, 0u);
    // One binding more than the defaults tells the two buttons apart. If Pause has 3 defaults, the
    // count is 4 here, still 4 after Clear and 3 after Reset.
    map->SetBinding(general, pause, ZInputBinding::Button(ZInputBinding::kDeviceKey, 30));

    ZControlGroupsMenu* page = OpenGroups();
    // Declined: nothing changes.
    page->selected = ZControlGroupsMenu::kClear;
    Send(kMenuEventAccept);
    ASSERT_NE(dynamic_cast<ZConfirmationMenu*>(Top()), nullptr);
    Send(kMenuEventBack);
    EXPECT_EQ(map->GetControl(utility, console)->bindings.Count(), consoleDefaults);

    page->selected = ZControlGroupsMenu::kClear;
    Send(kMenuEventAccept);
    // Button 0 is "Yes". The box opens on its safe button, so the choice has to be made before
    // Accept.
    Top()->selected = 0;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), page);
    EXPECT_EQ(map->GetControl(general, pause)->bindings.Count(), pauseDefaults + 1);
    EXPECT_EQ(map->GetControl(utility, console)->bindings.Count(), 0u);

    page->selected = ZControlGroupsMenu::kReset;
    Send(kMenuEventAccept);
    Top()->selected = 0;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), page);
    EXPECT_EQ(map->GetControl(general, pause)->bindings.Count(), pauseDefaults);
    EXPECT_EQ(map->GetControl(utility, console)->bindings.Count(), consoleDefaults);
    // The page was not reopened: its line is already up to date when the box closes, and the extra
    // key is gone from it.
    EXPECT_EQ(Text(LastLine(page)), "Pause: Escape");
}

TEST_F(InputPagesTest, ALineShowsItsNewBindingWhenTheCapturePageCloses)
{
    game->DevMode = true;
    ZControlGroupsMenu* page = OpenGroups();
    // "General" has a single control, so the last element before the arrows is its line. The index
    // is kept, not the pointer, because the rebuild may replace the element.
    const u32 line = ElementsBeforeArrows(page) - 1;
    page->selected = static_cast<i32>(line);
    Send(kMenuEventAccept);
    ZBindingsMenu* capture = dynamic_cast<ZBindingsMenu*>(Top());
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->group, ZHashedString("General"));
    EXPECT_EQ(capture->control, ZHashedString("Pause"));
    // Written straight to the map, past the capture page. The new text on the line can therefore
    // only come from the list reading the map again.
    ZControlMap::GetInstance()->SetBinding(ZHashedString("General"), ZHashedString("Pause"),
                                           ZInputBinding::Button(ZInputBinding::kDeviceKey, 57));
    menus->CloseMenu();
    Run();
    EXPECT_EQ(Top(), page);
    EXPECT_EQ(Text(page->elements[line]), "Pause: Escape, Space");
    EXPECT_EQ(page->selected, static_cast<i32>(line));

    // Choosing a group lists its controls and keeps the entry selected.
    page->selected = 6;  // "Utility"
    // Element 6 is the second entry, 6 - 5 = 1, which is the selectedGroup expected next. The page
    // is rebuilt around it, yet the selection stays on the entry and does not jump to Back.
    Send(kMenuEventAccept);
    EXPECT_EQ(page->selectedGroup, 1);
    EXPECT_EQ(page->selected, 6);
    EXPECT_EQ(Text(page->elements[1]), "Controls of Utility");
}

TEST_F(InputPagesTest, AnEmptyControlMapLeavesTheFiveFixedElements)
{
    // Drops the map that SetUp filled; the next call creates a new one without any groups.
    ZControlMap::DestroyInstance();
    ZControlMap::GetInstance();
    ZControlGroupsMenu* page = OpenGroups();
    // The two arrows are missing as well, and with no group to name the header is empty.
    ASSERT_EQ(page->elements.Count(), 5u);
    EXPECT_EQ(Text(page->elements[1]), "");
    EXPECT_EQ(page->selected, ZControlGroupsMenu::kBack);
    Send(kMenuEventDown);  // towards element 5, which is not there
    // Back's down link still says 5, one past the last element. The move has to be refused, or the
    // selection would point outside the list.
    EXPECT_EQ(page->selected, ZControlGroupsMenu::kBack);
    Send(kMenuEventLeft);
    EXPECT_EQ(page->selected, ZControlGroupsMenu::kReset);
    // Reset asks first here too, and "Yes" with no groups to work on must simply lead back to the
    // page.
    Send(kMenuEventAccept);
    ASSERT_NE(dynamic_cast<ZConfirmationMenu*>(Top()), nullptr);
    Top()->selected = 0;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), page);
}

TEST_F(InputPagesTest, TheControllerListShowsNoneAloneWithoutControllers)
{
    ZJoysticksMenu* page = dynamic_cast<ZJoysticksMenu*>(game->CreateJoysticksMenu());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->elements.Count(), 4u);
    EXPECT_EQ(Text(page->elements[0]), "Back");
    EXPECT_EQ(page->elements[0]->alignment, kMenuAlignBottomCentre);
    EXPECT_EQ(page->elements[1]->name, ZHashedString("Spinner_Override"));
    EXPECT_EQ(page->elements[1]->anchor.y, 588.0f);
    // The "> " marks the current choice. Here that is "None", since no controller is selected.
    EXPECT_EQ(Text(page->elements[2]), "> None");
    // The first entry stands one row of 36.4 below 160, at 196.4.
    EXPECT_FLOAT_EQ(page->elements[2]->anchor.y, 160.0f + 36.4f);
    EXPECT_EQ(page->elements[2]->anchor.x, 96.0f);
    EXPECT_EQ(Text(page->elements[3]), "Controllers");
    ASSERT_EQ(page->underlays.Count(), 2u);
    for (const ZMenuUnderlay* underlay : page->underlays)
    {
        EXPECT_EQ(underlay->anchor.x, 512.0f);
        EXPECT_GE(underlay->size.x, 960.0f);
    }
    Open(page);
    page->selected = 0;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(InputPagesTest, AnXbox360PadShowsItsFamilyAndIdAndNoneDeselectsIt)
{
    VirtualDevice pad(true, 0x045E, 0x028E);
    PumpEvents();
    // Set before the page is created, because the entries' texts are put together when the page is
    // built.
    game->ShowDeviceGUIDs = true;
    ZJoysticksMenu* page = dynamic_cast<ZJoysticksMenu*>(game->CreateJoysticksMenu());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->elements.Count(), 5u);
    // Refers into the handler's own list, which may be filled anew, so it is read here before the
    // page opens and not after.
    const ZJoystickInfo& record = ZInputHandler::GetInstance()->controllers[0];
    EXPECT_EQ(record.GetName(), ZString("Virtual pad"));
    // The entry shows the model's name, not the "Virtual pad" the device calls itself. After the
    // glyph family comes the id, which begins with the two ids from above, 0x045E and 0x028E, in
    // lower-case hex.
    EXPECT_EQ(Text(page->elements[2]),
              std::string("> Xbox 360 Controller (") + record.glyphSet.GetString() + ", 045e028e_00)");
    EXPECT_EQ(record.glyphSet, ZHashedString("xbox"));
    EXPECT_EQ(Text(page->elements[3]), "None");
    Open(page);

    // Choosing the selected pad again keeps it; "None" deselects and turns
    // the automatic choice off.
    page->selected = 2;
    Send(kMenuEventAccept);
    // Controllers start at element 2, so element 2 is controller 0. "None" comes after the last
    // controller, here at 3, and stands for -1.
    EXPECT_EQ(ZInputHandler::GetInstance()->selectedController, 0);
    EXPECT_EQ(ZHashedString::FromValue(game->Controller), ZHashedString("045e028e_00"));
    EXPECT_TRUE(game->UsePreferredController);
    page->selected = 3;
    Send(kMenuEventAccept);
    EXPECT_EQ(ZInputHandler::GetInstance()->selectedController, -1);
    EXPECT_EQ(ZHashedString::FromValue(game->Controller), ZHashedString());  // the empty id, "NULL"
    EXPECT_FALSE(game->UsePreferredController);
    EXPECT_EQ(Text(page->elements[3]), "> None");
    // The name is now at the very start of the text, so the "> " has gone from the pad's entry.
    EXPECT_EQ(Text(page->elements[2]).rfind("Xbox 360 Controller", 0), 0u);

    // Without the setting, the entry is the model's name alone.
    game->ShowDeviceGUIDs = false;
    // The open page takes up the changed setting when it is rebuilt. The pad is still deselected,
    // so no mark comes back.
    page->Build(false);
    EXPECT_EQ(Text(page->elements[2]), "Xbox 360 Controller");
    menus->Clear();
}

TEST_F(InputPagesTest, TheGlyphOverrideWrapsBothWays)
{
    ZJoysticksMenu* page = dynamic_cast<ZJoysticksMenu*>(game->CreateJoysticksMenu());
    ASSERT_NE(page, nullptr);
    Open(page);
    ZGlyphSetRegistry* registry = ZGlyphSetRegistry::GetInstance();
    // The modes run from 0 to 3 and start at 0. Left from 0 wraps to 3 and Right from 3 wraps to
    // 0; Accept steps forward just as Right does.
    const struct
    {
        i32 event;
        i32 mode;
        const char* setting;
    } steps[] = {
        {kMenuEventLeft, 3, "gen"}, {kMenuEventRight, 0, ""}, {kMenuEventAccept, 1, "xbox"},
        {kMenuEventRight, 2, "ps"}, {kMenuEventRight, 3, "gen"}, {kMenuEventRight, 0, ""},
    };
    const char* values[] = {"Controller's own", "<img>xbox:a<img> Xbox", "<img>ps:a<img> PlayStation",
                            "<img>gen:a<img> Generic"};
    // The whole text, inline glyph codes and all.
    auto bytes = [](const ZString& text) { return std::string(text.GetText(), static_cast<size_t>(text.Length())); };
    // The expected text goes through the same markup parser as the spinner's. Both are compared by
    // length, because inline codes hold zero bytes at which a plain C string would end.
    auto spinnerText = [&](i32 mode) {
        return bytes(ZString::ParseMarkup(ZString((std::string("< Button pictures: ") + values[mode] + " >").c_str())));
    };
    for (const auto& step : steps)
    {
        page->selected = 1;
        Send(step.event);
        // Left and Right change the spinner's value and do not move the selection off it.
        EXPECT_EQ(page->selected, 1);
        EXPECT_EQ(page->glyphOverride, step.mode);
        EXPECT_EQ(ZHashedString::FromValue(game->GlyphSet), ZHashedString(step.setting));
        EXPECT_EQ(bytes(page->elements[1]->text), spinnerText(step.mode)) << step.mode;
        // Mode 0 takes the override away altogether. In the other modes another family's name
        // leads to the chosen one: in mode 1, "ps" resolves to "xbox".
        if (step.mode == 0)
        {
            EXPECT_EQ(registry->aliasOverrides.FindNode(ZHashedString("ps")), nullptr);
        }
        else
        {
            EXPECT_EQ(registry->ResolveAlias(ZHashedString("ps")), ZHashedString(step.setting));
        }
    }

    // A value the configuration file set that names no family.
    game->GlyphSet = ZHashedString("snes").GetValue();
    // The page reads the setting when it is built, and a name it does not know counts as mode 0.
    // Right then goes on to mode 1 and replaces the unknown name with "xbox".
    page->Build(false);
    EXPECT_EQ(page->glyphOverride, 0);
    EXPECT_EQ(bytes(page->elements[1]->text), spinnerText(0));
    page->selected = 1;
    Send(kMenuEventRight);
    EXPECT_EQ(ZHashedString::FromValue(game->GlyphSet), ZHashedString("xbox"));
}
