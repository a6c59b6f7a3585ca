// The console's keyboard: typing with auto-repeat, editing, the history
// browse, clipboard copy and paste, name completion with Tab cycling, and
// opening and closing; and the drawing of its rows.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/ZSort.h"
#include "core/ZStringUtil.h"
#include "core/ZTimer.h"
#include "game/ZBaseGame.h"
#include "game/ZClipboard.h"
#include "game/ZConsole.h"
#include "game/ZConsoleBackdrop.h"
#include "input/ZInputHandler.h"
#include "input/ZKeyCodes.h"
#include "input/ZLineEdit.h"
#include "platform/ZDesktop.h"

namespace
{
// Clipboard calls take the window as owner; without a game they are given null.
void* GameWindowHandle()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GetWindowHandle() : nullptr;
}

// The high bit of a key's state byte marks it as held.
bool Down(const ZInputHandler* input, u8 key)
{
    return (input->current.keys[key] & 0x80) != 0;
}

// True only on the poll where the key goes down, so holding it does not trigger again. Keys that
// should repeat go through KeyRepeatTriggered instead.
bool Pressed(const ZInputHandler* input, u8 key)
{
    return Down(input, key) && (input->previous.keys[key] & 0x80) == 0;
}

// Copies at most maxBytes bytes and a NUL.
void CopyBytes(char* out, const char* text, i32 bytes, i32 maxBytes)
{
    // Out needs room for maxBytes + 1 bytes because of the NUL. A negative count is treated as an
    // empty text.
    if (bytes > maxBytes)
        bytes = maxBytes;
    if (bytes < 0)
        bytes = 0;
    memcpy(out, text, static_cast<size_t>(bytes));
    out[bytes] = 0;
}
}  // namespace

// Approximates the sine by interpolating between 256 samples of one full turn.
f32 ZConsole::TableSin(f32 x)
{
    static f32 table[256];
    // The initializer of a local static runs once, before the first use, so the table is filled
    // when the lines below read it.
    static const bool built = [] {
        for (i32 i = 0; i < 256; ++i)
            table[i] = static_cast<f32>(std::sin(i * 2.0 * 3.14159265358979323846 / 256.0));
        return true;
    }();
    (void)built;
    // Turns radians into table steps: a quarter turn, pi / 2, becomes 64, where the table holds 1.
    const f32 position = x * 256.0f / (2.0f * 3.14159265f);
    const f32 floorPos = std::floor(position);
    const f32 fraction = position - floorPos;
    const i64 index = static_cast<i64>(floorPos);
    // The mask wraps the index around the circle and works for negative angles too: -1 as an
    // unsigned number masks to 255, the last sample.
    const f32 a = table[static_cast<u32>(index) & 255u];
    const f32 b = table[static_cast<u32>(index + 1) & 255u];
    return a + (b - a) * fraction;
}

void ZConsole::Toggle()
{
    open = !open;
    if (open)
    {
        // Only an empty line starts the history browse afresh. A line left behind when the console
        // closed keeps its place in the history.
        if (length == 0)
            historyIndex = -1;
        // Restarts the blink, so the cursor is visible as the console opens.
        lastEditTime = static_cast<f32>(ZTimer::GetGlobalTimer().GetElapsedTime());
    }
    if (backdrop)
        backdrop->enabled = open;
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->PushPause(open);
}

// Answers whether a held key should act on this poll: on its first press, then after a delay, then
// at an interval. A single timer serves all keys, so a newly pressed key ends the repeat of the
// one before. The call changes that state, so it is not a mere query.
bool ZConsole::KeyRepeatTriggered(u8 key, ZInputHandler* input)
{
    if (!input || !Down(input, key))
        return false;
    ZDeviceState& state = input->current;
    if ((input->previous.keys[key] & 0x80) == 0)
    {
        state.repeatKey = key;
        state.repeatTimer = kRepeatDelay;
        return true;
    }
    if (state.repeatKey == key && state.repeatTimer <= 0.0f)
    {
        state.repeatTimer = kRepeatInterval;
        return true;
    }
    return false;
}

