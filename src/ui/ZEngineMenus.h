// The engine's own pages, made by the base game's factories: pause, title,
// options and its sub-pages (game options, video, brightness, language,
// mouse, about), the yes/no question box, the binding capture and the
// developer's element test page of the "uitest" command.
//
// Texts come from the string file "Menus", the menu's name as the section
// and the element's name as the key. Elements are centred on the 1024 x 768
// canvas in the game's menu font at 56 units a line unless a page says
// otherwise. Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "ui/ZMenu.h"

class ZDrawable;
class ZCalibrationShader;
class ZFont;
class ZMenuSpinner;
class ZMenuTextEntry;

// Text elements in the game's menu font at 56 units high times the factor,
// centred on the anchor, with the text of the key in the section of
// "Menus" (no text for a null key); the element is named after the key and
// added to the menu.
ZMenuElement* ZAddMenuText(ZMenu* menu, ZMenuElement* element, const char* section, const char* key, f32 x, f32 y,
                           f32 scaleFactor = 1.0f);
// The text of a key of "Menus".
ZString ZMenuString(const char* section, const char* key);
// 56 divided by the menu font's line height (1 without a font).
f32 ZMenuFontScale();
// The width of two spaces of the element's font at its scale (0 without a
// font): texts this far apart read as two, not as one phrase.
f32 ZTwoSpaces(const ZMenuElement* element);
// A row of centred elements, left to right (at most 8): where a longer
// text (a translation's) would bring two neighbours closer than two
// spaces, the texts are spaced evenly over the span the row had, from the
// first text's left end to the last one's right end, or, when that span
// is too narrow, two spaces apart, the row growing to both sides alike; a
// row with room stays as it is.
void ZKeepApart(ZMenuElement* const* row, u32 count);
// The widest a line of menu text may be: the canvas less its margin
// (kMenuSafeMargin) and a panel's side margins of 80 units, so that it
// stays on its panel inside every window.
constexpr f32 kMenuTextWidth = 1024.0f - 2.0f * kMenuSafeMargin - 2.0f * 80.0f;
// The width of a row of a centred list: a line this wide shows its whole
// glow, 150 % of it, on a panel of 960 units centred on it
// (ZCentreUnderlay); a wider one's glow ends at the panel's sides
// (ZMenu::GetGlowBounds).
constexpr f32 kMenuRowWidth = 640.0f;
// The least a text is shrunk to fit a width: this share of its own scale,
// below which it would no longer be read with ease.
constexpr f32 kMenuTextLeastShrink = 0.6f;
// Sets the element's text scale to the factor times the menu font's scale,
// shrunk so that its text is no wider than the width, but never below
// kMenuTextLeastShrink of that scale; a line still too wide is cut short
// with "..." after the last word that fits (inside a word only when the
// first is too long). Lays it out.
void ZFitMenuText(ZMenuElement* element, f32 scaleFactor, f32 maxWidth = kMenuTextWidth);
// Gives the rows of one list one text scale: the factor times the menu
// font's scale, shrunk so that the widest of their texts and of the other
// texts they may come to show (a choice's other values) is no wider than
// the width, but never below kMenuTextLeastShrink of that scale; a row
// still too wide is cut short as ZFitMenuText cuts it. Lays them out.
void ZFitMenuRows(const ZArray<ZMenuElement*>& rows, const ZArray<ZString>& others, f32 scaleFactor,
                  f32 maxWidth = kMenuTextWidth);
// The line as it fits the width at the scale: itself when it fits, else
// its words that fit with "..." after them (ZFitMenuText).
ZString ZShortenMenuLine(ZFont* font, const ZString& line, f32 scale, f32 maxWidth);
// The text with line breaks put in so that no line is wider than the width
// at the scale: between words, and inside a word too long for a line after
// a slash (a folder's path) or, with none, after the last character that
// fits. Breaks already in the text stay.
ZString ZWrapMenuText(ZFont* font, const ZString& text, f32 scale, f32 maxWidth);
// Moves the underlay's centre to x = 512 and widens it to at least 960
// units, keeping what it covered.
void ZCentreUnderlay(ZMenuUnderlay* underlay);

