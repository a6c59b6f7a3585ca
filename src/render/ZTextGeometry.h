// The geometry shared by bitmap fonts and glyph sets: dynamic quads in four
// streams (position, texture coordinate, overlay coordinate, colour) and a
// static index buffer with the six indices 4k, 4k+2, 4k+1, 4k+1, 4k+2,
// 4k+3 per quad k.
#pragma once

#include "core/ZTypes.h"

class ZVertexData;
class ZIndexBuffer;
class ZRenderer;

// One vertex as the layout code builds it; copied into the four streams.
struct ZTextVertex
{
    f32 x = 0.0f, y = 0.0f, z = 0.0f;
    f32 u = 0.0f, v = 0.0f;
    f32 overlayU = 0.0f, overlayV = 0.0f;
    u32 color = 0xFF000000u;
};

struct ZTextGeometry
{
    // Builds vertex data of quads x 4 vertices and the index buffer of
    // quads x 6 indices. False (both left empty) when the renderer has no
    // device or a buffer cannot be made.
    static bool Build(ZVertexData& vertexData, ZIndexBuffer& indexBuffer, u32 quads);
    // Locks the four streams with discard, copies quads x 4 vertices, and
    // draws quads x 2 triangles from vertex 0 and index 0. Nothing for 0
    // quads or without geometry.
    static void Draw(ZRenderer* renderer, ZVertexData& vertexData, ZIndexBuffer& indexBuffer,
                     const ZTextVertex* vertices, u32 quads);
    // The six indices of quad k.
    static void QuadIndices(u32 k, u16 out[6]);
};
