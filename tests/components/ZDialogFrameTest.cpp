// The dialog drawn for real (off-screen): the box effect and picture of the
// content, the engine's font laid out on the 256 x 240 picture, a page with
// options and the accept prompt read back from a target of the play area's
// 256 x 208 pixels; and the parameters the box's shader gives its effect.
#include <vector>

#include "components/DialogWorld.h"
#include "input/ZControlMap.h"
#include "render/ZEffect.h"
#include "render/ZFontDefs.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderTarget.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"

namespace
{
constexpr i32 kWidth = 256;
constexpr i32 kHeight = 208;
// Grey with equal channels, so it can't pass for anything the dialog draws: 0x40 is 64, far below
// the limit in Bright, and the fill check needs blue to exceed red. A pixel equal to this value
// was not drawn on.
constexpr u32 kClear = 0xFF404040u;
const ZHashedString kBackdropGroup("HUD Backdrop Group");
const ZHashedString kTextGroup("Dialog Text Group");

// The dialog font's layout: the 256 x 240 picture whose lowest 208 lines
// (the play area) fill clip space.
class PictureTextShader : public ZShader
{
public:
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override
    {
        // One pixel is 2/256 of clip space across and 2/208 down, as clip space is two units wide
        // and high. The 240 - 208 = 32 lines cut off the top make the offset 32 * 2/208 = 64/208.
        // Every other parameter is left to the base class.
        if (param->name == ZHashedString("invHalfScreenWidth"))
            param->SetFloat(2.0f / 256.0f);
        else if (param->name == ZHashedString("invHalfScreenHeight"))
            param->SetFloat(2.0f / 208.0f);
        else if (param->name == ZHashedString("yOffset"))
            param->SetFloat(64.0f / 208.0f);
        else
            return ZShader::SetShaderParam(param, passName, owner);
        return true;
    }
};

bool Bright(u32 argb)
{
    // All three channels must pass, so only near-white counts. The blue fill can't: the page test
    // wants its blue more than 60 above its red, which keeps red below 195. Alpha is ignored.
    return ((argb >> 16) & 0xFF) > 200 && ((argb >> 8) & 0xFF) > 200 && (argb & 0xFF) > 200;
}

class DialogFrameTest : public DialogWorld
{
protected:
    void SetUp() override
    {
        DialogWorld::SetUp();
        ZStreamMgr::GetInstance()->AddFolderSource(PALOVEX_SOURCE_DIR "/content/engine/");
        ZStreamMgr::GetInstance()->AddPackageSource(PALOVEX_RUN_DIR "/Ostrel.zpk");
        i32 width = kWidth, height = kHeight;
        bool vsync = false, fullscreen = false;
        ZArray<ZHashedString> missing;
        renderer = ZRenderer::GetInstance();
        renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
        ASSERT_TRUE(renderer->IsInitialised());
        target = new ZRenderTarget(kWidth, kHeight, ZRenderTarget::kFormatA8R8G8B8, false, false);
        target->Create(ZHashedString("dialog test"), false);
        pass = new ZRenderPass(ZHashedString("dialog pass"));
        pass->targets.Add(target);
        // Clearing on each pass keeps one frame from showing through in the next, which the check
        // of the closed dialog relies on.
        pass->clearColor = true;
        pass->clearColorValue = kClear;
        // The backdrop's group is added ahead of the text's, because the letters have to end up on
        // top of the box's fill.
        pass->AddGroup(renderer->GetOrCreateGroup(kBackdropGroup));
        pass->AddGroup(renderer->GetOrCreateGroup(kTextGroup));
        renderer->GetPasses().AddUnique(pass);

        realFont = InitDefaultHUDFont(new ZFont());
        ASSERT_GT(realFont->GetGlyphCount(), 0u);
        fontShader = new PictureTextShader();
        InitDefaultHUDFontShader(fontShader);
        fontShader->AcquireResources();
        // The font is its own drawable and is also what the dialog host hands out, so text written
        // through the host lands in the text group. The font and this shader are deleted
        // separately in TearDown.
        realFont->shader = fontShader;
        renderer->FindGroup(kTextGroup)->AddDrawable(realFont);
        dialogHost.font = realFont;

        ZControlMap* controls = ZControlMap::GetInstance();
        controls->AddGroup(ZHashedString("Menus"), false, true, true, false);
        controls->AddControl(ZHashedString("Menus"), ZHashedString("Accept"), false);
        controls->SetBinding(ZHashedString("Menus"), ZHashedString("Accept"),
                             ZInputBinding::Button(ZInputBinding::kDeviceKey, 28));

        backdrop = CreateEntity<ZDialogBackdrop>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
        ASSERT_NE(backdrop, nullptr);
        ZDialogBackdrop::CreateDrawable(backdrop, kBackdropGroup);
        dialogHost.backdrop = backdrop;
        // The drawable exists only after CreateDrawable, and the result of Find is used unchecked,
        // so this has to come after it. Both quad and shader are borrowed from the entity and are
        // not deleted here.
        quad = backdrop->GetComponent<ZRenderableComponent>()->GetDrawables().Find(ZHashedString())->value;
        shader = dynamic_cast<ZHUDBackdropShader*>(quad->shader);
        ASSERT_NE(shader, nullptr);
    }

