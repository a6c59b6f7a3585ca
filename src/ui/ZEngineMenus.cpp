/*
 * Builds the engine's stock menu pages, answers their events, and holds the helpers that size,
 * wrap and cut their text. A page's constructor or Build adds elements through ZAddMenuText or
 * AddElement, and the order of adding gives the index that several handlers compare with selected;
 * others compare the element's name. Each HandleEvent passes the event to ZMenu first and then
 * opens or closes pages through ZMenuMgr. Text starts from ZMenuFontScale, is shrunk as far as a
 * limit allows, and is cut with dots if it is still too wide. Positions are laid out around the
 * centre (512, 384).
 */
#include "ui/ZEngineMenus.h"

#include <algorithm>
#include <string>

#include "game/ZBaseGame.h"
#include "render/ZFont.h"
#include "ui/ZLocMgr.h"
#include "ui/ZMenuMgr.h"
#include "ui/ZMenuSlider.h"
#include "ui/ZMenuTextEntry.h"

// Gives a line of menu text a height of 56 units whatever the font's own height: a 28 unit font
// gets 2. Without a font, or with a height of 0, the scale is 1, which also avoids dividing by
// zero.
f32 ZMenuFontScale()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    const ZFont* font = game ? game->GetMenuFont() : nullptr;
    const i32 height = font ? font->GetLineHeight() : 0;
    return height > 0 ? 56.0f / static_cast<f32>(height) : 1.0f;
}

ZString ZMenuString(const char* section, const char* key)
{
    return ZLocMgr::GetInstance()->GetString(ZHashedString("Menus"), ZHashedString(section), ZHashedString(key));
}

// Font, scale, anchor and text are set before RefreshLayout, which works from them. With a null
// key the section is unused and the name and text stay as the element had them, so the caller
// fills them in and lays the element out again. The menu gets the element last, and its place
// among the added ones is its index.
ZMenuElement* ZAddMenuText(ZMenu* menu, ZMenuElement* element, const char* section, const char* key, f32 x, f32 y,
                           f32 scaleFactor)
{
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        element->font = game->GetMenuFont();
    element->textScale = scaleFactor * ZMenuFontScale();
    element->anchor = ZVector2(x, y);
    element->alignment = kMenuAlignCentre;
    if (key)
    {
        element->name = ZHashedString(key);
        element->text = ZMenuString(section, key);
    }
    element->RefreshLayout();
    menu->AddElement(element);
    return element;
}

// Used by ZKeepApart as the least gap beside a text. The large count lets the font measure the
// whole string. An element that is null or has no font gives 0.
f32 ZTwoSpaces(const ZMenuElement* element)
{
    f32 width = 0.0f, height = 0.0f;
    if (element && element->font)
        element->font->MeasureText("  ", 0x7FFFFFFF, &width, &height, element->textScale, element->textScale, 0.0f,
                                   0.0f, false);
    return width;
}

// The row must run from left to right, with each element centred on its anchor and already laid
// out, since the sizes are read as they are.
void ZKeepApart(ZMenuElement* const* row, u32 count)
{
    if (count < 2)
        return;
    // Just the first eight elements are looked at; the rest of a longer row stays where it is.
    count = count < 8 ? count : 8;
    // Two neighbours closer than two spaces read as one phrase.
    bool crowded = false;
    f32 least = 0.0f, texts = row[0]->size.x;
    for (u32 i = 1; i < count; ++i)
    {
        const f32 apart = std::max(ZTwoSpaces(row[i - 1]), ZTwoSpaces(row[i]));
        // From the right edge of one text to the left edge of the next. Texts 240 and 260 wide at
        // 256 and 512 leave (512 - 130) - (256 + 120) = 6.
        const f32 gap = (row[i]->anchor.x - 0.5f * row[i]->size.x) - (row[i - 1]->anchor.x + 0.5f * row[i - 1]->size.x);
        crowded = crowded || gap < apart;
        least = std::max(least, apart);
        texts += row[i]->size.x;
    }
    if (!crowded)
        return;
    // A crowded row is spaced evenly over the span its texts had, or, when
    // that is too narrow, grows to both sides alike by the least gap.
    const f32 left = row[0]->anchor.x - 0.5f * row[0]->size.x;
    const f32 right = row[count - 1]->anchor.x + 0.5f * row[count - 1]->size.x;
    // Widths 240, 260, 240 at 256, 512, 768 span 136 to 888, which leaves 6 between them. If two
    // spaces are 20 wide, the gap becomes 20 and the row starts at 512 - 390 = 122 and ends at
    // 902.
    const f32 gap = std::max(least, (right - left - texts) / static_cast<f32>(count - 1));
    f32 x = 0.5f * (left + right) - 0.5f * (texts + gap * static_cast<f32>(count - 1));
    for (u32 i = 0; i < count; ++i)
    {
        row[i]->anchor.x = x + 0.5f * row[i]->size.x;
        row[i]->RefreshLayout();
        x += row[i]->size.x + gap;
    }
}

