// Menu shaders and the diffuse-map instance, drawn through the pass walk
// and read back: the underlay's names, its panel placed in menu space and
// slid with the menus, tinted by the menus' colour; the values the menu
// shaders answer; a sprite's own texture.
#include <cmath>

#include "render/EffectTestUtil.h"
#include "render/ImageBytes.h"
#include "render/ZDiffuseMapInstance.h"
#include "render/ZMenuShaders.h"
#include "render/ZRenderPass.h"
#include "render/ZTextureMgr.h"

using render_test::Channel;
using render_test::EffectTest;

namespace
{
// The state the shaders see. AnswerMenu copies it out when asked, so a test changes these fields
// between draws and the next draw follows. It is global because the query is a plain function and
// can carry no object.
ZMenuShaderState gMenu;
void AnswerMenu(ZMenuShaderState& out) { out = gMenu; }

// A 4 x 4 DDS of one colour (0xAARRGGBB).
std::string SolidDds(u32 argb)
{
    image_test::DdsHeader h;
    std::string out = image_test::DdsHeaderBytes(h);
    for (int i = 0; i < 16; ++i)
        image_test::PutU32(out, argb);
    return out;
}

// The menus' unit quad, placed by "wvpMat" on a rectangle of menu space.
class PanelQuad : public ZDrawable
{
public:
    // The corners run (0,0), (1,0), (0,1), (1,1), and the texture coordinates equal the positions.
    // The matrix below does the placing, so the buffers do not depend on the rectangle.
    PanelQuad(f32 left, f32 top, f32 w, f32 h) : left(left), top(top), w(w), h(h)
    {
        static const f32 kPositions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
        static const f32 kTexCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        static const u16 kIndices[6] = {0, 2, 1, 1, 2, 3};
        ZStreamDesc streams[2];
        streams[0].data = kPositions;
        streams[0].stride = 12;
        streams[0].usageHint = kStreamPosition;
        streams[1].data = kTexCoords;
        streams[1].stride = 8;
        streams[1].usageHint = kStreamTexCoord0;
        vertices.Create(streams, 2, 4);
        indices.Create(6, kIndices);
        vertexData = &vertices;
        indexBuffer = &indices;
    }
    // The buffers are members, so they are gone before the base class's destructor runs. Clearing
    // the base's pointers keeps it from touching them.
    ~PanelQuad() override
    {
        vertexData = nullptr;
        indexBuffer = nullptr;
    }
    bool SetShaderParam(ZEffectParam* param, ZHashedString pass, ZRenderObject* owner) override
    {
        if (param->name == ZHashedString("wvpMat"))
        {
            // Row-vector layout with the translation in the last row: (x, y) becomes (left + x w,
            // top + y h). For the panel 16, 8, 32, 16 the corner (1, 1) lands on (48, 24).
            const f32 m[16] = {w, 0, 0, 0, 0, h, 0, 0, 0, 0, 1, 0, left, top, 0, 1};
            param->SetMatrix(m);
            return true;
        }
        return ZDrawable::SetShaderParam(param, pass, owner);
    }
    f32 left, top, w, h;
    ZVertexData vertices;
    ZIndexBuffer indices;
};

// A full-screen quad for the probe effects.
class ScreenQuad : public ZDrawable
{
public:
    ScreenQuad() { BuildScreenQuad(4, 4); }
};

// Writes the named values of the effect into the picture.
std::string Probe(const char* params, const char* output)
{
    // The output text is a vec4 expression written to each covered pixel, so a parameter's value
    // can be read back as a colour channel. Callers scale values into 0 to 1, as a channel cannot
    // hold more. Culling and the depth test are off so that neither can hide the quad.
    return std::string(params) +
           "code {\n"
           "#ifdef Z_VERTEX_SHADER\n"
           "layout(location = Z_LOC_POSITION) in vec3 p;\n"
           "void VS() { gl_Position = vec4(p, 1.0); }\n"
           "#endif\n"
           "#ifdef Z_FRAGMENT_SHADER\n"
           "out vec4 o;\n"
           "void PS() { o = " +
           output +
           "; }\n"
           "#endif\n"
           "}\n"
           "technique HUD { pass { VertexShader = VS; PixelShader = PS; CullMode = None; ZEnable = false; } }\n";
}

class MenuShaderTest : public EffectTest
{
protected:
    void SetUp() override
    {
        InitEffects(64, 32);
        // The state is global and would otherwise carry one test's values into the next.
        gMenu = ZMenuShaderState();
        ZMenuShaderState::SetQuery(&AnswerMenu);
        target = new ZRenderTarget(64, 32, ZRenderTarget::kFormatA8R8G8B8, false, false);
        target->Create(ZHashedString("menu test"), false);
        group = renderer->GetOrCreateGroup(ZHashedString("menu group"));
        ZRenderPass* pass = new ZRenderPass(ZHashedString("menu pass"));
        pass->targets.Add(target);
        pass->clearColor = true;
        pass->clearColorValue = kBlue;
        pass->AddGroup(group);
        renderer->GetPasses().AddUnique(pass);
    }
    void TearDown() override
    {
        // The query outlives the fixture unless it is cleared; the target goes while the base
        // fixture is still set up.
        ZMenuShaderState::SetQuery(nullptr);
        target->Free(false);
        delete target;
        EffectTest::TearDown();
    }
    // Each call renders a fresh frame, cleared to blue first, and returns the target's pixels as
    // 0xAARRGGBB. Pixel (x, y) is at y * 64 + x, with row 0 at the top.
    std::vector<u32> Draw()
    {
        ZRenderPasses(renderer, ZHashedString(""));
        return Read(target->texture);
    }

