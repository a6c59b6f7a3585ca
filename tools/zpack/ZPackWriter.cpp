/*
 * Gathers named files and memory blocks and writes them as one package: a header, the contents
 * back to back, then a directory of names, offsets and sizes. AddFile only notes a path, and the
 * file is read during Write, so it must still exist then; AddData takes its own copy. Both pass
 * new names through CheckName, whose limits the directory layout relies on. Write works on a
 * ".part" file and renames it at the end, and PackFolder runs the whole sequence for a folder.
 */
#include "zpack/ZPackWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ZStringUtil.h"
#include "core/ZFileUtil.h"
#include "core/ZPackage.h"

namespace
{

void SetError(ZString* error, const char* text)
{
    if (error)
        *error = text;
}

bool PutU32(FILE* f, u32 v)
{
    const u8 b[4] = {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16), static_cast<u8>(v >> 24)};
    return std::fwrite(b, 1, 4, f) == 4;
}

bool PutU16(FILE* f, u16 v)
{
    const u8 b[2] = {static_cast<u8>(v), static_cast<u8>(v >> 8)};
    return std::fwrite(b, 1, 2, f) == 2;
}

// Copies the whole file into the output; its size through *size.
bool CopyFileInto(FILE* out, const char* path, u32* size, ZString* error)
{
    FILE* in = ZFileUtil::OpenFile(path, "rb");
    if (!in)
    {
        SetError(error, (ZString("cannot open ") + path).GetText());
        return false;
    }
    u64 total = 0;
    char chunk[65536];
    bool ok = true;
    for (;;)
    {
        // A count of zero can mean the end of the file or a read error; the ferror test after the
        // loop tells them apart.
        const size_t n = std::fread(chunk, 1, sizeof(chunk), in);
        if (n == 0)
            break;
        total += n;
        // The total is kept in 64 bits and tested before each chunk is written, so too large a
        // file stops early and never wraps the 32-bit size.
        if (total > ZPackage::kMaxDataEnd || std::fwrite(chunk, 1, n, out) != n)
        {
            ok = false;
            break;
        }
    }
    if (std::ferror(in))
        ok = false;
    std::fclose(in);
    if (!ok)
    {
        SetError(error, (ZString("cannot copy ") + path + " (read or write failed, or larger than 2 GiB)").GetText());
        return false;
    }
    *size = static_cast<u32>(total);
    return true;
}
} // namespace

ZPackWriter::~ZPackWriter()
{
    for (Item* item : items)
    {
        // The data comes from malloc in AddData and the item from new, so each is released in its
        // own way.
        std::free(item->data);
        delete item;
    }
    items.Clear();
}

bool ZPackWriter::CheckName(const char* name, ZString* error) const
{
    if (!name || !name[0])
    {
        SetError(error, "an empty name cannot be stored");
        return false;
    }
    // The name must be shorter than its field, which leaves at least one zero byte to end it in
    // the directory.
    if (std::strlen(name) >= ZPackageEntry::kNameSize)
    {
        SetError(error, (ZString("name longer than 247 bytes: ") + name).GetText());
        return false;
    }
    // An exact repeat is caught by this test too, and gets the same message as names that differ
    // in case.
    for (const Item* item : items)
    {
        if (ZStringUtil::EqualsNoCase(item->name.GetText(), name))
        {
            SetError(error, (ZString("names differ only in letter case: ") + item->name + " and " + name).GetText());
            return false;
        }
    }
    return true;
}

bool ZPackWriter::AddFile(const char* name, const char* sourcePath, ZString* error)
{
    if (!CheckName(name, error))
        return false;
    Item* item = new Item;
    item->name = name;
    item->sourcePath = sourcePath;
    items.Add(item);
    return true;
}

bool ZPackWriter::AddData(const char* name, const void* data, u32 size, ZString* error)
{
    if (!CheckName(name, error))
        return false;
    Item* item = new Item;
    item->name = name;
    // One byte is allocated for an empty block, since malloc(0) may give null. The copy is skipped
    // then, so data may be null when size is 0.
    item->data = static_cast<char*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(item->data, data, size);
    item->size = size;
    items.Add(item);
    return true;
}

