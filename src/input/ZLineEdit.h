// The editing of a typed line by the keyboard, shared by every place the
// player types one (the console, the menus' text entries): the line's
// bytes, capacity, length and insertion point stay the caller's, and this
// edits them. A character of several UTF-8 bytes is inserted and removed
// byte by byte. Invariants kept: 0 <= cursor <= length <= capacity, and
// the byte at index length is 0.
#pragma once

#include "core/ZTypes.h"
#include "platform/ZInputDevices.h"

struct ZLineEdit
{
    // What a press did to the line.
    enum Result
    {
        kNothing,
        kMoved,    // Left, Right, Home or End (the cursor may stay where it was)
        kChanged,  // a byte typed or removed
    };

    char* text;
    i32 capacity;
    i32& cursor;
    i32& length;

    // Inserts one byte at the cursor; false when the line is full.
    bool Insert(char c);
    // Removes the byte before the cursor; false at the line's start.
    bool Backspace();
    // Removes the byte at the cursor; false at the line's end.
    bool Delete();
    // Left, Right, Home or End moves the cursor (never past either end);
    // false for any other key.
    bool Move(u32 key);
    // One key press of the input handler's list: Backspace and Delete
    // edit, Left, Right, Home and End move, and a key that types (none of
    // IsTypingExcluded, neither Ctrl nor Alt with it) inserts its character
    // from the key's row of the character table (plain, Shift, Caps Lock,
    // both). Enter and the other keys that type nothing do nothing.
    Result ApplyPress(const ZPlatformKeyPress& press, const u8 (&characters)[4], bool caps);

    // Keys that edit, move, run or close rather than type.
    static bool IsTypingExcluded(u32 key);
};
