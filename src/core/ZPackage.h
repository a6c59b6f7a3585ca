// A content package (.zpk, and .opk for mod packages): one file holding many
// content files. The engine only reads packages.
//
// Layout, integers little-endian:
//   0  4  magic ".zpk"
//   4  2  u16 version (new packages hold 2; any value is accepted)
//   6  2  u16 reserved
//   8  4  u32 directory offset from the start of the file
//   12 4  u32 directory size in bytes
//   ... the stored files' bytes, anywhere, in any order
//   directory: size / 256 entries of 256 bytes (a remainder is ignored):
//     0   248  name (with any sub-folder part), zero-terminated, zero-padded
//     248 4    u32 offset of the file's first byte
//     252 4    u32 size of the file in bytes
// The older layout starts with "zpk." and has no version or reserved field
// (directory offset at 4, size at 8; version 0). A file whose first four
// bytes are neither magic is read as the older layout, with a log line
// naming it.
//
// Packages come from players and mod makers, so Open checks the header and
// every entry against the file (names terminated and not empty, data inside
// the file and within 2 GiB) and refuses a damaged package with a log line;
// a refused package stays closed and never matches a name.
//
// Names are found without regard to the case of A-Z. Lookups and reads
// share the package's one stream: main thread only.
#pragma once

#include <cstdio>

#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

struct ZPackageEntry
{
    static constexpr u32 kNameSize = 248;

    char name[kNameSize];
    u32 offset;
    u32 size;
};

class ZPackage
{
public:
    static constexpr u32 kMagic = 0x6B707A2E;    // ".zpk"
    static constexpr u32 kOldMagic = 0x2E6B707A; // "zpk."
    static constexpr u16 kVersion = 2;
    static constexpr u32 kHeaderSize = 16;
    static constexpr u32 kOldHeaderSize = 12;
    static constexpr u32 kEntrySize = 256;
    // Largest stored file and end of stored data: sizes are signed 32-bit.
    static constexpr u32 kMaxDataEnd = 0x7FFFFFFF;

    ZPackage();
    // Closes the package's stream and frees what Clear frees.
    ~ZPackage();

    ZPackage(const ZPackage&) = delete;
    ZPackage& operator=(const ZPackage&) = delete;

    // False when the package is already open (its path and entries stay).
    // Otherwise stores a copy of the path, opens the file ("rb") and
    // reads its directory; false when the file does not open or is damaged
    // (with a log line; the package then stays closed).
    bool Open(const char* path);

    // Serves the package from a buffer that the caller keeps alive while
    // the package is open; the name only labels log lines. The same checks
    // as Open.
    bool OpenFromMemory(const void* data, u32 size, const char* name);

    // Reads and checks the header and the directory of the open stream.
    bool ReadDirectory();

    // Closes the stream and clears the open flag.
    void Close();

    // Frees the stored path and the entries.
    void Clear();

    bool IsOpen() const { return open; }
    const char* GetPath() const { return path; }
    u32 GetMagic() const { return magic; }
    u16 GetVersion() const { return version; }
    u32 GetDirectoryOffset() const { return directoryOffset; }
    u32 GetDirectorySize() const { return directorySize; }
    const ZArray<ZPackageEntry>& GetEntries() const { return entries; }
    // Why the last Open refused the package (empty when it did not).
    const ZString& GetRefusal() const { return refusal; }

    // Index of the first entry whose name equals the argument without
    // regard to the case of A-Z, or -1 (always -1 when closed).
    i32 FindEntry(const char* name) const;

    // A new buffer (std::malloc; the caller frees it with std::free) of the
    // entry's size + 1 bytes, the data followed by NUL, and the size. False
    // with *buffer null and *size -1 when the package is closed, does not
    // hold the name or the data cannot be read.
    bool ReadEntry(const char* name, char** buffer, i32* size);

    // 2 when the open package does not hold the name; otherwise opens the
    // package again ("rb") as a new stream positioned at the entry's first
    // byte, which the caller reads and closes: 0, or the error of the open
    // or of the positioning (*file null on failure). The stream runs on past
    // the entry's end into the rest of the package.
    i32 OpenEntry(const char* name, FILE** file);

    // The entry's size, offset and the package's path; false with -1, -1
    // and null when the open package does not hold the name.
    bool GetEntryLocation(const char* name, i32* size, i32* offset, const char** location) const;

    // Appends, in directory order, the names the pattern selects: a
    // pattern longer than one character that starts with "*" selects the
    // names ending in the rest of it (any case); any other pattern selects
    // every name.
    void FindFiles(ZArray<ZString>& out, const char* pattern) const;

    // Writes every stored file into the folder (ending in a separator),
    // named by its entry name. Names are confined to the folder (see
    // MakeDumpPath); an entry whose output cannot be created (a sub-folder
    // part names a folder that does not exist) or whose data cannot be read
    // is skipped. Returns the number of files written.
    i32 DumpContents(const char* folder);

    // The dump path of an entry name: folder + name, with a slash between
    // when the folder does not end in a separator. False (out
    // empty) when the name is empty, absolute ("\", "/" or a drive letter
    // first), holds a ".." component or does not fit.
    static bool MakeDumpPath(const char* folder, const char* entryName, char* out, u32 outSize);

private:
    bool ReadAt(u64 offset, void* dst, u32 size);
    bool Refuse(const char* reason);

    bool open = false;
    FILE* file = nullptr;
    char* path = nullptr;
    u32 magic = kMagic;
    u16 version = kVersion;
    u32 directoryOffset = 0;
    u32 directorySize = 0;
    ZArray<ZPackageEntry> entries;
    ZString refusal;

    // Set for a package served from a buffer.
    const u8* memory = nullptr;
    u32 memorySize = 0;
    u64 fileSize = 0;
};
