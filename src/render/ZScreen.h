// Objects that follow the game's screen size (render targets and quads
// sized as a fraction of the screen, the screen camera), the quad behind
// the scene at the far plane and its shader.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "render/ZCamera.h"
#include "render/ZRenderTarget.h"
#include "render/ZShader.h"

class ZResizeListener
{
public:
    // Joins the listener list unless already in it.
    ZResizeListener();
    // Leaves the list (its first occurrence).
    virtual ~ZResizeListener();
    virtual void OnResize(i32 width, i32 height) = 0;

    // The list listeners join: the game installs its own; until it does a
    // list of the renderer's is used.
    static void SetListenerList(ZArray<ZResizeListener*>* list);
    static ZArray<ZResizeListener*>& GetListenerList();
    // Tells every listener of the list the new size.
    static void NotifyAll(i32 width, i32 height);

private:
    // The list joined at construction, left at destruction.
    ZArray<ZResizeListener*>* joinedList = nullptr;
};

class ZScreenRenderTarget : public ZResizeListener
{
public:
    // A target of the screen's size; with autoMipmaps its mip levels are
    // generated when the device can.
    ZScreenRenderTarget(ZHashedString name, bool autoMipmaps);
    ZScreenRenderTarget(f32 scaleX, f32 scaleY, ZHashedString name);
    ~ZScreenRenderTarget() override;

    // Stores the scaled size; the target is rebuilt with it when the
    // renderer next re-creates its targets.
    void OnResize(i32 width, i32 height) override;

    ZRenderTarget target;
    f32 scaleX = 1.0f;
    f32 scaleY = 1.0f;

private:
    void Init(ZHashedString name);
};

class ZScreenQuad : public ZDrawable, public ZResizeListener
{
public:
    ZScreenQuad();
    // With useUnrotatedSize the quad keeps the size before the screen
    // rotation swaps width and height.
    ZScreenQuad(f32 scaleX, f32 scaleY, bool useUnrotatedSize);

    void OnResize(i32 width, i32 height) override;
    // The texel size the quad was built for.
    i32 GetBuiltWidth() const { return builtWidth; }
    i32 GetBuiltHeight() const { return builtHeight; }

    f32 scaleX = 1.0f;
    f32 scaleY = 1.0f;
    u8 useUnrotatedSize = 0;

private:
    void Rebuild(i32 width, i32 height);
    i32 builtWidth = 0;
    i32 builtHeight = 0;
};

class ZScreenCamera : public ZCamera, public ZResizeListener
{
public:
    ZScreenCamera(f32 fieldOfViewDegrees = 75.0f, f32 aspectRatio = 16.0f / 9.0f, f32 nearPlane = 0.1f,
                  f32 farPlane = 1000.0f)
        : ZCamera(fieldOfViewDegrees, aspectRatio, nearPlane, farPlane)
    {
    }
    void OnResize(i32 width, i32 height) override;
};

class ZDepthBackdropShader : public ZShaderBase
{
public:
    ZDepthBackdropShader();
    ~ZDepthBackdropShader() override;
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
};

// A drawable that owns its quad and its shader. Each user builds its own
// geometry (positions of three floats and texture coordinates of two per
// vertex, in two streams, and 16-bit indices of a triangle list) and gives
// it its own shader; the destructor deletes the shader and releases both
// buffers.
class ZQuadDrawable : public ZDrawable
{
public:
    ZQuadDrawable() = default;
    ~ZQuadDrawable() override;
    ZQuadDrawable(const ZQuadDrawable&) = delete;
    ZQuadDrawable& operator=(const ZQuadDrawable&) = delete;

    // Replaces the geometry. False (and no geometry) when a count is out
    // of range or the device refuses a buffer (also when there is no
    // device yet, as in headless tools and tests).
    bool Build(const f32* positions, const f32* texCoords, i32 vertexCount, const u16* indices, i32 indexCount);
    // Takes the shader, deleting the one held before.
    void SetShader(ZShaderBase* newShader);

    // The depth backdrop's quad: corners (-1, 1) (1, 1) (-1, -1) (1, -1) at
    // the far plane (z = 1), texture coordinates (0, 0) (1, 0) (0, 1)
    // (1, 1), indices 0 2 1 1 2 3, with the shader of the depth-backdrop
    // factory (none without one).
    static ZQuadDrawable* CreateDepthBackdrop();
    typedef ZShaderBase* (*ShaderFactory)();
    static void SetShaderFactory(ShaderFactory factory);

private:
    ZVertexData quadVertices;
    ZIndexBuffer quadIndices;
};
