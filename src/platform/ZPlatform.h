// The thin layer between the engine and the operating system (SDL2 and
// POSIX). Engine code outside this folder never calls SDL directly.
//
// Where ZPlatform's functions live:
// - ZPlatform.cpp: the events (InitEvents, PollEvent, PostQuit), SIGPIPE,
//   folders, the machine's name, number format, message boxes,
//   TerminateProcess.
// - ZQuitWatch.cpp: the quit signals and the terminal (HoldQuitSignals),
//   the watch of a quit request (NoteProgress, HoldQuitWatch).
// - ZProcessWatch.cpp: what the watches read of this machine's threads
//   and processes (running time, an X server's work, what a thread waits
//   for); no ZPlatform function.
// - ZDisplayCheck.cpp: the start's check of its display and its watch
//   (CheckCanDraw, GetCannotDrawLine, StartVideo, GetPrimaryDisplaySize).
// - ZDisplayLoss.cpp: an X display lost under the game (WaitForDisplay,
//   SetQuitFilesWriter, NoteQuitFilesWritten) and its lines.
// - ZEndingLines.cpp: the lines that end the process from a watch or a
//   hook, and the files they name (NoteFileWritten).
// The window, devices, sound and desktop have their own headers here.
#pragma once

#include "core/ZTypes.h"
#include "platform/ZWindow.h"

// What the event pump hands back for one queued event.
enum class ZPlatformEventType : i32
{
    None = 0,
    Quit = 1,   // the application was asked to end (window closed, SIGTERM, SIGINT, SIGHUP, RequestQuit)
    Other = 2,  // anything the engine does not act on yet
    DeviceChange = 3,  // a game controller was plugged in or out
    Window = 4,        // a window event for the window procedure (see window)
};

struct ZPlatformEvent
{
    ZPlatformEventType type = ZPlatformEventType::None;
    ZWindowMessage window;
};

enum class ZMessageBoxIcon : i32
{
    Error = 0,
    Warning = 1,  // the exclamation icon
    Information = 2,
};

struct ZPlatform
{
    // The program's first step (main's first line, before any thread
    // starts): the quit signals are held in every thread from here on, for
    // the quit watch's own thread to take once InitEvents or CheckCanDraw
    // listens (a signal sent meanwhile waits for it), so a quit is heard
    // whatever the game's thread waits on. The programs the game starts get
    // the signals as the game was started with them.
    static void HoldQuitSignals();

    // Starts SDL's event subsystem only (no video, no audio), so the pump
    // works headless. SIGTERM, SIGINT and SIGHUP (a closed terminal) become
    // quit events from here on (and from CheckCanDraw), unless the process
    // was started to ignore them; so does its controlling terminal hung up
    // (closed) while it hears hang-ups, whether or not the system tells it.
    // Once one came, a game that makes no progress (see NoteProgress) for 5
    // seconds of its running time (stuck in a buffer swap on a display that
    // stopped answering, say; a process held stopped or starved of
    // processor time is not stuck; one waiting for the disk, up to 30
    // seconds) ends with status 1 and one line on standard error that says
    // how long it made none, what it waits for where that is known, and
    // which files it wrote (see NoteFileWritten); the line never waits for
    // a reader that takes none of it.
    // A SIGTERM or SIGHUP after the first request is the same request; a
    // SIGINT after it ends the process at once. After a SIGHUP, writes to
    // the terminal never stop the process (SIGTTOU is ignored). SIGPIPE is
    // ignored from here on (and from CheckCanDraw): a write to a closed
    // socket is an error its writer sees. Safe to call again; false when
    // SDL could not start.
    static bool InitEvents();
    // Ends what InitEvents started; nothing when it never ran.
    static void ShutdownEvents();
    static bool AreEventsRunning();

    // Takes one queued event off the queue without blocking; false when the
    // queue is empty (or the event subsystem is not running).
    static bool PollEvent(ZPlatformEvent& out);
    // Queues a quit event; the next pump receives it.
    static bool PostQuit();
    // The game made progress: a frame, a step of its start or of its
    // ending. Cheap; safe from any thread.
    static void NoteProgress();
    // A step of the game's ending that may take up to the given seconds
    // (waiting for its worker threads): progress, and the watch of a quit
    // waits that much longer for the next.
    static void HoldQuitWatch(f32 seconds);
    // A file of the player's (by its path or its name, as Config.ini) that
    // the game has written whole (at its start, in play or in its ending):
    // the lines that end the process from here on name it, by its name.
    static void NoteFileWritten(const char* path);
    // The game's writing of the player's files for a quit request (true
    // when they were written), installed once the game is in play (null:
    // none). An X display lost after a quit was asked runs it, on the
    // game's thread, before the process ends (never from a signal handler).
    static void SetQuitFilesWriter(bool (*writer)());
    // The game wrote the player's files for a quit request: a lost display
    // ends the process with status 0 from here on.
    static void NoteQuitFilesWritten();

