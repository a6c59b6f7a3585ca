/*
 * Implements the parent chain, drawing and reference counting behind render objects. A drawable
 * binds its geometry and issues the draw call for its primitive type; a shader picks the technique
 * for a pass and answers effect parameters. A parameter no class answers climbs from parent to
 * parent until an object returns true or the chain ends with false. Instances and parameter blocks
 * count themselves on the shared object they stand for, and the last one to go triggers its
 * cleanup hook.
 */
#include "render/ZShader.h"

#include "core/ZLog.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZEffect.h"
#include "render/ZRenderSettings.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"

// --- ZRenderObject -------------------------------------------------------------

bool ZRenderObject::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    return parent ? parent->SetShaderParam(param, passName, owner) : false;
}

bool ZRenderObject::SetParent(ZRenderObject* newParent)
{
    if (!newParent)
    {
        parent = nullptr;
        return true;
    }
    u32 length = 0;
    // The walk catches cycles, which would make SetShaderParam recurse without end. The limit
    // counts the new parent and its ancestors: a chain of 10 is accepted, an 11th object makes it
    // fail. On refusal the old parent stays.
    for (ZRenderObject* o = newParent; o; o = o->parent)
    {
        if (o == this || ++length > 10)
            return false;
    }
    parent = newParent;
    return true;
}

// --- ZDrawable -----------------------------------------------------------------

ZDrawable::~ZDrawable()
{
    // Leaves the groups before the geometry goes, so none keeps a pointer to a dead drawable. The
    // renderer may already be gone.
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        renderer->RemoveFromAllGroups(this);
    FreeGeometry();
}

bool ZDrawable::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    return ZRenderObject::SetShaderParam(param, passName, owner);
}

void ZDrawable::Render(ZRenderer* renderer, ZRenderObject* renderInstance)
{
    (void)renderInstance;
    if (!vertexData || !renderer)
        return;
    renderer->SetVertexData(vertexData);
    if (indexBuffer && indexBuffer->GetIndexCount() > 0)
        renderer->SetIndexBuffer(indexBuffer);
    switch (primitiveType)
    {
    case kTriangleList:
        if (renderer->GetBoundIndexCount() > 0)
            renderer->DrawIndexedTriangles();
        break;
    case kLineList: renderer->DrawLines(); break;
    case kPointList:
        if (ZGraphicsDevice* device = renderer->GetDevice())
            device->Draw(ZGfxPrimitive::PointList, 0, renderer->GetBoundVertexCount());
        break;
    default:
        if (ZLog::IsLoggingEnabled())
            ZLog::LogLine("Dev Error: Unknown render primitive type.");
        break;
    }
}

void ZDrawable::FreeGeometry()
{
    // Geometry not owned, such as the member buffers ZQuadDrawable and ZTextDrawable point to,
    // must not be deleted; the pointers are then left in place.
    if (!ownsGeometry)
        return;
    delete vertexData;
    delete indexBuffer;
    vertexData = nullptr;
    indexBuffer = nullptr;
    ownsGeometry = false;
}

// Both objects must come from new, as FreeGeometry deletes them later, and must differ from those
// owned so far, which are deleted first.
void ZDrawable::AdoptGeometry(ZVertexData* vertices, ZIndexBuffer* indices)
{
    FreeGeometry();
    vertexData = vertices;
    indexBuffer = indices;
    ownsGeometry = true;
}

bool ZDrawable::BuildScreenQuad(i32 width, i32 height)
{
    // Borrowed geometry is refused: replacing the pointers would cut a derived class off from its
    // own buffers.
    if (vertexData && !ownsGeometry)
        return false;
    FreeGeometry();
    vertexData = new ZVertexData();
    indexBuffer = new ZIndexBuffer();
    ownsGeometry = true;
    primitiveType = kTriangleList;
    return ZBuildScreenQuad(*vertexData, *indexBuffer, width, height);
}

// --- ZShaderBase ---------------------------------------------------------------

bool ZShaderBase::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    return ZRenderObject::SetShaderParam(param, passName, owner);
}

ZEffectTechnique* ZShaderBase::GetTechniqueForPass(ZHashedString passName)
{
    // An entry holding null is returned as null; the default serves only passes with no entry.
    if (ZMapNode<ZHashedString, ZEffectTechnique*>* node = passTechniques.FindNode(passName))
        return node->value;
    return defaultTechnique;
}

