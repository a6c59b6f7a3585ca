// Palette settings sources from arbitrary text (the content tool's
// reader): a source it refuses gives "line N: ..."; settings it reads
// generate a palette whose file the game reads back entry for entry.
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "core/ZArray.h"
#include "game/display/ZNESPalette.h"
#include "znespal/ZNESPalSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 1u << 16)
        return 0;
    ZNESPalSettings settings;
    ZString error;
    if (!ZNESPalSource::Parse(reinterpret_cast<const char*>(data), static_cast<u32>(size), settings, &error))
    {
        if (!error.GetText() || std::strncmp(error.GetText(), "line ", 5) != 0)
            __builtin_trap();
        return 0;
    }
    u32 table[ZNESPalette::kEntries];
    ZNESPalette::Generate(table, settings.tint, settings.iScalar, settings.qScalar);
    ZArray<u8> bytes;
    ZNESPalette::WriteFile(table, bytes);
    u32 back[ZNESPalette::kEntries];
    if (ZNESPalette::ReadFile(bytes.Data(), bytes.Count(), back) != ZNESPalette::kEntries ||
        std::memcmp(table, back, sizeof(table)) != 0)
        __builtin_trap();
    return 0;
}
