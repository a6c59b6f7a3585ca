// An X display lost under the game: its server gone, the connection
// closed. From the first use of the X library on, the process ends then
// with one line on standard error, whatever the game is doing: the X
// library's hook for a lost connection ends it on the thread that found
// the connection gone, and a crash once the connection is closed (the
// OpenGL or X library tripping over the lost display) ends it the same
// way. During the start's display check the line says the display closed
// the connection (status 1); once the game runs on it, which of the
// player's files were written: status 1, or, once a quit was asked in
// play, the game's writer runs first (on the game's thread, never in a
// signal handler) and the status is 0 when it wrote them.
#pragma once

#include <string>

// Before the X library is first used (nothing without DISPLAY; once), given
// the display as the lines name it and what a player without it may do
// instead. While the start checks it: "No display to show the game on:
// <display> closed the connection<instead>"; once the game plays on it:
// "The display the game was shown on was lost: <display> closed the
// connection." and what was written.
void ZWatchForLostDisplay(const std::string& display, const char* instead);
// The video started on X: the connection it plays on is noted (through a
// hidden window made for the asking).
void ZNoteDisplaySocket();
// The video stopped: no connection is known from here on.
void ZForgetDisplay();
// The start's check is done: a display lost from here on is lost in play.
void ZNoteDisplayChecked();
