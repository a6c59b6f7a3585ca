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
    // Fills the four vertices of one quad (top left, top right, bottom
    // left, bottom right): the rectangle, its texture rectangle, the overlay
    // rectangle inset by (insetU, insetV) on each side, the top colour on
    // the upper two vertices and the bottom colour on the lower two.
    static void PutQuad(ZTextVertex* v, f32 left, f32 top, f32 right, f32 bottom, f32 u1, f32 v1, f32 u2, f32 v2,
                        f32 insetU, f32 insetV, u32 topColor, u32 bottomColor);
};
