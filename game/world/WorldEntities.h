// The entities that draw the room map's tiles and make them solid, and the
// developer's CRT reference quad.
//
// WorldEntity draws the tiles whose picture is fixed (swatch cells and
// custom tiles) and owns the world's tile collision body, the
// CollisionDynamic filed as "THE_DYNAMIC_COLLISION". DynWorldEntity draws
// the animated tiles. Each keeps two meshes per layer: the current one
// ("Layer%dMesh1" at first) and the previous one ("Layer%dMesh2"), which
// still shows the area that was current before the last room change and is
// drawn through the game's second camera view. A room change swaps the
// names; the end of the transition hides the previous meshes. Layer i's
// meshes are in the render group "World Layer %d Group".
//
// The meshes and their shaders are the game display's (a layer mesh, an
// animated tile mesh and a world shader each): it installs their makers in
// WorldDisplayHooks at start-up. Without the hooks the entities make no
// meshes. WorldEntity needs the renderable, camera and collision components
// of its definition ("World.zdd"); a definition lacking one makes it skip
// the steps that need it, with one log line. Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "entity/ZEntity.h"
#include "render/ZScreen.h"
#include "render/ZShader.h"

class RoomMap;
class ZCamera;
class ZCameraComponent;
class ZCollisionComponent;
class ZRenderableComponent;
class ZSpatialComponent;

struct WorldDisplayHooks
{
    // A layer mesh of fixed tiles, empty, and an animated tile mesh.
    ZDrawable* (*makeStaticMesh)() = nullptr;
    ZDrawable* (*makeAnimatedMesh)() = nullptr;
    // A new world shader for one mesh.
    ZShaderBase* (*makeShader)() = nullptr;
    // Fills a mesh of its kind with the tiles of a layer over the rooms
    // x0 <= rx < x1, y0 <= ry < y1.
    void (*buildStatic)(ZDrawable* mesh, const RoomMap& map, i32 layer, i32 x0, i32 y0, i32 x1, i32 y1) = nullptr;
    void (*gatherAnimated)(ZDrawable* mesh, const RoomMap& map, i32 layer, i32 x0, i32 y0, i32 x1,
                           i32 y1) = nullptr;
    // Forgets the animations an animated mesh refers to.
    void (*clearAnimationLinks)(ZDrawable* mesh) = nullptr;
    // A new shader of the CRT reference pattern.
    ZShaderBase* (*makeCRTRefShader)() = nullptr;
};

WorldDisplayHooks& GetWorldDisplayHooks();

// The game's two camera views: the first shows the current area, the second
// the previous one during a room transition. The game sets them; the
// world entities' cameras take the first.
void SetWorldCameraViews(ZCamera* first, ZCamera* second);
ZCamera* GetWorldCameraView(i32 index);

// What the two world entities share.
class WorldLayerEntity : public ZEntity, public ZRenderObject
{
    Z_DECLARE_TYPE(WorldLayerEntity, ZEntity)

public:
    static constexpr i32 kLayers = 3;

    WorldLayerEntity();

    // Exchanges each layer's current and previous names; the previous
    // meshes are those now named previous. Visibility is left alone.
    void SwapLayerMeshes();
    // Hides the mesh named previous of each layer.
    void HidePreviousMeshes();
    // Each current mesh takes the flag; each previous mesh is hidden.
    void SetLayersVisible(bool visible);

    // "wvpMat": the second view's view-projection for a previous mesh,
    // the camera component's for the others. Other names go to the parent
    // (false without one).
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // The drawable under a name in the renderable's map, or null.
    ZDrawable* FindMesh(ZHashedString name) const;
    // Whether an empty list or one holding the layer.
    static bool ListHolds(const ZArray<i32>& layers, i32 layer);

    ZHashedString MeshNames[kLayers];
    ZHashedString PreviousMeshNames[kLayers];
    ZDrawable* PreviousMeshes[kLayers] = {};

protected:
    // Makes the six meshes with their shaders, groups and names.
    void CreateMeshes(bool animated);
    // Deletes the six meshes' shaders (found by their first names), then
    // the meshes.
    void DeleteMeshes();
    // Enables the current mesh of each listed layer (every layer for an
    // empty list) and fills it through the display's maker, when there is
    // one, with the room map's tiles in the given range.
    typedef void (*MeshFill)(ZDrawable* mesh, const RoomMap& map, i32 layer, i32 x0, i32 y0, i32 x1, i32 y1);
    void FillListedMeshes(MeshFill fill, const RoomMap& map, i32 x0, i32 y0, i32 x1, i32 y1,
                          const ZArray<i32>& layers);

    ZRenderableComponent* renderable = nullptr;
    ZCameraComponent* camera = nullptr;
};

class WorldEntity : public WorldLayerEntity
{
    Z_DECLARE_TYPE(WorldEntity, WorldLayerEntity)

public:
    ~WorldEntity() override;

    // Finds the renderable, camera, collision and spatial components, sets
    // the camera's view and makes the meshes.
    void OnLoaded() override;
    // Replaces the tile collision body, then rebuilds the listed layers
    // (all three for an empty list) over the rooms x0 <= rx < x1,
    // y0 <= ry < y1; a rebuilt mesh is made visible.
    void BuildLayerMeshes(const RoomMap& map, i32 x0, i32 y0, i32 x1, i32 y1, const ZArray<i32>& layers);

    ZCollisionComponent* GetCollision() const { return collision; }

private:
    ZCollisionComponent* collision = nullptr;
    ZSpatialComponent* spatial = nullptr;
};

class DynWorldEntity : public WorldLayerEntity
{
    Z_DECLARE_TYPE(DynWorldEntity, WorldLayerEntity)

public:
    // Gets or adds its renderable and camera components and makes the
    // meshes.
    DynWorldEntity();
    ~DynWorldEntity() override;

    void BuildLayerMeshes(const RoomMap& map, i32 x0, i32 y0, i32 x1, i32 y1, const ZArray<i32>& layers);
    // Every mesh forgets its animations (the room map's swatches own them).
    void ClearAnimationLinks();
};

class CRTRef : public ZEntity
{
    Z_DECLARE_TYPE(CRTRef, ZEntity)

public:
    // Gets or adds the renderable, makes the quad (hidden), adds it to
    // "Debug Background Group" when that exists and stores it as the
    // default drawable.
    CRTRef();
    ~CRTRef() override;

    // Fills the drawable with the full-frame quad (shown): corners (-1, -1),
    // (1, -1), (1, 1), (-1, 1), texture coordinates shifted by half a
    // texel of a 256 x 208 picture, bottom of the picture at the bottom;
    // gives it a new shader of the pattern (from the display's maker).
    static void CreateQuad(ZQuadDrawable* quad);
    // The quad's corners: positions (x, y, z) and texture coordinates (u, v).
    static const f32 kQuadPositions[12];
    static const f32 kQuadTexCoords[8];

    ZQuadDrawable* GetQuad() const { return quad; }

private:
    ZQuadDrawable* quad = nullptr;
};