    static constexpr u32 kBlue = 0xFF0000FFu;
    ZRenderTarget* target = nullptr;
    ZRenderGroup* group = nullptr;
};

// Compares the four 8-bit channels one by one. Blending and the float-to-byte step may round
// either way, so 0x40 against 0x42 still counts as equal.
bool Near(u32 a, u32 b, i32 tolerance = 2)
{
    for (i32 shift = 0; shift < 32; shift += 8)
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
            return false;
    return true;
}
}  // namespace

TEST(MenuUnderlayShaderTest, FillsTheEnginesNames)
{
    ZMenuUnderlayShader shader;
    EXPECT_STREQ(shader.effectFile.GetText(), "__ZOLT_Default_Menu_Underlay.fxo");
    EXPECT_EQ(shader.effectId, ZHashedString("__Default_Menu_Underlay Shader"));
    EXPECT_EQ(shader.techniqueName, ZHashedString("HUD"));
    EXPECT_STREQ(shader.elementTexture.fileName.GetText(), "menu_underlay.dds");
    EXPECT_EQ(shader.elementTexture.id, ZHashedString("MENU_UNDERLAY_TEXTURE"));
    EXPECT_STREQ(shader.modulationTexture.fileName.GetText(), "mod_white.dds");
    EXPECT_EQ(shader.modulationTexture.id, ZHashedString("__Default_Mod"));
    // The constructor sets names; the technique stays null until AcquireResources loads the
    // effect.
    EXPECT_EQ(shader.defaultTechnique, nullptr);
}

TEST(MenuShaderStateTest, SlideNarrowsOnlyOnScreensWiderThanFourByThree)
{
    struct Case
    {
        f32 aspect, xOffset, slide, expected;
    } cases[] = {
        {16.0f / 9.0f, 0.0f, 0.4f, 0.3f},
        {2.0f, 0.1f, -0.5f, 0.1f - 1.0f / 3.0f},
        {4.0f / 3.0f, 0.0f, 0.4f, 0.4f},
        {1.25f, 0.2f, 0.4f, 0.6f},
    };
    // Above 4:3 the slide is scaled by (4/3) / aspect while xOffset is added whole: at 2:1, 0.1 -
    // 0.5 x 2/3. At 4:3 and below the slide is used as it is; 1.25 gives 0.2 + 0.4, not a widened
    // slide.
    for (const Case& c : cases)
    {
        ZMenuShaderState state;
        state.aspectRatio = c.aspect;
        state.xOffset = c.xOffset;
        state.slide = c.slide;
        EXPECT_NEAR(ZMenuShader::GetMenuXOffset(state), c.expected, 1e-6f) << c.aspect;
    }
}

