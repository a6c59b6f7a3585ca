// Palette files from arbitrary bytes. The first byte picks the bitmap's
// bits per pixel (1 to 8, so that the palette has 2 to 256 entries); the
// rest is the file.
#include <cstdint>

#include "FuzzInput.h"
#include "render/ZBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size == 0 || size > 0xFFFFFFFFu)
        return 0;
    ZBitmap bitmap;
    if (!bitmap.CreateDIB(4, 4, 1, 1 + data[0] % 8))
        __builtin_trap();
    const u32 entries = bitmap.palette.Count();
    ZPalette::LoadFromMemory(bitmap, data + 1, static_cast<u32>(size - 1), "fuzz.pal");
    if (bitmap.palette.Count() != entries)
        __builtin_trap();
    for (i32 y = 0; y < bitmap.height; ++y)
        for (i32 x = 0; x < bitmap.width; ++x)
        {
            bitmap.SetPixel(x, y, static_cast<u32>(x * 77 + y) << 16);
            bitmap.GetPixel(x, y);
        }
    return 0;
}