    // The order matters. Entities go first, while the renderer and the groups holding their
    // drawables still exist. The font leaves its groups before it is deleted, or they would keep a
    // dangling pointer. The renderer outlives the target, the shaders and the textures.
    void TearDown() override
    {
        DestroyLiveEntities();
        ZControlMap::DestroyInstance();
        renderer->RemoveFromAllGroups(realFont);
        delete realFont;
        delete fontShader;
        target->Free(false);
        delete target;
        ZShaderMgr::DestroyInstance();
        ZTextureMgr::DestroyInstance();
        ZRenderer::DestroyInstance();
        DialogWorld::TearDown();
    }

    // The frame drawn and read back, rows from the top.
    std::vector<u32> Draw()
    {
        ZRenderPasses(renderer, ZHashedString(""));
        std::vector<u32> px(kWidth * kHeight);
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value. Callers run the consumer's Draw first, as this only renders what has already
        // been set up.
        EXPECT_TRUE(renderer->ReadRenderTarget(target->texture, px.data(), u32(px.size() * 4), ZHashedString()));
        realFont->PostTick();
        return px;
    }

    // Bright pixels in the rectangle [x0, x1) x [y0, y1) of the play area.
    static int CountBright(const std::vector<u32>& px, int x0, int y0, int x1, int y1)
    {
        // The rectangle is clipped to the picture, so callers may pass edges that lie outside it.
        // As the far edges are excluded, neighbouring text rows can be counted without sharing a
        // line of pixels.
        int n = 0;
        for (int y = y0 < 0 ? 0 : y0; y < y1 && y < kHeight; ++y)
            for (int x = x0 < 0 ? 0 : x0; x < x1 && x < kWidth; ++x)
                n += Bright(px[y * kWidth + x]) ? 1 : 0;
        return n;
    }

    ZRenderer* renderer = nullptr;
    ZRenderTarget* target = nullptr;
    ZRenderPass* pass = nullptr;
    ZFont* realFont = nullptr;
    ZShader* fontShader = nullptr;
    ZEntity* backdrop = nullptr;
    ZDrawable* quad = nullptr;
    ZHUDBackdropShader* shader = nullptr;
};
} // namespace

TEST_F(DialogFrameTest, PageOptionsAndPromptShowInsideTheBox)
{
    ZEntity* speaker = Speaker(R"(<DialogProvider><Option Text="Yes please" NoLoc="true"/>
        <Option Text="No thanks" NoLoc="true"/><Dialog Text="Shall we go on?" NoLoc="true"/></DialogProvider>)");
    ZEntity* listener = Listener();
    Open(speaker, listener);
    ZDialogConsumerComponent* consumer = ConsumerOf(listener);
    consumer->Advance();
    // Rows are measured in the font's own line height, so the checks below don't depend on a fixed
    // glyph size.
    const i32 g = realFont->GetLineHeight();
    consumer->Draw(0);
    const std::vector<u32> px = Draw();

    // The box: 16 pixels in from the left and the top, 224 wide, as high as
    // the consumer made it (half a pixel up and left).
    const int left = 16, top = 16, right = left + 224;
    const int bottom = top + static_cast<int>(shader->boxHeight * kHeight + 0.5f);
    // Four rows are the least the box must hold: the page's line, the blank one and two options.
    ASSERT_GT(bottom, top + 4 * g);
    // Its frame is white, its fill blue over what lies behind.
    EXPECT_TRUE(Bright(px[(top + 1) * kWidth + 100])) << std::hex << px[(top + 1) * kWidth + 100];
    EXPECT_TRUE(Bright(px[100 * kWidth + left + 1]));
    // Five pixels in from both edges is past the white frame. The grey background has equal red
    // and blue, so an unfilled box would fail here.
    const u32 fill = px[(top + 5) * kWidth + left + 5];
    EXPECT_GT(int(fill & 0xFF), int((fill >> 16) & 0xFF) + 60) << std::hex << fill;
    EXPECT_EQ(px[5 * kWidth + 5], kClear);
    EXPECT_EQ(px[(bottom + 4) * kWidth + 128], kClear);

    // The page's line from y 32, the two option rows after a blank line,
    // the prompt near the bottom right: each has its text, and nothing
    // bright lies outside the box.
    const int pageTop = 32, optionsTop = pageTop + 2 * g;
    // With a line height of 10 the page's line would cover y 32 to 41, the blank row 42 to 51 and
    // the options 52 to 71. The 8 pixels left out at each side keep the white frame from being
    // counted as text.
    EXPECT_EQ(CountBright(px, left + 8, pageTop + g, right - 8, optionsTop), 0);
    EXPECT_GT(CountBright(px, left + 8, pageTop, right - 8, pageTop + g), 20);
    EXPECT_GT(CountBright(px, left + 8, optionsTop, right - 8, optionsTop + g), 20);
    EXPECT_GT(CountBright(px, left + 8, optionsTop + g, right - 8, optionsTop + 2 * g), 20);
    EXPECT_GT(CountBright(px, 160, bottom - 2 * g, right - 4, bottom - 4), 10);
    const int all = CountBright(px, 0, 0, kWidth, kHeight);
    // The box is widened by one pixel on each side because it is drawn half a pixel off the grid.
    // Equal counts mean that no bright pixel lies beyond it.
    EXPECT_EQ(CountBright(px, left - 1, top - 1, right + 1, bottom + 1), all);

    // Opaque boxes: the fill turns black.
    dialogHost.opaqueBoxes = true;
    consumer->Draw(0);
    const u32 opaque = Draw()[(top + 5) * kWidth + left + 5];
    EXPECT_EQ(opaque, 0xFF000000u) << std::hex << opaque;

    // Closed: no box, no text.
    consumer->CloseDialog();
    consumer->Draw(0);
    const std::vector<u32> empty = Draw();
    // The frame is bright too, so a count of zero covers the box as well as the text.
    EXPECT_EQ(CountBright(empty, 0, 0, kWidth, kHeight), 0);
}