bool ZPackWriter::Write(const char* outPath, ZString* error)
{
    const ZString temporary = ZString(outPath) + ".part";
    FILE* out = ZFileUtil::OpenFile(temporary.GetText(), "wb");
    if (!out)
    {
        SetError(error, (ZString("cannot create ") + temporary).GetText());
        return false;
    }

    // The header's directory fields are filled in at the end.
    bool ok = PutU32(out, ZPackage::kMagic) && PutU16(out, ZPackage::kVersion) && PutU16(out, 0) && PutU32(out, 0) &&
              PutU32(out, 0);
    // The header above takes 4 + 2 + 2 + 4 + 4 = 16 bytes, and kHeaderSize must agree with that. A
    // first file of 10 bytes then lies at 16 and the second at 26.
    u64 offset = ZPackage::kHeaderSize;
    ZArray<u32> offsets;
    ZArray<u32> sizes;
    for (Item* item : items)
    {
        if (!ok)
            break;
        u32 size = item->size;
        // An empty source path marks an item from AddData. For a file, size is replaced by the
        // number of bytes really copied, and the directory records that.
        if (item->sourcePath.IsEmpty())
            ok = size == 0 || std::fwrite(item->data, 1, size, out) == size;
        else
            ok = CopyFileInto(out, item->sourcePath.GetText(), &size, error);
        if (ok && offset + size > ZPackage::kMaxDataEnd)
        {
            SetError(error, "the stored files pass 2 GiB");
            ok = false;
        }
        offsets.Add(static_cast<u32>(offset));
        sizes.Add(size);
        offset += size;
    }

    const u32 directoryOffset = static_cast<u32>(offset);
    // ok is tested first because the loop above may have stopped early, leaving offsets and sizes
    // shorter than items.
    for (u32 i = 0; ok && i < items.Count(); ++i)
    {
        // Zero-filled, so the bytes after the name are the same on each run.
        char name[ZPackageEntry::kNameSize] = {};
        std::memcpy(name, items[i]->name.GetText(), static_cast<size_t>(items[i]->name.Length()));
        ok = std::fwrite(name, 1, sizeof(name), out) == sizeof(name) && PutU32(out, offsets[i]) && PutU32(out, sizes[i]);
    }
    // Byte 8 is just past the magic, the version and the 16-bit zero, where the directory's offset
    // and size were left as 0.
    ok = ok && std::fseek(out, 8, SEEK_SET) == 0 && PutU32(out, directoryOffset) &&
         PutU32(out, items.Count() * ZPackage::kEntrySize);
    // The close comes first in the expression so that it runs even after a failure. It can also
    // report a late write error.
    ok = (std::fclose(out) == 0) && ok;

    if (ok)
    {
        char from[ZFileUtil::kMaxPath];
        char to[ZFileUtil::kMaxPath];
        ok = ZFileUtil::ResolvePath(temporary.GetText(), from, sizeof(from)) &&
             ZFileUtil::ResolvePath(outPath, to, sizeof(to)) && std::rename(from, to) == 0;
        if (!ok)
            SetError(error, (ZString("cannot replace ") + outPath).GetText());
    }
    else if (error && error->IsEmpty())
    {
        // Reached only when no message has been set, so a more exact one from CopyFileInto is
        // kept. Text already in the string on entry is kept as well.
        SetError(error, (ZString("cannot write ") + temporary).GetText());
    }
    // A failed run removes its temporary file. An existing package at outPath is not touched
    // before the rename.
    if (!ok)
    {
        char from[ZFileUtil::kMaxPath];
        if (ZFileUtil::ResolvePath(temporary.GetText(), from, sizeof(from)))
            std::remove(from);
    }
    return ok;
}

bool ZPackWriter::PackFolder(const char* folder, const char* outPath, ZString* error)
{
    ZString base(folder);
    if (base.IsEmpty())
    {
        SetError(error, "no folder to pack");
        return false;
    }
    // The empty case has returned above, so there is a last character to look at.
    const char last = base.GetText()[base.Length() - 1];
    if (last != '/' && last != '\\')
        base += "/";

    ZArray<ZString> names;
    ZFileUtil::ListFiles(base.GetText(), "*", names, true);
    // Byte order of the names, so that the same folder always gives the
    // same package.
    std::sort(names.begin(), names.end(),
              [](const ZString& a, const ZString& b) { return std::strcmp(a.GetText(), b.GetText()) < 0; });

    ZPackWriter writer;
    for (const ZString& name : names)
    {
        // The first refused name ends the run before any output is created, for instance when the
        // folder holds both "A.txt" and "a.txt".
        if (!writer.AddFile(name.GetText(), (base + name).GetText(), error))
            return false;
    }
    return writer.Write(outPath, error);
}
