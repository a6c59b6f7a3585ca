// The operating-system console window: while it is open, the C library's
// standard streams are connected to the process's own standard handles and
// unbuffered, so every log line's echo on standard output shows at once in
// the terminal the process was given. It is opened and closed by the
// developer console's "console" command and closed at shut-down. Not the
// in-game console.
//
// A "Console Thread", started through the thread tagger, only yields until
// it is told to stop.
#pragma once

#include <atomic>

#include "core/ZTypes.h"

class ZThreadHandle;

class ZConsoleWindow
{
public:
    // The window; the first call opens it (redirects the streams and starts
    // its thread).
    static ZConsoleWindow* GetInstance();
    static ZConsoleWindow* GetExisting() { return instance; }

    // When the window exists: stops its thread (printing "Exiting..." on
    // standard output), waits for it, closes the window, deletes it and
    // forgets it. Without a window: nothing.
    static void Stop();

    // Restores the standard streams as they were before the window opened.
    void Close();

    ~ZConsoleWindow();

private:
    ZConsoleWindow();
    static u32 ThreadProc(void* argument);

    // One saved standard stream: its descriptor's duplicate and whether it
    // was connected to a terminal (which decides its buffering on restore).
    struct SavedStream
    {
        i32 fd = -1;
        bool wasTerminal = false;
    };

    std::atomic<bool> stopRequested{false};
    std::atomic<bool> threadStopped{false};
    SavedStream savedInput;
    SavedStream savedOutput;
    SavedStream savedError;
    ZThreadHandle* thread = nullptr;
    bool closed = false;

    static ZConsoleWindow* instance;
};
