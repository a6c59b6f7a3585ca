/*
 * Draws one view by walking a list of passes: a pass binds its targets, clears, sets the viewport
 * and draws its groups, then may stretch its first target into a copy target. The pass renderer is
 * installed in the renderer as a callback and carries one RunState through the walk, so that
 * targets, effects and techniques are left alone while they stay the same. Groups are sorted to
 * bring drawables with equal state together. The file-level arrays own the passes, lists and
 * groups that the renderer's lookup methods return, until DeletePassesAndGroups frees them.
 */
#include "render/ZRenderPass.h"

#include <cstdint>

#include "core/ZSort.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZEffect.h"
#include "render/ZHmd.h"
#include "render/ZRenderTarget.h"
#include "render/ZRenderer.h"
#include "render/ZShader.h"
#include "render/ZVertexData.h"

namespace
{
ZArray<ZRenderPass*> gPasses;
ZArray<ZPassList*> gPassLists;
ZArray<ZRenderGroup*> gGroups;

// The stretch copy of a pass's first target into its copy target.
ZGfxProgram* gCopyProgram = nullptr;
// Created together with gCopyIndices, so a test of the quad stands for both.
ZVertexData* gCopyQuad = nullptr;
ZIndexBuffer* gCopyIndices = nullptr;

const char* kCopyVS =
    "layout(location = Z_LOC_POSITION) in vec3 pos;\n"
    "layout(location = Z_LOC_TEXCOORD0) in vec2 uv;\n"
    "out vec2 vuv;\n"
    "void main() { gl_Position = vec4(pos, 1.0); vuv = uv; }\n";
const char* kCopyFS =
    "uniform sampler2D source;\n"
    "in vec2 vuv; out vec4 colour;\n"
    "void main() { colour = texture(source, vuv); }\n";

// Releasing the program needs a device; without one the pointer is just dropped. The pointers go
// back to null so that a later StretchCopy builds them again.
void FreeCopyResources()
{
    if (gCopyProgram)
        if (ZGraphicsDevice* device = ZGraphicsDevice::GetExisting())
            device->ReleaseProgram(gCopyProgram);
    gCopyProgram = nullptr;
    delete gCopyQuad;
    delete gCopyIndices;
    gCopyQuad = nullptr;
    gCopyIndices = nullptr;
}

// Draws the source over the whole destination, scaling if the sizes differ. A texture cannot be
// sampled while it is drawn into, so a copy onto itself is refused. Colour targets and viewport
// are put back at the end; depth, blend, cull and write-mask settings stay as set here.
void StretchCopy(ZRenderer* renderer, ZGfxTexture* source, ZRenderTarget* destination)
{
    ZGraphicsDevice* device = renderer->GetDevice();
    if (!device || !source || !destination || !destination->texture || source == destination->texture)
        return;
    if (!gCopyProgram)
    {
        ZString log;
        gCopyProgram = device->CreateProgram(kCopyVS, kCopyFS, &log);
        if (!gCopyProgram)
            return;
    }
    if (!gCopyQuad)
    {
        gCopyQuad = new ZVertexData();
        gCopyIndices = new ZIndexBuffer();
        // Whole texels are sampled with linear filtering: no half-texel
        // shift for the copy.
        ZBuildScreenQuad(*gCopyQuad, *gCopyIndices, 0, 0);
    }
    // RunState still describes the bindings from before the copy, so they are saved here and must
    // be restored exactly, or the next pass would skip a binding it needs.
    ZGfxTexture* previous = device->GetColorTarget(0);
    const ZGfxRect previousViewport = device->GetViewport();
    ZGfxTexture* previousOthers[3] = {device->GetColorTarget(1), device->GetColorTarget(2), device->GetColorTarget(3)};
    // The other slots are emptied so that the copy writes into the destination alone.
    for (u32 i = 1; i < 4; ++i)
        device->SetColorTarget(i, nullptr);
    device->SetColorTarget(0, destination->texture);
    device->SetViewport({0, 0, destination->width, destination->height});
    device->SetDepthTest(false);
    device->SetDepthWrite(false);
    device->SetBlendEnable(false);
    device->SetCullMode(ZGfxCull::None);
    device->SetColorWriteMask(15);
    device->UseProgram(gCopyProgram);
    // A sampler uniform holds a texture unit number, which must match the unit used by SetTexture
    // and SetSamplerState below.
    const i32 unit = 0;
    device->SetUniformInts(ZGraphicsDevice::GetUniformLocation(gCopyProgram, "source"), &unit, 1);
    device->SetTexture(0, source);
    ZGfxSamplerState linear;
    linear.minFilter = linear.magFilter = ZGfxFilter::Linear;
    linear.addressU = linear.addressV = ZGfxAddress::Clamp;
    device->SetSamplerState(0, linear);
    renderer->SetVertexData(gCopyQuad);
    renderer->SetIndexBuffer(gCopyIndices);
    renderer->DrawIndexedTriangles();
    // The source is often a target that a later pass draws into, so it must not stay bound for
    // sampling.
    device->SetTexture(0, nullptr);
    device->SetColorTarget(0, previous);
    for (u32 i = 1; i < 4; ++i)
        device->SetColorTarget(i, previousOthers[i - 1]);
    device->SetViewport(previousViewport);
}

// State pointers in the order in which DrawGroup switches them, from effect down to render
// instance. The values are addresses: they bring equal state together, but the order between
// different states is arbitrary.
struct SortKey
{
    uintptr_t fields[6];
};

// A drawable without a technique has zero in the first two fields, so these sort to the front and
// form one run that DrawGroup skips.
SortKey KeyOf(ZDrawable* d, ZHashedString passName)
{
    SortKey key = {};
    ZShaderBase* shader = d->GetShader();
    ZEffectTechnique* technique = shader ? shader->GetTechniqueForPass(passName) : nullptr;
    key.fields[0] = reinterpret_cast<uintptr_t>(technique ? technique->effect : nullptr);
    key.fields[1] = reinterpret_cast<uintptr_t>(technique);
    key.fields[2] = reinterpret_cast<uintptr_t>(shader ? shader->GetMaterial() : nullptr);
    key.fields[3] = reinterpret_cast<uintptr_t>(shader ? shader->GetMaterialInstance() : nullptr);
    key.fields[4] = reinterpret_cast<uintptr_t>(d->GetRenderable());
    key.fields[5] = reinterpret_cast<uintptr_t>(d->GetRenderInstance());
    return key;
}

// The context points to the pass name, because a drawable can have another technique in another
// pass. The first differing field decides: with equal effects and techniques, the material
// pointers are compared next.
i32 CompareDrawables(ZDrawable* const* a, ZDrawable* const* b, void* context)
{
    const ZHashedString passName = *static_cast<const ZHashedString*>(context);
    const SortKey ka = KeyOf(*a, passName);
    const SortKey kb = KeyOf(*b, passName);
    for (u32 i = 0; i < 6; ++i)
        if (ka.fields[i] != kb.fields[i])
            return ka.fields[i] < kb.fields[i] ? -1 : 1;
    return 0;
}

ZEffectTechnique* TechniqueOf(ZDrawable* d, ZHashedString passName)
{
    ZShaderBase* shader = d->GetShader();
    return shader ? shader->GetTechniqueForPass(passName) : nullptr;
}

// What is currently bound and open, kept across the groups and passes of one view and started
// afresh for the next. It must follow the real device state, since a matching entry means the call
// is skipped.
struct RunState
{
    // Empty means that the default render target is bound.
    ZArray<ZRenderTarget*> targets;
    // Reveals a default target replaced between two passes that both have no targets of their own,
    // where comparing the target lists shows no difference.
    ZRenderTarget* defaultAtBinding = nullptr;
    // Fractions as the pass gives them, not pixels, so a change of target size has to force a new
    // viewport separately.
    f32 viewport[6] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    ZEffect* lastEffect = nullptr;
    i32 openTechnique = 0;
    ZEffectTechnique* openRecord = nullptr;
    ZRenderObject* lastMaterial = nullptr;
    ZDrawable* lastRenderable = nullptr;
};

// End goes to the current effect, so this must run before SetCurrentEffect switches to another
// one.
void EndOpenTechnique(RunState& state)
{
    if (state.openTechnique)
        if (ZFxEffect* current = ZShaderMgr::GetCurrentEffect())
            ZShaderMgr::lastResult = current->End();
    state.openTechnique = 0;
    state.openRecord = nullptr;
    ZShaderMgr::openPassCount = 0;
}

// Run before targets change, so that a texture about to be drawn into is no longer bound to one of
// these units.
void UnbindTextures(ZGraphicsDevice* device)
{
    for (u32 unit = 0; unit < 15; ++unit)
        device->SetTexture(unit, nullptr);
}

void BindDefault(ZRenderer* renderer)
{
    renderer->SetRenderTarget(0, renderer->GetDefaultRenderTarget());
}

// A missing instance, or one that is not a drawable and so has no enabled flag, counts as enabled.
bool IsInstanceEnabled(ZRenderObject* instance)
{
    if (!instance)
        return true;
    ZDrawable* drawable = dynamic_cast<ZDrawable*>(instance);
    return !drawable || drawable->enabled;
}

// Calls the object for every parameter of the list; true when a call was
// made.
bool SetParams(ZEffectParamList& list, ZRenderObject* object, ZHashedString passName)
{
    if (!object)
        return false;
    bool called = false;
    for (u32 i = 0; i < list.params.Count(); ++i)
    {
        object->SetShaderParam(list.params[i], passName, object);
        called = true;
    }
    return called;
}

// Sorts the group's own array in place, cuts it into runs sharing one technique, and draws each
// run once per effect pass. The technique is left open on return, so the next group or pass can
// carry on with it; ZRenderPasses ends the last one.
void DrawGroup(ZRenderer* renderer, ZRenderGroup* group, ZHashedString passName, RunState& state)
{
    ZArray<ZDrawable*>& drawables = group->drawables;
    const u32 count = drawables.Count();
    if (count > 1)
        ZQuickSort<ZDrawable*>(drawables.Data(), count, &CompareDrawables, &passName);
    u32 i = 0;
    while (i < count)
    {
        ZEffectTechnique* record = TechniqueOf(drawables[i], passName);
        // Finds the end of the run, exclusive. Techniques T1, T1, T2 give the run 0 to 2, then 2
        // to 3.
        u32 end = i + 1;
        while (end < count && TechniqueOf(drawables[end], passName) == record)
            ++end;
        ZEffect* effect = record ? record->effect : nullptr;
        ZFxEffect* effectInterface = effect ? effect->effectInterface : nullptr;
        if (!effectInterface || !record->handle)
        {
            // No technique: such a drawable cannot be drawn.
            i = end;
            continue;
        }
        if (effect != state.lastEffect)
        {
            // The old effect must get its End while it is still current. This also zeroes
            // openTechnique, so the technique block below is sure to run for the new effect.
            EndOpenTechnique(state);
            ZShaderMgr::SetCurrentEffect(effectInterface);
            state.lastEffect = effect;
            state.lastMaterial = nullptr;
            // A new effect has its own renderable parameters: the renderable
            // drawn last must set them again.
            state.lastRenderable = nullptr;
        }
        // With the same handle still open, Begin is not repeated and openPassCount keeps the count
        // from the earlier Begin.
        if (record->handle != state.openTechnique)
        {
            EndOpenTechnique(state);
            effectInterface->SetTechnique(record->handle);
            u32 passes = 0;
            ZShaderMgr::lastResult = effectInterface->Begin(&passes);
            ZShaderMgr::openPassCount = passes;
            state.openTechnique = record->handle;
            state.openRecord = record;
        }
        ZEffectParamList& materialList = effect->GetScopeList(ZEffectScopeSet::kMaterial);
        ZEffectParamList& materialInstanceList = effect->GetScopeList(ZEffectScopeSet::kMaterialInstance);
        ZEffectParamList& renderableList = effect->GetScopeList(ZEffectScopeSet::kRenderable);
        ZEffectParamList& instanceList = effect->GetScopeList(ZEffectScopeSet::kRenderInstance);
        for (u32 p = 0; p < ZShaderMgr::openPassCount; ++p)
        {
            ZShaderMgr::lastResult = effectInterface->BeginPass(p);
            // The whole run is drawn inside one effect pass before the next begins: drawables A
            // and B with two passes draw as A0, B0, A1, B1.
            for (u32 k = i; k < end; ++k)
            {
                ZDrawable* drawable = drawables[k];
                ZDrawable* renderable = drawable->GetRenderable();
                ZRenderObject* instance = drawable->GetRenderInstance();
                // Skipped before the last material and renderable are recorded, so a disabled
                // drawable never passes for one whose parameters were set.
                if (!drawable->enabled || !renderable || !renderable->enabled || !IsInstanceEnabled(instance))
                    continue;
                // Not null here: the run has a technique, and TechniqueOf finds one only through a
                // shader.
                ZShaderBase* shader = drawable->GetShader();
                ZRenderObject* material = shader->GetMaterial();
                ZRenderObject* materialInstance = shader->GetMaterialInstance();
                bool called = false;
                if (material != state.lastMaterial)
                {
                    state.lastMaterial = material;
                    called |= SetParams(materialList, material, passName);
                }
                // Set for each drawable without a comparison; the material stands in when there is
                // no material instance, as the renderable does below for a missing render
                // instance.
                called |= SetParams(materialInstanceList, materialInstance ? materialInstance : material, passName);
                if (renderable != state.lastRenderable)
                {
                    state.lastRenderable = renderable;
                    called |= SetParams(renderableList, renderable, passName);
                }
                called |= SetParams(instanceList, instance ? instance : renderable, passName);
                // Parameters were changed after BeginPass, so they are committed before the draw;
                // if no parameter was set there is nothing to commit.
                if (called)
                    ZShaderMgr::lastResult = effectInterface->CommitChanges();
                renderable->Render(renderer, instance);
            }
            ZShaderMgr::lastResult = effectInterface->EndPass();
        }
        i = end;
    }
}
}  // namespace

