// Helpers of the display tests: an off-screen renderer for the tests that
// make device buffers, a parameter that records what a shader sets, and a
// small room map built in memory.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/EZNode.h"
#include "game/world/RoomMap.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZEffect.h"
#include "render/ZRenderer.h"
#include "render/ZShader.h"
#include "render/ZTextureMgr.h"

// Records the value a shader gives it.
class RecordingParam : public ZEffectParam
{
public:
    explicit RecordingParam(const char* name) : ZEffectParam(nullptr, name, 0, 1) {}
    void SetFloat(f32 value) override
    {
        kindSet = "float";
        values = {value};
    }
    void SetVector(f32 x, f32 y, f32 z, f32 w) override
    {
        kindSet = "vector";
        values = {x, y, z, w};
    }
    void SetMatrix(const f32 value[16]) override
    {
        kindSet = "matrix";
        values.assign(value, value + 16);
    }
    void SetTexture(ZHashedString textureId) override
    {
        kindSet = "texture";
        texture = textureId;
    }
    void SetBool(bool value) override
    {
        kindSet = "bool";
        values = {value ? 1.0f : 0.0f};
    }

    std::string kindSet;
    std::vector<f32> values;
    ZHashedString texture;
};

// A parent that answers every parameter, counting the requests.
class AnsweringParent : public ZRenderObject
{
public:
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override
    {
        ++asked;
        return true;
    }
    int asked = 0;
};

// A device of its own for buffers and textures (offscreen SDL).
class OffscreenRenderer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        i32 width = 16, height = 16;
        bool vsync = false, fullscreen = false;
        ZArray<ZHashedString> missing;
        renderer = ZRenderer::GetInstance();
        renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
        ASSERT_TRUE(renderer->IsInitialised());
    }

    // A plain program in use, so that draws reach the device (and count).
    void UsePlainProgram()
    {
        ZGraphicsDevice* device = renderer->GetDevice();
        program = device->CreateProgram(
            "layout(location = Z_LOC_POSITION) in vec3 p;\nvoid main() { gl_Position = vec4(p, 1.0); }\n",
            "out vec4 c;\nvoid main() { c = vec4(1.0); }\n", nullptr);
        ASSERT_NE(program, nullptr);
        device->UseProgram(program);
    }

    void TearDown() override
    {
        if (program)
            renderer->GetDevice()->ReleaseProgram(program);
        ZShaderMgr::DestroyInstance();
        ZTextureMgr::DestroyInstance();
        ZRenderer::DestroyInstance();
    }

    ZRenderer* renderer = nullptr;
    ZGfxProgram* program = nullptr;
};


// A tile of a room.
inline MapTile Tile(i32 source, i32 column, i32 row, i32 swatch = 0, i32 subpalette = 0)
{
    MapTile tile;
    tile.Source = source;
    tile.Column = column;
    tile.Row = row;
    tile.Swatch = swatch;
    tile.Subpalette = subpalette;
    return tile;
}

// Empties every tile of the room (the map creates rooms full of cell
// (0, 0)).
inline MapRoom& EmptyRoom(RoomMap& map, i32 x, i32 y)
{
    MapRoom& room = map.GetRoom(x, y);
    for (MapTile& tile : room.Tiles)
        tile = RoomMap::EmptyTile();
    return room;
}

// A swatch at (u, v) of a 64 x 64 atlas, with the animations given as
// (frames, period, random phase).
inline TileSwatch Swatch(f32 u, f32 v)
{
    TileSwatch swatch;
    swatch.AtlasU = u;
    swatch.AtlasV = v;
    swatch.TexelU = 1.0f / 64.0f;
    swatch.TexelV = 1.0f / 64.0f;
    return swatch;
}

inline TileAnimation Animation(std::vector<TileCell> frames, f32 period, bool randomPhase)
{
    TileAnimation animation;
    for (const TileCell& cell : frames)
        animation.Frames.Add(cell);
    animation.Period = period;
    animation.RandomPhase = randomPhase;
    return animation;
}