TEST_F(DialogFrameTest, ShaderGivesTheBoxItsPlaceAndProportions)
{
    ZEffect* effect = nullptr;
    ASSERT_NE(shader->defaultTechnique, nullptr);
    effect = shader->defaultTechnique->effect;
    ZFxEffect* fx = effect->GetInterface();
    ASSERT_NE(fx, nullptr);
    // The values are read back from this effect, so it has to be the current one before the shader
    // sets any parameter.
    ZShaderMgr::SetCurrentEffect(fx);
    auto setAll = [&]() {
        for (i32 scope = 0; scope < ZEffectScopeSet::kScopeCount; ++scope)
            for (ZEffectParam* param : effect->GetScopeList(scope).params)
                EXPECT_TRUE(shader->SetShaderParam(param, ZHashedString("pass"), nullptr));
    };
    auto floats = [&](const char* name, u32 count) {
        std::vector<f32> out(count);
        EXPECT_TRUE(fx->GetFloats(ZHashedString(name), out.data(), count)) << name;
        return out;
    };
    // Placement 0 fixes the top edge: y translation plus height is 1 - 31/208, which is 15.5
    // pixels below the top for either height. Placement 1 fixes the bottom edge: translation minus
    // height is -1 + 33/208, or 16.5 pixels above the bottom.
    const struct
    {
        i32 placement;
        f32 w, h;
        bool opaque;
        f32 ty; // the matrix's y translation
    } cases[] = {
        {0, 0.875f, 0.5f, false, 1.0f - 0.5f - 32.0f / 208.0f + 1.0f / 208.0f},
        {1, 0.875f, 0.5f, true, 0.5f - 1.0f + 32.0f / 208.0f + 1.0f / 208.0f},
        {0, 0.5f, 0.25f, false, 1.0f - 0.25f - 32.0f / 208.0f + 1.0f / 208.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.placement);
        shader->boxWidth = c.w;
        shader->boxHeight = c.h;
        shader->placement = c.placement;
        dialogHost.opaqueBoxes = c.opaque;
        setAll();
        const std::vector<f32> m = floats("wvpMat", 16);
        // The scale is on the diagonal and the translation in elements 12 to 14. Taking the width
        // from the x translation leaves -0.875 - 1/256 for any width, so the left edge stays at
        // 15.5 pixels and the box grows to the right.
        const f32 expected[16] = {c.w, 0, 0, 0, 0, c.h, 0, 0, 0, 0, 1, 0, c.w - 0.875f - 1.0f / 256.0f, c.ty, 0, 1};
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m[i], expected[i], 1e-6f) << i;
        EXPECT_EQ(floats("MaskColor", 4), (std::vector<f32>{1, 0, 1, 1}));
        EXPECT_EQ(floats("BackdropOpacity", 1)[0], c.opaque ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(floats("AspectRatio", 1)[0], c.w * 256.0f / (c.h * 208.0f));
        // The corner is 8 pixels high whatever the box's size, given as a share of its height:
        // 8/104 for the height 0.5 and 8/52 for 0.25.
        EXPECT_FLOAT_EQ(floats("CornerScale", 1)[0], 8.0f / (c.h * 208.0f));
        EXPECT_EQ(floats("TexSize", 1)[0], 32.0f);
        EXPECT_EQ(floats("TexSplit", 1)[0], 0.25f);
        EXPECT_EQ(floats("CenterScale", 1)[0], 3.0f);
        EXPECT_NE(fx->GetTexture(ZHashedString("BackdropTexture")), nullptr);
    }
    // Another placement leaves the matrix as it was, and still answers.
    const std::vector<f32> before = floats("wvpMat", 16);
    shader->placement = 2;
    // The height changes along with the placement, so a matrix computed anew would differ from the
    // saved one. The corner scale must still follow, to 8/156.
    shader->boxHeight = 0.75f;
    setAll();
    EXPECT_EQ(floats("wvpMat", 16), before);
    EXPECT_FLOAT_EQ(floats("CornerScale", 1)[0], 8.0f / (0.75f * 208.0f));
}
