/*
 * Loads, creates and shares textures. ZTexture wraps one device texture: a file is read, decoded
 * to a ZTextureImage and uploaded level by level, and level 0 can later be edited through a CPU
 * copy. ZTextureMgr keeps these records by id with a reference count, so each acquire needs a
 * matching ReleaseTexture. A second map links effect parameters to the textures they show without
 * counting as references; it is cleared for a texture before that texture is deleted by its last
 * release.
 */
#include "render/ZTextureMgr.h"

#include <cstdlib>
#include <cstring>

#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZBitmap.h"
#include "render/ZRenderTarget.h"
#include "render/ZTextureImage.h"

namespace
{
ZTextureMgr* gTextureMgr = nullptr;
// Kept outside the manager, so it can be installed before an instance exists and survives
// DestroyInstance.
ZTextureMgr::ParamResetHook gParamResetHook = nullptr;

// The switch has no default; None is reached only by a value that is not one of the enumerators.
ZGfxFormat ToDeviceFormat(ZPixelFormat f)
{
    switch (f)
    {
    case ZPixelFormat::BGRA8: return ZGfxFormat::BGRA8;
    case ZPixelFormat::BGRX8: return ZGfxFormat::BGRX8;
    case ZPixelFormat::DXT1: return ZGfxFormat::DXT1;
    case ZPixelFormat::DXT3: return ZGfxFormat::DXT3;
    case ZPixelFormat::DXT5: return ZGfxFormat::DXT5;
    case ZPixelFormat::A8: return ZGfxFormat::A8;
    case ZPixelFormat::L8: return ZGfxFormat::L8;
    case ZPixelFormat::R5G6B5: return ZGfxFormat::R5G6B5;
    case ZPixelFormat::A1R5G5B5: return ZGfxFormat::A1R5G5B5;
    case ZPixelFormat::A4R4G4B4: return ZGfxFormat::A4R4G4B4;
    }
    return ZGfxFormat::None;
}

// The length test comes first because text + n - m would otherwise point before the start of a
// name shorter than the suffix.
bool EndsWith(const char* text, const char* suffix)
{
    size_t n = std::strlen(text), m = std::strlen(suffix);
    return n >= m && std::memcmp(text + n - m, suffix, m) == 0;
}
}  // namespace

// --- ZTexture ----------------------------------------------------------------

void ZTexture::LoadFromFile(const char* fileName, ZBitmapLoadCallback callback)
{
    // Release also clears the id, which is why the manager assigns the id after loading and not
    // before.
    Release();
    if (!fileName)
        return;
    const bool dds = EndsWith(fileName, ".dds");
    const bool bmp = EndsWith(fileName, ".bmp");
    if (!dds && !bmp)
        return;
    // These starting values mean failure: if the read leaves the pointer null or the size
    // negative, the record stays without a texture.
    char* bytes = nullptr;
    i32 size = -1;
    ZStreamMgr::GetInstance()->ReadFile(fileName, &bytes, &size);
    if (!bytes || size < 0)
    {
        std::free(bytes);
        return;
    }
    ZTextureImage image;
    const u8* data = reinterpret_cast<const u8*>(bytes);
    bool decoded = false;
    if (dds)
        decoded = ZLoadDDS(data, static_cast<u32>(size), image, fileName);
    else if (!callback)
        decoded = ZLoadBMP(data, static_cast<u32>(size), image, fileName);
    else
    {
        // The bitmap is read here rather than in ZLoadBMP so that the callback can run between
        // reading and conversion. It does not run when the bitmap cannot be read.
        ZBitmap bitmap;
        if (bitmap.LoadFromMemory(data, static_cast<u32>(size), fileName))
        {
            callback(bitmap);
            decoded = ZTextureImageFromBitmap(bitmap, image, fileName);
        }
    }
    // The decoded image holds its own copy of the pixels, so the file buffer can go before the
    // upload.
    std::free(bytes);
    if (decoded)
        CreateFromImage(image, fileName);
    // Set for a bitmap even when decoding or device creation failed, but not when reading the file
    // failed, since that returned earlier.
    if (bmp)
        mipLevels = 1;
}