namespace
{
// The font must not be null; the callers test it first.
f32 LineWidth(ZFont* font, const ZString& line, f32 scale)
{
    f32 width = 0.0f, height = 0.0f;
    font->MeasureText(line.GetText(), 0x7FFFFFFF, &width, &height, scale, scale, 0.0f, 0.0f, false);
    return width;
}

// The text with each of its lines given to perLine and the answers joined
// by line feeds. The lines are found by length, stepping over inline codes
// (button pictures), whose bytes may be zeros or line feeds.
template <class PerLine>
ZString EachLine(const ZString& text, PerLine perLine)
{
    const char* bytes = text.GetText();
    ZString joined;
    i32 start = 0;
    // The loop runs one step past the last byte so that the last line is handed over too. An empty
    // text gives one call with an empty line, and "a\nb" gives "a", then "b". Each branch moves i
    // itself, so the loop has no step of its own.
    for (i32 i = 0; i <= text.Length();)
    {
        if (i < text.Length() && static_cast<u8>(bytes[i]) == ZString::kInlineCodeByte)
        {
            // The limit keeps i inside the text when an inline code is cut off at its end.
            i = std::min(i + ZString::kInlineCodeSize, text.Length());
            continue;
        }
        if (i < text.Length() && bytes[i] != '\n')
        {
            ++i;
            continue;
        }
        joined += perLine(text.Mid(start, i - start));
        if (i < text.Length())
            joined += "\n";
        start = ++i;
    }
    return joined;
}
}  // namespace

ZString ZShortenMenuLine(ZFont* font, const ZString& line, f32 scale, f32 maxWidth)
{
    if (!font || LineWidth(font, line, scale) <= maxWidth)
        return line;
    f32 width = 0.0f, height = 0.0f;
    static const char kMore[] = "...";
    f32 more = 0.0f;
    font->MeasureText(kMore, 0x7FFFFFFF, &more, &height, scale, scale, 0.0f, 0.0f, false);
    // The most whole characters that fit before the dots.
    const i32 chars = line.CountChars();
    // Invariant: low characters fit together with the dots, or low is 0, and more than high do
    // not. The middle is rounded up so that low moves on each success: with 3 and 4 left it tries
    // 4, while rounding down would try 3 for ever.
    i32 low = 0;
    i32 high = chars;
    while (low < high)
    {
        const i32 middle = (low + high + 1) / 2;
        font->MeasureText(line.GetText(), middle, &width, &height, scale, scale, 0.0f, 0.0f, false);
        if (width + more <= maxWidth)
            low = middle;
        else
            high = middle - 1;
    }
    // At the end of a word when one ends before the cut, and not after a
    // space or a comma (characters stepped whole: an inline picture is one).
    const char* text = line.GetText();
    const auto first = [&](i32 character) { return text[line.CharToByteOffset(character)]; };
    i32 cut = low;
    // "Sound volume" with room for eight characters stops inside "volume", goes back to the start
    // of that word and then drops the space, giving "Sound...". When the cut falls in the first
    // word there is no earlier end, so that word is split.
    if (cut < chars && first(cut) != ' ')
    {
        i32 word = cut;
        while (word > 0 && first(word - 1) != ' ')
            --word;
        if (word > 0)
            cut = word;
    }
    // If no character fits, the cut stays at 0 and the dots stand alone.
    while (cut > 0 && (first(cut - 1) == ' ' || first(cut - 1) == ','))
        --cut;
    // Joined by length: a button picture's inline code holds zero bytes.
    ZString shortened = line.Left(line.CharToByteOffset(cut));
    shortened += kMore;
    return shortened;
}