    // Window flags of an SDL window handle (null: no window yet, never
    // minimised).
    static bool IsWindowMinimized(void* window);

    // Starts SDL's video subsystem if it is not running (false when it
    // cannot). Unless SDL_VIDEODRIVER names a driver, only drivers that show
    // a window may start: with no display the start fails rather than
    // drawing into a window nobody can see.
    static bool StartVideo();
    // Decides, before a start reads or writes anything, whether it can show
    // the game: the X display (where X is the driver to try first) is asked
    // by a connection of the check's own, the video starts as StartVideo
    // starts it, an OpenGL device as the game makes it is created on a
    // hidden window, and the desktop's size is read. The video then stays
    // started for the run (the game plays on the connection checked here);
    // it is stopped when the answer is false. SDL_VIDEODRIVER naming a
    // driver that shows no picture (dummy) is refused. Meanwhile a quit
    // request (SIGINT, SIGTERM, SIGHUP) is kept for the event pump as
    // InitEvents describes (a SIGINT after one ends the process at once),
    // and what the display and OpenGL libraries write to standard error is
    // held back. A check that has not ended within 5 seconds of its running
    // time (a display that does not answer; time in which an X server of
    // this machine's runs or waits for a processor does not count, up to
    // 10 seconds of the server's running time and a minute of the watch's
    // clock) ends the process with status 1 and one line on standard
    // error, saying how long the user waited since the process started:
    // that the display did not answer, or, once the X display answered the
    // check's own connection, which step did not finish and what it waits
    // for where that is known (a message bus the video's start asks, say).
    // A quit asked meanwhile ends it sooner, once 2 seconds have counted so
    // (the watch's clock's from 10 seconds after the quit on), with status
    // 1 and a line that says nothing was written (the start has read and
    // written nothing yet). No check goes on past two minutes of the
    // watch's clock (a process held stopped gains nothing): one starved of
    // processor time that long ends with a line saying how much it had.
    // From here on an X display whose connection closes (its server gone)
    // ends the process with one line on standard error, whatever the game
    // is doing, saying which files the game had written (see
    // NoteFileWritten): with status 1, or, once a quit was asked in play,
    // after the game's writer ran (see SetQuitFilesWriter) and with status
    // 0 when it wrote them. True at once when the video runs already.
    static bool CheckCanDraw();
    // After a CheckCanDraw that answered false, one line for the player:
    // the display that was tried (or that none is named), or the OpenGL
    // that could not be had, and what to do instead. Empty otherwise.
    static const char* GetCannotDrawLine();
    // Waits until the X display the check found has done all that was
    // asked of it (a round trip): a display lost meanwhile ends the process
    // as said above. Nothing on other drivers.
    static void WaitForDisplay();

    // Size of the primary display in pixels (its mode, or else its bounds;
    // never zero). This starts SDL's video subsystem if it is not running;
    // false when none starts or the size cannot be read.
    static bool GetPrimaryDisplaySize(i32& width, i32& height);

    // The machine's name (at most size - 1 bytes); false when unknown.
    static bool GetMachineName(char* out, u32 size);

    // Gives up the rest of this thread's time slice once; never sleeps.
    static void YieldThread();

    // Folder of the running program (read from /proc/self/exe), without a
    // trailing slash. False (and an empty text) when it cannot be read or
    // does not fit.
    static bool GetProgramFolder(char* out, u32 size);
    static bool SetCurrentFolder(const char* path);
    static bool GetCurrentFolder(char* out, u32 size);

    // Numbers are read and written with "." whatever the user's locale:
    // pins the C library's numeric locale and the C++ global locale to "C".
    static void UseClassicNumberFormat();

    // True when no modal box may be shown: no DISPLAY and no WAYLAND_DISPLAY,
    // SDL_VIDEODRIVER set to "offscreen" or "dummy", or boxes switched off
    // (tests, automation).
    static bool IsHeadless();
    // Tests and tools switch modal boxes off for the whole process.
    static void SetMessageBoxesEnabled(bool enabled);

    // The one modal message box of the engine. On a desktop it shows an SDL
    // message box and returns once the player has closed it (answering
    // true). Headless (or when no box can be shown) it only writes
    // "caption: text" to the log and to standard error and answers false;
    // it never blocks.
    static bool ShowMessageBox(const char* caption, const char* text, ZMessageBoxIcon icon);

    // Ends the process at once with the given exit code: no static
    // destructors, no atexit handlers, nothing torn down that another thread
    // may still be using. Standard output and error are flushed first.
    [[noreturn]] static void TerminateProcess(i32 exitCode);
};
