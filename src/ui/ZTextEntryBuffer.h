// The text of a text-entry element: a fixed-capacity byte buffer with an
// insertion point, edited from the input handler's keyboard state, and the
// time of the last edit from which the element blinks its caret.
//
// The text is bytes: a character of several UTF-8 bytes is inserted and
// removed byte by byte. Invariants: 0 <= cursor <= length <= capacity, and
// the byte at index length is 0. Main thread only.
#pragma once

#include "core/ZString.h"
#include "core/ZTypes.h"

struct ZLineEdit;

class ZTextEntryBuffer
{
public:
    explicit ZTextEntryBuffer(i32 capacity = 24);
    virtual ~ZTextEntryBuffer();
    ZTextEntryBuffer(const ZTextEntryBuffer&) = delete;
    ZTextEntryBuffer& operator=(const ZTextEntryBuffer&) = delete;

    // Frees the text, then capacity + 1 zero bytes; length 0; stamps.
    void Allocate();
    // The text goes (absent); length 0; stamps.
    void Free();
    // Keeps the first min(capacity, bytes) bytes; the cursor goes to the
    // end; stamps.
    void SetText(const ZString& value);
    // The text; empty when it is absent.
    ZString GetText() const;
    // Inserts one byte at the cursor; false (nothing changed) when full or
    // absent.
    bool InsertChar(u8 c);
    // One editing step from the keyboard. First the key presses of the
    // last poll, in the order they were made: each types its character
    // (with the Shift it was pressed with; none with Ctrl or Alt) or makes
    // its edit (Backspace, Delete, Left, Right, Home, End), so text typed
    // faster than the game polls arrives whole and in order. Then by the
    // keys' state: typing (at most one character a call, the lowest scan
    // code's; not while Ctrl or Alt is down), Backspace, Delete, Left and
    // Right with the keyboard's auto-repeat, Home and End on the press (a
    // key listed among the presses only for its repeat), Ctrl+C (on the
    // press) and Ctrl+V (repeating). True when the text changed or was
    // copied.
    bool HandleKeys();
    // The whole text onto the clipboard.
    void CopyToClipboard();
    // The clipboard's first line that is not blank, trimmed of white
    // space, inserted at the cursor as far as it fits.
    void PasteFromClipboard();
    void PasteText(const ZString& clip);

    // Seconds of the global timer.
    static f32 Now();

    i32 capacity = 24;
    char* text = nullptr;
    i32 cursor = 0;
    i32 length = 0;
    f32 lastEditTime = 0.0f;

private:
    void Stamp() { lastEditTime = Now(); }
    // The text, for the shared line editing (only while it is allocated).
    ZLineEdit Line();
};
