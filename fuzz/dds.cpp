// DDS texture files from arbitrary bytes. Whatever is accepted must describe
// its levels inside its own data, face-major and without gaps.
#include <cstdint>

#include "FuzzInput.h"
#include "render/ZTextureImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 0xFFFFFFFFu)
        return 0;
    ZTextureImage image;
    if (!ZLoadDDS(data, static_cast<u32>(size), image, "fuzz.dds"))
    {
        if (image.data.Count() || image.levels.Count())
            __builtin_trap();
        return 0;
    }
    if (image.levels.Count() != image.levelCount * image.faceCount || image.faceCount != (image.isCube ? 6u : 1u))
        __builtin_trap();
    u64 next = 0;
    u32 sum = 0;
    for (const ZTextureLevel& level : image.levels)
    {
        if (level.offset != next || level.width == 0 || level.height == 0)
            __builtin_trap();
        next += level.size;
        for (u32 i = 0; i < level.size; ++i)
            sum += image.data[level.offset + i];
    }
    if (next != image.data.Count())
        __builtin_trap();
    return static_cast<int>(sum & 0);
}