// "Resume", "Options" (not in demo mode) and "Title", which asks first and
// then resets the game and opens the title. Back resumes. The darkening
// behind it follows its fades, and the game's idle timer counts while it
// is on top.
class ZPauseMenu : public ZMenu
{
public:
    ZPauseMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    bool AllowsIdleTimer() override { return true; }
    bool FadesOnOpen() override { return true; }
    bool FadesOnClose() override { return true; }
    // The yes callback of the "Title" question: resets the game, closes
    // every menu and opens the title (marked reopened unless in demo mode).
    static void OnConfirmTitle(void* menu);
};

// ---- The question box -------------------------------------------------------------------

// The callbacks of a question box: they receive the box's context.
typedef void (*ZConfirmationCallback)(void* context);
// Closes the top menu (the context is not read).
void CloseTopMenu(void* context);

// "Yes" and "No" (and "Cancel" when asked for) under a question on a panel
// that fits it. A button closes the box, then runs its callback when both
// the callback and the context are set; back acts as "No" without
// "Cancel", as "Cancel" with it. The box opens on the safe button.
class ZConfirmationMenu : public ZMenu
{
public:
    explicit ZConfirmationMenu(bool hasCancel);
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    // The question, each backslash-n a line break, shrunk to the width of
    // a menu line when wider; the panel is rebuilt around it and the
    // buttons.
    void SetMessage(ZString text);

    ZConfirmationCallback yesCallback = nullptr;
    ZConfirmationCallback noCallback = nullptr;
    ZMenuLabel* message = nullptr;
    void* context = nullptr;
    bool hasCancel = false;
};

// Makes the game's question box with the text of the key in the section,
// sets the context and callbacks and opens it. A game's box of another
// kind is opened as it is.
void ZAskConfirmation(bool hasCancel, const char* section, const char* key, void* context,
                      ZConfirmationCallback yes, ZConfirmationCallback no);

// ---- Title and options ----------------------------------------------------------------

// "NewGame", "Options" and "Exit" ("NewGame" alone in demo mode) under the
// title image, which fades in over 1.5 s of frames on top. "Exit" asks
// first; back does nothing.
class ZTitleMenu : public ZMenu
{
public:
    static constexpr f32 kFadeSeconds = 1.5f;

    ZTitleMenu();
    ~ZTitleMenu() override;
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    bool IsTitleMenu() override { return true; }
    bool FadesOnOpen() override { return !reopened; }
    bool FadesOnClose() override { return true; }
    bool SuppressesSlide(i32 direction, i32 managerState) override;
    void Build();
    // The yes callback of the exit question.
    static void OnConfirmExit(void* menu);

    // The title image's quad (its shader is a TitleBackdrop); null when the
    // game draws its own title.
    ZDrawable* titleDrawable = nullptr;
    bool quitting = false;
    f32 fadeTimer = kFadeSeconds;

private:
    void ShowTitle(bool visible);
};

// One entry of the options hub: the element's name and its text's file,
// section and key.
struct ZOptionsMenuEntry
{
    ZHashedString name;
    ZHashedString file;
    ZHashedString section;
    ZHashedString key;
};

// A column of entries, each opening a page the game's factories make, and
// "Back". A game's hub derives from it: it lists its own entries and acts
// on names the engine does not know.
class ZOptionsMenu : public ZMenu
{
public:
    ZOptionsMenu() = default;
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    // Builds the elements from AddEntries and "Back" (once, after
    // construction).
    void Build();
    // Game, Video, Audio, Controls, Language and About.
    virtual void AddEntries(ZArray<ZOptionsMenuEntry>& list);
    // Opens the page of an engine entry (or closes on "Back"); false for a
    // name it does not know.
    virtual bool OpenSubmenu(ZHashedString name);
};

// "Back" alone; leaving with a pending change asks "ConfirmChanges", and
// both "Yes" and "No" leave.
class ZGameOptionsMenu : public ZMenu
{
public:
    ZGameOptionsMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    void AskConfirmChanges();

    bool changed = false;
};

// Resolution, windowing mode and vertical sync, kept in the page until
// leaving asks "ConfirmChanges": "Yes" applies them all at once, "No"
// leaves without, "Cancel" stays. Leads on to brightness and accessibility.
class ZVideoMenu : public ZMenu
{
public:
    ZVideoMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    // Steps the selected entry's value (-1 or +1) and rewrites its text.
    void RefreshSpinners(i32 direction);
    // The resolution entry's text: "< Resolution: WxH (ratio) >"; without
    // a mode, or for a mode of no size, the current size without a ratio.
    ZString FormatResolution();
    // The last listed mode not above the current size; 0 when none is.
    void SelectCurrentResolution();
    void AskConfirmChanges();
    // The yes callback: applies the settings and leaves.
    static void ApplyChanges(void* menu);
    // The size the settings get for the chosen mode (the current size when
    // the mode has none).
    void GetChosenSize(i32& width, i32& height);
    // The page's rows at one text size: the size at which every value of
    // its choices fits a row (ZFitMenuRows).
    void FitRows();