TEST_F(MenuShaderTest, UnderlayPanelSitsInMenuSpaceSlidesAndTakesTheMenuColour)
{
    // A white texture leaves the menu colour as the drawn colour.
    Write("menu_underlay.dds", SolidDds(0xFFFFFFFFu));
    ZMenuUnderlayShader shader;
    shader.AcquireResources();
    ASSERT_NE(shader.defaultTechnique, nullptr);
    // Menu space is the screen's pixels from the top-left corner (64 x 32)
    // until the game gives its own: the panel covers pixels 16..47 across
    // and 8..23 down.
    PanelQuad panel(16, 8, 32, 16);
    panel.shader = &shader;
    group->AddDrawable(&panel);

    gMenu.colour = 0xFF00FF00u;
    std::vector<u32> px = Draw();
    // The first and last covered pixels, then neighbours just outside, fix the panel's edges to
    // the pixel.
    EXPECT_EQ(px[8 * 64 + 16], 0xFF00FF00u);
    EXPECT_EQ(px[23 * 64 + 47], 0xFF00FF00u);
    EXPECT_EQ(px[7 * 64 + 16], kBlue);
    EXPECT_EQ(px[8 * 64 + 15], kBlue);
    EXPECT_EQ(px[24 * 64 + 47], kBlue);

    // Half transparent red over the blue.
    gMenu.colour = 0x80FF0000u;
    px = Draw();
    // The source alpha is 128 / 255, about 0.5, so red arrives as 0x80 and the blue below keeps
    // 0x7F. Alpha is blended with the same factors: 0.5 x 0.5 + 1 x 0.5 = 0.75, or 0xBF.
    EXPECT_TRUE(Near(px[16 * 64 + 32], 0xBF80007Fu)) << std::hex << px[16 * 64 + 32];

    // A slide of 0.5 on a 2:1 screen moves the panel by a third of the
    // clip space (about 10.7 pixels) to the right; the menu y offset moves
    // it up by a quarter of the height.
    gMenu.colour = 0xFF00FF00u;
    gMenu.slide = 0.5f;
    gMenu.yOffset = 0.5f;
    px = Draw();
    // The panel now spans columns from about 26.7 to 58.7 and rows 0 to 15. Column 20 was covered
    // before the slide and column 56 was not; row 17 shows that the lower edge moved up.
    EXPECT_EQ(px[4 * 64 + 20], kBlue);
    EXPECT_EQ(px[4 * 64 + 30], 0xFF00FF00u);
    EXPECT_EQ(px[4 * 64 + 56], 0xFF00FF00u);
    EXPECT_EQ(px[0 * 64 + 56], 0xFF00FF00u);
    EXPECT_EQ(px[17 * 64 + 56], kBlue);
    // The panel is a local that the group still refers to, so it is taken out before it is
    // destroyed.
    renderer->RemoveFromAllGroups(&panel);
}