// Works on a local device texture and stores it in the record only after all uploads succeed. On
// failure the record has no texture, because Release has already dropped the old one.
bool ZTexture::CreateFromImage(const ZTextureImage& image, const char* nameForLog)
{
    Release();
    ZGraphicsDevice* device = ZGraphicsDevice::GetExisting();
    if (!device || !device->IsCreated())
        return false;
    const u32 faces = image.isCube ? 6 : 1;
    ZGfxTextureDesc desc;
    desc.type = image.isCube ? ZGfxTextureType::Cube : ZGfxTextureType::Texture2D;
    desc.format = ToDeviceFormat(image.format);
    desc.width = image.width;
    desc.height = image.isCube ? image.width : image.height;
    desc.levels = image.levelCount;
    ZArray<ZTextureLevel>& levels = const_cast<ZArray<ZTextureLevel>&>(image.levels);
    ZArray<u8>& data = const_cast<ZArray<u8>&>(image.data);
    // Guarantees that face * levelCount + level stays inside the table: a cube map with 9 levels
    // must list 54 entries.
    if (image.levelCount == 0 || image.faceCount != faces || levels.Count() != faces * image.levelCount)
    {
        ZLog::LogLine(ZTempString::Format("Texture '%s': level table does not match its faces", nameForLog));
        return false;
    }
    ZGfxTexture* created = device->CreateTexture(desc);
    if (!created)
    {
        ZLog::LogLine(ZTempString::Format("Texture '%s': the device refused a %ux%u texture", nameForLog,
                                          image.width, image.height));
        return false;
    }
    // The device may have made fewer levels than requested, so uploading stops at the smaller
    // count.
    const u32 made = ZGraphicsDevice::GetTextureDesc(created).levels;
    for (u32 face = 0; face < faces; ++face)
        for (u32 level = 0; level < image.levelCount && level < made; ++level)
        {
            const ZTextureLevel& l = levels[face * image.levelCount + level];
            // Added in 64 bits so that a large offset plus size cannot wrap around and pass the
            // test.
            if (static_cast<u64>(l.offset) + l.size > data.Count() ||
                !device->UploadTextureLevel(created, face, level, data.Data() + l.offset, l.size))
            {
                ZLog::LogLine(ZTempString::Format("Texture '%s': level %u of face %u does not fit", nameForLog,
                                                  level, face));
                // The member does not point at this texture yet, so Release would not free it; it
                // must be given back here.
                device->ReleaseTexture(created);
                return false;
            }
        }
    texture = created;
    cubeMap = image.isCube;
    width = static_cast<i32>(image.width);
    height = static_cast<i32>(desc.height);
    mipLevels = static_cast<i32>(image.levelCount);
    return true;
}

// The size fields are set even if the device then refuses the texture; the return value tells
// whether one exists. Without a device, or with a size of 0 or less, the fields are left as they
// were.
bool ZTexture::CreateBlank(i32 w, i32 h)
{
    Release();
    ZGraphicsDevice* device = ZGraphicsDevice::GetExisting();
    if (!device || !device->IsCreated() || w <= 0 || h <= 0)
        return false;
    ZGfxTextureDesc desc;
    desc.format = ZGfxFormat::BGRA8;
    desc.width = static_cast<u32>(w);
    desc.height = static_cast<u32>(h);
    desc.levels = 1;
    texture = device->CreateTexture(desc);
    width = w;
    height = h;
    mipLevels = 1;
    cubeMap = false;
    return texture != nullptr;
}