void ZConsole::SetEditLine(const char* text)
{
    // The text is copied with memcpy and must not lie inside editLine; callers pass a separate
    // buffer. Text beyond kMaxLineChars is cut off.
    CopyBytes(editLine, text ? text : "", static_cast<i32>(strlen(text ? text : "")), kMaxLineChars);
    length = static_cast<i32>(strlen(editLine));
    cursor = length;
}

// A view on the console's own fields, not a copy. Callers use it as a temporary and drop it,
// relying on the edit reaching editLine, cursor and length.
ZLineEdit ZConsole::Line()
{
    return ZLineEdit{editLine, kMaxLineChars, cursor, length};
}

void ZConsole::InsertChar(char c, f32 now)
{
    if (Line().Insert(c))
        lastEditTime = now;
}

// Keeps rows from oldest to newest without repeats. Adding "b" to A, B, C, D drops B, moves C and
// D up and gives A, C, D, b.
void ZConsole::AddToHistory(const char* line)
{
    if (!line || !*line)
        return;
    i32 firstEmpty = -1;
    i32 equal = -1;
    for (i32 i = 0; i < kHistoryCount; ++i)
    {
        if (firstEmpty < 0 && !history[i][0])
            firstEmpty = i;
        if (equal < 0 && history[i][0] && ZStringUtil::EqualsNoCase(history[i], line))
            equal = i;
    }
    // The row to give up is an equal one, else the first empty one, else the oldest. Empty rows
    // thus gather at the front, and the newest line sits in the last row.
    const i32 drop = equal >= 0 ? equal : (firstEmpty >= 0 ? firstEmpty : 0);
    for (i32 i = drop; i < kHistoryCount - 1; ++i)
        memcpy(history[i], history[i + 1], sizeof(history[i]));
    CopyBytes(history[kHistoryCount - 1], line, static_cast<i32>(strlen(line)), kMaxLineChars);
}

void ZConsole::BrowseHistory(i32 step, f32 now)
{
    // Marks where the search ends if no filled row turns up. From -1 an upward step wraps to the
    // newest row and searches down to 0, while a downward step starts at 0 and searches to the
    // last. During a browse it is the current row, so one full circle is allowed.
    const i32 stop = historyIndex >= 0 ? historyIndex : (step < 0 ? 0 : kHistoryCount - 1);
    i32 index = historyIndex;
    do
    {
        index += step;
        if (index < 0)
            index = kHistoryCount - 1;
        else if (index >= kHistoryCount)
            index = 0;
    } while (!history[index][0] && index != stop);
    historyIndex = index;
    // The recalled row replaces whatever was typed. With an empty history the loop ends on an
    // empty row, which clears the line.
    memcpy(editLine, history[index], sizeof(history[index]));
    editLine[kMaxLineChars] = 0;
    length = static_cast<i32>(strlen(editLine));
    cursor = length;
    lastEditTime = now;
}

void ZConsole::RunEditLine(f32 now)
{
    // The command runs from this copy, since editLine is cleared first. The handler therefore
    // meets a console that is ready for new input and may change it without disturbing its own
    // text.
    char line[kMaxLineChars + 1];
    CopyBytes(line, editLine, length, kMaxLineChars);
    AddToHistory(line);
    editLine[0] = 0;
    cursor = 0;
    length = 0;
    historyIndex = -1;
    lastEditTime = now;
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->RunConsoleLine(line);
}

// Answers true only when the text changed. A cursor movement restarts the blink but answers false,
// so the completions are not rebuilt for it.
bool ZConsole::ApplyPress(const ZPlatformKeyPress& press, ZInputHandler* input, bool caps, f32 now)
{
    if (press.key == ZKeyCodes::kEnter || press.key == ZKeyCodes::kKeypadEnter)
    {
        if (length == 0)
            return false;
        RunEditLine(now);
        return true;
    }
    const ZLineEdit::Result result = Line().ApplyPress(press, input->keyChars[press.key], caps);
    if (result != ZLineEdit::kNothing)
        lastEditTime = now;
    return result == ZLineEdit::kChanged;
}