// --- renderer's pass, list and group arrays -----------------------------------------

ZRenderPass* ZRenderer::FindPass(ZHashedString name)
{
    for (ZRenderPass* pass : gPasses)
        if (pass->name == name)
            return pass;
    return nullptr;
}

ZPassList* ZRenderer::FindPassList(ZHashedString name)
{
    for (ZPassList* list : gPassLists)
        if (list->name == name)
            return list;
    return nullptr;
}

ZRenderGroup* ZRenderer::FindGroup(ZHashedString name)
{
    for (ZRenderGroup* group : gGroups)
        if (group->name == name)
            return group;
    return nullptr;
}

// The array holds pointers, so a returned group keeps its address when more are added.
ZRenderGroup* ZRenderer::GetOrCreateGroup(ZHashedString name)
{
    if (ZRenderGroup* group = FindGroup(name))
        return group;
    ZRenderGroup* group = new ZRenderGroup(name);
    gGroups.Add(group);
    return group;
}

namespace
{
// One removal is enough for drawables added through AddDrawable, which refuses duplicates.
void RemoveFirst(ZArray<ZDrawable*>& drawables, ZDrawable* drawable)
{
    for (u32 i = 0; i < drawables.Count(); ++i)
        if (drawables[i] == drawable)
        {
            drawables.RemoveAt(i);
            return;
        }
}
}  // namespace