// Reads level 0 back into a heap copy and hands that out. Locking again before UnlockRect returns
// the same copy, and pitch is written only by the call that makes it.
void* ZTexture::LockRect(u32* pitch)
{
    ZGraphicsDevice* device = ZGraphicsDevice::GetExisting();
    if (!device || !texture || lockedBits)
        return lockedBits;
    const ZGfxTextureDesc& d = ZGraphicsDevice::GetTextureDesc(texture);
    u32 bpp = ZGfxBytesPerPixel(d.format);
    if (bpp == 0)
        return nullptr;
    lockedSize = ZGfxLevelSize(d.format, d.width, d.height);
    lockedBits = new u8[lockedSize];
    // If the contents cannot be read back, the caller gets zeros instead of uninitialised memory.
    if (!device->ReadTextureLevel(texture, 0, 0, lockedBits, lockedSize))
        std::memset(lockedBits, 0, lockedSize);
    if (pitch)
        *pitch = d.width * bpp;
    return lockedBits;
}

// Uploads the whole of level 0, whatever part was changed, and leaves other levels alone. The copy
// is freed even when the device or texture has gone.
void ZTexture::UnlockRect()
{
    if (!lockedBits)
        return;
    if (ZGraphicsDevice* device = ZGraphicsDevice::GetExisting())
        if (texture)
            device->UploadTextureLevel(texture, 0, 0, lockedBits, lockedSize);
    delete[] lockedBits;
    lockedBits = nullptr;
    lockedSize = 0;
}

// A lock still open is discarded without an upload. The size, level count, cube flag and render
// target pointer keep their values.
void ZTexture::Release()
{
    delete[] lockedBits;
    lockedBits = nullptr;
    lockedSize = 0;
    id = ZHashedString();
    if (texture && !renderTarget)
        if (ZGraphicsDevice* device = ZGraphicsDevice::GetExisting())
            device->ReleaseTexture(texture);
    texture = nullptr;
}

// --- ZTextureMgr -------------------------------------------------------------

ZTextureMgr* ZTextureMgr::GetInstance()
{
    if (!gTextureMgr)
        gTextureMgr = new ZTextureMgr();
    return gTextureMgr;
}

ZTextureMgr* ZTextureMgr::GetExisting()
{
    return gTextureMgr;
}

void ZTextureMgr::DestroyInstance()
{
    // The global is cleared first, so GetExisting returns null while the destructor runs.
    ZTextureMgr* doomed = gTextureMgr;
    gTextureMgr = nullptr;
    delete doomed;
}

// Deletes the records whatever their reference counts and without calling the reset hook. Their
// device textures are released only if the graphics device still exists at this point.
ZTextureMgr::~ZTextureMgr()
{
    for (auto it = textures.Begin(); it.IsValid(); it.Next())
        delete it.Value().texture;
    textures.Clear();
    paramRefs.Clear();
}

void ZTextureMgr::SetParamResetHook(ParamResetHook hook)
{
    gParamResetHook = hook;
}

// The record is registered even if loading failed, so later calls with the same id share the empty
// record and do not try the file again. Two acquires give a count of 2 and need two releases.
ZTexture* ZTextureMgr::AcquireTexture(const char* fileName, ZHashedString id, ZBitmapLoadCallback callback)
{
    if (!fileName)
        return nullptr;
    if (auto* node = textures.FindNode(id))
    {
        ++node->value.refCount;
        return node->value.texture;
    }
    ZTexture* texture = new ZTexture();
    texture->LoadFromFile(fileName, callback);
    texture->id = id;
    textures.Insert(id, Entry{texture, 1});
    return texture;
}

ZTexture* ZTextureMgr::StaticAcquireTexture(const char* fileName, ZHashedString id, ZBitmapLoadCallback callback)
{
    return GetInstance()->AcquireTexture(fileName, id, callback);
}

