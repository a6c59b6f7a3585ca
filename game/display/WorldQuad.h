// The world's quad meshes: a drawable that owns one vertex buffer of
// positions and texture coordinates and one index buffer, drawn as an
// indexed triangle list. Made new it is the unit quad every sprite is drawn
// on: a square of side 1 centred on the origin, texture coordinate (0, 0)
// at its (-0.5, -0.5) corner and (1, 1) at (0.5, 0.5), visible, without a
// shader.
#pragma once

#include "render/ZShader.h"

class WorldQuad : public ZDrawable
{
public:
    WorldQuad();
    // Releases the buffers.
    ~WorldQuad() override;
    WorldQuad(const WorldQuad&) = delete;
    WorldQuad& operator=(const WorldQuad&) = delete;
};
