// An off-screen texture that passes draw into and shaders read from. The
// renderer creates and binds its device objects and lists every created
// target so that it can rebuild them after a device reset; a named target
// is also registered with the texture manager under its name.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"

struct ZGfxTexture;
struct ZGfxDepthStencil;

class ZRenderTarget
{
public:
    // Format codes.
    enum : i32
    {
        kFormatX8R8G8B8 = 1,
        kFormatA8R8G8B8 = 2,
        kFormatA16B16G16R16F = 3,
        kFormatA32B32G32R32F = 4,
        kFormatR16F = 5,
    };

    ZRenderTarget() = default;
    ZRenderTarget(i32 width, i32 height, i32 format, bool autoMipmaps, bool ownDepthStencil)
        : width(width), height(height), format(format), autoMipmaps(autoMipmaps), ownDepthStencil(ownDepthStencil)
    {
    }
    // A target deleted without Free is freed here (device objects, the
    // texture manager's reference) and leaves the renderer's list, so the
    // list never holds a target that is gone.
    virtual ~ZRenderTarget();
    ZRenderTarget(const ZRenderTarget&) = delete;
    ZRenderTarget& operator=(const ZRenderTarget&) = delete;

    // Creates the device objects (ZRenderer::initRenderTarget); unless
    // already listed, a non-empty name is stored; a named target registers
    // its texture with the texture manager under the name.
    void Create(ZHashedString name, bool alreadyListed);
    // Releases the texture manager's reference to the name, then the device
    // objects (ZRenderer::freeRenderTarget); unless kept listed the target
    // leaves the renderer's list.
    void Free(bool keepListed);

    i32 width = 0;
    i32 height = 0;
    i32 format = kFormatA8R8G8B8;
    bool autoMipmaps = false;
    bool ownDepthStencil = false;
    ZHashedString name;
    // The colour texture; its level 0 is the surface drawn into.
    ZGfxTexture* texture = nullptr;
    ZGfxDepthStencil* depthStencil = nullptr;
    bool bound = false;
};
