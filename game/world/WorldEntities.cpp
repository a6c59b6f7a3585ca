/*
 * Keeps two drawables for each tile layer so that a room change can show the old and the new area
 * at once. CreateMeshes files both in the renderable's map under hashed names; from then on the
 * names are swapped, not the drawables, and the fill, show and hide steps reach a mesh by its
 * present name through FindMesh. Makers, shaders and fill functions come from one shared hooks
 * table, which must be set, like the camera views, before an entity makes its meshes. The CRT
 * reference quad takes its shader from the same table but is otherwise separate.
 */
#include "game/world/WorldEntities.h"

#include "components/ZRenderableComponent.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZComponentFactory.h"
#include "physics/CollisionDynamic.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZCamera.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZVertexData.h"

namespace
{
// Borrowed pointers, null until SetWorldCameraViews stores them; nothing here deletes them.
ZCamera* cameraViews[2] = {nullptr, nullptr};

// The format must hold exactly one integer conversion: "Layer%dMesh1" with layer 2 gives the hash
// of "Layer2Mesh1".
ZHashedString LayerName(const char* format, i32 layer)
{
    return ZHashedString(ZTempString::Format(format, layer));
}

void LogMissing(const char* what)
{
    ZLog::LogLine(ZTempString::Format("World entity: its definition gives no %s; the steps that need it are skipped.",
                                      what));
}
} // namespace

WorldDisplayHooks& GetWorldDisplayHooks()
{
    // Built on the first call, so the hooks can be installed without depending on the order in
    // which static objects are set up.
    static WorldDisplayHooks hooks;
    return hooks;
}

void SetWorldCameraViews(ZCamera* first, ZCamera* second)
{
    cameraViews[0] = first;
    cameraViews[1] = second;
}

ZCamera* GetWorldCameraView(i32 index)
{
    return (index == 0 || index == 1) ? cameraViews[index] : nullptr;
}

// --- WorldLayerEntity ------------------------------------------------------------

WorldLayerEntity::WorldLayerEntity()
{
    // The names are set before any mesh exists, so a lookup or swap made early finds no drawable
    // instead of using an unset name.
    for (i32 i = 0; i < kLayers; ++i)
    {
        MeshNames[i] = LayerName("Layer%dMesh1", i);
        PreviousMeshNames[i] = LayerName("Layer%dMesh2", i);
    }
}

void WorldLayerEntity::FillListedMeshes(MeshFill fill, const RoomMap& map, i32 x0, i32 y0, i32 x1, i32 y1,
                                        const ZArray<i32>& layers)
{
    for (i32 l = 0; l < kLayers; ++l)
    {
        if (!ListHolds(layers, l))
            continue;
        ZDrawable* mesh = FindMesh(MeshNames[l]);
        if (!mesh)
            continue;
        // Needed even without a fill function: after a swap the mesh now named current may be one
        // that HidePreviousMeshes had hidden.
        mesh->enabled = true;
        if (fill)
            fill(mesh, map, l, x0, y0, x1, y1);
    }
}

bool WorldLayerEntity::ListHolds(const ZArray<i32>& layers, i32 layer)
{
    // An empty list means every layer, not none; the list {0, 2} holds layers 0 and 2 and leaves
    // layer 1 as it is.
    if (layers.Count() == 0)
        return true;
    for (i32 l : layers)
        if (l == layer)
            return true;
    return false;
}

ZDrawable* WorldLayerEntity::FindMesh(ZHashedString name) const
{
    if (!renderable)
        return nullptr;
    const auto* node = renderable->GetDrawables().FindNode(name);
    return node ? node->value : nullptr;
}

