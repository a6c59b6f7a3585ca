// A headless renderer for the renderer's tests: initialised on a hidden
// window of its own (software OpenGL), released at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderer.h"
#include "render/ZRenderTarget.h"
#include "render/ZTextureMgr.h"
#include "render/ZVertexData.h"

namespace render_test
{
// A full-screen textured quad: position and one texture coordinate.
inline const char* kQuadVS =
    "layout(location = Z_LOC_POSITION) in vec3 pos;\n"
    "layout(location = Z_LOC_TEXCOORD0) in vec2 uv;\n"
    "out vec2 vuv;\n"
    "void main() { gl_Position = vec4(pos, 1.0); vuv = uv; }\n";
inline const char* kQuadFS =
    "uniform sampler2D tex;\n"
    "in vec2 vuv; out vec4 o;\n"
    "void main() { o = texture(tex, vuv); }\n";

class RendererTest : public ::testing::Test
{
protected:
    void Init(int w, int h)
    {
        width = w;
        height = h;
        ZArray<ZHashedString> missing;
        bool vsync = false, fullscreen = false;
        renderer = ZRenderer::GetInstance();
        renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
        ASSERT_TRUE(renderer->IsInitialised());
        EXPECT_EQ(missing.Count(), 0u);
        device = renderer->GetDevice();
    }
    void TearDown() override
    {
        ZTextureMgr::DestroyInstance();
        ZRenderer::DestroyInstance();
    }

    // Pixels of a BGRA8/BGRX8 target as 0xAARRGGBB, top row first.
    std::vector<u32> Read(ZGfxTexture* target)
    {
        const ZGfxTextureDesc& d = ZGraphicsDevice::GetTextureDesc(target);
        std::vector<u32> px(d.width * d.height);
        EXPECT_TRUE(renderer->ReadRenderTarget(target, px.data(), u32(px.size() * 4), ZHashedString()));
        return px;
    }

    // Draws the screen quad of the bound target's size sampling the texture
    // with point filtering.
    void DrawScreenQuad(ZGfxTexture* texture, i32 quadWidth, i32 quadHeight)
    {
        ZString log;
        ZGfxProgram* program = device->CreateProgram(kQuadVS, kQuadFS, &log);
        ASSERT_NE(program, nullptr) << log.GetText();
        device->UseProgram(program);
        device->SetTexture(0, texture);
        ZGfxSamplerState point;
        point.addressU = point.addressV = ZGfxAddress::Clamp;
        device->SetSamplerState(0, point);
        ZVertexData quad;
        ZIndexBuffer indices;
        ASSERT_TRUE(ZBuildScreenQuad(quad, indices, quadWidth, quadHeight));
        renderer->SetVertexData(&quad);
        renderer->SetIndexBuffer(&indices);
        renderer->DrawIndexedTriangles();
    }

    i32 width = 0, height = 0;
    ZRenderer* renderer = nullptr;
    ZGraphicsDevice* device = nullptr;
};
}  // namespace render_test
