// Textures shared by hashed id with reference counts: loaded from DDS and
// BMP files through the stream manager, blank textures of a size, and the
// textures of named render targets. The manager also remembers which
// effect parameter shows which texture, so that deleting a texture still
// shown clears the parameter (through the hook the effects install)
// instead of leaving it pointing at a deleted texture.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZTypes.h"

struct ZGfxTexture;
struct ZTextureImage;
class ZBitmap;

// Called with a ".bmp" file's bitmap after it is read and before the
// texture is built from it, so the caller can change its pixels or
// palette first.
typedef void (*ZBitmapLoadCallback)(ZBitmap& bitmap);
class ZRenderTarget;
class ZEffectParam;

class ZTexture
{
public:
    ZTexture() = default;
    virtual ~ZTexture() { Release(); }
    ZTexture(const ZTexture&) = delete;
    ZTexture& operator=(const ZTexture&) = delete;

    // Loads by the last four characters of the name (case-sensitive):
    // ".dds" and ".bmp"; any other name, or a file that cannot be read or
    // decoded, leaves the record without a device texture. A ".bmp" is read
    // into a ZBitmap and handed to the callback, when one is given, before
    // the texture is built; ".dds" files ignore the callback.
    void LoadFromFile(const char* fileName, ZBitmapLoadCallback callback = nullptr);
    // Creates the device texture of a decoded image (every face and level).
    bool CreateFromImage(const ZTextureImage& image, const char* nameForLog);
    // One level, BGRA8, no cube map.
    bool CreateBlank(i32 width, i32 height);

    // Level 0 for writing (B, G, R, A bytes, rows top-down, width x 4 bytes
    // a row), holding the current contents; null without a texture of an
    // uncompressed format. UnlockRect sends the bits to the device.
    void* LockRect(u32* pitch = nullptr);
    void UnlockRect();

    // Clears the id; releases the device texture unless a render target
    // owns it; clears the pointer.
    void Release();

    ZHashedString id;
    ZGfxTexture* texture = nullptr;
    ZRenderTarget* renderTarget = nullptr;
    bool cubeMap = false;
    i32 width = 0;
    i32 height = 0;
    i32 mipLevels = 0;

private:
    u8* lockedBits = nullptr;
    u32 lockedSize = 0;
};

class ZTextureMgr
{
public:
    struct Entry
    {
        ZTexture* texture = nullptr;
        i32 refCount = 0;
    };

    // Called for each parameter still showing a texture about to be
    // deleted: the effects log their warning and reset the parameter
    // (which forgets its reference through SetParamTexture).
    typedef void (*ParamResetHook)(ZEffectParam* param, const ZTexture* texture);

    static ZTextureMgr* GetInstance();
    static ZTextureMgr* GetExisting();
    static void DestroyInstance();  // deletes every texture still held

    // The texture registered under id with one more reference, or the one
    // loaded from the file (with the load callback, see
    // ZTexture::LoadFromFile) and registered under id. A texture already
    // registered is not loaded again, so its callback is not run again.
    ZTexture* AcquireTexture(const char* fileName, ZHashedString id, ZBitmapLoadCallback callback = nullptr);
    static ZTexture* StaticAcquireTexture(const char* fileName, ZHashedString id,
                                          ZBitmapLoadCallback callback = nullptr);
    ZTexture* AcquireBlankTexture(ZHashedString id, i32 width, i32 height);
    static ZTexture* StaticAcquireBlankTexture(ZHashedString id, i32 width, i32 height);
    bool AddRenderTargetTexture(ZRenderTarget* target, ZGfxTexture* texture, ZHashedString id);
    ZTexture* FindTexture(ZHashedString id) const;
    i32 GetRefCount(ZHashedString id) const;
    u32 GetTextureCount() const { return textures.Count(); }
    void ReleaseTexture(ZHashedString id);

    void SetParamTexture(ZEffectParam* param, ZHashedString id);
    ZTexture* GetParamTexture(ZEffectParam* param) const;
    // The parameters that show the texture.
    ZArray<ZEffectParam*> GetParamsShowing(const ZTexture* texture) const;
    static void SetParamResetHook(ParamResetHook hook);

private:
    ZTextureMgr() = default;
    ~ZTextureMgr();
    void ClearParamReferences(ZTexture* texture);

    ZMap<ZHashedString, Entry> textures;
    ZMap<ZEffectParam*, ZTexture*> paramRefs;
};
