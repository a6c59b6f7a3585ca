// A little-endian reader over a world file's bytes (map file, swatch files)
// that never reads past the end. Every read checks the bytes left first;
// the first read that does not fit records the byte offset it started at
// and a reason, and every later read fails too, so a caller can run a
// sequence of reads and look at the fault once.
//
// Counts from the file are checked with FitsCount before anything is read
// or allocated for them: a negative count, or one whose records (at their
// smallest size) need more bytes than are left, is a fault.
#pragma once

#include <cstring>

#include "core/ZString.h"
#include "core/ZTypes.h"

class WorldFileReader
{
public:
    WorldFileReader(const u8* data, u32 size) : bytes(data), size(data ? size : 0) {}

    u32 Offset() const { return pos; }
    u32 Left() const { return size - pos; }
    bool Failed() const { return fault != nullptr; }
    const char* Fault() const { return fault; }
    u32 FaultOffset() const { return faultOffset; }

    bool ReadU8(u8& out)
    {
        if (!Need(1, "the file ends inside a value"))
            return false;
        out = bytes[pos++];
        return true;
    }

    bool ReadI8(i8& out)
    {
        u8 v = 0;
        if (!ReadU8(v))
            return false;
        out = static_cast<i8>(v);
        return true;
    }

    bool ReadU32(u32& out)
    {
        if (!Need(4, "the file ends inside a value"))
            return false;
        out = static_cast<u32>(bytes[pos]) | (static_cast<u32>(bytes[pos + 1]) << 8) |
              (static_cast<u32>(bytes[pos + 2]) << 16) | (static_cast<u32>(bytes[pos + 3]) << 24);
        pos += 4;
        return true;
    }

    bool ReadI32(i32& out)
    {
        u32 v = 0;
        if (!ReadU32(v))
            return false;
        out = static_cast<i32>(v);
        return true;
    }

    bool ReadF32(f32& out)
    {
        u32 v = 0;
        if (!ReadU32(v))
            return false;
        std::memcpy(&out, &v, 4);
        return true;
    }

    bool Skip(u32 count)
    {
        if (!Need(count, "the file ends inside a skipped block"))
            return false;
        pos += count;
        return true;
    }

    // A text: an i32 byte count and that many bytes. The count is checked
    // against the bytes left before anything is copied.
    bool ReadText(ZString& out)
    {
        const u32 start = pos;
        i32 length = 0;
        if (!ReadI32(length))
            return false;
        if (length < 0 || static_cast<u32>(length) > Left())
            return FailAt(start, "a text length the file cannot hold");
        out = length > 0 ? ZString(reinterpret_cast<const char*>(bytes + pos), length) : ZString();
        pos += static_cast<u32>(length);
        return true;
    }

    // Skips a text after checking its length.
    bool SkipText()
    {
        const u32 start = pos;
        i32 length = 0;
        if (!ReadI32(length))
            return false;
        if (length < 0 || static_cast<u32>(length) > Left())
            return FailAt(start, "a text length the file cannot hold");
        pos += static_cast<u32>(length);
        return true;
    }

    // Whether count records of at least bytesEach bytes fit in the bytes
    // left; a fault at countOffset (where the count was read) otherwise.
    bool FitsCount(i64 count, u64 bytesEach, u32 countOffset, const char* what)
    {
        if (Failed())
            return false;
        if (count < 0)
            return FailAt(countOffset, what);
        if (bytesEach != 0 && static_cast<u64>(count) > Left() / bytesEach)
            return FailAt(countOffset, what);
        return true;
    }

    bool FailAt(u32 offset, const char* why)
    {
        if (!fault)
        {
            fault = why;
            faultOffset = offset;
        }
        return false;
    }

private:
    bool Need(u64 n, const char* why)
    {
        if (fault)
            return false;
        if (n > Left())
            return FailAt(pos, why);
        return true;
    }

    const u8* bytes;
    u32 size;
    u32 pos = 0;
    const char* fault = nullptr;
    u32 faultOffset = 0;
};
