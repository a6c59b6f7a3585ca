// The in-game developer console: the log of the last 24 lines that the
// engine and the game print, and the 24-line command history that survives
// restarts in ConsoleMemory.txt. One console is embedded in the game object;
// everything that wants to tell the developer something calls AddLine.
//
// AddLine may be called from any thread (web replies print from their own
// threads): the log is guarded by a lock of its own, and every reader (the
// drawing included) copies the entries under it. Everything else belongs
// to the main thread.
#pragma once

#include <mutex>

#include "core/ZArray.h"
#include "core/ZFileUtil.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZBackdropQuad;
class ZInputHandler;
struct ZLineEdit;
struct ZPlatformKeyPress;

// Where the console's text goes when it is drawn: the console font behind a
// small face, so that the console lays its rows out without depending on
// the text renderer. Positions are screen pixels from the top left;
// colours are 0xAARRGGBB.
class ZConsoleTextOutput
{
public:
    virtual ~ZConsoleTextOutput() = default;
    virtual i32 GetLineHeight() = 0;
    // Width of the widest line and height (the line height plus one line
    // advance per line break) of the text at scale 1.
    virtual void MeasureText(const char* text, f32& width, f32& height) = 0;
    virtual void QueueText(const char* text, f32 x, f32 y, u32 color) = 0;
    // The same with a black drop shadow offset by (1, 1).
    virtual void QueueTextWithShadow(const char* text, f32 x, f32 y, u32 color) = 0;
};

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
    static constexpr i32 kEditBytes = 256;    // the edit line's buffer (plus a NUL)
    static constexpr f32 kRepeatDelay = 0.25f;
    static constexpr f32 kRepeatInterval = 0.05f;
    static constexpr u32 kGreyColor = 0xFF808080u;
    static constexpr u32 kLightGreyColor = 0xFFC0C0C0u;
    static constexpr u32 kWhiteColor = 0xFFFFFFFFu;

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
    // their content, and a missing file changes nothing. A file that is
    // there but cannot be opened, is a folder or is too large to read, that
    // holds a zero byte (the reading stops there), or whose lines (blank
    // ones and comments aside) are none of them a history entry (commands
    // written by hand, another program's file), is logged; the next
    // save over it first keeps it beside as "<path>.damaged". Saving numbers
    // the non-empty entries from 00 upward without gaps and replaces the file
    // whole; false when it could not be written.
    void LoadHistory(const char* path);
    bool SaveHistory(const char* path);

    // Copy of display entry index (0 oldest .. 23 newest); empty out of
    // range.
    ZString GetLine(i32 index) const;

    // Empties every display entry.
    void ClearLines();

    bool IsOpen() const { return open; }

    // Opens a closed console and closes an open one: shows or hides the
    // backdrop and asks the game object to pause (PushPause with the new
    // state). Opening with an empty edit line stops history browsing.
    void Toggle();

    // Once per frame while open: the keyboard, then the text (through the
    // game's console font; nothing is drawn without one).
    void Draw();
    // The same pieces with the input handler, the time on the global timer
    // and the text output given (null output: keys only).
    void HandleKey(ZInputHandler* input, f32 now);
    void DrawText(ZConsoleTextOutput* output, f32 now);

    // The key auto-repeat test on the input handler's shared repeat record:
    // a key fires when pressed, again after 0.25 s and then every 0.05 s
    // while it stays the last key pressed.
    static bool KeyRepeatTriggered(u8 key, ZInputHandler* input);

    // Ctrl+C: every non-empty log entry, trimmed, with CR LF, oldest first.
    void CopyToClipboard();
    // Ctrl+V: the first non-blank line of the clipboard, inserted at the
    // cursor up to the line's 64 characters.
    void PasteFromClipboard();
    // The same on a given text (the clipboard's, or a test's).
    void PasteText(const ZString& text);
    // The text Ctrl+C puts on the clipboard.
    ZString GetLogText() const;

    // Ordering of completions, best first: a name the typed word starts,
    // then a name used more recently in the history, then the shorter name,
    // then byte order. context is the console.
    static i32 CompareCompletions(const ZHashedStringPair* a, const ZHashedStringPair* b, void* context);

    // Rebuilds the completions for the edit line (after a change), and Tab:
    // inserts the next completion.
    void RebuildCompletions();
    void InsertNextCompletion();

    // Records a line in the history: a line equal to an entry (ignoring
    // case) moves that entry to the newest place, else the first gap or the
    // oldest entry gives way.
    void AddToHistory(const char* line);

    // The edit line and its state (tests and drawing).
    const char* GetEditLine() const { return editLine; }
    void SetEditLine(const char* text);
    i32 GetCursor() const { return cursor; }
    i32 GetLength() const { return length; }
    i32 GetHistoryIndex() const { return historyIndex; }
    const ZArray<ZHashedStringPair>& GetCompletions() const { return completions; }
    const char* GetPreviewPrefix() const { return previewPrefix; }
    const char* GetPreviewSuffix() const { return previewSuffix; }
    const char* GetCompletionStem() const { return completionStem; }
    f32 GetLastEditTime() const { return lastEditTime; }

    // The console's backdrop drawable (made with the engine's assets; not
    // owned).
    void SetBackdrop(ZBackdropQuad* quad) { backdrop = quad; }
    ZBackdropQuad* GetBackdrop() const { return backdrop; }

    // Sine by a 256-sample table with linear interpolation (the cursor's
    // blink); for non-negative arguments.
    static f32 TableSin(f32 x);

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
    // The edit line, for the shared line editing.
    ZLineEdit Line();
    void InsertChar(char c, f32 now);
    void SetPreview(const ZHashedStringPair& completion, i32 stemLength, bool preview);
    void BrowseHistory(i32 step, f32 now);
    // One key press of the input handler's list: the character it types
    // (Shift as it was pressed) or the edit of Backspace, Delete, Enter,
    // Left, Right, Home or End. Answers whether the line changed.
    bool ApplyPress(const ZPlatformKeyPress& press, ZInputHandler* input, bool caps, f32 now);
    // Enter on a non-empty line: into the history, run, emptied.
    void RunEditLine(f32 now);
    // Copies of the non-empty log entries, each with "\n", taken under the
    // lock; answers their number.
    i32 CopyLogText(char* out, u32 outSize) const;

    bool open = false;
    char lines[kLineCount][kLineBytes + 1];
    char history[kHistoryCount][kMaxLineChars + 1];
    // The history file the last load could not read whole, until a save
    // keeps it beside.
    ZFileToKeep damagedHistory;
    char editLine[kEditBytes + 1] = {};
    i32 cursor = 0;
    i32 length = 0;
    ZArray<ZHashedStringPair> completions;
    char completionStem[kMaxLineChars + 1] = {};
    char previewSuffix[kMaxLineChars + 1] = {};
    char nextSuffix[kMaxLineChars + 1] = {};
    char previewPrefix[kMaxLineChars + 1] = {};
    char nextPrefix[kMaxLineChars + 1] = {};
    i32 completionIndex = 0;
    char historyFirstWords[kHistoryCount][kMaxLineChars + 1];
    f32 lastEditTime = 0.0f;
    i32 historyIndex = -1;
    ZBackdropQuad* backdrop = nullptr;
    mutable std::mutex linesMutex;
};
