// File-system helpers shared by the whole engine: names of files and
// folders, the user's own folders, whole-file reads, checksums, listings and
// the safe replacement of files the player owns.
//
// Engine paths are 8-bit texts that use the slash as separator; the
// backslash is accepted too, as content names may be written with it.
// Folder names end with a slash, so a file name is appended directly; every
// path the engine builds for the player's own files, and so every one it
// shows, uses slashes only. Every function here that takes a path resolves
// it first (ResolvePath): separators become slashes and a component that
// does not exist as written is looked up in its folder without regard to
// the case of A-Z, so content named "Data\Levels\One.zdd" finds
// "data/levels/one.zdd".
#pragma once

#include <cstdio>

#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZFileUtil
{
public:
    // Room for any path the engine builds (terminator included). Paths are
    // not cut at the 260 bytes of older systems.
    static constexpr u32 kMaxPath = 4096;

    // The file-system path of an engine path (see above). Components that
    // match nothing are kept as written, so the result also names a file or
    // folder that is about to be created. False (out empty) when the result
    // does not fit in outSize bytes.
    static bool ResolvePath(const char* path, char* out, u32 outSize);

    // fopen of the resolved path; null when the path is null, empty or too
    // long, or the open fails.
    static FILE* OpenFile(const char* path, const char* mode);

    // Creates one folder (its parent must exist). True when the folder
    // exists afterwards, whether it was created or was there already.
    static bool CreateFolder(const char* path);

    // The user's documents folder, created when missing: the folder that
    // XDG_DOCUMENTS_DIR names in "user-dirs.dirs" of $XDG_CONFIG_HOME (or
    // ~/.config), else the environment's XDG_DOCUMENTS_DIR, else ~/Documents.
    // False (out empty) when there is no home folder or the path does not
    // fit.
    static bool GetDocumentsFolder(char* out, u32 outSize);

    // The user's folder of a product: the documents folder, then
    // "/<myGamesFolder>", "/<productName>" and "/<subFolder>", each added only
    // when not null and not empty and, with create set, created when
    // missing. With the usual sub-folder names ("Logs/", "Saves/" ...) the
    // result ends in a slash; without a sub-folder it names the product
    // folder itself. False (out empty) when the documents folder is not
    // found or the path does not fit; a folder that cannot be created is
    // simply not there.
    static bool GetUserFolderPath(const char* subFolder, char* out, u32 outSize, const char* productName,
                                  bool create, const char* myGamesFolder = "My Games");

    // Reads the whole of an open file from its first byte into a new buffer
    // of size + 1 bytes with a NUL after the data; the caller frees it with
    // std::free. Returns the size in bytes. When the size cannot be read or
    // the buffer not allocated: *out = null and 0. An empty file gives 0 and
    // a one-byte buffer holding NUL.
    static u32 ReadWholeFile(FILE* file, char** out);

    // Largest sizes of whole-file reads. The player's settings files (the
    // configuration, the bindings, the console history) are a few kilobytes
    // when valid; nothing the engine writes comes near this.
    static constexpr u64 kMaxSettingsFileBytes = 16ull << 20;
    // Content read whole (a loose file in a folder source such as the
    // user's Mods folder, or a package entry): far above any real texture,
    // mesh, sound or definition, so no legitimate file is refused, while a
    // stray huge file cannot take the program's memory.
    static constexpr u64 kMaxContentFileBytes = 512ull << 20;

    // ReadWholeFile for a file that may be no larger than maxBytes: a larger
    // one, or a folder, is not read at all (*out = null, 0) and a log line
    // names it (nameForLog) with its size and the limit, or as a folder; no
    // line when nameForLog is null.
    static u32 ReadWholeFile(FILE* file, char** out, u64 maxBytes, const char* nameForLog);

    // Removes the temporary files that WriteAtomically leaves beside the
    // path when a write of it was killed before its rename (".<name>.XXXXXX",
    // regular files only), each with a log line; the game's own files call
    // this when they are read at start-up. A temporary whose writer is still
    // at work (another copy of the game) is locked by it and stays. With
    // lines given, the log lines are added to it instead of being logged
    // (for a caller that holds them until logging is on). Returns how many
    // went.
    static i32 RemoveStaleTemporaries(const char* path, ZArray<ZString>* lines = nullptr);

    // True when the path is not null, not empty and names a file (not a
    // folder) that opens for reading.
    static bool FileExists(const char* path);

    // The exclusive-or of all of the file's 32-bit little-endian words, a
    // final partial word padded with zero bytes at its high end. False with
    // 0 when the file does not exist; true with 0 when it exists but cannot
    // be read, or is empty.
    static bool FileXorChecksum(const char* path, u32& out);

    // Appends subPath + name of every non-hidden file in baseFolder + subPath
    // whose name matches the pattern; with recurse set, also descends into
    // every non-hidden folder whose name matches the pattern (one search
    // serves files and folders alike, so "*.ext" only descends into folders
    // named "*.ext"). baseFolder ends in a separator (or is empty for the
    // working folder); subPath is null or empty at the top. Entries of a
    // folder come in name order without regard to case. The list is not
    // cleared first; a folder that is missing adds nothing.
    static void ListFiles(const char* baseFolder, const char* pattern, ZArray<ZString>& out, bool recurse,
                          const char* subPath = nullptr);

    // Appends subPath + name of every non-hidden folder that matches the
    // pattern and, with recurse set, lists each of them in turn (sub-path +
    // name + backslash).
    static void ListFolders(const char* baseFolder, const char* pattern, ZArray<ZString>& out, bool recurse,
                            const char* subPath = nullptr);

    // Wildcard match without regard to the case of A-Z: "*" matches any run
    // of characters, "?" any one character; "*.*" matches every name.
    static bool MatchesPattern(const char* name, const char* pattern);

    // Replaces the file at path with the given bytes so that it is never
    // seen half-written: the bytes go to a temporary file in the same
    // folder, which is flushed to disk and then renamed over the old file.
    // The temporary is held under an exclusive advisory lock (flock) from
    // its creation to its rename. The new file has the old one's
    // permissions (for a new one, 0666 less the process's umask), always
    // with the owner's reading and writing. False (the old file untouched) on any failure.
    static bool WriteAtomically(const char* path, const void* data, u32 size);

    // Writes all bytes to a file descriptor, retrying interrupted writes.
    static bool WriteAll(int fd, const void* data, size_t size);

    // Moves the file (or folder) at path out of the way before it is
    // removed or written over: to path + suffix or, when that name is
    // taken, to the first free one of path + suffix + ".2", ".3" ... up to
    // kMaxKeptCopies; nothing already there is replaced. One log line says
    // where "the <what> <path>" went "before it is <action>", or why it
    // could not be moved and that it is not <action>. True when it was
    // moved or nothing is at path; false when it could not be moved.
    static bool KeepBeside(const char* path, const char* what, const char* suffix, const char* action);
    static constexpr u32 kMaxKeptCopies = 999;
};

