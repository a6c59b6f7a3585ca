// Text on the system clipboard, as the engine's UTF-8 strings.
//
// The window argument names the window on whose behalf the clipboard is
// used (the game passes its window's handle); the platform's clipboard does
// not need it. Main thread only: a call from any other thread does nothing
// and reads an empty text, with a log line.
#pragma once

#include "core/ZString.h"

struct ZClipboard
{
    // The clipboard's text; empty when it holds none.
    static ZString GetText(void* window);
    // Replaces the clipboard's content by the text (an empty text leaves an
    // empty text); when that fails the clipboard keeps its old content.
    static void SetText(void* window, ZString text);
    static void SetString(void* window, ZString text);
    // The clipboard's text without surrounding white space when it has the
    // layout of a redemption code (29 bytes, five groups of five joined by
    // hyphens); else empty.
    static ZString GetCodeText(void* window);
};