namespace
{
// Each line of the element's text too wide at its scale is cut short; the
// element is laid out again.
void CutToWidth(ZMenuElement* element, f32 maxWidth)
{
    if (element->size.x <= maxWidth || !element->font)
        return;
    // Each line is measured on its own, so a short line of a text with several lines is left
    // whole.
    const ZString shortened = EachLine(element->text, [&](const ZString& line) {
        return ZShortenMenuLine(element->font, line, element->textScale, maxWidth);
    });
    element->text = shortened;
    element->RefreshLayout();
}
}  // namespace

void ZFitMenuText(ZMenuElement* element, f32 scaleFactor, f32 maxWidth)
{
    // The scale is worked out afresh and not taken from the element, so fitting the same element
    // again does not shrink it further each time.
    element->textScale = scaleFactor * ZMenuFontScale();
    element->RefreshLayout();
    // A width limit of 0 or less means no limit.
    if (!(element->size.x > maxWidth && maxWidth > 0.0f))
        return;
    // A font's glyphs do not all scale in step (their hangs, whole pixels),
    // so a text shrunk in proportion may still be a little too wide: shrunk
    // again until it fits or reaches the least.
    const f32 own = element->textScale;
    const f32 least = own * kMenuTextLeastShrink;
    // The clamp below can set the scale to exactly the least, which ends the loop; the count ends
    // it when the width will not settle.
    for (i32 tries = 0; tries < 8 && element->size.x > maxWidth && element->textScale > least; ++tries)
    {
        // A text 1000 wide with a limit of 800 and a scale of 2 goes to 2 * 0.8 * 0.999 = 1.5984.
        // The factor 0.999 leaves a little room for rounding.
        element->textScale = std::max(element->textScale * maxWidth / element->size.x * 0.999f, least);
        element->RefreshLayout();
    }
    // Still too wide at the least it may shrink: each line too wide is cut.
    CutToWidth(element, maxWidth);
}

// Gives the rows one common scale, set by the widest line among them and the other texts, so that
// a column does not mix letter sizes. The other texts count in the measuring but are not changed
// here.
void ZFitMenuRows(const ZArray<ZMenuElement*>& rows, const ZArray<ZString>& others, f32 scaleFactor, f32 maxWidth)
{
    const f32 own = scaleFactor * ZMenuFontScale();
    ZFont* font = nullptr;
    ZArray<ZString> texts(others);
    for (ZMenuElement* row : rows)
    {
        texts.Add(row->text);
        // The first font found among the rows measures all the texts. With no font in any row
        // nothing is measured and the scale stays as it started.
        font = font ? font : row->font;
    }
    // The widest text at a scale, measured line by line.
    const auto widest = [&](f32 scale) {
        f32 most = 0.0f;
        // EachLine serves just to visit the lines here. The callback returns its line because
        // EachLine joins the answers, and the joined text is dropped.
        for (const ZString& text : texts)
            EachLine(text, [&](const ZString& line) {
                most = std::max(most, LineWidth(font, line, scale));
                return line;
            });
        return most;
    };
    f32 scale = own;
    if (font && maxWidth > 0.0f)
    {
        const f32 least = own * kMenuTextLeastShrink;
        f32 width = widest(scale);
        for (i32 tries = 0; tries < 8 && width > maxWidth && scale > least; ++tries)
        {
            scale = std::max(scale * maxWidth / width * 0.999f, least);
            width = widest(scale);
        }
    }
    // The common scale may have stopped at its least, so a row that is still too wide is cut on
    // its own.
    for (ZMenuElement* row : rows)
    {
        row->textScale = scale;
        row->RefreshLayout();
        CutToWidth(row, maxWidth);
    }
}

