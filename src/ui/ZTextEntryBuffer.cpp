/*
 * Turns keyboard state into edits of a fixed-size byte buffer. HandleKeys first replays the
 * recorded presses and marks their keys, then checks the keys' state for auto-repeat, passing over
 * marked keys so that one press does not act twice. Edits go through a ZLineEdit made over the
 * buffer's own fields, and pasted text enters byte by byte through the same InsertChar as typed
 * text. Edits and cursor moves restart the time from which the caret blinks.
 */
#include "ui/ZTextEntryBuffer.h"

#include <cstring>

#include "core/ZTimer.h"
#include "game/ZBaseGame.h"
#include "game/ZClipboard.h"
#include "game/ZConsole.h"
#include "input/ZInputHandler.h"
#include "input/ZKeyCodes.h"
#include "input/ZLineEdit.h"
#include "platform/ZDesktop.h"

namespace
{
// The high bit of a key's state byte is set while the key is down.
bool Down(const ZInputHandler* input, u8 key)
{
    return (input->current.keys[key] & 0x80) != 0;
}

// Went down this frame.
bool Pressed(const ZInputHandler* input, u8 key)
{
    return Down(input, key) && (input->previous.keys[key] & 0x80) == 0;
}

bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void* GameWindow()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GetWindowHandle() : nullptr;
}
}  // namespace

// A negative capacity becomes 0. No memory is taken here; text stays null until Allocate or
// SetText.
ZTextEntryBuffer::ZTextEntryBuffer(i32 capacity) : capacity(capacity > 0 ? capacity : 0)
{
    Stamp();
}

ZTextEntryBuffer::~ZTextEntryBuffer()
{
    Free();
}

f32 ZTextEntryBuffer::Now()
{
    return static_cast<f32>(ZTimer::GetGlobalTimer().GetElapsedTime());
}

void ZTextEntryBuffer::Allocate()
{
    Free();
    // The extra byte keeps a terminating zero even when the buffer is full.
    text = new char[static_cast<size_t>(capacity) + 1]();
    length = 0;
    cursor = 0;
    Stamp();
}

void ZTextEntryBuffer::Free()
{
    delete[] text;
    text = nullptr;
    length = 0;
    cursor = 0;
    Stamp();
}

void ZTextEntryBuffer::SetText(const ZString& value)
{
    if (!text)
        Allocate();
    // Clearing the whole buffer leaves no tail of a longer old text and puts the zero after the
    // new one. With a capacity of 24, a value of 30 bytes keeps its first 24.
    std::memset(text, 0, static_cast<size_t>(capacity) + 1);
    const i32 n = value.Length() < capacity ? value.Length() : capacity;
    if (n > 0)
        std::memcpy(text, value.GetText(), static_cast<size_t>(n));
    cursor = length = n;
    Stamp();
}

ZString ZTextEntryBuffer::GetText() const
{
    return text ? ZString(text, length) : ZString();
}

ZLineEdit ZTextEntryBuffer::Line()
{
    return ZLineEdit{text, capacity, cursor, length};
}

bool ZTextEntryBuffer::InsertChar(u8 c)
{
    if (!text || !Line().Insert(static_cast<char>(c)))
        return false;
    Stamp();
    return true;
}