void ZConsole::HandleKey(ZInputHandler* input, f32 now)
{
    if (!input)
        return;
    bool changed = false;
    const bool ctrl = Down(input, ZKeyCodes::kLeftCtrl) || Down(input, ZKeyCodes::kRightCtrl);
    const bool alt = Down(input, ZKeyCodes::kLeftAlt) || Down(input, ZKeyCodes::kRightAlt);
    const bool caps = ZDesktop::IsCapsLockOn();

    // 0. The presses of the last poll in the order they were made, after
    // the console key that opened the console: each types its character
    // (with the Shift it was pressed with) or makes its edit, so that text
    // typed faster than the game polls (several presses of one key, an
    // edit between two letters) arrives whole and in order. A line run
    // that closes the console ends them. The steps below take the keys
    // listed here only for their auto-repeat.
    bool listed[256] = {};
    u32 first = 0;
    for (u32 i = 0; i < input->presses.Count(); ++i)
    {
        listed[input->presses[i].key] = true;
        // Typing starts after the last console key in the list. For the presses a, `, b all three
        // are marked as listed, but only b is applied; the mark keeps a from being typed by the
        // steps below.
        if (input->presses[i].key == ZKeyCodes::kGrave)
            first = i + 1;
    }
    const bool openBefore = open;
    // ApplyPress must stand before "|| changed". The other way round, a first change would
    // short-circuit the rest and lose their characters.
    for (u32 i = first; i < input->presses.Count() && open == openBefore; ++i)
        changed = ApplyPress(input->presses[i], input, caps, now) || changed;

    // 1. Typing by the keys' state (the keys pressed since the last poll
    // first, in the order they were pressed, then the held ones in key-code
    // order): a newly pressed key takes the auto-repeat over, a held one
    // types again when its repeat comes.
    if (!ctrl && !alt)
    {
        const bool shift = Down(input, ZKeyCodes::kLeftShift) || Down(input, ZKeyCodes::kRightShift);
        // Selects the character column: 0 plain, 1 Shift, 2 Caps Lock, 3 both.
        const u32 column = (shift ? 1u : 0u) + (caps ? 2u : 0u);
        u8 order[256];
        input->GetTypingOrder(order);
        for (u32 i = 0; i < 256 && length < kMaxLineChars; ++i)
        {
            const u8 key = order[i];
            // The order of the tests matters. Excluded keys must not touch the repeat timer here,
            // while a listed key must still start it, although its character is already typed.
            if (ZLineEdit::IsTypingExcluded(key) || !KeyRepeatTriggered(key, input) || listed[key])
                continue;
            const u8 c = input->keyChars[key][column];
            if (c)
            {
                InsertChar(static_cast<char>(c), now);
                changed = true;
            }
        }
    }

    // 2, 3. Backspace and Delete.
    if (KeyRepeatTriggered(ZKeyCodes::kBackspace, input) && !listed[ZKeyCodes::kBackspace] && Line().Backspace())
    {
        lastEditTime = now;
        changed = true;
    }
    if (KeyRepeatTriggered(ZKeyCodes::kDelete, input) && !listed[ZKeyCodes::kDelete] && Line().Delete())
    {
        lastEditTime = now;
        changed = true;
    }

    // 4. Enter runs a non-empty line.
    if (((Pressed(input, ZKeyCodes::kEnter) && !listed[ZKeyCodes::kEnter]) ||
         (Pressed(input, ZKeyCodes::kKeypadEnter) && !listed[ZKeyCodes::kKeypadEnter])) &&
        length > 0)
    {
        RunEditLine(now);
        changed = true;
    }

    // 5, 6. History browsing.
    if (KeyRepeatTriggered(ZKeyCodes::kUp, input))
    {
        // Up and Down do not look at listed, so their first press acts here as well as their
        // repeats.
        BrowseHistory(-1, now);
        changed = true;
    }
    if (KeyRepeatTriggered(ZKeyCodes::kDown, input))
    {
        BrowseHistory(1, now);
        changed = true;
    }

    // 7. Cursor movement.
    if (KeyRepeatTriggered(ZKeyCodes::kLeft, input) && !listed[ZKeyCodes::kLeft] && cursor > 0)
    {
        --cursor;
        lastEditTime = now;
    }
    if (KeyRepeatTriggered(ZKeyCodes::kRight, input) && !listed[ZKeyCodes::kRight] && cursor < length)
    {
        ++cursor;
        lastEditTime = now;
    }
    if (Pressed(input, ZKeyCodes::kHome) && !listed[ZKeyCodes::kHome])
    {
        cursor = 0;
        lastEditTime = now;
    }
    if (Pressed(input, ZKeyCodes::kEnd) && !listed[ZKeyCodes::kEnd])
    {
        cursor = length;
        lastEditTime = now;
    }

    // 8. Clipboard.
    if (ctrl && Pressed(input, ZKeyCodes::kC))
        CopyToClipboard();
    // Paste repeats while the keys are held, whereas copying happens once for each press.
    if (ctrl && KeyRepeatTriggered(ZKeyCodes::kV, input))
    {
        PasteFromClipboard();
        lastEditTime = now;
        changed = true;
    }

    // 10. Completion.
    if (KeyRepeatTriggered(ZKeyCodes::kTab, input))
    {
        // No rebuild follows a Tab, because it would discard the stem and the list position that
        // the next Tab needs to go on cycling.
        InsertNextCompletion();
        lastEditTime = now;
    }
    else if (changed)
    {
        RebuildCompletions();
    }
}