namespace
{
// One line of text (no breaks in it) wrapped to the width. Characters are
// stepped whole: an inline picture is one and is never split.
ZString WrapLine(ZFont* font, const ZString& line, f32 scale, f32 maxWidth)
{
    // The loops below count characters, not bytes; at() turns a character index into a byte offset
    // for reading and slicing.
    const i32 chars = line.CountChars();
    const auto at = [&](i32 character) { return line.CharToByteOffset(character); };
    const auto piece = [&](i32 from, i32 to) { return line.Mid(at(from), at(to) - at(from)); };
    const auto isSpace = [&](i32 character) { return character < chars && line.GetText()[at(character)] == ' '; };
    ZString wrapped;
    ZString current;
    const auto emit = [&](const ZString& text) {
        // The break goes in front of each later line, so the result has none at its end.
        if (!wrapped.IsEmpty())
            wrapped += "\n";
        wrapped += text;
    };
    // The word [from, to) goes on the current line when the line still fits.
    const auto joinFits = [&](i32 from, i32 to) {
        // Tried on a copy, so the current line stays as it was when the word does not fit.
        ZString joined = current;
        if (!joined.IsEmpty())
            joined += " ";
        joined += piece(from, to);
        if (LineWidth(font, joined, scale) > maxWidth)
            return false;
        current = joined;
        return true;
    };
    for (i32 i = 0; i < chars;)
    {
        // Spaces are skipped and words are joined again by a single one, so runs of spaces shrink
        // to one and leading spaces go.
        if (isSpace(i))
        {
            ++i;
            continue;
        }
        i32 end = i;
        while (end < chars && !isSpace(end))
            ++end;
        if (joinFits(i, end))
        {
            i = end;
            continue;
        }
        // A word that fits a line whole ("yes/no") goes to the next line
        // whole: only a word longer than a line breaks, below.
        if (!current.IsEmpty())
            emit(current);
        current = ZString();
        // A word wider than a line: the most of it that fits, up to and
        // including its last slash there when it has one (a character's
        // first byte is read, so a slash among a picture's bytes is none).
        while (i < end && LineWidth(font, piece(i, end), scale) > maxWidth)
        {
            // One character is taken even when it is wider than the line. Without that the loop
            // would not move on.
            i32 fits = i + 1;
            while (fits < end && LineWidth(font, piece(i, fits + 1), scale) <= maxWidth)
                ++fits;
            i32 cut = fits;
            // "keyboard/mouse" with room for ten characters is cut after the slash, giving
            // "keyboard/" and then "mouse". The search stops before the first character, so a
            // slash there does not end up alone on a line.
            for (i32 k = fits; k > i + 1; --k)
                if (line.GetText()[at(k - 1)] == '/')
                {
                    cut = k;
                    break;
                }
            emit(piece(i, cut));
            i = cut;
        }
        // The rest of a broken word stays open as the current line, so the next word can still
        // join it.
        current = piece(i, end);
        i = end;
    }
    // An empty line, or one of spaces alone, still gives one empty line.
    if (!current.IsEmpty() || wrapped.IsEmpty())
        emit(current);
    return wrapped;
}
}  // namespace

ZString ZWrapMenuText(ZFont* font, const ZString& text, f32 scale, f32 maxWidth)
{
    if (!font || !(maxWidth > 0.0f))
        return text;
    // Breaks already in the text are kept, and each line between them is wrapped by itself.
    return EachLine(text, [&](const ZString& line) { return WrapLine(font, line, scale, maxWidth); });
}