bool ZTextEntryBuffer::HandleKeys()
{
    ZInputHandler* input = ZInputHandler::GetExisting();
    if (!input || !text)
        return false;
    bool result = false;
    const bool ctrl = Down(input, ZKeyCodes::kLeftCtrl) || Down(input, ZKeyCodes::kRightCtrl);
    const bool alt = Down(input, ZKeyCodes::kLeftAlt) || Down(input, ZKeyCodes::kRightAlt);
    const bool caps = ZDesktop::IsCapsLockOn();

    // The presses of the last poll, in the order they were made.
    bool listed[256] = {};
    for (const ZPlatformKeyPress& press : input->presses)
    {
        listed[press.key] = true;
        const ZLineEdit::Result pressed = Line().ApplyPress(press, input->keyChars[press.key], caps);
        if (pressed != ZLineEdit::kNothing)
            Stamp();
        // Only a changed text counts as a result; a mere cursor move restarts the blink above but
        // leaves the result alone.
        result = pressed == ZLineEdit::kChanged || result;
    }

    // Typing: every key is tested (which keeps its auto-repeat current), the
    // first character found is inserted; the keys pressed since the last
    // poll come first, in the order they were pressed (they typed above).
    if (cursor < capacity && !ctrl && !alt)
    {
        const bool shift = Down(input, ZKeyCodes::kLeftShift) || Down(input, ZKeyCodes::kRightShift);
        // Column 0 is plain, 1 Shift, 2 Caps Lock and 3 both.
        const u32 column = (shift ? 1u : 0u) + (caps ? 2u : 0u);
        bool inserted = false;
        u8 order[256];
        input->GetTypingOrder(order);
        for (u8 key : order)
        {
            // The repeat test comes before the listed test, so a key already handled above still
            // has its repeat state updated.
            if (ZLineEdit::IsTypingExcluded(key) || !ZConsole::KeyRepeatTriggered(key, input) || listed[key])
                continue;
            const u8 c = input->keyChars[key][column];
            // The loop goes on after an insertion for the sake of the remaining keys' repeat
            // state.
            if (!c || inserted)
                continue;
            inserted = true;
            // InsertChar stands on the left so that it runs even when result is already true.
            result = InsertChar(c) || result;
        }
    }

    if (ZConsole::KeyRepeatTriggered(ZKeyCodes::kBackspace, input) && !listed[ZKeyCodes::kBackspace] &&
        Line().Backspace())
    {
        Stamp();
        result = true;
    }
    if (ZConsole::KeyRepeatTriggered(ZKeyCodes::kDelete, input) && !listed[ZKeyCodes::kDelete] && Line().Delete())
    {
        Stamp();
        result = true;
    }
    // Left and Right with their repeat, Home and End on the press.
    for (const u8 key : {ZKeyCodes::kLeft, ZKeyCodes::kRight, ZKeyCodes::kHome, ZKeyCodes::kEnd})
    {
        const bool repeats = key == ZKeyCodes::kLeft || key == ZKeyCodes::kRight;
        // Moving the cursor leaves result as it is, since the text has not changed.
        if ((repeats ? ZConsole::KeyRepeatTriggered(key, input) : Pressed(input, key)) && !listed[key] &&
            Line().Move(key))
            Stamp();
    }
    if (ctrl && Pressed(input, ZKeyCodes::kC))
    {
        CopyToClipboard();
        Stamp();
        result = true;
    }
    if (ctrl && ZConsole::KeyRepeatTriggered(ZKeyCodes::kV, input))
    {
        PasteFromClipboard();
        Stamp();
        // True even if the clipboard held nothing that could be inserted.
        return true;
    }
    return result;
}

void ZTextEntryBuffer::CopyToClipboard()
{
    ZClipboard::SetText(GameWindow(), GetText());
}

void ZTextEntryBuffer::PasteFromClipboard()
{
    PasteText(ZClipboard::GetText(GameWindow()));
}

// For a blank line followed by "  ab c " and then "xyz", only "ab c" is inserted: inner spaces
// stay and later lines are ignored. Trimming also drops the carriage return of a CR LF line end.
void ZTextEntryBuffer::PasteText(const ZString& clip)
{
    // The first line that holds more than white space, trimmed.
    const char* p = clip.GetText();
    const char* end = p + clip.Length();
    while (p < end)
    {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        const char* first = p;
        const char* last = lineEnd;
        while (first < last && IsTrimmed(*first))
            ++first;
        while (last > first && IsTrimmed(last[-1]))
            --last;
        if (first < last)
        {
            for (const char* c = first; c < last; ++c)
                if (!InsertChar(static_cast<u8>(*c)))
                    break;
            return;
        }
        p = lineEnd + 1;
    }
}
