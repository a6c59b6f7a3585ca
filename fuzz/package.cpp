// Content packages from arbitrary bytes: the directory checks, every
// lookup and read on what was accepted, and the dump-path confinement.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "core/ZPackage.h"

namespace
{
// A dump path that was accepted must stay inside the folder.
void CheckConfined(const char* name)
{
    char out[512];
    // A refused name leaves nothing to check; the rules below bind accepted paths only.
    if (!ZPackage::MakeDumpPath("dump", name, out, sizeof(out)))
        return;
    if (std::strncmp(out, "dump/", 5) != 0 || name[0] == '\\' || name[0] == '/')
        __builtin_trap();
    // Walks the path one component at a time, splitting at both kinds of slash. For "dump/a\..\b"
    // the components are "a", ".." and "b", and the second one traps. Only a component of exactly
    // two dots counts, so "..." passes.
    for (const char* p = out + 5; *p;)
    {
        const char* end = p;
        while (*end && *end != '\\' && *end != '/')
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            __builtin_trap();
        // Steps over the separator, or stays on the terminator so that the loop ends.
        p = *end ? end + 1 : end;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 0xFFFFFFFFu)
        return 0;
    ZPackage package;
    if (package.OpenFromMemory(data, static_cast<u32>(size), "fuzz.zpk"))
    {
        ZArray<ZString> names;
        package.FindFiles(names, "*");
        package.FindFiles(names, "*.zdd");
        for (const ZString& name : names)
        {
            const char* text = name.GetText();
            if (package.FindEntry(text) < 0)
                __builtin_trap();
            char* buffer = nullptr;
            // Starts at -1 so that a read which reports success without setting the length is
            // caught.
            i32 length = -1;
            // The buffer holds one byte more than the length, and that byte must be zero.
            if (!package.ReadEntry(text, &buffer, &length) || length < 0 || buffer[length] != 0)
                __builtin_trap();
            i32 entrySize = 0;
            i32 offset = 0;
            const char* location = nullptr;
            // The sum is made in 64 bits: an offset and a size of 2000000000 each would overflow
            // an i32.
            if (!package.GetEntryLocation(text, &entrySize, &offset, &location) || entrySize != length ||
                static_cast<u64>(offset) + static_cast<u64>(entrySize) > size)
                __builtin_trap();
            FILE* stream = nullptr;
            if (package.OpenEntry(text, &stream) == 0 && stream)
            {
                // The extra byte keeps the request above zero for an empty entry.
                char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
                if (std::fread(copy, 1, static_cast<size_t>(length), stream) != static_cast<size_t>(length) ||
                    std::memcmp(copy, buffer, static_cast<size_t>(length)) != 0)
                    __builtin_trap();
                std::free(copy);
                std::fclose(stream);
            }
            // The buffer from ReadEntry belongs to the caller and came from malloc.
            std::free(buffer);
            CheckConfined(text);
        }
    }
    // The lookups of a package that was refused find nothing.
    else if (package.FindEntry("a") != -1)
    {
        __builtin_trap();
    }
    return 0;
}