// Moves the underlay's centre to 512 and widens it by the distance moved, to at least 960. One 900
// wide at 612 becomes 1000 wide; one 700 wide at 512 becomes 960. Its vertical place and its
// height stay.
void ZCentreUnderlay(ZMenuUnderlay* underlay)
{
    const f32 width = underlay->size.x;
    const f32 centre = underlay->anchor.x;
    underlay->anchor.x = 512.0f;
    const f32 widened = width + (centre > 512.0f ? centre - 512.0f : 512.0f - centre);
    underlay->size.x = widened > 960.0f ? widened : 960.0f;
    underlay->RefreshLayout();
}

namespace
{
// Also false for a null event, so the handlers that test it need no null check of their own.
bool Accepted(const ZMenuEvent* event)
{
    return event && event->id == kMenuEventAccept;
}
}  // namespace

// --- ZPauseMenu --------------------------------------------------------------------

ZPauseMenu::ZPauseMenu()
{
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    const bool demo = game && game->DemoMode;
    ZAddMenuText(this, new ZMenuElement(), "PauseMenu", "Resume", 512.0f, 328.0f);
    if (!demo)
        ZAddMenuText(this, new ZMenuElement(), "PauseMenu", "Options", 512.0f, 384.0f);
    // In demo mode the Options entry is left out and Title moves up into its place at 384, which
    // keeps the rows 56 apart.
    ZAddMenuText(this, new ZMenuElement(), "PauseMenu", "Title", 512.0f, demo ? 384.0f : 440.0f);
    AddUnderlay(80.0f, 64.0f);
}

void ZPauseMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!Accepted(event))
        return;
    // These are the keys given to ZAddMenuText in the constructor, which become the element names.
    // A key changed there has to change here too.
    static const ZHashedString kResume("Resume"), kOptions("Options"), kTitle("Title");
    const ZMenuElement* element = GetSelectedElement();
    if (!element)
        return;
    const ZHashedString name = element->GetName();
    if (name == kResume)
        ZMenuMgr::GetInstance()->CloseMenu();
    else if (name == kOptions)
    {
        if (ZBaseGame* game = ZBaseGame::GetExistingGame())
            ZMenuMgr::GetInstance()->OpenMenu(game->CreateOptionsMenu());
    }
    else if (name == kTitle)
        ZAskConfirmation(false, "PauseMenu", "ConfirmReset", this, &ZPauseMenu::OnConfirmTitle, nullptr);
}

// The argument is not used, but the caller still has to pass a context that is not null, because
// ZConfirmationMenu calls back just when it has one.
void ZPauseMenu::OnConfirmTitle(void*)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (!game)
        return;
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    game->QuitToTitle(true);
    // The old pages are closed before the title menu is asked for, so the new page is not among
    // those being closed.
    menus->CloseAll(ZMenuMgr::kBackward);
    const bool demo = game->DemoMode;
    menus->OpenMenu(game->CreateTitleMenu(!demo));
    if (!demo)
        menus->MarkPendingOpensReopened();
}

// --- ZConfirmationMenu -----------------------------------------------------------------

void CloseTopMenu(void*)
{
    ZMenuMgr::GetInstance()->CloseMenu();
}

ZConfirmationMenu::ZConfirmationMenu(bool hasCancel) : hasCancel(hasCancel)
{
    // The third place is filled just when there is a Cancel button, so the count given to
    // ZKeepApart must follow hasCancel.
    ZMenuElement* row[3];
    row[0] = ZAddMenuText(this, new ZMenuElement(), "ConfirmationMenu", "Yes", hasCancel ? 256.0f : 320.0f, 440.0f);
    row[1] = ZAddMenuText(this, new ZMenuElement(), "ConfirmationMenu", "No", hasCancel ? 512.0f : 704.0f, 440.0f);
    if (hasCancel)
        row[2] = ZAddMenuText(this, new ZMenuElement(), "ConfirmationMenu", "Cancel", 768.0f, 440.0f);
    ZKeepApart(row, hasCancel ? 3 : 2);
    // The buttons go by index, not by name.
    for (ZMenuElement* element : elements)
        element->name = ZHashedString();
    // Added after the buttons so that they keep the indices 0, 1 and 2. Without Cancel the label
    // itself is index 2.
    message =
        static_cast<ZMenuLabel*>(ZAddMenuText(this, new ZMenuLabel(), "ConfirmationMenu", nullptr, 512.0f, 328.0f, 0.75f));
    AddUnderlay(80.0f, 64.0f);
}