    bool changed = false;
    i32 resolutionIndex = 0;
    i32 windowingMode = 0;
    i32 antialias = 0;
    bool vsync = false;
    i32 tate = 0;

private:
    ZString WindowingText();
    ZString VSyncText();
};

// One slider for the [Input] MouseScalar setting, written as it moves.
class ZMouseMenu : public ZMenu
{
public:
    ZMouseMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
};

// English and every language the localization manager finds, each under
// its own name; the highlighted one's splash text below; choosing one
// switches the program to it and rebuilds the menus.
class ZLanguageMenu : public ZMenu
{
public:
    static constexpr i32 kNoSelection = -10000;

    ZLanguageMenu();
    ~ZLanguageMenu() override;
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    // Whether the language's folder holds a readable "Startup" table.
    static bool HasStartupTable(const ZString& language);

    ZMenuLabel* helpLabel = nullptr;
    ZMenuUnderlay* helpUnderlay = nullptr;
    i32 shownSelection = kNoSelection;
    // Element name -> language folder ("" for English).
    ZMap<ZHashedString, ZString> folders;

private:
    void ShowSplash();
    void Choose(ZHashedString name);
};

// A slider for the [Video] Brightness setting over the calibration
// picture, which shows while the page is on top with its elements shown.
class ZBrightnessMenu : public ZMenu
{
public:
    ZBrightnessMenu();
    ~ZBrightnessMenu() override;
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;

    ZDrawable* calibration = nullptr;
};

// Waits for the input that one control shall answer: Escape leaves the
// bindings as they are, Backspace clears them, any other new input binds.
// Back does not close it.
class ZBindingsMenu : public ZMenu
{
public:
    ZBindingsMenu(ZHashedString group, ZHashedString control);
    ~ZBindingsMenu() override;
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;

    // The label text: the "HowTo" text formatted with the control's display
    // name when it is a safe format for one text (see ZHowToFormatIsSafe),
    // else the text followed by a space and the name; split into lines.
    static ZString BuildPrompt(const ZString& howTo, const ZString& controlName);

    ZHashedString group;
    ZHashedString control;
    bool done = false;
};

// Whether a translated text may serve as a printf format for one text
// argument: at most one conversion, and that one "%s" (with flags, width
// and precision as numbers); "%%" is allowed anywhere.
bool ZHowToFormatIsSafe(const char* format);

// A text, a button showing the site URL that opens it in the browser (the
// page stays), and "Back".
class ZAboutMenu : public ZMenu
{
public:
    ZAboutMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
};

// The element test page: a prompt line, a text entry, a slider bound to the
// top-level FOV setting, a bare spinner, "Accept" (and "Cancel" when
// asked). It closes on "Accept"; back and "Cancel" close it only when it
// has cancel. The screen behind it is drawn as with no menu open.
class ZTextEntryMenu : public ZMenu
{
public:
    explicit ZTextEntryMenu(bool hasCancel);
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    void AdjustFade(f32* value) override;
    // The prompt line's text.
    void SetText(ZString value);

    ZMenuLabel* prompt = nullptr;
    ZMenuTextEntry* entry = nullptr;
    ZMenuSpinner* slider = nullptr;
    ZMenuSpinner* bareSpinner = nullptr;
    bool hasCancel = false;
};

// ---- Input settings (ZInputMenus.cpp) ---------------------------------------------------

// "Bindings", "Mouse", "Joysticks" and "Back". Making it looks for
// controllers again.
class ZControlsMenu : public ZMenu
{
public:
    ZControlsMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
};

// The bindings list: the control groups in a left column, the controls of
// the chosen group with their bindings on the right, "Back", "Reset" and
// "Clear". A control line opens the capture page for that control; the
// list is rebuilt when a page above it closes. The control lines above
// "Clear" show kVisibleRows rows at a time and scroll with the selection.
class ZControlGroupsMenu : public ZMenu
{
public:
    // Element indices of the fixed elements.
    enum : i32
    {
        kTitle = 0,
        kHeader = 1,
        kBack = 2,
        kReset = 3,
        kClear = 4,
        kFirstGroup = 5,
    };
    // Control rows that fit between the first row and "Clear".
    static constexpr i32 kVisibleRows = 13;