// False (with one log line naming the use) for a name read from content
// that would leave the content sources: a rooted name (a leading separator
// or a drive letter) or one with a ".." component. The empty name passes.
// Every file name that content gives (definitions, maps, palettes, sheets,
// tunes, prefixes) passes through this before the stream manager sees it;
// the stream manager itself takes any path, so the program's own absolute
// paths still open.
bool IsContainedContentName(const char* name, const char* use);

// What identifies a file on disk and its content, to tell whether the file
// at a path is still the one seen before.
struct ZFileStamp
{
    u64 device = 0;
    u64 inode = 0;
    u64 size = 0;
    u32 mode = 0;
    i64 modified = 0;
    i64 changed = 0;

    // False when the path names nothing.
    bool Take(const char* path);
    // The same file with the same content (its mode and status change time
    // aside).
    bool SameFile(const ZFileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size && modified == other.modified;
    }
    bool operator==(const ZFileStamp& other) const
    {
        return SameFile(other) && mode == other.mode && changed == other.changed;
    }
};

// A file of the player's that the engine read but must not simply write
// over: one it could not load (damaged). The reader notes its path; the
// first write of that path afterwards moves the file out of the way first
// (ZFileUtil::KeepBeside: to path + ".damaged", or the next free name when
// that one is taken), with a log line saying where it went or that it
// could not be moved. A file another writer (a second copy of the game)
// has put at the path meanwhile is not the one noted: it is written over
// as any other.
class ZFileToKeep
{
public:
    // Notes the file (a null or empty path forgets); its log line calls it
    // a "damaged file", and it is kept beside as path + ".damaged".
    void Note(const char* path);
    void Forget() { noted = ZString(); }
    bool IsNoted() const { return !noted.IsEmpty(); }
    bool Names(const char* path) const { return path && IsNoted() && noted.EqualsText(path); }

    // Call before writing path: when the noted file is that path, it is
    // moved beside and forgotten. False when it could not be moved: then
    // the caller does not write over it. True without a line when nothing
    // is noted for the path or nothing is there any more.
    bool KeepBesideBeforeWriting(const char* path);

private:
    ZString noted;
    // What tells the noted file from another put at its path since.
    ZFileStamp stamp;
    bool stamped = false;
};