ZString ZConsole::GetLogText() const
{
    ZString text;
    // Held for the whole loop, so the rows come from one state of the log.
    std::lock_guard<std::mutex> lock(linesMutex);
    for (i32 i = 0; i < kLineCount; ++i)
    {
        if (!lines[i][0])
            continue;
        text += ZString(lines[i]).Trim();
        text += "\r\n";
    }
    return text;
}

// Copies the whole log, not the line being edited.
void ZConsole::CopyToClipboard()
{
    ZClipboard::SetText(GameWindowHandle(), GetLogText());
}

void ZConsole::PasteFromClipboard()
{
    PasteText(ZClipboard::GetText(GameWindowHandle()));
}

// Inserts the first line that is not blank at the cursor and ignores the rest, so pasted text does
// not run a command by itself. From "\n  set a 1\r\nquit" only "  set a 1" goes in, with its
// leading spaces.
void ZConsole::PasteText(const ZString& text)
{
    ZArray<ZString> pieces;
    ZString::Split(text, ZString("\n"), pieces);
    for (const ZString& piece : pieces)
    {
        const ZString trimmed = piece.Trim();
        if (trimmed.IsEmpty())
            continue;
        // The piece as it stands (only its line end dropped) goes in.
        const char* p = piece.GetText();
        i32 n = piece.Length();
        if (n > 0 && p[n - 1] == '\r')
            --n;
        ZLineEdit line = Line();
        // A refused character ends the paste, so no later character can slip in after a gap.
        for (i32 i = 0; i < n; ++i)
            if (!line.Insert(p[i]))
                break;
        break;
    }
}

// Sorts names that begin with the typed word first, then the most recently used, then the shorter,
// then by bytes. With no history "show" comes before "showname"; once showname is the later one
// used, it leads. The context is the console, whose historyFirstWords must be filled beforehand.
i32 ZConsole::CompareCompletions(const ZHashedStringPair* a, const ZHashedStringPair* b, void* context)
{
    const ZConsole* console = static_cast<const ZConsole*>(context);
    if ((a->value == 0) != (b->value == 0))
        return a->value == 0 ? -1 : 1;
    const char* nameA = a->a.GetString() ? a->a.GetString() : "";
    const char* nameB = b->a.GetString() ? b->a.GetString() : "";
    i32 usedA = -1;
    i32 usedB = -1;
    if (console)
    {
        // Runs from the newest row back, so the first hit is the latest use; a name not found
        // keeps -1 and sorts after the used ones.
        for (i32 i = kHistoryCount - 1; i >= 0 && (usedA < 0 || usedB < 0); --i)
        {
            const char* word = console->historyFirstWords[i];
            if (!word[0])
                continue;
            if (usedA < 0 && ZStringUtil::EqualsNoCase(word, nameA))
                usedA = i;
            if (usedB < 0 && ZStringUtil::EqualsNoCase(word, nameB))
                usedB = i;
        }
    }
    if (usedA != usedB)
        return usedA > usedB ? -1 : 1;
    const size_t lengthA = strlen(nameA);
    const size_t lengthB = strlen(nameB);
    if (lengthA != lengthB)
        return lengthA < lengthB ? -1 : 1;
    return strcmp(nameA, nameB);
}

