// The drawable part shared by bitmap fonts and glyph sets: it owns the
// text quad geometry (see ZTextGeometry) of a fixed number of quads, draws
// it as a triangle list and rebuilds it with the renderer's dynamic
// resources.
#pragma once

#include "core/ZTypes.h"
#include "render/ZShader.h"
#include "render/ZTextGeometry.h"
#include "render/ZVertexData.h"

class ZTextDrawable : public ZDrawable
{
public:
    ~ZTextDrawable() override;

    void ReleaseDynamicResources() override;
    void RenewDynamicResources() override;

    ZVertexData& GetVertexData() { return quadVertices; }
    ZIndexBuffer& GetIndexBuffer() { return quadIndices; }

protected:
    // Builds the geometry of maxQuads quads and joins the renderer's
    // dynamic resources.
    explicit ZTextDrawable(u32 maxQuads);

    ZVertexData quadVertices;
    ZIndexBuffer quadIndices;

private:
    u32 maxQuads;
};
