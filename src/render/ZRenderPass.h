// Render passes, render groups and pass lists, and the pass renderer that
// draws one view of a frame through them. The renderer's arrays own the
// records (ZRenderer::FindPass, GetOrCreateGroup, ...).
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZTypes.h"

class ZRenderTarget;
class ZDrawable;
class ZRenderGroup;
class ZRenderer;

class ZRenderPass
{
public:
    explicit ZRenderPass(ZHashedString name) : name(name) {}

    ZArray<ZRenderTarget*> targets;
    bool clearColor = false;
    bool clearDepthStencil = true;
    u32 clearColorValue = 0;
    f32 clearZ = 1.0f;
    bool alwaysClear = false;
    ZRenderTarget* copyTarget = nullptr;
    bool renderTargetSetter = false;
    ZRenderTarget* setterTarget = nullptr;
    bool enabled = true;
    // Set while the pass's result would be its input unchanged (the engine's
    // final pass at the neutral display settings), or while the pass after
    // it reads its input directly: it stays in the list and keeps its place,
    // but neither binds, clears nor draws.
    bool skipDraw = false;
    // x, y, width, height (fractions of the surface at index 0), min z, max z.
    f32 viewport[6] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    ZArray<ZRenderGroup*> groups;
    ZHashedString name;

    void AddGroup(ZRenderGroup* group) { groups.AddUnique(group); }
};

class ZRenderGroup
{
public:
    explicit ZRenderGroup(ZHashedString name) : name(name) {}

    void AddDrawable(ZDrawable* drawable) { drawables.AddUnique(drawable); }

    bool enabled = true;
    ZArray<ZDrawable*> drawables;
    ZHashedString name;
};

struct ZPassList
{
    ZArray<ZRenderPass*> passes;
    ZHashedString name;
};

// Draws one view: installed as the renderer's pass renderer by
// ZRenderPasses::Install (the effect manager's users call it at start-up).
void ZRenderPasses(ZRenderer* renderer, ZHashedString passList);
void ZInstallPassRenderer();
