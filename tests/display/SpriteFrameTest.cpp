// A sprite drawn for real: the game's unit quad and sprite shader with the
// game's "sprites.fxo", a palettized sheet whose key colours take the
// sprite's subpalette, the mask colour left out and the facing mirroring
// it, read back from an off-screen target.
#include <vector>

#include "components/ZGameplayComponents.h"
#include "entity/EntityWorld.h"
#include "game/display/SpritesShader.h"
#include "game/display/WorldQuad.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZBitmap.h"
#include "render/ZCamera.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderTarget.h"
#include "render/ZRenderer.h"
#include "render/ZSpriteDrawable.h"
#include "render/ZTextureMgr.h"

namespace
{
// Draws one sprite at a time through the real renderer and compares pixels read back from a 32 x
// 32 target. SetUp builds the whole chain: a pass that clears the target and draws the sprite
// group, a camera with one unit to a pixel, a host that supplies the quad and shader, and a small
// indexed sheet with a subpalette. The test then defines an entity for each case, draws it,
// samples the middle row and destroys it.
constexpr i32 kSize = 32;
const ZHashedString kGroup("World Sprites Group");

// Answers the entities' questions with the fixture's own objects. The pointers are borrowed: the
// fixture fills them in once the renderer is running and deletes the objects itself.
class SpriteHost : public TestHost
{
public:
    ZDrawable* GetSpriteAtlas() override { return quad; }
    ZShaderBase* GetSubpaletteAtlas() override { return shader; }
    ZHashedString GetSpriteGroupName() override { return kGroup; }
    ZDrawable* quad = nullptr;
    ZShaderBase* shader = nullptr;
};

class SpriteFrameTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZStreamMgr::GetInstance()->AddFolderSource(PALOVEX_GAME_CONTENT_DIR);
        i32 width = kSize, height = kSize;
        bool vsync = false, fullscreen = false;
        ZArray<ZHashedString> missing;
        renderer = ZRenderer::GetInstance();
        renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
        ASSERT_TRUE(renderer->IsInitialised());

        target = new ZRenderTarget(kSize, kSize, ZRenderTarget::kFormatA8R8G8B8, false, false);
        target->Create(ZHashedString("sprite test"), false);
        ZRenderPass* pass = new ZRenderPass(ZHashedString("sprite pass"));
        pass->targets.Add(target);
        pass->clearColor = true;
        pass->clearColorValue = kClear;
        // The same group name that SpriteHost reports; with another name the sprites wouldn't be
        // in this pass.
        pass->AddGroup(renderer->GetOrCreateGroup(kGroup));
        renderer->GetPasses().AddUnique(pass);

        // An orthographic view of 32 x 32 units around the origin, y down.
        camera = new ZCamera(60.0f, 1.0f, 1.0f, 100.0f);
        camera->SetOrthographic(true);
        // In an orthographic view this is the view's size in units, so 32 units cover 32 pixels.
        camera->SetFieldOfView(static_cast<f32>(kSize));
        camera->SetPosition(ZVector3(0.0f, 0.0f, -10.0f));
        camera->SetAxes(ZVector3(-1.0f, 0.0f, 0.0f), ZVector3(0.0f, -1.0f, 0.0f), ZVector3(0.0f, 0.0f, 1.0f));
        spriteHost.gameCamera = camera;
        // spriteHost takes the place of the base fixture's host below, so it needs that host's
        // folder as well.
        spriteHost.savesFolder = host.savesFolder;
        spriteHost.quad = quad = new WorldQuad();
        spriteHost.shader = shader = new SpritesShader();
        ZEntityHost::Set(&spriteHost);

        // A 4 x 1 sheet: key colours 0 and 16, the mask colour, plain
        // yellow. The file's own table shows the keys in other colours;
        // loading marks them.
        ZBitmap sheet;
        ASSERT_TRUE(sheet.CreateDIB(4, 1, 1, 8));
        // These file colours should show only in the "Up" case: (10, 20, 30) is 0x0A141E and (40,
        // 50, 60) is 0x28323C.
        sheet.palette[0] = ZColor32(10, 20, 30);
        sheet.palette[16] = ZColor32(40, 50, 60);
        sheet.palette[1] = ZColor32(255, 0, 255);
        sheet.palette[2] = ZColor32(255, 255, 0);
        const u8 pixels[4] = {0, 16, 1, 2};
        for (i32 x = 0; x < 4; ++x)
            sheet.SetPixel(x, 0, static_cast<u32>(pixels[x]) << 16); // the index is the red byte
        ASSERT_TRUE(sheet.SaveBMP((folder + "/strip.bmp").c_str()));


