// The engine's log: "Log.txt" in the user's logs folder, plus an echo of
// each line to standard output.
//
// Every line is "%010.4f: " (the global timer's seconds, rounded to single
// precision) + the text + CR LF. The first line of a run rewrites the file;
// later lines are appended. Each line is opened, written in one piece and
// closed by itself under the log's mutex, so lines of several threads never
// mix and the file is complete up to the last line if the process stops.
//
// Nothing is logged while logging is disabled: the game object installs
// SetEnabledQuery (its DoLogging setting); until it does, nothing is logged.
//
// The echo to standard output can be held (HoldEcho): the game logs its
// first start-up lines before its configuration file says whether logging
// is on, and only when it is do those lines reach the terminal.
#pragma once

#include <mutex>

#include "core/ZTypes.h"

class ZLog
{
public:
    // Answers whether logging is on (the game object's IsLoggingEnabled).
    typedef bool (*EnabledQuery)();
    // Writes the logs folder path (ending in a separator, created when
    // missing) into out; false when there is none.
    typedef bool (*FolderQuery)(char* out, u32 outSize);

    // Hooks of the game object; null removes a hook. Without an enabled
    // query logging is off; without a folder query the folder is "Logs\"
    // under the user folder of "ZOLT Core".
    static void SetEnabledQuery(EnabledQuery query);
    static void SetFolderQuery(FolderQuery query);
    static bool IsLoggingEnabled();

    // The log, created on first call (also after DestroyInstance).
    static ZLog* GetInstance();
    // Deletes the log at shut-down; the next line of a new log rewrites the
    // file again.
    static void DestroyInstance();

    // Logs the text with a fresh stamp: when logging is enabled, updates the
    // global timer, then writes the line to the file and to standard output.
    static void LogLine(const char* text);
    // Logs the text to the file only, stamped with the global timer's latest
    // update, when logging is enabled.
    static void LogToFile(const char* text);

    // One stamped line to the file. The text is written unchanged (it is not
    // a format). Always answers true: the log reports no errors.
    bool Print(const char* text);
    // The same stamped line to standard output (held while the echo is
    // held). Always answers true.
    bool DebugPrint(const char* text);

    // From now on the echo of each line is kept back (up to kHeldEchoLimit
    // bytes; lines past that are dropped) instead of written.
    static void HoldEcho();
    // Ends the hold: the lines kept back are written to standard output in
    // their order when echo is true, else dropped; later lines are echoed
    // as they come. Does nothing while the echo is not held.
    static void ReleaseEcho(bool echo);
    static constexpr u32 kHeldEchoLimit = 64 * 1024;

    // The path of the log file; false when the logs folder is not known.
    bool GetLogFilePath(char* out, u32 outSize) const;

private:
    ZLog();

    // "%010.4f: " of the global timer's elapsed time.
    static void FormatStamp(char (&stamp)[32]);

    bool firstLineWritten;
    std::mutex mutex;
};