TEST_F(MenuShaderTest, MenuShadersAnswerTheirValuesAndPassOthersOn)
{
    // The expected 0xFF4040BF stands for TexSize 64 (64 / 256), TexSplit 0.25 and CenterScale 3 (3
    // / 4).
    Write("probe_values.fxo", Probe("param float TexSize; param float TexSplit; param float CenterScale;\n",
                                    "vec4(TexSize / 256.0, TexSplit, CenterScale / 4.0, 1.0)"));
    Write("probe_colour.fxo", Probe("param float4 OpacityColor;\n", "OpacityColor"));
    Write("probe_offsets.fxo",
          Probe("param float xOffset; param float yOffset; param float invHalfScreenWidth;\n"
                "param float invHalfScreenHeight; param float4 modColor;\n",
                "vec4(xOffset, yOffset, invHalfScreenWidth * 16.0, invHalfScreenHeight * 4.0 * modColor.a)"));
    // The probe pass does not blend, so alpha 0x40 arrives in the picture as written.
    gMenu.colour = 0x40FF8000u;
    gMenu.xOffset = 0.25f;
    gMenu.slide = 0.375f;  // 0.375 x (4/3) / 2 = 0.25
    gMenu.yOffset = 0.5f;
    gMenu.topMenuYOffset = 0.25f;
    gMenu.invHalfWidth = 1.0f / 32.0f;
    gMenu.invHalfHeight = 1.0f / 16.0f;

    ZMenuUnderlayShader underlay;
    // The file is swapped before AcquireResources, which loads it, so the underlay's own answers
    // end up in the probe.
    underlay.effectFile = "probe_values.fxo";
    underlay.AcquireResources();
    ZMenuQuadPass quadPass("probe_colour.fxo", ZHashedString("probe colour"), ZHashedString("HUD"));
    quadPass.AcquireResources();
    ZMenuShader menu("probe_offsets.fxo", ZHashedString("probe offsets"), ZHashedString("HUD"));
    menu.AcquireResources();
    struct Case
    {
        ZShaderBase* shader;
        u32 expected;
    } cases[] = {
        {&underlay, 0xFF4040BFu},
        {&quadPass, 0x40FF8000u},
        // x 0.25 + 0.25, y 0.5 + 0.25, 16 / 32, 4 / 16 with modColor's alpha
        // 1 from the screen shader.
        {&menu, 0x4080BF80u},
    };
    ScreenQuad quad;
    group->AddDrawable(&quad);
    for (const Case& c : cases)
    {
        ASSERT_NE(c.shader->GetTechniqueForPass(ZHashedString("menu pass")), nullptr);
        quad.shader = c.shader;
        // One pixel is enough, as a probe gives the same value across the screen.
        const u32 px = Draw()[0];
        EXPECT_TRUE(Near(px, c.expected)) << std::hex << px << " expected " << c.expected;
    }
    renderer->RemoveFromAllGroups(&quad);
}

TEST_F(MenuShaderTest, DiffuseMapInstanceGivesItsTextureAndBorrowsItsSourcesShader)
{
    // The sprite sets no diffuse map itself, so the colour in the picture has to come from its
    // parent, the instance.
    Write("probe_diffuse.fxo", Probe("param texture DiffuseMap <string Scope = \"Renderable\";>;\n"
                                     "sampler2D DiffuseSampler { Texture = DiffuseMap; };\n",
                                     "texture(DiffuseSampler, vec2(0.5))"));
    Write("orange.dds", SolidDds(0xFFFF8000u));
    Write("teal.dds", SolidDds(0xFF008080u));
    ZShader shader("probe_diffuse.fxo", ZHashedString("probe diffuse"), ZHashedString("HUD"));
    shader.AcquireResources();
    ScreenQuad sprite;
    sprite.shader = &shader;
    ZTextureMgr* textures = ZTextureMgr::GetInstance();
    {
        // The inner block ends the instance's life before the last check, which shows that its
        // destructor releases the teal texture.
        ZDiffuseMapInstance instance;
        EXPECT_EQ(instance.GetShader(), nullptr);
        instance.source = &sprite;
        EXPECT_EQ(instance.GetShader(), &shader);
        EXPECT_EQ(instance.GetSourceObject(), &sprite);
        instance.SetTexture(ZHashedString("sprite orange"), "orange.dds");
        ASSERT_NE(instance.texture, nullptr);
        ASSERT_TRUE(sprite.SetParent(&instance));
        group->AddDrawable(&sprite);
        EXPECT_EQ(Draw()[0], 0xFFFF8000u);

        // A new texture replaces the old one, which is released.
        instance.SetTexture(ZHashedString("sprite teal"), "teal.dds");
        EXPECT_EQ(textures->FindTexture(ZHashedString("sprite orange")), nullptr);
        EXPECT_EQ(Draw()[0], 0xFF008080u);
        renderer->RemoveFromAllGroups(&sprite);
        // The sprite outlives the instance, so it lets go of its parent first.
        sprite.SetParent(nullptr);
    }
    EXPECT_EQ(textures->FindTexture(ZHashedString("sprite teal")), nullptr);
}
