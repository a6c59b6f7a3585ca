/*
 * Creates, fills and draws batches of text quads, four vertices and six indices each. Build sizes
 * the buffers for a fixed number of quads and writes the indices once; PutQuad lays out the
 * vertices of one quad in the corner order those indices expect; Draw copies a batch into the four
 * streams, binds the buffers and issues one indexed draw. Build must have succeeded before Draw
 * does anything.
 */
#include "render/ZTextGeometry.h"

#include <cstring>

#include "core/ZArray.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderer.h"
#include "render/ZVertexData.h"

void ZTextGeometry::QuadIndices(u32 k, u16 out[6])
{
    // Quad 2 starts at vertex 8 and yields 8, 10, 9, 9, 10, 11. With 16-bit indices k may reach
    // 16383, whose last vertex is 65535.
    const u16 b = static_cast<u16>(4 * k);
    out[0] = b;
    out[1] = static_cast<u16>(b + 2);
    out[2] = static_cast<u16>(b + 1);
    out[3] = static_cast<u16>(b + 1);
    out[4] = static_cast<u16>(b + 2);
    out[5] = static_cast<u16>(b + 3);
}

bool ZTextGeometry::Build(ZVertexData& vertexData, ZIndexBuffer& indexBuffer, u32 quads)
{
    vertexData.Release();
    indexBuffer.Release();
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!renderer || !renderer->IsInitialised() || quads == 0)
        return false;
    const i32 vertexCount = static_cast<i32>(quads * 4);
    ZArray<u32> colors;
    colors.Resize(quads * 4);
    for (u32 i = 0; i < quads * 4; ++i)
        colors[i] = 0xFF000000u;
    ZStreamDesc streams[4];
    // The strides match what Draw writes: three floats, two, two and one u32. Only the colors get
    // initial data.
    streams[0] = {nullptr, 12, kStreamPosition, true};
    streams[1] = {nullptr, 8, kStreamTexCoord0, true};
    streams[2] = {nullptr, 8, kStreamTexCoord0 + 1, true};
    streams[3] = {colors.Data(), 4, kStreamColor, true};
    if (!vertexData.Create(streams, 4, vertexCount))
        return false;
    ZArray<u16> indices;
    indices.Resize(quads * 6);
    for (u32 k = 0; k < quads; ++k)
        QuadIndices(k, &indices[k * 6]);
    if (!indexBuffer.Create(static_cast<i32>(quads * 6), indices.Data()))
    {
        // Vertices without indices are of no use to Draw, so a failure here gives up both buffers.
        vertexData.Release();
        return false;
    }
    return true;
}

void ZTextGeometry::Draw(ZRenderer* renderer, ZVertexData& vertexData, ZIndexBuffer& indexBuffer,
                         const ZTextVertex* vertices, u32 quads)
{
    if (!renderer || quads == 0 || vertexData.GetStreamCount() < 4 || !indexBuffer.GetBuffer())
        return;
    const u32 maxQuads = static_cast<u32>(vertexData.GetVertexCount()) / 4;
    // Quads beyond the capacity are dropped; vertices must hold four entries for each quad drawn.
    if (quads > maxQuads)
        quads = maxQuads;
    const bool discard = vertexData.IsDynamic();
    f32* positions = static_cast<f32*>(vertexData.LockStream(0, discard));
    f32* uvs = static_cast<f32*>(vertexData.LockStream(1, discard));
    f32* overlays = static_cast<f32*>(vertexData.LockStream(2, discard));
    u32* colors = static_cast<u32*>(vertexData.LockStream(3, discard));
    const u32 n = quads * 4;
    for (u32 i = 0; i < n; ++i)
    {
        const ZTextVertex& v = vertices[i];
        if (positions)
        {
            positions[i * 3] = v.x;
            positions[i * 3 + 1] = v.y;
            positions[i * 3 + 2] = v.z;
        }
        if (uvs)
        {
            uvs[i * 2] = v.u;
            uvs[i * 2 + 1] = v.v;
        }
        if (overlays)
        {
            overlays[i * 2] = v.overlayU;
            overlays[i * 2 + 1] = v.overlayV;
        }
        if (colors)
            colors[i] = v.color;
    }
    for (i32 s = 0; s < 4; ++s)
        vertexData.UnlockStream(s);
    renderer->SetVertexData(&vertexData);
    renderer->SetIndexBuffer(&indexBuffer);
    // Two triangles per quad: 10 quads use 40 vertices and draw 20 triangles.
    if (ZGraphicsDevice* device = renderer->GetDevice())
        device->DrawIndexed(ZGfxPrimitive::TriangleList, 0, 0, quads * 2);
}

void ZTextGeometry::PutQuad(ZTextVertex* v, f32 left, f32 top, f32 right, f32 bottom, f32 u1, f32 v1, f32 u2,
                            f32 v2, f32 insetU, f32 insetV, u32 topColor, u32 bottomColor)
{
    for (u32 i = 0; i < 4; ++i)
    {
        // Bit 0 picks the side and i >= 2 the row: 0 is top left, 1 top right, 2 bottom left, 3
        // bottom right.
        const bool rightSide = (i & 1) != 0;
        const bool lower = i >= 2;
        v[i].x = rightSide ? right : left;
        v[i].y = lower ? bottom : top;
        v[i].z = 0.0f;
        v[i].u = rightSide ? u2 : u1;
        v[i].v = lower ? v2 : v1;
        // An inset of 0.1 makes the overlay coordinate run from 0.1 to 0.9 across the quad.
        v[i].overlayU = rightSide ? 1.0f - insetU : insetU;
        v[i].overlayV = lower ? 1.0f - insetV : insetV;
        v[i].color = lower ? bottomColor : topColor;
    }
}
