// The world's quad meshes: a drawable that owns its vertex data and index
// buffer, drawn as an indexed triangle list. Made new it is the unit quad
// every sprite is drawn on: a square of side 1 centred on the origin,
// texture coordinate (0, 0) at its (-0.5, -0.5) corner and (1, 1) at
// (0.5, 0.5), visible, without a shader.
//
// Made empty it is a layer mesh of the world, filled by TileMesh::Build.
// Indices are 16-bit, so a layer holding more tiles than one buffer can
// index is kept as several parts of at most kMaxTilesPerPart tiles; the
// first part is the drawable's own geometry, the others follow it.
#pragma once

#include "core/ZArray.h"
#include "render/ZShader.h"

class WorldQuad : public ZDrawable
{
public:
    // 4 x 16384 vertices fill the 16-bit index range.
    static constexpr i32 kMaxTilesPerPart = 16384;

    struct Empty
    {
    };

    // The unit quad.
    WorldQuad();
    // A layer mesh without geometry, visible.
    explicit WorldQuad(Empty);
    // Releases the buffers.
    ~WorldQuad() override;
    WorldQuad(const WorldQuad&) = delete;
    WorldQuad& operator=(const WorldQuad&) = delete;

    // Draws the first part, then the others.
    void Render(ZRenderer* renderer, ZRenderObject* renderInstance) override;

    // Frees every part.
    void FreeParts();
    // Takes one more part (the first becomes the drawable's own geometry).
    void AddPart(ZVertexData* vertices, ZIndexBuffer* indices);
    i32 GetPartCount() const;

    struct Part
    {
        ZVertexData* vertices = nullptr;
        ZIndexBuffer* indices = nullptr;
    };
    // The parts after the first.
    ZArray<Part> moreParts;
};