void ZRenderer::RemoveFromGroup(ZHashedString groupName, ZDrawable* drawable)
{
    if (ZRenderGroup* group = FindGroup(groupName))
        RemoveFirst(group->drawables, drawable);
}

// Groups hold plain pointers, so a drawable must be taken out before it is deleted, or DrawGroup
// would follow a dead pointer.
void ZRenderer::RemoveFromAllGroups(ZDrawable* drawable)
{
    for (ZRenderGroup* group : gGroups)
        RemoveFirst(group->drawables, drawable);
}

ZArray<ZRenderPass*>& ZRenderer::GetPasses() { return gPasses; }
ZArray<ZPassList*>& ZRenderer::GetPassLists() { return gPassLists; }
ZArray<ZRenderGroup*>& ZRenderer::GetGroups() { return gGroups; }

// Deleting a list frees the list alone; its passes are freed through gPasses. The arrays are
// emptied, so a second call finds nothing to delete.
void ZRenderer::DeletePassesAndGroups()
{
    for (ZRenderPass* pass : gPasses)
        delete pass;
    gPasses.Reset();
    for (ZPassList* list : gPassLists)
        delete list;
    gPassLists.Reset();
    for (ZRenderGroup* group : gGroups)
        delete group;
    gGroups.Reset();
    FreeCopyResources();
}

