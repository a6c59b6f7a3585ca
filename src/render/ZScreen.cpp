/*
 * Keeps screen-dependent objects in step with the screen size and supplies the depth backdrop's
 * quad and shader. Listeners join a shared list when constructed, and NotifyAll calls OnResize on
 * the entries of the current list: targets store a new size, quads rebuild their geometry and
 * cameras change their aspect ratio. Initial target and quad sizes come from ZRenderSettings. The
 * backdrop is created separately, with a shader from a factory that must be set beforehand.
 */
#include "render/ZScreen.h"

#include "render/ZEffect.h"
#include "render/ZRenderSettings.h"

// --- resize listeners ------------------------------------------------------------

namespace
{
ZArray<ZResizeListener*> gOwnList;
ZArray<ZResizeListener*>* gList = nullptr;
ZQuadDrawable::ShaderFactory gBackdropFactory = nullptr;
}  // namespace

// Install the list before creating listeners: those already made stay in the list they joined, and
// NotifyAll walks only the current one. Null switches back to gOwnList.
void ZResizeListener::SetListenerList(ZArray<ZResizeListener*>* list) { gList = list; }

ZArray<ZResizeListener*>& ZResizeListener::GetListenerList() { return gList ? *gList : gOwnList; }

ZResizeListener::ZResizeListener() : joinedList(&GetListenerList()) { joinedList->AddUnique(this); }

ZResizeListener::~ZResizeListener()
{
    // The list joined is searched, not the current one, which SetListenerList may have replaced
    // since. An installed list must therefore outlive the listeners in it.
    ZArray<ZResizeListener*>& list = *joinedList;
    for (u32 i = 0; i < list.Count(); ++i)
        if (list[i] == this)
        {
            list.RemoveAt(i);
            break;
        }
    if (list.Count() == 0 && &list == &gOwnList)
        gOwnList.Reset();
}

void ZResizeListener::NotifyAll(i32 width, i32 height)
{
    ZArray<ZResizeListener*>& list = GetListenerList();
    for (u32 i = 0; i < list.Count(); ++i)
        list[i]->OnResize(width, height);
}

// --- screen-sized render target ------------------------------------------------------

ZScreenRenderTarget::ZScreenRenderTarget(ZHashedString name, bool autoMipmaps)
{
    target.autoMipmaps = autoMipmaps;
    Init(name);
}

ZScreenRenderTarget::ZScreenRenderTarget(f32 x, f32 y, ZHashedString name) : scaleX(x), scaleY(y)
{
    Init(name);
}

void ZScreenRenderTarget::Init(ZHashedString name)
{
    const ZRenderSettings settings = ZRenderSettings::Get();
    // The cast drops the fraction: a 1366 wide screen at scale 0.25 gives 341.5, stored as 341.
    target.width = i32(f32(settings.screenWidth) * scaleX);
    target.height = i32(f32(settings.screenHeight) * scaleY);
    target.Create(name, false);
}

ZScreenRenderTarget::~ZScreenRenderTarget() { target.Free(false); }

void ZScreenRenderTarget::OnResize(i32 width, i32 height)
{
    target.width = i32(f32(width) * scaleX);
    target.height = i32(f32(height) * scaleY);
}

// --- screen quad ---------------------------------------------------------------------

ZScreenQuad::ZScreenQuad()
{
    const ZRenderSettings settings = ZRenderSettings::Get();
    Rebuild(settings.screenWidth, settings.screenHeight);
}

ZScreenQuad::ZScreenQuad(f32 x, f32 y, bool unrotated) : scaleX(x), scaleY(y), useUnrotatedSize(unrotated ? 1 : 0)
{
    const ZRenderSettings settings = ZRenderSettings::Get();
    Rebuild(settings.screenWidth, settings.screenHeight);
}

void ZScreenQuad::OnResize(i32 width, i32 height) { Rebuild(width, height); }

