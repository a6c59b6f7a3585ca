/*
 * Builds text quad buffers held as members at construction and again on each renewal, and leaves
 * the renderer's dynamic resources on destruction.
 */
#include "render/ZTextDrawable.h"

#include "render/ZRenderer.h"

ZTextDrawable::ZTextDrawable(u32 maxQuads) : maxQuads(maxQuads)
{
    // These point at members, so ownsGeometry stays false and FreeGeometry leaves them alone.
    vertexData = &quadVertices;
    indexBuffer = &quadIndices;
    primitiveType = kTriangleList;
    RenewDynamicResources();
}

ZTextDrawable::~ZTextDrawable()
{
    quadVertices.Release();
    quadIndices.Release();
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        renderer->RemoveDynamicResource(this);
}

void ZTextDrawable::ReleaseDynamicResources()
{
    quadVertices.Release();
    quadIndices.Release();
}

void ZTextDrawable::RenewDynamicResources()
{
    ZTextGeometry::Build(quadVertices, quadIndices, maxQuads);
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        renderer->AddDynamicResource(this);
}