// Splits a name around the typed stem. For "listconfig" with stem "conf" the offset is 4, the
// prefix "list" and the suffix "ig". The next pair is what Tab will insert; the preview pair is
// what is drawn in grey.
void ZConsole::SetPreview(const ZHashedStringPair& completion, i32 stemLength, bool preview)
{
    const char* name = completion.a.GetString() ? completion.a.GetString() : "";
    const i32 nameLength = static_cast<i32>(strlen(name));
    const i32 offset = static_cast<i32>(completion.value);
    const i32 rest = nameLength - offset - stemLength;
    // A stem longer than the rest of the name leaves the texts as they are. This happens when Tab
    // is pressed on "set video", where the stem is the whole line and the name only "set".
    if (rest < 0 || offset > nameLength)
        return;
    CopyBytes(nextPrefix, name, offset, kMaxLineChars);
    CopyBytes(nextSuffix, name + offset + stemLength, rest, kMaxLineChars);
    if (preview)
    {
        memcpy(previewPrefix, nextPrefix, sizeof(previewPrefix));
        memcpy(previewSuffix, nextSuffix, sizeof(previewSuffix));
    }
}

void ZConsole::RebuildCompletions()
{
    // An empty stem makes the next Tab take the current line as its starting text.
    completionStem[0] = 0;
    completionIndex = 0;
    i32 stemLength = 0;
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (game)
        stemLength = game->GetCommandCompletions(editLine, completions);
    else
        completions.Reset();
    previewPrefix[0] = previewSuffix[0] = nextPrefix[0] = nextSuffix[0] = 0;

    ZWordList words;
    for (i32 i = 0; i < kHistoryCount; ++i)
    {
        // The first words are worked out once here, so the comparison need not tokenize the
        // history for each pair it sorts.
        historyFirstWords[i][0] = 0;
        Tokenize(history[i], words);
        if (words.Count() > 0)
            CopyBytes(historyFirstWords[i], words[0], static_cast<i32>(strlen(words[0])), kMaxLineChars);
    }
    Tokenize("", words);

    if (completions.Count() > 0)
    {
        ZSort::QuickSort(completions.Data(), completions.Count(), &ZConsole::CompareCompletions, this);
        SetPreview(completions[0], stemLength, true);
    }
}

// Each Tab inserts the completion prepared before and prepares the one after it. If "conf" matches
// config and libconfig, the first Tab gives "config" and the second "libconfig", both built around
// the stem kept from the first.
void ZConsole::InsertNextCompletion()
{
    if (!completionStem[0])
        CopyBytes(completionStem, editLine, length, kMaxLineChars);
    char joined[3 * (kMaxLineChars + 1)];
    snprintf(joined, sizeof(joined), "%s%s%s", nextPrefix, completionStem, nextSuffix);
    SetEditLine(joined);
    // The line now holds the full name, so the grey texts must go, or they would be drawn around
    // it again.
    previewPrefix[0] = previewSuffix[0] = nextPrefix[0] = nextSuffix[0] = 0;
    if (completions.Count() > 0)
    {
        completionIndex = (completionIndex + 1) % static_cast<i32>(completions.Count());
        SetPreview(completions[static_cast<u32>(completionIndex)], static_cast<i32>(strlen(completionStem)), false);
    }
}

// ---------------------------------------------------------------------------
// Drawing

