#include "render/ZTextureImage.h"

#include "core/ZLog.h"

bool ZLoadDDS(const u8* bytes, u32 size, ZTextureImage& out, const char* nameForLog)
{
    (void)bytes; (void)size; (void)nameForLog;
    out = ZTextureImage();
    return false;
}

bool ZLoadBMP(const u8* bytes, u32 size, ZTextureImage& out, const char* nameForLog)
{
    (void)bytes; (void)size; (void)nameForLog;
    out = ZTextureImage();
    return false;
}