// --- the pass renderer -------------------------------------------------------------

void ZRenderPasses(ZRenderer* renderer, ZHashedString passListName)
{
    ZGraphicsDevice* device = renderer ? renderer->GetDevice() : nullptr;
    if (!device)
        return;
    // A name that matches no list falls back to all registered passes, in array order.
    ZArray<ZRenderPass*>* selected = &gPasses;
    if (passListName != ZHashedString(""))
        if (ZPassList* list = renderer->FindPassList(passListName))
            selected = &list->passes;

    // Counts views drawn and skips 0, which is set after the walk to mean that no view is being
    // drawn. After 4294967295 the counter wraps to 0 and moves on to 1.
    static u32 frameNumber = 0;
    if (++frameNumber == 0)
        ++frameNumber;
    renderer->SetDrawingFrame(frameNumber);

    RunState state;
    // Makes the device agree with the fresh RunState, whose empty target list stands for the
    // default target.
    BindDefault(renderer);
    state.defaultAtBinding = renderer->GetDefaultRenderTarget();

    f32 eyeX = 0.0f, eyeWidth = 1.0f;
    if (ZHmd* hmd = ZHmd::GetExisting())
        if (hmd->IsActive())
        {
            eyeX = hmd->viewportXFraction;
            eyeWidth = hmd->viewportWidthFraction;
        }

    for (u32 index = 0; index < selected->Count(); ++index)
    {
        ZRenderPass* pass = (*selected)[index];
        // A setter pass only replaces the default target, and its copy target is ignored. The new
        // default is bound at once if the default is in use. defaultAtBinding is not updated, so
        // the next drawing pass without targets still sees the change and clears.
        if (pass->renderTargetSetter)
        {
            renderer->SetDefaultRenderTarget(pass->setterTarget);
            if (state.targets.Count() == 0)
            {
                UnbindTextures(device);
                BindDefault(renderer);
                if (pass->targets.Count() == 0)
                    device->SetDepthStencil(renderer->GetDefaultDepthStencil());
            }
            continue;
        }
        // A disabled or skipped pass leaves RunState alone, so the next pass is compared with the
        // last one that really bound its targets.
        if (pass->enabled && !pass->skipDraw)
        {
            bool changed = pass->targets.Count() != state.targets.Count();
            for (u32 i = 0; !changed && i < pass->targets.Count(); ++i)
                changed = pass->targets[i] != state.targets[i];
            if (!changed && pass->targets.Count() == 0)
                changed = renderer->GetDefaultRenderTarget() != state.defaultAtBinding;
            if (changed)
            {
                UnbindTextures(device);
                const u32 passCount = pass->targets.Count();
                const u32 currentCount = state.targets.Count();
                // Covers the slots of both passes, so leftovers are emptied: going from three
                // targets to one visits three slots and sets the last two to null. When both lists
                // are empty, one slot is still visited to bind the new default.
                u32 upTo = passCount > currentCount ? passCount : currentCount;
                if (upTo == 0)
                    upTo = 1;
                for (u32 i = 0; i < upTo; ++i)
                {
                    if (i < passCount && i < currentCount && pass->targets[i] == state.targets[i])
                        continue;
                    if (i < passCount)
                        renderer->SetRenderTarget(i, pass->targets[i]);
                    else if (i == 0)
                        BindDefault(renderer);
                    else
                        device->SetColorTarget(i, nullptr);
                }
                if (passCount == 0)
                    device->SetDepthStencil(renderer->GetDefaultDepthStencil());
            }
            // A pass that shares its predecessor's targets draws on top of them without clearing,
            // unless it is first in the list or has alwaysClear set.
            if (changed || index == 0 || pass->alwaysClear)
            {
                if (pass->clearColor || pass->clearDepthStencil)
                    renderer->Clear(pass->clearColor, pass->clearDepthStencil, pass->clearColorValue, pass->clearZ);
            }
            state.targets.Assign(pass->targets);
            state.defaultAtBinding = renderer->GetDefaultRenderTarget();

            // The pixel rectangle depends on the target's size, so new targets need it computed
            // again even when the fractions are equal.
            bool viewportChanged = changed;
            for (u32 k = 0; !viewportChanged && k < 6; ++k)
            {
                // The tolerance is far below a pixel: on a width of 1920 it is about 0.02.
                const f32 d = pass->viewport[k] - state.viewport[k];
                viewportChanged = d > 0.00001f || d < -0.00001f;
            }
            if (viewportChanged)
            {
                const f32 w = f32(renderer->GetCurrentTargetWidth());
                const f32 h = f32(renderer->GetCurrentTargetHeight());
                ZGfxRect rect;
                // Adding 0.5 before the cut to an integer rounds to the nearest pixel. With a
                // width of 1920, an eye at 0.5 with width 0.5 and a full pass viewport, x and
                // width both become 960.
                rect.x = i32((eyeX + pass->viewport[0]) * w + 0.5f);
                rect.y = i32(pass->viewport[1] * h + 0.5f);
                rect.width = i32(eyeWidth * pass->viewport[2] * w + 0.5f);
                rect.height = i32(pass->viewport[3] * h + 0.5f);
                device->SetViewport(rect, pass->viewport[4], pass->viewport[5]);
                for (u32 k = 0; k < 6; ++k)
                    state.viewport[k] = pass->viewport[k];
            }

            for (ZRenderGroup* group : pass->groups)
                if (group->enabled)
                    DrawGroup(renderer, group, pass->name, state);
        }
        // Outside the enabled test, so a disabled or skipped pass still makes its copy. Without a
        // first target the source is the back buffer.
        if (pass->copyTarget)
        {
            ZGfxTexture* source = pass->targets.Count() && pass->targets[0] ? pass->targets[0]->texture
                                                                           : renderer->GetBackBuffer();
            StretchCopy(renderer, source, pass->copyTarget);
        }
    }
    // The last technique was left open by DrawGroup and has to be ended before the view is
    // finished.
    EndOpenTechnique(state);
    renderer->SetDrawingFrame(0);
}

void ZInstallPassRenderer() { ZRenderer::SetPassRenderer(&ZRenderPasses); }
