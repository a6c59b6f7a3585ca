/*
 * Holds the installed host pointer and the default answers that need code from other modules. Get
 * falls back to a static default host, so callers never receive null.
 */
#include "entity/ZEntityHost.h"

#include "core/ZFileUtil.h"
#include "render/ZScreen.h"

namespace
{
ZEntityHost defaultHost;
ZEntityHost* installed = nullptr;
} // namespace

ZEntityHost* ZEntityHost::Get()
{
    return installed ? installed : &defaultHost;
}

void ZEntityHost::Set(ZEntityHost* host)
{
    // The caller keeps ownership, so a host must be replaced or reset with null before it is
    // destroyed.
    installed = host;
}

bool ZEntityHost::GetSavesFolder(char* out, u32 outSize)
{
    return ZFileUtil::GetUserFolderPath("Saves/", out, outSize, "ZOLT Core", true);
}

ZDrawable* ZEntityHost::CreateDepthBackdropDrawable()
{
    return ZQuadDrawable::CreateDepthBackdrop();
}

ZHashedString ZEntityHost::GetDefaultBackdropGroupName()
{
    return ZHashedString("__ZOLT_Default_Backdrop_Group");
}

ZHashedString ZEntityHost::GetSpriteGroupName()
{
    static const ZHashedString name("__ZOLT_Default_Group");
    return name;
}

ZString ZEntityHost::GetString(ZHashedString file, ZHashedString section, ZHashedString key)
{
    // A key whose text is unknown yields an empty string.
    const char* text = key.GetString();
    return ZString(text ? text : "");
}