        ZBitmap colours;
        colours.CreateDIB(3, 1, 4, 32);
        // "Sea" starts at (0, 0), so this pixel replaces key 0 and the next one replaces key 16.
        colours.SetPixel(0, 0, 0xFF2040C0u);
        colours.SetPixel(1, 0, 0xFF30A050u);
        colours.SetPixel(2, 0, 0xFF000000u);
        ZSpriteSheets::Load(Node(R"(<R><Subpalettes><Subpalette Name="Sea" X="0" Y="0"/></Subpalettes></R>)"),
                            colours);
    }

    void TearDown() override
    {
        // Entities go first, while the sheets, quad and shader they draw with still exist; the
        // managers and the renderer go after the objects that use them.
        DestroyLiveEntities();
        ZSpriteSheets::Clear();
        delete quad;
        delete shader;
        delete camera;
        target->Free(false);
        delete target;
        ZShaderMgr::DestroyInstance();
        ZTextureMgr::DestroyInstance();
        ZRenderer::DestroyInstance();
        EntityWorld::TearDown();
    }

    // The middle row, left to right, as 0xAARRGGBB.
    std::vector<u32> DrawRow()
    {
        ZRenderPasses(renderer, ZHashedString(""));
        std::vector<u32> px(kSize * kSize);
        // The size is in bytes: 32 * 32 pixels * 4 = 4096.
        EXPECT_TRUE(renderer->ReadRenderTarget(target->texture, px.data(), u32(px.size() * 4), ZHashedString()));
        // Row 16, which is elements 512 up to but not including 544.
        return std::vector<u32>(px.begin() + kSize * (kSize / 2), px.begin() + kSize * (kSize / 2 + 1));
    }

    static constexpr u32 kClear = 0xFF101010u;
    SpriteHost spriteHost;
    ZRenderer* renderer = nullptr;
    ZRenderTarget* target = nullptr;
    ZCamera* camera = nullptr;
    WorldQuad* quad = nullptr;
    SpritesShader* shader = nullptr;
};

// Allows a difference of 2 in each channel, alpha included, for rounding on the way through the
// renderer: 0x40 matches 0x42 but not 0x43.
bool Near(u32 a, u32 b)
{
    for (i32 shift = 0; shift < 32; shift += 8)
    {
        // Converted to signed before subtracting, since an unsigned difference would wrap when b's
        // channel is the larger.
        const i32 d = i32((a >> shift) & 0xFF) - i32((b >> shift) & 0xFF);
        if (d < -2 || d > 2)
            return false;
    }
    return true;
}
} // namespace

TEST_F(SpriteFrameTest, SubpaletteMaskAndMirroring)
{
    const u32 sea0 = 0xFF2040C0u, sea1 = 0xFF30A050u, yellow = 0xFFFFFF00u;
    const struct
    {
        const char* facing;
        const char* noPalette;
        // Four texels stretched over 32 units give 8 pixels each. The mask colour isn't drawn, so
        // its stripe shows the clear colour, and "Left" reverses the order.
        u32 stripes[4]; // the four 8-unit stripes, left to right
    } cases[] = {
        {"Right", "false", {sea0, sea1, kClear, yellow}},
        {"Left", "false", {yellow, kClear, sea1, sea0}},
        // The sheet's own colours: the file's table, no key colours.
        {"Up", "true", {0xFF0A141Eu, 0xFF28323Cu, kClear, yellow}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.facing);
        const std::string definition =
            std::string(R"(<E><Spatial/><Renderable/><Sprite Name="Strip)") + c.noPalette +
            R"(" Sheet="strip.bmp" Subpalette="Sea" NoPalette=")" + c.noPalette + R"("/>
            <Anim><Sequence Name="Show" Duration="1" Loop="true">
                <Frame X="0" Y="0" W="4" H="1" SpSclX="32" SpSclY="32"/></Sequence></Anim>
            <Facing Facing=")" +
            c.facing + R"("/><Camera/></E>)";
        // The facing is part of the file name, so each case has a definition of its own.
        const std::string name = std::string("Strip") + c.facing + ".zdd";
        Define(name.c_str(), definition.c_str());
        ZEntity* entity = Make<ZEntity>(name.c_str());
        ASSERT_NE(entity, nullptr);
        const std::vector<u32> row = DrawRow();
        for (i32 s = 0; s < 4; ++s)
            EXPECT_TRUE(Near(row[s * 8 + 4], c.stripes[s])) << "stripe " << s << ": " << std::hex << row[s * 8 + 4];
        // Destroyed before the next case, so the next drawing holds only its own sprite.
        ZEntity::Destroy(entity);
    }
}
