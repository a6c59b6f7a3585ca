// The lines that end the process outside the game's own ending: a quit the
// game does not answer, a display lost. They are written from signal
// handlers, the X library's error hook and watching threads while the
// game's thread may be stuck anywhere, so nothing here builds anything:
// the text goes out with write(2), the list of the player's files written
// so far (ZPlatform::NoteFileWritten) is kept in fixed buffers.
#pragma once

#include <cstddef>

// Keeps standard error as it is now for those lines (a library may point
// it elsewhere for a while); safe to call again.
void ZKeepTerminal();

// Writes the text to standard error as kept, or as it is now, never held
// by it: a reader that takes nothing of it for a second (a pipe or a
// terminal nobody reads, a pager that waits), or for five in all, gets
// what was written so far, and the caller goes on.
void ZWriteTerminal(const char* text);

// Appends text to the line in out (of size bytes), cut where it does not
// fit; out stays ended by a zero byte.
void ZAppendToLine(char* out, size_t size, const char* text);

// Appends the end of a line that ends the process: " <subject> without
// writing its files." or " <subject> after writing Config.ini, ... and ...",
// with its line break.
void ZAppendWhatWasWritten(char* out, size_t size, const char* subject);