void WorldLayerEntity::CreateMeshes(bool animated)
{
    // Done before the early return below, so the camera gets its view even when no meshes can be
    // made. A first view set after this point is not picked up here.
    if (camera && GetWorldCameraView(0))
        camera->SetCamera(GetWorldCameraView(0));
    const WorldDisplayHooks& hooks = GetWorldDisplayHooks();
    ZDrawable* (*make)() = animated ? hooks.makeAnimatedMesh : hooks.makeStaticMesh;
    if (!renderable || !make)
        return;
    ZRenderer* renderer = ZRenderer::GetExisting();
    for (i32 i = 0; i < kLayers; ++i)
    {
        // Without a renderer or a group of that name the meshes are still made and filed, only not
        // added to a group.
        ZRenderGroup* group = renderer ? renderer->FindGroup(LayerName("World Layer %d Group", i)) : nullptr;
        ZDrawable* meshes[2] = {make(), make()};
        for (i32 m = 0; m < 2; ++m)
        {
            ZDrawable* mesh = meshes[m];
            if (!mesh)
                continue;
            mesh->shader = hooks.makeShader ? hooks.makeShader() : nullptr;
            // As their parent, the entity is asked for the shader parameters that the meshes pass
            // on, which is how SetShaderParam gets to choose a camera for them.
            mesh->SetParent(static_cast<ZRenderObject*>(this));
            if (group)
                group->AddDrawable(mesh);
            mesh->enabled = (m == 0);
        }
        // Kept beside the names because SetShaderParam is given an owner pointer, not a name, to
        // recognise.
        PreviousMeshes[i] = meshes[1];
        MeshNames[i] = LayerName("Layer%dMesh1", i);
        PreviousMeshNames[i] = LayerName("Layer%dMesh2", i);
        if (meshes[0])
            renderable->AddDrawable(MeshNames[i], meshes[0]);
        if (meshes[1])
            renderable->AddDrawable(PreviousMeshNames[i], meshes[1]);
    }
}

void WorldLayerEntity::DeleteMeshes()
{
    if (!renderable)
        return;
    for (i32 i = 0; i < kLayers; ++i)
    {
        // The fixed formats reach both meshes of a layer whichever way SwapLayerMeshes has left
        // the names.
        for (const char* format : {"Layer%dMesh1", "Layer%dMesh2"})
        {
            if (ZDrawable* mesh = FindMesh(LayerName(format, i)))
            {
                // The shader must go before DeleteDrawables, while the mesh can still be found,
                // and the pointer is cleared so that the mesh does not keep the address of a
                // deleted shader.
                delete mesh->shader;
                mesh->shader = nullptr;
            }
        }
        PreviousMeshes[i] = nullptr;
    }
    renderable->DeleteDrawables();
}

void WorldLayerEntity::SwapLayerMeshes()
{
    // After one swap layer 0 has "Layer0Mesh2" as current and "Layer0Mesh1" as previous; a second
    // swap restores the first state. The entries in the renderable's map do not change.
    for (i32 i = 0; i < kLayers; ++i)
    {
        const ZHashedString current = MeshNames[i];
        MeshNames[i] = PreviousMeshNames[i];
        PreviousMeshNames[i] = current;
        // Must follow the exchange of names: with the old pointer, SetShaderParam would give the
        // second view to the mesh that is now current.
        PreviousMeshes[i] = FindMesh(PreviousMeshNames[i]);
    }
}

void WorldLayerEntity::HidePreviousMeshes()
{
    for (i32 i = 0; i < kLayers; ++i)
        if (ZDrawable* mesh = FindMesh(PreviousMeshNames[i]))
            mesh->enabled = false;
}

void WorldLayerEntity::SetLayersVisible(bool visible)
{
    for (i32 i = 0; i < kLayers; ++i)
    {
        if (ZDrawable* mesh = FindMesh(MeshNames[i]))
            mesh->enabled = visible;
        // Hidden whatever the flag says, so making the layers visible does not bring the old area
        // back.
        if (ZDrawable* mesh = FindMesh(PreviousMeshNames[i]))
            mesh->enabled = false;
    }
}

bool WorldLayerEntity::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kWvp("wvpMat");
    if (param->name == kWvp)
    {
        bool previous = false;
        for (ZDrawable* mesh : PreviousMeshes)
            if (mesh && static_cast<ZRenderObject*>(mesh) == owner)
                previous = true;
        ZCamera* second = GetWorldCameraView(1);
        // A previous mesh falls back to the camera component's matrix while no second view is set.
        if (previous && second)
        {
            param->SetMatrix(&second->GetViewProjection().m[0][0]);
        }
        else
        {
            ZMatrix4 m;
            ZCameraComponent::GetViewProjection(camera, m);
            param->SetMatrix(&m.m[0][0]);
        }
        return true;
    }
    return ZRenderObject::SetShaderParam(param, passName, owner);
}

// --- WorldEntity ------------------------------------------------------------------

WorldEntity::~WorldEntity()
{
    DeleteMeshes();
    if (collision)
        collision->DeletePrimitives();
}

void WorldEntity::OnLoaded()
{
    renderable = GetComponent<ZRenderableComponent>();
    camera = GetComponent<ZCameraComponent>();
    collision = GetComponent<ZCollisionComponent>();
    spatial = GetComponent<ZSpatialComponent>();
    if (!renderable)
        LogMissing("renderable component");
    if (!camera)
        LogMissing("camera component");
    if (!collision)
        LogMissing("collision component");
    // Comes after the lookups because CreateMeshes reads the renderable and camera pointers.
    CreateMeshes(false);
}

