// The desktop services the game asks of the system: handing a web address,
// folder or file to the user's default program, the keyboard's lock state,
// and the mouse cursor's confinement and position.
#pragma once

#include "core/ZTypes.h"

struct ZDesktop
{
    // Starts the system's opener ("xdg-open" unless a test set another
    // program) with the target as its one argument, through posix_spawnp
    // with an argument list: no shell sees the target. Does not wait for
    // the program; finished openers are reaped on later calls. False when
    // the target is null or empty or the program could not be started.
    static bool OpenWithSystem(const char* target);
    // The program OpenWithSystem starts (tests use a stand-in script); null
    // restores "xdg-open".
    static void SetOpenProgram(const char* program);

    // Caps Lock is on (the keyboard's lock state as the event pump last saw
    // it; false when no event subsystem runs).
    static bool IsCapsLockOn();

    // Confines the mouse to the window's client area or lets it go (an SDL
    // window handle; null does nothing).
    static void ConfineCursor(void* window, bool confine);
    // Whether the window asks for the mouse to be confined (kept while the
    // window is without focus, when the system holds the grab back).
    static bool IsCursorConfined(void* window);
    // Whether the window has the keyboard focus.
    static bool WindowHasFocus(void* window);
    // The cursor's position in desktop pixels; false (0, 0) without video.
    static bool GetCursorPosition(i32& x, i32& y);
    static void SetCursorPosition(i32 x, i32 y);
};