    ZControlGroupsMenu();
    ~ZControlGroupsMenu() override;
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    void Build(bool hidden);
    // The yes callbacks of the "Reset" and "Clear" questions.
    static void OnConfirmReset(void* menu);
    static void OnConfirmClear(void* menu);
    // The header: every "%1" becomes the "Controls" text, every "%2" the
    // group's display name.
    static ZString BuildHeader(const ZString& format, const ZString& controls, const ZString& group);

    i32 selectedGroup = 0;
    ZMap<ZMenuElement*, i32> groupEntries;
    ZMap<ZMenuElement*, i32> controlEntries;
    // The control lines in order, the row of the first one (2 below the
    // "CannotBind" text, else 0) and the first line shown.
    ZArray<ZMenuElement*> lines;
    i32 firstLineRow = 0;
    i32 firstShownLine = 0;
    // The arrows at the window's ends, shown while lines are hidden beyond
    // them; a click on one moves the window a page that way (the keys move
    // it with the selection).
    ZMenuElement* scrollUp = nullptr;
    ZMenuElement* scrollDown = nullptr;
    // Moves the window by the rows (kept inside the list).
    void ScrollBy(i32 rows);

private:
    // Places the lines of the shown window on their rows and the others
    // off the canvas, the arrows at the window's ends while lines lie
    // beyond them, then the panel around what is shown.
    void PlaceLines();
    // Moves the window so that the selected line is shown.
    void ScrollToSelection();
    // Scrolls when the pointer presses an arrow.
    void ClickArrows(const ZMenuPointerData* data);
};

// The controllers found, "None", and a spinner that forces one family of
// button glyphs for every prompt. Making it looks for controllers again.
class ZJoysticksMenu : public ZMenu
{
public:
    ZJoysticksMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    void Build(bool hidden);
    // Moves the glyph override by the step (wrapping 0..3), stores it in
    // [Input] GlyphSet, applies it and rebuilds.
    void StepGlyphOverride(i32 step);
    // 1 "xbox", 2 "ps", 3 "gen", else 0.
    static i32 GlyphOverrideFromSetting();

    i32 glyphOverride = 0;
};

// ---- Option pages (ZOptionPages.cpp) ----------------------------------------------------

// Master, music and effects volume and "Back".
class ZAudioMenu : public ZMenu
{
public:
    ZAudioMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
};

// The audio page's three volume sliders (master, music, effects; section
// "Audio") and its centred underlay, as a game's own audio page has them too.
void ZAddVolumeRows(ZMenu* menu);

// The colour-blind mode and the correction and simulation strengths over
// the calibration picture, which shows while the page is on top.
class ZAccessibilityMenu : public ZMenu
{
public:
    ZAccessibilityMenu();
    ~ZAccessibilityMenu() override;
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    // Steps the mode (wrapping 0..4) while "Spinner_Mode" is selected.
    void ChangeMode(i32 step);
    ZString ModeText() const;
    // Gives the mode element the mode's text, fitted to the room before the
    // correction row's label beside it.
    void ShowMode(ZMenuElement* element);

    i32 mode = 0;
    ZDrawable* preview = nullptr;
    // The correction row's label, which the mode text ends before.
    ZMenuElement* correctionLabel = nullptr;
};

// The translators' help text, "Export" (writes the string tables into the
// player's "Localization/English" folder and says where) and "Back".
class ZLanguageHelpMenu : public ZMenu
{
public:
    ZLanguageHelpMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    void Export();
    // The help text (LanguageMenu's HelpText, then, when [Web] ContactEmail
    // holds an address, a paragraph of HelpContact with the address in
    // place of "%s"); every backslash-n is a line break.
    static ZString GetHelpText();
    // The notice text: every backslash-n becomes a line break, then every
    // "%s" the folder.
    static ZString BuildExportedText(const ZString& format, const ZString& folder);
};

// A message and "OK"; dismissing it (OK or back) runs the callback with
// its argument when both are set.
class ZNoticeMenu : public ZMenu
{
public:
    ZNoticeMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    // The message; the panel is rebuilt around it.
    void SetMessage(ZString text);

    ZConfirmationCallback callback = nullptr;
    ZMenuLabel* message = nullptr;
    void* callbackArgument = nullptr;

private:
    void Dismiss();
};
