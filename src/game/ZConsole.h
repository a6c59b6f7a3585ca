// The in-game developer console: the log of the last 24 lines that the
// engine and the game print, and the 24-line command history that survives
// restarts in ConsoleMemory.txt. One console is embedded in the game object;
// everything that wants to tell the developer something calls AddLine.
//
// AddLine may be called from any thread (web replies print from their own
// threads): the log is guarded by a lock of its own. Everything else belongs
// to the main thread.
#pragma once

#include <mutex>

#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

// Words of a tokenized line: pointers into the one shared tokenizing buffer,
// valid until the next ZConsole::Tokenize.
typedef ZArray<const char*> ZWordList;

class ZConsole
{
public:
    static constexpr i32 kLineCount = 24;     // display entries, 0 oldest, 23 newest
    static constexpr i32 kLineBytes = 256;    // bytes an entry holds (plus a NUL)
    static constexpr i32 kHistoryCount = 24;  // history entries, 0 oldest, 23 newest
    static constexpr i32 kMaxLineChars = 64;  // a typed line and a history entry
    static constexpr i32 kTokenBufferSize = kMaxLineChars + 1;

    ZConsole();
    virtual ~ZConsole();

    ZConsole(const ZConsole&) = delete;
    ZConsole& operator=(const ZConsole&) = delete;

    // Appends the text to the log, one entry per "\n"-separated piece; the
    // oldest entries scroll out. A piece longer than an entry continues in
    // the next entry (split between characters). A null text counts as
    // empty. Safe from any thread, before the console opens and before the
    // window exists.
    void AddLine(const char* text);

    // Overwrites display entries 20 to 23 (no scrolling) with the game's
    // name and version, the engine's name and version, the notice and
    // author lines, and a single space, as the game object answers them.
    void WriteBanner();

    // ConsoleMemory.txt: top-level INI keys "MemoryLine00" .. "MemoryLine23".
    // Loading copies each key present into its entry (a value longer than
    // an entry is cut between characters); entries whose key is missing keep
    // their content, and a missing file changes nothing. Saving numbers the
    // non-empty entries from 00 upward without gaps and replaces the file
    // whole; false when it could not be written.
    void LoadHistory(const char* path);
    bool SaveHistory(const char* path) const;

    // Copy of display entry index (0 oldest .. 23 newest); empty out of
    // range.
    ZString GetLine(i32 index) const;

    // Empties every display entry.
    void ClearLines();

    bool IsOpen() const { return open; }

    // History entry index (0 oldest .. 23 newest); "" out of range.
    const char* GetHistoryEntry(i32 index) const;

    // Splits the text into words (white space separates; ' or " group a
    // word up to the same quote, unclosed: to the end). Answers whether a
    // word was ended by white space or its closing quote. The text is
    // copied into the shared tokenizing buffer, which holds a typed line
    // (64 characters) and grows for anything longer, so no word of a long
    // command line is lost. Main thread only.
    static bool Tokenize(const char* text, ZWordList& words);

private:
    void ScrollIn(const char* piece, i32 length);

    bool open = false;
    char lines[kLineCount][kLineBytes + 1];
    char history[kHistoryCount][kMaxLineChars + 1];
    mutable std::mutex linesMutex;
};
