// The game's palette-file reader and the look-up built from what it read,
// from arbitrary bytes.
#include <cstdint>

#include "FuzzInput.h"
#include "game/display/ZNESPalette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    u32 table[ZNESPalette::kEntries];
    const i32 read = ZNESPalette::ReadFile(data, size, table);
    if (read < -1 || read > ZNESPalette::kEntries)
        __builtin_trap();
    for (i32 n = read < 0 ? 0 : read; n < ZNESPalette::kEntries; ++n)
        if (table[n] != 0xFF000000u)
            __builtin_trap();
    // The generator at settings taken from the bytes, then the look-up.
    f32 settings[3] = {5.1831856f, 1.75f, 1.0f};
    for (u32 k = 0; k < 3 && size >= 24 + 4 * (k + 1); ++k)
    {
        const uint8_t* p = data + size - 4 * (k + 1);
        u32 bits = static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
                   static_cast<u32>(p[3]) << 24;
        __builtin_memcpy(&settings[k], &bits, 4);
    }
    u32 generated[ZNESPalette::kEntries];
    ZNESPalette::Generate(generated, settings[0], settings[1], settings[2]);
    if (generated[255] != 0xFFFF00FFu)
        __builtin_trap();
    // The look-up is slow beside the reader: only inputs whose first byte is
    // 1 build it.
    if (read > 0 && data[0] == 1)
    {
        ZArray<u32> lut;
        ZNESPalette::BuildLUTPixels(table, generated, lut);
        if (lut.Count() != static_cast<u32>(ZNESPalette::kLUTWidth * ZNESPalette::kLUTHeight))
            __builtin_trap();
    }
    return 0;
}
