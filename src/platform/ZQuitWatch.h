// Quit requests from outside the game, and the watch that sees them
// answered.
//
// SIGINT, SIGTERM and SIGHUP become the game's quit requests (a signal the
// process was started to ignore stays ignored), and so does its controlling
// terminal hung up while it hears hang-ups, whether or not the system
// tells it: the first request is queued for the event pump
// (ZPlatform::PollEvent takes it); a SIGTERM or SIGHUP after it is the same
// request; a SIGINT after it ends the process at once, as the signal ends
// any program. Once a request came, a game that makes no progress
// (ZPlatform::NoteProgress) for kQuitAnswerSeconds of its running time
// (ZThreadRunningTime; longer while a step it said takes longer runs, see
// ZPlatform::HoldQuitWatch) is stuck, and the watch ends the process with
// status 1 and one line saying which files were written. While the start
// checks its display, that check's own watch judges it instead.
//
// The signal handlers and the watch build nothing: they use atomics,
// write(2) and _exit.
#pragma once

#include <sys/types.h>

namespace ZQuitRequests
{
// From here on the quit signals and the terminal are listened to, and the
// watch runs (once; the calling thread is the game's, whose progress is
// watched).
void Listen();

// Takes the request waiting for the event pump, if any: the game has taken
// a request from then on.
bool TakePending();
// The game took a quit request of its own window's.
void NoteTaken();
// Whether a quit was asked: a signal came, or the game took a request.
bool WasAsked();
// How many quit signals came (the terminal's hang-up included).
int SignalCount();
// Whether the calling thread is the game's.
bool OnGameThread();

// While the start checks its display, the quit watch counts nothing.
void SetCheckingDisplay(bool checking);
}  // namespace ZQuitRequests

// A write to a socket whose other end closed (the X server's, an HTTP
// server's) is an error its writer sees, never the end of the process:
// SIGPIPE is ignored from here on.
void ZIgnoreBrokenPipes();