void ZConfirmationMenu::SetMessage(ZString text)
{
    // A question may break its lines with backslash-n.
    message->text = ZString::UnescapeNewlines(text);
    // Fitting lays the label out as well. The underlay is then made again, because the one from
    // the constructor was made while the message was empty.
    ZFitMenuText(message, 0.75f);
    ClearUnderlays();
    AddUnderlay(80.0f, 64.0f);
}

void ZConfirmationMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    switch (event->id)
    {
    case kMenuEventAccept:
        if (selected == 0)
        {
            // The box's own close is asked for before the callback runs, so a close made by the
            // callback falls on the page beneath, as with CloseTopMenu. The context and the
            // callback are still read afterwards, which relies on the close being queued and not
            // done at once.
            menus->CloseMenu();
            if (context && yesCallback)
                yesCallback(context);
        }
        else if (selected == 1)
        {
            menus->CloseMenu();
            if (context && noCallback)
                noCallback(context);
        }
        else if (selected == 2 && hasCancel)
            menus->CloseMenu();
        break;
    // Back means Cancel when the box has that button, and calls nothing. Without it, Back counts
    // as No.
    case kMenuEventBack:
        // The base has queued the close already.
        if (!hasCancel && context && noCallback)
            noCallback(context);
        break;
    case kMenuEventBecameTop:
        // The selection starts on the answer that changes least: Cancel at index 2 when there is
        // one, otherwise No at index 1.
        selected = hasCancel ? 2 : 1;
        RefreshSelectedElement();
        break;
    default: break;
    }
}

void ZAskConfirmation(bool hasCancel, const char* section, const char* key, void* context, ZConfirmationCallback yes,
                      ZConfirmationCallback no)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    ZMenu* menu = game ? game->CreateConfirmationMenu(hasCancel) : nullptr;
    // A game may supply a confirmation page of another class. That page is opened as it is,
    // without the message and the callbacks.
    if (ZConfirmationMenu* box = dynamic_cast<ZConfirmationMenu*>(menu))
    {
        box->SetMessage(ZMenuString(section, key));
        box->context = context;
        box->yesCallback = yes;
        box->noCallback = no;
    }
    ZMenuMgr::GetInstance()->OpenMenu(menu);
}

// --- ZOptionsMenu ----------------------------------------------------------------------

void ZOptionsMenu::AddEntries(ZArray<ZOptionsMenuEntry>& list)
{
    // The order here is the order on the page from top to bottom. Each name is both the key of the
    // entry's text and the name OpenSubmenu looks for.
    static const char* const kNames[] = {"Game", "Video", "Audio", "Controls", "Language", "About"};
    for (const char* name : kNames)
    {
        ZOptionsMenuEntry entry;
        entry.name = ZHashedString(name);
        entry.file = ZHashedString("Menus");
        entry.section = ZHashedString("OptionsMenu");
        entry.key = ZHashedString(name);
        list.Add(entry);
    }
}

void ZOptionsMenu::Build()
{
    ZArray<ZOptionsMenuEntry> list;
    AddEntries(list);
    // Back is added after AddEntries, so it comes last whatever that puts in the list.
    ZOptionsMenuEntry back;
    back.name = ZHashedString("Back");
    back.file = ZHashedString("Menus");
    back.section = ZHashedString("OptionsMenu");
    back.key = ZHashedString("Back");
    list.Add(back);

    ZBaseGame* game = ZBaseGame::GetExistingGame();
    ZFont* font = game ? game->GetMenuFont() : nullptr;
    const f32 scale = ZMenuFontScale();
    // The list is centred on y = 384. Seven entries have their middle at 3, so the first is at 384
    // - 3 * 56 = 216 and the last at 552.
    const f32 middle = (static_cast<f32>(list.Count()) - 1.0f) * 0.5f;
    for (u32 i = 0; i < list.Count(); ++i)
    {
        const ZOptionsMenuEntry& entry = list[i];
        ZMenuElement* element = new ZMenuElement();
        element->text = ZLocMgr::GetInstance()->GetString(entry.file, entry.section, entry.key);
        element->anchor = ZVector2(512.0f, 384.0f + 56.0f * (static_cast<f32>(i) - middle));
        element->alignment = kMenuAlignCentre;
        element->font = font;
        element->textScale = scale;
        element->name = entry.name;
        element->RefreshLayout();
        AddElement(element);
    }
    AddUnderlayTo(elements, 80.0f, 64.0f);
}

