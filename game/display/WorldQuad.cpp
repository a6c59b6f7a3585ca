/*
 * Keeps a mesh as pairs of vertex and index buffers, the first pair in the base drawable and the
 * rest in moreParts. AddPart fills the base slot before the list, FreeParts empties both, and
 * Render lets the base draw its pair before it loops over the others.
 */
#include "game/display/WorldQuad.h"

#include "render/ZRenderer.h"
#include "render/ZVertexData.h"

WorldQuad::WorldQuad()
{
    static const f32 kPositions[12] = {-0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, -0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f};
    static const f32 kTexCoords[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    static const u16 kIndices[6] = {0, 2, 1, 1, 2, 3};
    ZStreamDesc streams[2];
    streams[0].data = kPositions;
    streams[0].stride = 12;
    streams[0].usageHint = kStreamPosition;
    streams[1].data = kTexCoords;
    streams[1].stride = 8;
    streams[1].usageHint = kStreamTexCoord0;
    ZVertexData* vertices = new ZVertexData();
    ZIndexBuffer* indices = new ZIndexBuffer();
    vertices->Create(streams, 2, 4);
    indices->Create(6, kIndices);
    AdoptGeometry(vertices, indices);
    enabled = true;
}

WorldQuad::WorldQuad(Empty)
{
    enabled = true;
}

WorldQuad::~WorldQuad()
{
    FreeParts();
    primitiveType = kTriangleList;
}

void WorldQuad::FreeParts()
{
    FreeGeometry();
    for (Part& part : moreParts)
    {
        delete part.vertices;
        delete part.indices;
    }
    moreParts.Clear();
}

void WorldQuad::AddPart(ZVertexData* vertices, ZIndexBuffer* indices)
{
    // A null vertexData marks the first part, so a rebuild relies on FreeParts having emptied the
    // base slot.
    if (!vertexData)
    {
        AdoptGeometry(vertices, indices);
        return;
    }
    Part part;
    part.vertices = vertices;
    part.indices = indices;
    moreParts.Add(part);
}

i32 WorldQuad::GetPartCount() const
{
    return (vertexData ? 1 : 0) + static_cast<i32>(moreParts.Count());
}

void WorldQuad::Render(ZRenderer* renderer, ZRenderObject* renderInstance)
{
    ZDrawable::Render(renderer, renderInstance);
    if (!renderer)
        return;
    for (const Part& part : moreParts)
    {
        // Only the buffers are switched here; these parts draw with whatever state the base draw
        // left set.
        renderer->SetVertexData(part.vertices);
        renderer->SetIndexBuffer(part.indices);
        renderer->DrawIndexedTriangles();
    }
}
