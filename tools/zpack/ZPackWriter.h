// Writes content packages (.zpk) for the content packing tool and for the
// benchmarks. The layout is the one ZPackage reads (see core/ZPackage.h and
// docs/formats.md): a 16-byte header with version 2, the stored files'
// bytes in the order they were added, then the directory.
#pragma once

#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZPackWriter
{
public:
    ZPackWriter() = default;
    ~ZPackWriter();

    ZPackWriter(const ZPackWriter&) = delete;
    ZPackWriter& operator=(const ZPackWriter&) = delete;

    // Adds a stored file under the name, its bytes read from a file on
    // disk when the package is written. False with an error text when the
    // name cannot be stored (empty, longer than 247 bytes, equal to an
    // earlier name without regard to case).
    bool AddFile(const char* name, const char* sourcePath, ZString* error);

    // Adds a stored file from a buffer, copied now.
    bool AddData(const char* name, const void* data, u32 size, ZString* error);

    // Writes the package, replacing the file only once it is complete.
    bool Write(const char* outPath, ZString* error);

    // Packs every non-hidden file below the folder (recursively) under its
    // relative path with backslashes, in byte order of the names.
    static bool PackFolder(const char* folder, const char* outPath, ZString* error);

    u32 GetFileCount() const { return items.Count(); }

private:
    struct Item
    {
        ZString name;
        ZString sourcePath; // empty for data held in memory
        char* data = nullptr;
        u32 size = 0;
    };

    bool CheckName(const char* name, ZString* error) const;

    ZArray<Item*> items;
};