// True means the name was recognised, even when there is no game to create the page; false leaves
// the name to the caller.
bool ZOptionsMenu::OpenSubmenu(ZHashedString name)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    struct Page
    {
        const char* name;
        ZMenu* (ZBaseGame::*factory)();
    };
    // An entry reaches its page through this table by name, so a new entry needs a row here as
    // well as its place in the list.
    static const Page kPages[] = {
        {"Game", &ZBaseGame::CreateGameOptionsMenu}, {"Video", &ZBaseGame::CreateVideoMenu},
        {"Audio", &ZBaseGame::CreateAudioMenu},      {"Controls", &ZBaseGame::CreateControlsMenu},
        {"Accessibility", &ZBaseGame::CreateAccessibilityMenu}, {"About", &ZBaseGame::CreateAboutMenu},
        {"Language", &ZBaseGame::CreateLanguageMenu},
    };
    for (const Page& page : kPages)
        if (name == ZHashedString(page.name))
        {
            if (game)
                menus->OpenMenu((game->*page.factory)());
            return true;
        }
    if (name == ZHashedString("Back"))
    {
        menus->CloseMenu();
        return true;
    }
    return false;
}

void ZOptionsMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!Accepted(event))
        return;
    const ZMenuElement* element = GetSelectedElement();
    // With nothing selected the empty name is passed, which matches neither a page nor Back, so
    // nothing opens or closes.
    OpenSubmenu(element ? element->GetName() : ZHashedString());
}

// --- ZGameOptionsMenu ------------------------------------------------------------------

ZGameOptionsMenu::ZGameOptionsMenu()
{
    // The page answers the back event itself, so that leaving that way asks about changes just as
    // the Back button does.
    handlesBack = true;
    ZAddMenuText(this, new ZMenuElement(), "GameOptionsMenu", "Back", 512.0f, 576.0f);
    AddUnderlay(80.0f, 64.0f);
}

void ZGameOptionsMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    if ((event->id == kMenuEventAccept && selected == 0) || event->id == kMenuEventBack)
        AskConfirmChanges();
}

void ZGameOptionsMenu::AskConfirmChanges()
{
    // With nothing changed there is nothing to ask, and the page closes directly.
    if (!changed)
    {
        ZMenuMgr::GetInstance()->CloseMenu();
        return;
    }
    ZAskConfirmation(true, "GameOptionsMenu", "ConfirmChanges", this, &CloseTopMenu, &CloseTopMenu);
}

// --- ZMouseMenu ------------------------------------------------------------------------

ZMouseMenu::ZMouseMenu()
{
    // Back goes in before the spinner, so it has the index 0 that HandleEvent tests for.
    ZAddMenuText(this, new ZMenuElement(), "MouseMenu", "Back", 512.0f, 576.0f);
    AddSpinner(this, 332.8f, 320.0f, 0.5f, 0.8f, ZHashedString("Input"), ZHashedString("MouseScalar"),
               ZMenuString("MouseMenu", "MouseSpeed"), ZString(), nullptr, "%+.2f");
    ZCentreUnderlay(AddUnderlay(80.0f, 64.0f));
}

void ZMouseMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (Accepted(event) && selected == 0)
        ZMenuMgr::GetInstance()->CloseMenu();
}

// --- ZAboutMenu ------------------------------------------------------------------------