void WorldEntity::BuildLayerMeshes(const RoomMap& map, i32 x0, i32 y0, i32 x1, i32 y1, const ZArray<i32>& layers)
{
    if (collision)
    {
        static const ZHashedString kName("THE_DYNAMIC_COLLISION");
        // The old body is removed first so that one body remains after each rebuild. This happens
        // on every call, even when the list names a single layer.
        collision->DeletePrimitives();
        CollisionDynamic* body = new CollisionDynamic();
        body->SetFilter(2);
        body->SetOwner(spatial);
        // No pointer to the body is kept here; the next rebuild or the destructor removes it
        // through DeletePrimitives.
        collision->FilePrimitive(kName, body);
    }
    FillListedMeshes(GetWorldDisplayHooks().buildStatic, map, x0, y0, x1, y1, layers);
}

// --- DynWorldEntity ---------------------------------------------------------------

DynWorldEntity::DynWorldEntity()
{
    // This entity supplies its own components, so its meshes are made in the constructor and not
    // in OnLoaded.
    renderable = GetOrAddComponent<ZRenderableComponent>(this);
    camera = GetOrAddComponent<ZCameraComponent>(this);
    CreateMeshes(true);
}

DynWorldEntity::~DynWorldEntity()
{
    DeleteMeshes();
}

void DynWorldEntity::BuildLayerMeshes(const RoomMap& map, i32 x0, i32 y0, i32 x1, i32 y1,
                                      const ZArray<i32>& layers)
{
    FillListedMeshes(GetWorldDisplayHooks().gatherAnimated, map, x0, y0, x1, y1, layers);
}

void DynWorldEntity::ClearAnimationLinks()
{
    const WorldDisplayHooks& hooks = GetWorldDisplayHooks();
    if (!hooks.clearAnimationLinks)
        return;
    // Both meshes of a layer are cleared, since the previous one was filled from the map too while
    // it was current.
    for (i32 i = 0; i < kLayers; ++i)
    {
        if (ZDrawable* mesh = FindMesh(MeshNames[i]))
            hooks.clearAnimationLinks(mesh);
        if (ZDrawable* mesh = FindMesh(PreviousMeshNames[i]))
            hooks.clearAnimationLinks(mesh);
    }
}

// --- CRTRef -------------------------------------------------------------------------

CRTRef::CRTRef()
{
    ZRenderableComponent* renderable = GetOrAddComponent<ZRenderableComponent>(this);
    quad = new ZQuadDrawable();
    CreateQuad(quad);
    // Must follow CreateQuad, which enables its target.
    quad->enabled = false;
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        if (ZRenderGroup* group = renderer->FindGroup(ZHashedString("Debug Background Group")))
            group->AddDrawable(quad);
    renderable->AddDrawable(ZHashedString(), quad);
}

CRTRef::~CRTRef()
{
    // Deleting the renderable's drawables takes the quad with it, so the pointer is only cleared
    // afterwards.
    if (ZRenderableComponent* renderable = GetComponent<ZRenderableComponent>())
        renderable->DeleteDrawables();
    quad = nullptr;
}

// The play area's 256 x 208 picture, sampled at its texel centres.
const f32 CRTRef::kQuadPositions[12] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f};
// Same corner order as the positions. Half a texel is 1/512 across 256 and 1/416 down 208; corner
// (-1, -1) gets v = 1 + 1/416 and corner (1, 1) gets v = 1/416, so v grows downwards.
const f32 CRTRef::kQuadTexCoords[8] = {1.0f / 512.0f,        1.0f + 1.0f / 416.0f, 1.0f + 1.0f / 512.0f,
                                       1.0f + 1.0f / 416.0f, 1.0f + 1.0f / 512.0f, 1.0f / 416.0f,
                                       1.0f / 512.0f,        1.0f / 416.0f};

void CRTRef::CreateQuad(ZQuadDrawable* target)
{
    if (!target)
        return;
    // Two triangles sharing the diagonal from corner 0 to corner 2: lower right, then upper left.
    static const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    target->Build(kQuadPositions, kQuadTexCoords, 4, indices, 6);
    target->enabled = true;
    const WorldDisplayHooks& hooks = GetWorldDisplayHooks();
    target->SetShader(hooks.makeCRTRefShader ? hooks.makeCRTRefShader() : nullptr);
}
