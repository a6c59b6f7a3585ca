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
// status 1 and one line saying how long it made none, what it waits for
// where that is known (ZDescribeWait), and which files were written. While
// the start checks its display, that check's own watch judges it instead.
//
// The quit signals are held (blocked) in every thread of the game from the
// first line of main on (ZPlatform::HoldQuitSignals) and taken by the
// watch's own thread (a signalfd), which can always run: the game's thread
// may wait where no handler of its would run (for a hung file system, say).
// A thread that does not hold them (one a test started before) runs a
// handler that does the same. The programs the game starts get the mask
// the process was started with.
//
// The watch builds nothing: it uses atomics, read(2), write(2) (see
// ZWriteTerminal) and _exit.
#pragma once

#include <csignal>
#include <sys/types.h>

namespace ZQuitRequests
{
// Holds the quit signals the process was not started to ignore in the
// calling thread and every thread it starts from here on, until Listen
// takes them (a signal sent meanwhile waits for it); once, before any
// thread starts.
void Hold();

// From here on the quit signals and the terminal are listened to, and the
// watch runs (once; the calling thread is the game's, whose progress is
// watched).
void Listen();

// Takes the request waiting for the event pump, if any: the game has taken
// a request from then on. A quit signal sent to the game's thread alone
// (raise) is taken here.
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

// The signal mask the process was started with (the calling thread's
// before Hold): the one a program it starts gets.
void GetStartMask(sigset_t& mask);
}  // namespace ZQuitRequests
