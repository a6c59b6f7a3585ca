/*
 * Lets the player choose resolution, windowing mode and vertical sync, and hands the choice to the
 * game only after a confirmation. The constructor copies the game's settings into members, the
 * text methods turn those members into row texts, and RefreshSpinners steps the member of the
 * selected row and rebuilds its text. Leaving goes through AskConfirmChanges, which closes the
 * page at once if nothing was touched and otherwise asks, with ApplyChanges as the action that
 * sends the members to the game.
 */
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZMenuMgr.h"

namespace
{
const ZHashedString& Name(int which)
{
    // The order must match the enum below, whose values index this array without a range check.
    static const ZHashedString kNames[] = {ZHashedString("Back"), ZHashedString("Spinner_AvailRes"),
                                           ZHashedString("Spinner_Windowing"), ZHashedString("Spinner_VSync"),
                                           ZHashedString("Brightness"), ZHashedString("ColorBlind")};
    return kNames[which];
}
enum
{
    kBack,
    kResolution,
    kWindowing,
    kVSync,
    kBrightness,
    kColorBlind,
};

u32 Gcd(u32 a, u32 b)
{
    // Euclid's algorithm: 1920 and 1080 go through 840, 240 and 120 to a remainder of 0 and give
    // 120. Two zeros would give 0, so a caller that divides by the result must rule out empty
    // sizes first.
    while (b != 0)
    {
        const u32 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// The size of the current video mode.
void CurrentSize(const ZBaseGame* game, i32& width, i32& height)
{
    width = game->Fullscreen ? game->WidthFullscreen : game->WidthWindowed;
    height = game->Fullscreen ? game->HeightFullscreen : game->HeightWindowed;
}

bool HasSize(const ZResolution& mode)
{
    return mode.width > 0 && mode.height > 0;
}
}  // namespace

ZVideoMenu::ZVideoMenu()
{
    handlesBack = true;
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (game)
    {
        // Anti-aliasing and tate have no row on this page; they are kept so that ApplyChanges can
        // pass them back as they were.
        vsync = game->VSync;
        antialias = game->FXAA;
        tate = game->Tate;
        // Folds three flags into one index: 0 is a window, 1 plain fullscreen, 2 a fullscreen
        // window with stretch and 3 one without. ApplyChanges unfolds it, and the same number
        // picks the "Windowing0" to "Windowing3" texts, so all three places must agree.
        if (!game->Fullscreen)
            windowingMode = 0;
        else if (!game->FullscreenWindowed)
            windowingMode = 1;
        else
            windowingMode = game->FullscreenWindowedStretch ? 2 : 3;
    }
    changed = false;
    // Has to come before the rows are made, since FormatResolution reads the index chosen here.
    SelectCurrentResolution();

    ZAddMenuText(this, new ZMenuElement(), "VideoMenu", "Back", 512.0f, 524.0f);
    ZMenuElement* resolution = ZAddMenuText(this, new ZMenuElement(), "VideoMenu", nullptr, 512.0f, 244.0f);
    // The choice rows are added without a text key, so their name is set by hand; the event code
    // finds a row by this name.
    resolution->name = Name(kResolution);
    resolution->kind = ZMenuElement::kHorizontalChoice;
    resolution->text = FormatResolution();
    ZMenuElement* windowing = ZAddMenuText(this, new ZMenuElement(), "VideoMenu", nullptr, 512.0f, 300.0f);
    windowing->name = Name(kWindowing);
    windowing->kind = ZMenuElement::kHorizontalChoice;
    windowing->text = WindowingText();
    ZMenuElement* sync = ZAddMenuText(this, new ZMenuElement(), "VideoMenu", nullptr, 512.0f, 356.0f);
    sync->name = Name(kVSync);
    sync->kind = ZMenuElement::kHorizontalChoice;
    sync->text = VSyncText();
    ZAddMenuText(this, new ZMenuElement(), "VideoMenu", "Brightness", 512.0f, 412.0f);
    ZMenuElement* colorBlind = ZAddMenuText(this, new ZMenuElement(), "OptionsMenu", "Accessibility", 512.0f, 468.0f);
    // The text comes from the options page, but the row is renamed so that the accept handler can
    // match it.
    colorBlind->name = Name(kColorBlind);
    FitRows();
    ZCentreUnderlay(AddUnderlay(80.0f, 64.0f));
}

void ZVideoMenu::FitRows()
{
    // Every value a choice can show is measured, so that stepping through
    // them changes neither the text size nor the panel.
    ZArray<ZString> values;
    // The text methods read the members, so each member is run through its values and then put
    // back. Returning early between a save and its restore would leave the player's choice
    // altered.
    const i32 resolution = resolutionIndex;
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    const i32 modes = game ? static_cast<i32>(game->Resolutions.Count()) : 0;
    for (resolutionIndex = 0; resolutionIndex < modes; ++resolutionIndex)
        values.Add(FormatResolution());
    resolutionIndex = resolution;
    const i32 windowing = windowingMode;
    for (windowingMode = 0; windowingMode < 4; ++windowingMode)
        values.Add(WindowingText());
    windowingMode = windowing;
    const bool sync = vsync;
    for (const bool on : {false, true})
    {
        vsync = on;
        values.Add(VSyncText());
    }
    vsync = sync;
    ZFitMenuRows(elements, values, 1.0f, kMenuTextWidth);
}

void ZVideoMenu::SelectCurrentResolution()
{
    resolutionIndex = 0;
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (!game)
        return;
    i32 width = 0, height = 0;
    CurrentSize(game, width, height);
    for (u32 i = 0; i < game->Resolutions.Count(); ++i)
    {
        // Widened to a signed 64-bit type so that the comparison with the signed current size does
        // not turn into an unsigned one.
        const i64 w = game->Resolutions[i].width;
        const i64 h = game->Resolutions[i].height;
        // The last mode not above the current size wins, by width and then by height, which is the
        // nearest one below only if the list ascends. With 1280x720, 1600x900 and 1920x1080
        // listed, a current size of 1600x900 gives index 1 and 1500x900 gives index 0. If no mode
        // fits, index 0 stays.
        if (w < width || (w == width && h <= height))
            resolutionIndex = static_cast<i32>(i);
    }
}

ZString ZVideoMenu::FormatResolution()
{
    const ZString label = ZMenuString("VideoMenu", "Resolution");
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    const u32 count = game ? game->Resolutions.Count() : 0;
    // Order matters: the count and the sign are tested before the list is indexed, and a count
    // above 0 also proves that game is not null. Modes without a size are turned away so that the
    // division by the common divisor cannot be by 0.
    if (count == 0 || resolutionIndex < 0 || static_cast<u32>(resolutionIndex) >= count ||
        !HasSize(game->Resolutions[static_cast<u32>(resolutionIndex)]))
    {
        // No mode to show a ratio of: the mode as it is, or the current size.
        i32 width = 0, height = 0;
        if (count > 0 && resolutionIndex >= 0 && static_cast<u32>(resolutionIndex) < count)
        {
            width = static_cast<i32>(game->Resolutions[static_cast<u32>(resolutionIndex)].width);
            height = static_cast<i32>(game->Resolutions[static_cast<u32>(resolutionIndex)].height);
        }
        else if (game)
            CurrentSize(game, width, height);
        return ZString(ZTempString::Format("< %s: %dx%d >", label.GetText(), width, height));
    }
    const ZResolution& mode = game->Resolutions[static_cast<u32>(resolutionIndex)];
    const u32 w = mode.width;
    const u32 h = mode.height;
    const u32 g = Gcd(w, h);
    u32 a = w / g;
    u32 b = h / g;
    // 1920x1200 reduces to 8:5, which is shown under its usual name 16:10.
    if (a == 8 && b == 5)
    {
        a = 16;
        b = 10;
    }
    const char* prefix = "";
    // These sizes are only nearly 16:9 and would reduce to 683:384 and 85:48, so the ratio is
    // replaced and marked with "~".
    if ((w == 1366 || w == 1360) && h == 768)
    {
        a = 16;
        b = 9;
        prefix = "~";
    }
    return ZString(ZTempString::Format("< %s: %ux%u (%s%u:%u) >", label.GetText(), w, h, prefix, a, b));
}

ZString ZVideoMenu::WindowingText()
{
    const ZString mode = ZMenuString("VideoMenu", ZTempString::Format("Windowing%d", windowingMode));
    return ZString(
        ZTempString::Format("< %s: %s >", ZMenuString("VideoMenu", "Windowing").GetText(), mode.GetText()));
}

ZString ZVideoMenu::VSyncText()
{
    const ZString value = ZMenuString("VideoMenu", vsync ? "On" : "Off");
    return ZString(ZTempString::Format("< %s: %s >", ZMenuString("VideoMenu", "VSync").GetText(), value.GetText()));
}

void ZVideoMenu::RefreshSpinners(i32 direction)
{
    changed = true;
    ZMenuElement* element = GetSelectedElement();
    if (!element)
        return;
    const ZHashedString name = element->GetName();
    if (name == Name(kResolution))
    {
        const ZBaseGame* game = ZBaseGame::GetExistingGame();
        const i32 count = game ? static_cast<i32>(game->Resolutions.Count()) : 0;
        if (count > 0)
        {
            resolutionIndex += direction;
            // Wraps at both ends: with three modes, a step back from 0 gives 2 and a step forward
            // from 2 gives 0.
            if (resolutionIndex < 0)
                resolutionIndex = count - 1;
            else if (resolutionIndex >= count)
                resolutionIndex = 0;
        }
        element->text = FormatResolution();
        FitRows();
    }
    else if (name == Name(kWindowing))
    {
        // The remainder of a negative number is negative in C++, so 4 is added before the second
        // remainder: from 0 a step back gives -1, then 3.
        windowingMode = ((windowingMode + direction) % 4 + 4) % 4;
        element->text = WindowingText();
        FitRows();
    }
    else if (name == Name(kVSync))
    {
        // With only two values either direction is the same step, so the direction is not used.
        vsync = !vsync;
        element->text = VSyncText();
        FitRows();
    }
}

void ZVideoMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    switch (event->id)
    {
    case kMenuEventLeft: RefreshSpinners(-1); break;
    case kMenuEventRight: RefreshSpinners(1); break;
    case kMenuEventAccept:
    {
        const ZMenuElement* element = GetSelectedElement();
        ZBaseGame* game = ZBaseGame::GetExistingGame();
        if (!element)
            break;
        const ZHashedString name = element->GetName();
        // Accepting steps the windowing and sync rows forward as a press to the right does; the
        // resolution row has no case here and changes only by left and right.
        if (name == Name(kBack))
            AskConfirmChanges();
        else if (name == Name(kWindowing) || name == Name(kVSync))
            RefreshSpinners(1);
        else if (name == Name(kBrightness) && game)
            ZMenuMgr::GetInstance()->OpenMenu(game->CreateBrightnessMenu());
        else if (name == Name(kColorBlind) && game)
            ZMenuMgr::GetInstance()->OpenMenu(game->CreateAccessibilityMenu());
        break;
    }
    // The back control takes the same way out as the "Back" row, so unsaved choices are asked
    // about either way.
    case kMenuEventBack: AskConfirmChanges(); break;
    default: break;
    }
}

void ZVideoMenu::AskConfirmChanges()
{
    if (!changed)
    {
        ZMenuMgr::GetInstance()->CloseMenu();
        return;
    }
    // This menu is passed as the context that ApplyChanges casts back, so it has to stay alive
    // until the question is answered.
    ZAskConfirmation(true, "VideoMenu", "ConfirmChanges", this, &ApplyChanges, &CloseTopMenu);
}

void ZVideoMenu::GetChosenSize(i32& width, i32& height)
{
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    // Both outputs are set before any return: 0 by 0 without a game, the listed mode if it has a
    // size, and otherwise the current size, so an empty list keeps the resolution as it is.
    width = height = 0;
    if (!game)
        return;
    const u32 count = game->Resolutions.Count();
    if (resolutionIndex >= 0 && static_cast<u32>(resolutionIndex) < count &&
        HasSize(game->Resolutions[static_cast<u32>(resolutionIndex)]))
    {
        width = static_cast<i32>(game->Resolutions[static_cast<u32>(resolutionIndex)].width);
        height = static_cast<i32>(game->Resolutions[static_cast<u32>(resolutionIndex)].height);
        return;
    }
    CurrentSize(game, width, height);
}

void ZVideoMenu::ApplyChanges(void* context)
{
    ZVideoMenu* menu = static_cast<ZVideoMenu*>(context);
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (game)
    {
        i32 width = 0, height = 0;
        menu->GetChosenSize(width, height);
        // Unfolds the windowing index. Index 1 gives fullscreen without the windowed flag and
        // keeps the game's stretch setting; 2 and 3 set both fullscreen flags and differ only in
        // stretch. In a window, at index 0, the game's FullscreenWindowed value is passed on
        // unchanged.
        const bool fullscreen = menu->windowingMode > 0;
        const bool fullscreenWindowed = fullscreen ? menu->windowingMode > 1 : game->FullscreenWindowed;
        const bool stretch = fullscreenWindowed ? menu->windowingMode != 3 : game->FullscreenWindowedStretch;
        game->SetAllVideoOptions(width, height, menu->vsync, fullscreen, fullscreenWindowed, stretch, menu->tate,
                                 menu->antialias);
    }
    // Closes through the manager whether or not there was a game to receive the options.
    ZMenuMgr::GetInstance()->CloseMenu();
}