ZTexture* ZTextureMgr::AcquireBlankTexture(ZHashedString id, i32 width, i32 height)
{
    // An id already registered wins, whatever its size or kind; the requested width and height are
    // then ignored.
    if (auto* node = textures.FindNode(id))
    {
        ++node->value.refCount;
        return node->value.texture;
    }
    ZTexture* texture = new ZTexture();
    texture->CreateBlank(width, height);
    texture->id = id;
    textures.Insert(id, Entry{texture, 1});
    return texture;
}

ZTexture* ZTextureMgr::StaticAcquireBlankTexture(ZHashedString id, i32 width, i32 height)
{
    return GetInstance()->AcquireBlankTexture(id, width, height);
}

// Wraps a device texture that belongs to a render target; the non-null renderTarget makes Release
// leave it alone. The values of -1 are placeholders, as the real size is not recorded here.
bool ZTextureMgr::AddRenderTargetTexture(ZRenderTarget* target, ZGfxTexture* deviceTexture, ZHashedString id)
{
    ZTexture* texture = new ZTexture();
    texture->id = id;
    texture->texture = deviceTexture;
    texture->renderTarget = target;
    texture->width = -1;
    texture->height = -1;
    texture->mipLevels = -1;
    // Registering an id again swaps the record but keeps its reference count. The old record is
    // deleted, so ZTexture pointers obtained earlier are no longer valid and must be looked up
    // again.
    if (auto* node = textures.FindNode(id))
    {
        ZTexture* old = node->value.texture;
        // Parameters showing the old record now show the new one.
        for (auto it = paramRefs.Begin(); it.IsValid(); it.Next())
            if (it.Value() == old)
                it.Value() = texture;
        delete old;
        node->value.texture = texture;
        return true;
    }
    textures.Insert(id, Entry{texture, 1});
    return true;
}

// Adds no reference, so the pointer is good only while someone else holds one.
ZTexture* ZTextureMgr::FindTexture(ZHashedString id) const
{
    auto* node = textures.FindNode(id);
    return node ? node->value.texture : nullptr;
}

i32 ZTextureMgr::GetRefCount(ZHashedString id) const
{
    auto* node = textures.FindNode(id);
    return node ? node->value.refCount : 0;
}

// An unknown id is ignored. From a count of 2, the first call leaves 1 and returns; the second
// reaches 0 and deletes the texture.
void ZTextureMgr::ReleaseTexture(ZHashedString id)
{
    auto* node = textures.FindNode(id);
    if (!node)
        return;
    if (--node->value.refCount > 0)
        return;
    ZTexture* texture = node->value.texture;
    // Must come before the erase and the delete: the hook receives the texture pointer and needs
    // it alive.
    ClearParamReferences(texture);
    textures.Erase(id);
    delete texture;
}

// Linking does not raise the reference count, so a texture can reach its last release while still
// shown. An id with no texture removes the link.
void ZTextureMgr::SetParamTexture(ZEffectParam* param, ZHashedString id)
{
    if (ZTexture* texture = FindTexture(id))
        paramRefs.Insert(param, texture);
    else
        paramRefs.Erase(param);
}

ZTexture* ZTextureMgr::GetParamTexture(ZEffectParam* param) const
{
    auto* node = paramRefs.FindNode(param);
    return node ? node->value : nullptr;
}

// Scans all links and returns a separate array, so the caller may change paramRefs while walking
// the result.
ZArray<ZEffectParam*> ZTextureMgr::GetParamsShowing(const ZTexture* texture) const
{
    ZArray<ZEffectParam*> params;
    for (auto it = paramRefs.Begin(); it.IsValid(); it.Next())
        if (it.Value() == texture)
            params.Add(it.Key());
    return params;
}

// Loops over the collected list and not the map, because both the hook and the Erase below change
// paramRefs.
void ZTextureMgr::ClearParamReferences(ZTexture* texture)
{
    for (ZEffectParam* param : GetParamsShowing(texture))
    {
        if (gParamResetHook)
            gParamResetHook(param, texture);
        // The reset forgets the reference; make sure of it without a hook.
        paramRefs.Erase(param);
    }
}