i32 ZConsole::CopyLogText(char* out, u32 outSize) const
{
    i32 n = 0;
    u32 used = 0;
    out[0] = 0;
    std::lock_guard<std::mutex> lock(linesMutex);
    for (i32 i = 0; i < kLineCount; ++i)
    {
        if (!lines[i][0])
            continue;
        const u32 bytes = static_cast<u32>(strlen(lines[i]));
        // The 2 covers the line break and the NUL. A row that does not fit ends the copy, so no
        // row is cut in half, and the answer counts only the rows copied.
        if (used + bytes + 2 > outSize)
            break;
        memcpy(out + used, lines[i], bytes);
        used += bytes;
        out[used++] = '\n';
        out[used] = 0;
        ++n;
    }
    return n;
}

void ZConsole::DrawText(ZConsoleTextOutput* output, f32 now)
{
    // Two working texts shared by all drawing, as the log and the prompt
    // measure need them; the main thread alone draws.
    static char logText[kLineCount * (kLineBytes + 1) + 256];
    static char promptText[kLineCount + 8 + 2 * (kEditBytes + 1)];

    const i32 n = CopyLogText(logText, sizeof(logText));
    if (!output)
        return;
    const f32 h = static_cast<f32>(output->GetLineHeight());

    if (backdrop)
        backdrop->SetRows(n + 3, h);

    char before[kEditBytes + 1];
    CopyBytes(before, editLine, cursor, kEditBytes);
    i32 used = 0;
    // One line break for each log row makes the measured height reach down to the prompt row,
    // while the width stays that of the prompt alone. If a row measures h, 3 log rows give 4h,
    // just below a log that starts at h.
    for (i32 i = 0; i < n; ++i)
        promptText[used++] = '\n';
    snprintf(promptText + used, sizeof(promptText) - static_cast<size_t>(used), "> %s%s", previewPrefix, before);

    f32 promptWidth = 0.0f;
    f32 promptHeight = 0.0f;
    output->MeasureText(promptText, promptWidth, promptHeight);

    output->QueueText(logText, h, h, kWhiteColor);

    // The prompt row: "> ", the grey prefix, the edit line, the grey suffix.
    f32 width = 0.0f;
    f32 height = 0.0f;
    char measure[3 * (kEditBytes + 1)];
    output->QueueText("> ", h, promptHeight, kWhiteColor);
    output->MeasureText("> ", width, height);
    output->QueueText(previewPrefix, h + width, promptHeight, kGreyColor);
    // Each piece is placed by measuring all the text to its left as one string.
    snprintf(measure, sizeof(measure), "> %s", previewPrefix);
    output->MeasureText(measure, width, height);
    output->QueueText(editLine, h + width, promptHeight, kWhiteColor);
    snprintf(measure, sizeof(measure), "> %s%s", previewPrefix, editLine);
    output->MeasureText(measure, width, height);
    output->QueueText(previewSuffix, h + width, promptHeight, kGreyColor);

    // The added quarter turn makes the wave start at its peak, so the cursor shows right after an
    // edit and first vanishes about 0.2 time units later.
    const bool showCursor = TableSin(8.0f * (now - lastEditTime) + 3.14159265f / 2.0f) > 0.0f;
    output->QueueText(showCursor ? "_" : " ", h + promptWidth, promptHeight, kWhiteColor);

    // Leaves a gap under the prompt: with 3 log rows the first completion is drawn at 7h. The list
    // is in sorted order.
    i32 row = n + 4;
    for (const ZHashedStringPair& completion : completions)
    {
        const char* name = completion.a.GetString() ? completion.a.GetString() : "";
        const char* help = completion.b.GetString() ? completion.b.GetString() : "";
        const f32 y = static_cast<f32>(row) * h;
        output->QueueTextWithShadow(name, h, y, kLightGreyColor);
        snprintf(measure, sizeof(measure), "%s ", name);
        output->MeasureText(measure, width, height);
        output->QueueTextWithShadow(help, h + width, y, kGreyColor);
        ++row;
    }
}

void ZConsole::Draw()
{
    const f32 now = static_cast<f32>(ZTimer::GetGlobalTimer().GetElapsedTime());
    // Keys are handled before drawing, so this frame already shows their effect, and both use the
    // same time.
    HandleKey(ZInputHandler::GetInstance(), now);
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    DrawText(game ? game->GetConsoleTextOutput() : nullptr, now);
}
