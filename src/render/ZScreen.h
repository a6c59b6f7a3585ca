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

// A quad at the far plane: four vertices in two streams (positions and
// texture coordinates) and six indices; its shader comes from the game's
// depth-backdrop shader factory.
class ZQuadDrawable : public ZDrawable
{
public:
    typedef ZShaderBase* (*ShaderFactory)();
    static void SetShaderFactory(ShaderFactory factory);

    ZQuadDrawable();
    ~ZQuadDrawable() override;

private:
    ZVertexData quadVertices;
    ZIndexBuffer quadIndices;
};
