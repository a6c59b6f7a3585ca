/*
 * Serves named entries out of one package, which is either a file or a buffer owned by the caller.
 * Both ways of opening end in ReadDirectory, which checks the header and every directory record
 * before the package counts as usable; a failed check goes through Refuse, which logs it and
 * closes the package again. Lookups by name go through FindEntry, and contents are then read
 * through ReadAt or through a separate stream from OpenEntry.
 */
#include "core/ZPackage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZStringUtil.h"
#include "core/ZTempString.h"

namespace
{

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
// matters: the bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
u32 ReadLE32(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

u16 ReadLE16(const u8* p)
{
    return static_cast<u16>(p[0] | (p[1] << 8));
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}
} // namespace

ZPackage::ZPackage() = default;

ZPackage::~ZPackage()
{
    Close();
    Clear();
}

// The path is replaced before the file is opened, so it names the latest attempt even when that
// attempt fails.
bool ZPackage::Open(const char* newPath)
{
    // An open package keeps its path: its entries belong to that file.
    if (open)
        return false;
    delete[] path;
    path = ZStringUtil::DupText(newPath);
    if (!newPath)
        return false;
    file = ZFileUtil::OpenFile(newPath, "rb");
    if (!file)
        return false;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return Refuse("its size cannot be read");
    const long size = std::ftell(file);
    if (size < 0)
        return Refuse("its size cannot be read");
    fileSize = static_cast<u64>(size);
    open = true;
    return ReadDirectory();
}

// The buffer is not copied: it must outlive the open package and the streams OpenEntry hands out
// over it. Null data counts as zero bytes, so the first header read fails and the package is
// refused.
bool ZPackage::OpenFromMemory(const void* data, u32 size, const char* name)
{
    if (open)
        return false;
    delete[] path;
    path = ZStringUtil::DupText(name ? name : "(memory)");
    memory = static_cast<const u8*>(data);
    memorySize = data ? size : 0;
    fileSize = memorySize;
    open = true;
    return ReadDirectory();
}

bool ZPackage::ReadAt(u64 offset, void* dst, u32 size)
{
    // Subtracting instead of adding avoids overflow. With a fileSize of 100, offset 90 and size
    // 20, 20 exceeds the 10 bytes left and the read fails.
    if (offset > fileSize || size > fileSize - offset)
        return false;
    if (memory)
    {
        if (size)
            std::memcpy(dst, memory + offset, size);
        return true;
    }
    if (!file || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(dst, 1, size, file) == size;
}

// Returns false in every case so that callers can return its result directly. The path is kept,
// while the entries read so far are dropped.
bool ZPackage::Refuse(const char* reason)
{
    refusal = reason;
    ZLog::LogLine(ZTempString::Format("ZPackage::Open: %s is refused, it is damaged: %s", path ? path : "(null)", reason));
    Close();
    entries.Clear();
    return false;
}

bool ZPackage::ReadDirectory()
{
    refusal = ZString();
    u8 header[kHeaderSize];
    if (!ReadAt(0, header, 4))
        return Refuse("shorter than its header");
    magic = ReadLE32(header);
    // With kMagic the version sits at byte 4 and the directory offset and size at bytes 8 and 12;
    // in the older layout these two follow the magic at bytes 4 and 8. Reading in steps lets an
    // older file of just 12 bytes pass.
    u32 fieldsAt = 4;
    if (magic == kMagic)
    {
        if (!ReadAt(4, header + 4, 4))
            return Refuse("shorter than its header");
        version = ReadLE16(header + 4);
        fieldsAt = 8;
    }
    else
    {
        version = 0;
    }
    if (!ReadAt(fieldsAt, header + fieldsAt, 8))
        return Refuse("shorter than its header");
    directoryOffset = ReadLE32(header + fieldsAt);
    directorySize = ReadLE32(header + fieldsAt + 4);

    // Added in 64 bits, because in 32 bits an offset of 4294967295 plus a size of 2 would wrap to
    // 1 and pass.
    if (static_cast<u64>(directoryOffset) + directorySize > fileSize)
        return Refuse(ZTempString::Format("the directory (%u bytes at %u) ends beyond the file's %llu bytes",
                                          directorySize, directoryOffset,
                                          static_cast<unsigned long long>(fileSize)));

    // Bytes left over after the last whole record are ignored.
    const u32 count = directorySize / kEntrySize;
    entries.Resize(count);
    u8 raw[kEntrySize];
    for (u32 i = 0; i < count; ++i)
    {
        if (!ReadAt(static_cast<u64>(directoryOffset) + static_cast<u64>(i) * kEntrySize, raw, kEntrySize))
            return Refuse("the directory cannot be read");
        ZPackageEntry& e = entries[i];
        std::memcpy(e.name, raw, ZPackageEntry::kNameSize);
        e.offset = ReadLE32(raw + 248);
        e.size = ReadLE32(raw + 252);
        // This has to come before the messages below print the name, and later lookups rely on the
        // terminator as well.
        if (std::memchr(e.name, 0, ZPackageEntry::kNameSize) == nullptr)
            return Refuse(ZTempString::Format("entry %u has a name without an end", i));
        if (e.name[0] == 0)
            return Refuse(ZTempString::Format("entry %u has an empty name", i));
        const u64 end = static_cast<u64>(e.offset) + e.size;
        if (end > fileSize)
            return Refuse(ZTempString::Format("entry %u (%s) ends at byte %llu, beyond the file's %llu bytes", i,
                                              e.name, static_cast<unsigned long long>(end),
                                              static_cast<unsigned long long>(fileSize)));
        // Offsets and sizes are later cast to long and i32, which relies on this limit.
        if (end > kMaxDataEnd)
            return Refuse(ZTempString::Format("entry %u (%s) lies beyond 2 GiB", i, e.name));
    }
    // Without either magic the file is read as the older layout, which a
    // file that is no package at all (zero-filled, say) also passes.
    if (magic != kMagic && magic != kOldMagic)
        ZLog::LogLine(ZTempString::Format("ZPackage::Open: %s starts with neither package magic (\".zpk\" or "
                                          "\"zpk.\"); read as the older layout, it holds %u files.",
                                          path ? path : "(null)", count));
    return true;
}

// May be called repeatedly. A memory buffer is only forgotten, not freed. Path and entries stay
// until Clear or the next open, but FindEntry finds nothing once open is false.
void ZPackage::Close()
{
    if (file)
        std::fclose(file);
    file = nullptr;
    memory = nullptr;
    memorySize = 0;
    open = false;
}

void ZPackage::Clear()
{
    delete[] path;
    path = nullptr;
    entries.Clear();
}

// Linear search in directory order, so the first of several entries with the same name wins.
i32 ZPackage::FindEntry(const char* name) const
{
    if (!open || !name)
        return -1;
    for (u32 i = 0; i < entries.Count(); ++i)
    {
        if (ZStringUtil::EqualsNoCase(entries[i].name, name))
            return static_cast<i32>(i);
    }
    return -1;
}

// On success the caller owns the buffer and releases it with std::free. On failure the buffer is
// null and the size -1.
bool ZPackage::ReadEntry(const char* name, char** buffer, i32* size)
{
    *size = -1;
    *buffer = nullptr;
    const i32 index = FindEntry(name);
    if (index < 0)
        return false;
    const ZPackageEntry& e = entries[static_cast<u32>(index)];
    if (e.size > ZFileUtil::kMaxContentFileBytes)
    {
        ZLog::LogLine(ZTempString::Format("ZPackage::ReadEntry: %s in %s is %u bytes, larger than the %llu bytes a "
                                          "content file may have; it is not read.",
                                          name, path, e.size,
                                          static_cast<unsigned long long>(ZFileUtil::kMaxContentFileBytes)));
        return false;
    }
    char* data = static_cast<char*>(std::malloc(static_cast<size_t>(e.size) + 1));
    if (!data)
        return false;
    if (!ReadAt(e.offset, data, e.size))
    {
        ZLog::LogLine(ZTempString::Format("ZPackage::ReadEntry: %s could not be read from %s", name, path));
        std::free(data);
        return false;
    }
    // The extra byte lets text be used as a C string and is not counted in size; an empty entry
    // gives a one-byte buffer and size 0.
    data[e.size] = 0;
    *buffer = data;
    *size = static_cast<i32>(e.size);
    return true;
}

// Returns 0 on success, 2 for an unknown name, otherwise errno or 1. The stream has its own
// position, starts at the entry's first byte and does not stop at its end, so the caller must
// count the bytes and close it.
i32 ZPackage::OpenEntry(const char* name, FILE** out)
{
    *out = nullptr;
    const i32 index = FindEntry(name);
    if (index < 0)
        return 2;
    const ZPackageEntry& e = entries[static_cast<u32>(index)];
    FILE* stream = nullptr;
    if (memory)
    {
        // A package served from a buffer hands out a read-only stream over it.
        stream = fmemopen(const_cast<u8*>(memory), memorySize ? memorySize : 1, "rb");
    }
    else
    {
        // Cleared so that a value left by an earlier call is not reported as this failure.
        errno = 0;
        stream = ZFileUtil::OpenFile(path, "rb");
    }
    if (!stream)
        return errno ? errno : 1;
    if (std::fseek(stream, static_cast<long>(e.offset), SEEK_SET) != 0)
    {
        const i32 error = errno ? errno : 1;
        std::fclose(stream);
        return error;
    }
    *out = stream;
    return 0;
}

// The location points at the package's own path string, valid until the next open or Clear. For a
// package in memory it is only the display name.
bool ZPackage::GetEntryLocation(const char* name, i32* size, i32* offset, const char** location) const
{
    *size = -1;
    *offset = -1;
    *location = nullptr;
    const i32 index = FindEntry(name);
    if (index < 0)
        return false;
    const ZPackageEntry& e = entries[static_cast<u32>(index)];
    *size = static_cast<i32>(e.size);
    *offset = static_cast<i32>(e.offset);
    *location = path;
    return true;
}

// Only a leading star followed by text filters: "*.png" keeps "ui/logo.png". Other patterns, null
// and "*" included, list every entry. Results are added to what out already holds.
void ZPackage::FindFiles(ZArray<ZString>& out, const char* pattern) const
{
    const bool bySuffix = pattern && pattern[0] == '*' && pattern[1] != 0;
    const char* suffix = bySuffix ? pattern + 1 : nullptr;
    const size_t suffixLength = bySuffix ? std::strlen(suffix) : 0;
    for (const ZPackageEntry& e : entries)
    {
        if (bySuffix)
        {
            const size_t n = std::strlen(e.name);
            // The length test comes first, as a shorter name would make the pointer start before
            // the name.
            if (n < suffixLength || !ZStringUtil::EqualsNoCase(e.name + n - suffixLength, suffix))
                continue;
        }
        out.Add(ZString(e.name));
    }
}

bool ZPackage::MakeDumpPath(const char* folder, const char* entryName, char* out, u32 outSize)
{
    if (outSize)
        out[0] = 0;
    if (!folder || !entryName || !entryName[0] || !out || outSize == 0)
        return false;
    // Absolute names and drive letters would leave the folder.
    if (IsSeparator(entryName[0]) || entryName[1] == ':')
        return false;
    // Looks at each part between separators of either kind, so "a/../b" is refused while "a..b"
    // passes.
    for (const char* p = entryName; *p;)
    {
        const char* end = p;
        while (*end && !IsSeparator(*end))
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return false;
        p = *end ? end + 1 : end;
    }
    const size_t folderLength = std::strlen(folder);
    const bool separated = folderLength == 0 || IsSeparator(folder[folderLength - 1]);
    const i32 n = std::snprintf(out, outSize, "%s%s%s", folder, separated ? "" : "/", entryName);
    // snprintf returns the length it needed: "dump/a/b" needs 8 characters plus the terminator, so
    // an outSize of 8 fails. A cut path would name a different file, hence the reset.
    if (n < 0 || static_cast<u32>(n) >= outSize)
    {
        out[0] = 0;
        return false;
    }
    return true;
}

// Returns how many entries were copied completely; those skipped or cut short are not counted.
i32 ZPackage::DumpContents(const char* folder)
{
    if (!open || !folder)
        return 0;
    i32 written = 0;
    char outPath[ZFileUtil::kMaxPath];
    char chunk[1024];
    for (const ZPackageEntry& e : entries)
    {
        if (!MakeDumpPath(folder, e.name, outPath, sizeof(outPath)))
        {
            ZLog::LogLine(ZTempString::Format("ZPackage::DumpContents: %s skipped, its name leaves the dump folder", e.name));
            continue;
        }
        FILE* output = ZFileUtil::OpenFile(outPath, "wb");
        if (!output)
            continue;
        FILE* input = nullptr;
        if (OpenEntry(e.name, &input) != 0)
        {
            std::fclose(output);
            continue;
        }
        // The first entry of the name is the one opened, as for any lookup.
        const i32 index = FindEntry(e.name);
        // The index is valid here because OpenEntry has just found the same name. The size bounds
        // the copy, as the stream runs on into whatever follows the entry.
        u32 left = entries[static_cast<u32>(index)].size;
        bool ok = true;
        while (left > 0 && ok)
        {
            const u32 n = left < sizeof(chunk) ? left : static_cast<u32>(sizeof(chunk));
            // An entry of 2500 bytes goes in chunks of 1024, 1024 and 452. A short read ends the
            // loop without writing that chunk.
            ok = std::fread(chunk, 1, n, input) == n && std::fwrite(chunk, 1, n, output) == n;
            left -= n;
        }
        std::fclose(input);
        std::fclose(output);
        if (ok)
            ++written;
    }
    return written;
}