void ZShaderBase::ResetParams()
{
    if (defaultTechnique && defaultTechnique->effect)
        defaultTechnique->effect->ResetParams();
    for (auto it = passTechniques.Begin(); it.IsValid(); it.Next())
        if (it.Value() && it.Value()->effect)
            it.Value()->effect->ResetParams();
}

// --- ZShader -------------------------------------------------------------------

ZShader::ZShader(const char* file, ZHashedString id, ZHashedString technique)
    : effectFile(file), effectId(id), techniqueName(technique)
{
}

ZShader::~ZShader()
{
    // Without AcquireResources there is nothing to give back. The ids and file names must stay
    // unchanged after it, since they decide here what is released.
    if (!acquired)
        return;
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(effectId);
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
    {
        if (!elementTexture.fileName.IsEmpty())
            textures->ReleaseTexture(elementTexture.id);
        if (!modulationTexture.fileName.IsEmpty())
            textures->ReleaseTexture(modulationTexture.id);
    }
}

void ZShader::AcquireResources()
{
    // Call this once per object: each call acquires again, while the destructor releases once.
    acquired = true;
    ZEffect* effect =
        ZShaderMgr::StaticAcquireEffect(effectFile.IsEmpty() ? nullptr : effectFile.GetText(), effectId);
    if (effect)
        if (ZEffectTechnique* technique = effect->FindTechnique(techniqueName))
            defaultTechnique = technique;
    if (!elementTexture.fileName.IsEmpty())
        ZTextureMgr::StaticAcquireTexture(elementTexture.fileName.GetText(), elementTexture.id);
    if (!modulationTexture.fileName.IsEmpty())
        ZTextureMgr::StaticAcquireTexture(modulationTexture.fileName.GetText(), modulationTexture.id);
}

bool ZShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    // The last two equal 1 over half the screen size: at 1280 wide, 2 / 1280 = 0.0015625. They are
    // computed from the settings at each request, so a resize needs no update here.
    static const ZHashedString kElemTex("elemTex"), kModTex("modTex"), kModColor("modColor"),
        kXOffset("xOffset"), kYOffset("yOffset"), kInvHalfW("invHalfScreenWidth"),
        kInvHalfH("invHalfScreenHeight");
    const ZHashedString n = param->name;
    if (n == kElemTex)
        param->SetTexture(elementTexture.id);
    else if (n == kModTex)
        param->SetTexture(modulationTexture.id);
    else if (n == kModColor)
        param->SetVector(1.0f, 1.0f, 1.0f, 1.0f);
    else if (n == kXOffset || n == kYOffset)
        param->SetFloat(0.0f);
    else if (n == kInvHalfW)
        param->SetFloat(2.0f / f32(ZRenderSettings::Get().screenWidth));
    else if (n == kInvHalfH)
        param->SetFloat(2.0f / f32(ZRenderSettings::Get().screenHeight));
    else
        return ZShaderBase::SetShaderParam(param, passName, owner);
    return true;
}

// --- ZRenderObjectRef ----------------------------------------------------------

ZRenderObjectRef::ZRenderObjectRef(ZDrawable* shared) : sharedDrawable(shared)
{
    if (shared)
    {
        // The hook runs before the count rises, so it sees 0 instances.
        if (shared->instanceCount == 0)
            shared->OnFirstInstance();
        ++shared->instanceCount;
    }
}

ZRenderObjectRef::~ZRenderObjectRef()
{
    // The shared drawable must outlive its references, whose destructors still write its count.
    if (sharedDrawable && --sharedDrawable->instanceCount == 0)
        sharedDrawable->OnLastInstance();
}

ZShaderBase* ZRenderObjectRef::GetShader()
{
    if (shader)
        return shader;
    return sharedDrawable ? sharedDrawable->GetShader() : nullptr;
}

// --- ZShaderParamBlock ---------------------------------------------------------

ZShaderParamBlock::ZShaderParamBlock(ZSharedShader* shared) : sharedShader(shared)
{
    if (shared)
        ++shared->refCount;
}

ZShaderParamBlock::~ZShaderParamBlock()
{
    // refCount starts at 0 and each block adds one, so the last block's Reserved7 call deletes the
    // shared shader even if its creator still holds a pointer; it must come from new.
    if (sharedShader && --sharedShader->refCount <= 0)
        sharedShader->Reserved7();
}

ZEffectTechnique* ZShaderParamBlock::GetTechniqueForPass(ZHashedString passName)
{
    return sharedShader ? sharedShader->GetTechniqueForPass(passName) : nullptr;
}

void ZShaderParamBlock::ResetParams()
{
    if (sharedShader)
        sharedShader->ResetParams();
}
