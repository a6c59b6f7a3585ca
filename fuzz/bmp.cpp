// BMP files from arbitrary bytes, as bitmaps and as textures. A bitmap that
// loads must save to bytes that load again and save to the same bytes.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "FuzzInput.h"
#include "render/ZBitmap.h"
#include "render/ZTextureImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 0xFFFFFFFFu)
        return 0;
    const u32 length = static_cast<u32>(size);
    ZBitmap bitmap;
    if (bitmap.LoadFromMemory(data, length, "fuzz.bmp"))
    {
        ZArray<u8> once;
        bitmap.WriteBMP(once);
        ZBitmap again;
        if (!again.LoadFromMemory(once.Data(), once.Count(), "again.bmp"))
            __builtin_trap();
        ZArray<u8> twice;
        again.WriteBMP(twice);
        if (once.Count() != twice.Count() || std::memcmp(once.Data(), twice.Data(), once.Count()) != 0)
            __builtin_trap();
        // Corners and just outside them.
        for (i32 y : {-1, 0, bitmap.height - 1, bitmap.height})
            for (i32 x : {-1, 0, bitmap.width - 1, bitmap.width})
            {
                const ZColor32 c = bitmap.GetPixel(x, y);
                bitmap.SetPixel(x, y, 0xFFFFFFFFu - (static_cast<u32>(c.red) << 16));
            }
        ZBitmap canvas;
        if (canvas.CreateDIB(5, 3, bitmap.bytesPerPixel, bitmap.bytesPerPixel * 8))
        {
            ZBitmap::CopyRows(bitmap, canvas, 1, 1, bitmap.width, bitmap.height);
            ZBitmap::CopyRows(canvas, bitmap, 2, 0, 5, 3);
        }
    }
    ZTextureImage image;
    if (ZLoadBMP(data, length, image, "fuzz.bmp") &&
        (image.levels.Count() != 1 || image.data.Count() != image.width * image.height * 4))
        __builtin_trap();
    return 0;
}