ZAboutMenu::ZAboutMenu()
{
    ZAddMenuText(this, new ZMenuElement(), "AboutMenu", "Back", 512.0f, 576.0f);
    ZAddMenuText(this, new ZMenuLabel(), "AboutMenu", "PlaceholderText", 512.0f, 192.0f)->name = ZHashedString();
    // With a null key ZAddMenuText sets no name, so it is given by hand. HandleEvent looks for the
    // same "SiteButton".
    ZMenuElement* site = ZAddMenuText(this, new ZMenuElement(), "AboutMenu", nullptr, 512.0f, 256.0f);
    site->name = ZHashedString("SiteButton");
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    // Without a game the address is an empty text.
    site->SetText(ZString(game ? game->GetWebsiteURL() : ""));
    AddUnderlay(80.0f, 64.0f);
}

void ZAboutMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!Accepted(event))
        return;
    const ZMenuElement* element = GetSelectedElement();
    if (!element)
        return;
    // The site button is the one element with an action of its own; accepting another element
    // closes the page.
    static const ZHashedString kSite("SiteButton");
    if (element->GetName() == kSite)
    {
        // The page stays, for the player's return from the browser.
        if (ZBaseGame* game = ZBaseGame::GetExistingGame())
            game->OpenURL(ZString(game->GetWebsiteURL()));
    }
    else
        ZMenuMgr::GetInstance()->CloseMenu();
}

// --- ZTextEntryMenu ------------------------------------------------------------------

ZTextEntryMenu::ZTextEntryMenu(bool hasCancel) : hasCancel(hasCancel)
{
    handlesBack = true;
    // A lone Accept button stands in the centre at 512. With Cancel the two stand at 256 and 768,
    // the same distance from the centre.
    ZAddMenuText(this, new ZMenuElement(), "TextEntryMenu", "Accept", hasCancel ? 256.0f : 512.0f, 440.0f);
    if (hasCancel)
        ZAddMenuText(this, new ZMenuElement(), "TextEntryMenu", "Cancel", 768.0f, 440.0f);
    // The prompt has to exist before the spinner below, which is handed a pointer to it.
    prompt = static_cast<ZMenuLabel*>(
        ZAddMenuText(this, new ZMenuLabel(), "TextEntryMenu", nullptr, 512.0f, 216.0f, 0.75f));
    entry = static_cast<ZMenuTextEntry*>(
        ZAddMenuText(this, new ZMenuTextEntry(), "TextEntryMenu", nullptr, 512.0f, 328.0f));
    entry->SetText(ZString("Text Entry"));
    slider = AddSpinner(this, 256.0f, 384.0f, 1.0f, 1.0f, ZHashedString(), ZHashedString("FOV"),
                        ZMenuString("AudioMenu", "VolumeSFX"), ZMenuString("AudioMenu", "VolumeSFXDesc"), prompt,
                        "%.0f");
    bareSpinner = static_cast<ZMenuSpinner*>(
        ZAddMenuText(this, new ZMenuSpinner(), "TextEntryMenu", nullptr, 512.0f, 664.0f));
    AddUnderlay(80.0f, 64.0f);
}

void ZTextEntryMenu::SetText(ZString value)
{
    // Changes the prompt above the entry, not the text in the entry field.
    prompt->SetText(value);
}

void ZTextEntryMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    // Index 1 is Cancel just when the page has that button; otherwise it is the prompt, and
    // accepting it must not close the page. The back event likewise closes the page just when
    // Cancel exists.
    if (event->id == kMenuEventAccept && (selected == 0 || (selected == 1 && hasCancel)))
        ZMenuMgr::GetInstance()->CloseMenu();
    else if (event->id == kMenuEventBack && hasCancel)
        ZMenuMgr::GetInstance()->CloseMenu();
}

void ZTextEntryMenu::AdjustFade(f32* value)
{
    // Writes 0 while this page is the top one. Under another page the caller's value is left
    // alone.
    if (ZMenuMgr::GetInstance()->GetTopMenu() == this)
        *value = 0.0f;
}
