/*
 * Edits the caller's line in place as keys come in. ApplyPress sorts a press into removing, moving
 * or typing, in that order, and hands it to Backspace, Delete, Move or Insert. The edits shift the
 * bytes behind the cursor together with the closing 0, then update cursor and length through the
 * caller's references.
 */
#include "input/ZLineEdit.h"

#include <cstring>

#include "input/ZKeyCodes.h"

bool ZLineEdit::Insert(char c)
{
    if (length >= capacity)
        return false;
    // The count takes in the closing 0: with length 5 and cursor 2, 4 bytes move. Filling the last
    // place puts the 0 at index capacity, so text needs capacity + 1 bytes.
    std::memmove(text + cursor + 1, text + cursor, static_cast<size_t>(length - cursor + 1));
    text[cursor] = c;
    ++cursor;
    ++length;
    return true;
}

bool ZLineEdit::Backspace()
{
    if (cursor == 0)
        return false;
    std::memmove(text + cursor - 1, text + cursor, static_cast<size_t>(length - cursor + 1));
    --cursor;
    --length;
    return true;
}

bool ZLineEdit::Delete()
{
    if (cursor >= length)
        return false;
    std::memmove(text + cursor, text + cursor + 1, static_cast<size_t>(length - cursor));
    --length;
    return true;
}

bool ZLineEdit::Move(u32 key)
{
    switch (key)
    {
    case ZKeyCodes::kLeft: cursor = cursor > 0 ? cursor - 1 : 0; return true;
    case ZKeyCodes::kRight: cursor = cursor < length ? cursor + 1 : length; return true;
    case ZKeyCodes::kHome: cursor = 0; return true;
    case ZKeyCodes::kEnd: cursor = length; return true;
    default: return false;
    }
}

ZLineEdit::Result ZLineEdit::ApplyPress(const ZPlatformKeyPress& press, const u8 (&characters)[4], bool caps)
{
    if (press.key == ZKeyCodes::kBackspace)
        return Backspace() ? kChanged : kNothing;
    if (press.key == ZKeyCodes::kDelete)
        return Delete() ? kChanged : kNothing;
    if (Move(press.key))
        return kMoved;
    if (IsTypingExcluded(press.key) || (press.modifiers & (ZPlatformKeyPress::kCtrl | ZPlatformKeyPress::kAlt)))
        return kNothing;
    // Shift adds 1 and Caps Lock 2, so both together read characters[3].
    const u8 c = characters[((press.modifiers & ZPlatformKeyPress::kShift) ? 1u : 0u) + (caps ? 2u : 0u)];
    // A 0 in the row means the key types nothing; inserted, it would end the text early.
    return c && Insert(static_cast<char>(c)) ? kChanged : kNothing;
}

bool ZLineEdit::IsTypingExcluded(u32 key)
{
    switch (key)
    {
    case ZKeyCodes::kGrave:
    case ZKeyCodes::kBackspace:
    case ZKeyCodes::kDelete:
    case ZKeyCodes::kEnter:
    case ZKeyCodes::kKeypadEnter:
    case ZKeyCodes::kUp:
    case ZKeyCodes::kDown:
    case ZKeyCodes::kLeft:
    case ZKeyCodes::kRight:
    case ZKeyCodes::kHome:
    case ZKeyCodes::kEnd:
    case ZKeyCodes::kEscape:
    case ZKeyCodes::kTab: return true;
    default: return false;
    }
}