void ZScreenQuad::Rebuild(i32 width, i32 height)
{
    FreeGeometry();
    if (useUnrotatedSize)
    {
        // The passed size is replaced by the settings' unrotated one, so the settings must be up
        // to date before NotifyAll runs.
        const ZRenderSettings settings = ZRenderSettings::Get();
        width = settings.unrotatedWidth;
        height = settings.unrotatedHeight;
    }
    builtWidth = i32(f32(width) * scaleX);
    builtHeight = i32(f32(height) * scaleY);
    BuildScreenQuad(builtWidth, builtHeight);
}

// --- screen camera -------------------------------------------------------------------

void ZScreenCamera::OnResize(i32 width, i32 height)
{
    // A height of 0 leaves the aspect ratio as it was instead of dividing by zero; 1920 by 1080
    // gives about 1.778.
    if (height != 0)
        SetAspectRatio(f32(width) / f32(height));
    MarkDirty();
}

// --- depth backdrop --------------------------------------------------------------------

ZDepthBackdropShader::ZDepthBackdropShader()
{
    ZEffect* effect = ZShaderMgr::StaticAcquireEffect("__ZOLT_Depth_Backdrop.fxo", ZHashedString("__Depth_Backdrop Shader"));
    if (effect)
        defaultTechnique = effect->FindTechnique(ZHashedString("BackdropTech"));
}

ZDepthBackdropShader::~ZDepthBackdropShader()
{
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(ZHashedString("__Depth_Backdrop Shader"));
}

bool ZDepthBackdropShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kBackdropColor("BackdropColor");
    if (param->name == kBackdropColor)
    {
        param->SetVector(0.5f, 0.5f, 0.5f, 0.5f);
        return true;
    }
    return ZShaderBase::SetShaderParam(param, passName, owner);
}

void ZQuadDrawable::SetShaderFactory(ShaderFactory factory) { gBackdropFactory = factory; }

bool ZQuadDrawable::Build(const f32* positions, const f32* texCoords, i32 vertexCount, const u16* indices,
                          i32 indexCount)
{
    // The pointers are cleared first and set again only after both buffers exist, so a failed
    // build leaves a drawable that Render skips.
    vertexData = nullptr;
    indexBuffer = nullptr;
    quadVertices.Release();
    quadIndices.Release();
    if (!positions || !texCoords || !indices || vertexCount <= 0 || indexCount <= 0)
        return false;
    ZStreamDesc streams[2];
    streams[0].data = positions;
    streams[0].stride = 12;
    streams[0].usageHint = kStreamPosition;
    streams[1].data = texCoords;
    streams[1].stride = 8;
    streams[1].usageHint = kStreamTexCoord0;
    if (!quadVertices.Create(streams, 2, vertexCount) || !quadIndices.Create(indexCount, indices))
    {
        quadVertices.Release();
        quadIndices.Release();
        return false;
    }
    vertexData = &quadVertices;
    indexBuffer = &quadIndices;
    return true;
}

void ZQuadDrawable::SetShader(ZShaderBase* newShader)
{
    // Setting the held shader again must not delete it. Since the quad deletes its shader, the
    // shader has to come from new and not be shared with another quad.
    if (newShader == shader)
        return;
    delete shader;
    shader = newShader;
}

ZQuadDrawable* ZQuadDrawable::CreateDepthBackdrop()
{
    static const f32 kPositions[12] = {-1, 1, 1, 1, 1, 1, -1, -1, 1, 1, -1, 1};
    static const f32 kTexCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // Both triangles turn counter-clockwise seen with y up, and share the diagonal from corner 1
    // to corner 2.
    static const u16 kIndices[6] = {0, 2, 1, 1, 2, 3};
    ZQuadDrawable* quad = new ZQuadDrawable();
    // The result is not checked: on failure the caller still gets a quad, which draws nothing. The
    // caller owns it.
    quad->Build(kPositions, kTexCoords, 4, kIndices, 6);
    quad->SetShader(gBackdropFactory ? gBackdropFactory() : nullptr);
    return quad;
}

ZQuadDrawable::~ZQuadDrawable()
{
    // The shader was made for this quad alone.
    delete shader;
    shader = nullptr;
    // These point at members that are destroyed before the base destructor runs.
    vertexData = nullptr;
    indexBuffer = nullptr;
}
