// Sheet sources from arbitrary text (the content tool's reader): a source
// it refuses gives "line N: ..."; a sheet it converts writes a BMP that the
// game's bitmap reader takes as an 8-bit picture of the same size, each
// pixel the palette index the source gave it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "render/ZBitmap.h"
#include "zsheet/ZSheetSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 1u << 16)
        return 0;
    ZSheetImage image;
    ZString error;
    if (!ZSheetSource::Convert(reinterpret_cast<const char*>(data), static_cast<u32>(size), image, &error))
    {
        if (!error.GetText() || std::strncmp(error.GetText(), "line ", 5) != 0)
            __builtin_trap();
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        __builtin_trap();
    std::vector<u8> bytes;
    ZSheetSource::WriteBMP(image, bytes);
    ZBitmap bitmap;
    if (!bitmap.LoadFromMemory(bytes.data(), static_cast<u32>(bytes.size()), "fuzz.bmp"))
        __builtin_trap();
    if (bitmap.width != image.width || bitmap.height != image.height || bitmap.bytesPerPixel != 1)
        __builtin_trap();
    for (i32 y = 0; y < image.height; ++y)
        if (std::memcmp(bitmap.RowFromTop(y), image.pixels.data() + static_cast<size_t>(y) * image.width,
                        static_cast<size_t>(image.width)) != 0)
            __builtin_trap();
    return 0;
}
