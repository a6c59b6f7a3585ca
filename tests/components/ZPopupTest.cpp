// Popup messages: the opacity curve, the box for two window sizes, an empty
// queue, the count-down, teardown in either order; and the panel drawn for
// real (off-screen) with its effect and made picture.
#include <memory>
#include <vector>

#include "components/GameplayWorld.h"
#include "render/ZGlyphTable.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderTarget.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"
#include "render/ZTextureMgr.h"

namespace
{
// Supplies what a popup needs in order to draw without any content files: a made font on the host
// and, on request, a backdrop registered by name. The tests then read the font's queue and the
// backdrop's scale instead of pixels.
class PopupTest : public GameplayWorld
{
protected:
    void SetUp() override
    {
        GameplayWorld::SetUp();
        ZGlyphTable table;
        table.SetMetric(0, 8);
        // Covers the printable ASCII characters, space to tilde, each 8 wide. The expected sizes
        // in the box test are built on the 8s set here, so change them together.
        for (u16 code = 32; code < 127; ++code)
        {
            ZGlyphTableRecord record;
            record.code = code;
            record.width = 8;
            table.glyphs.Add(record);
        }
        font.reset(new ZFont());
        font->SetGlyphTable(table);
        // The host only borrows the font. The fixture owns it and must clear this pointer before
        // freeing it.
        gameplayHost.hudFont = font.get();
    }

    void TearDown() override
    {
        // Entities go first, while the font and the host entries they may use still exist. The
        // host's pointer is cleared before the font is freed, and the base fixture comes last.
        DestroyLiveEntities();
        gameplayHost.named.clear();
        gameplayHost.hudFont = nullptr;
        font.reset();
        GameplayWorld::TearDown();
    }

    // The backdrop, registered under its name.
    ZPopupBackdrop* Backdrop()
    {
        ZPopupBackdrop* backdrop = CreateEntity<ZPopupBackdrop>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
        EXPECT_NE(backdrop, nullptr);
        // The popup finds its backdrop through this name, so call Backdrop() before Popup() when
        // the two are to be linked.
        gameplayHost.named[ZHashedString("Popup Backdrop").GetValue()] = ZHandle::FromObject(backdrop);
        return backdrop;
    }
    ZPopupComponent* Popup() { return Entity("<E><Popup/></E>")->GetComponent<ZPopupComponent>(); }

    std::unique_ptr<ZFont> font;
};
} // namespace

TEST_F(PopupTest, OpacityRisesStaysAndFalls)
{
    const struct
    {
        // A message lives 5 s, with half a second of fading at each end. At 4.75 s left it has
        // risen for 0.25 of 0.5 s, so the opacity is 0.5; at 0.25 s left it has fallen to the same
        // 0.5. Values outside 0 to 5 give 0.
        f32 remaining, opacity;
    } cases[] = {{5.0f, 0.0f}, {4.75f, 0.5f}, {4.5f, 1.0f}, {2.0f, 1.0f}, {0.5f, 1.0f},
                 {0.25f, 0.5f}, {0.0f, 0.0f}, {-1.0f, 0.0f}, {7.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ZPopupComponent::OpacityAt(c.remaining), c.opacity) << c.remaining;

    ZPopupComponent* popup = Popup();
    EXPECT_EQ(popup->GetOpacity(), 0.0f);
    popup->AddMessage(ZString("first"));
    popup->AddMessage(ZString("second"), 1.0f);
    RecordingParam opacity("BackdropOpacity");
    // The first message takes the default time of 5 s, so 4.75 s remain and the opacity is half.
    popup->Update(0.25f);
    EXPECT_TRUE(popup->SetShaderParam(&opacity, ZHashedString(), nullptr));
    EXPECT_FLOAT_EQ(opacity.number, 0.5f);
    // 4.75 - 4.8 is just below zero, which drops the first message.
    popup->Update(4.8f); // below 0: the next one comes forward
    ASSERT_EQ(popup->Messages.Count(), 1u);
    EXPECT_STREQ(popup->Messages[0].Text.GetText(), "second");
    RecordingParam other("Colour");
    EXPECT_FALSE(popup->SetShaderParam(&other, ZHashedString(), nullptr));
}

TEST_F(PopupTest, BoxFitsTheWindowAndTheText)
{
    ZPopupBackdrop* backdrop = Backdrop();
    ASSERT_NE(backdrop->GetQuad(), nullptr);
    EXPECT_FALSE(backdrop->GetQuad()->enabled);
    ZPopupComponent* popup = Popup();
    EXPECT_TRUE(backdrop->GetQuad()->enabled);
    // The shader's parent is the popup, so parameters the shader does not know itself, such as the
    // opacity, are answered there.
    EXPECT_EQ(backdrop->GetShader()->GetParent(), popup);

    const struct
    {
        i32 width, height;
        // The box is as wide as a 4:3 picture of the window's height, but never wider than the
        // window: 1080 * 4 / 3 = 1440, while 1200 * 4 / 3 = 1600 is cut to 800.
        f32 box;
    } cases[] = {{1920, 1080, 1440.0f}, {1024, 768, 1024.0f}, {800, 1200, 800.0f}};
    popup->AddMessage(ZString("Hello"));
    // 2 s left lies on the flat part of the curve, so the text colour below is fully opaque.
    popup->Messages[0].Remaining = 2.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        gameplayHost.windowWidth = c.width;
        gameplayHost.windowHeight = c.height;
        popup->Draw();
        // Text is scaled by the window height: at 768 the factor is 0.5 and a line is 4 high, at
        // 1080 it is about 0.703 and a line is 5.625.
        const f32 s = c.height / 768.0f * 0.5f;
        const f32 line = 8.0f * s;
        EXPECT_FLOAT_EQ(popup->BoxWidth, c.box);
        EXPECT_FLOAT_EQ(popup->TextHeight, line);
        EXPECT_FLOAT_EQ(backdrop->GetShader()->XScale, c.box / c.width);
        // Three lines: the text itself and a margin of one line above and below it.
        EXPECT_FLOAT_EQ(backdrop->GetShader()->YScale, 3.0f * line / c.height);
        // The text: one line above the bottom, one line in from the box.
        const ZArray<ZTextRecord>& queue = font->GetQueue();
        ASSERT_EQ(queue.Count(), 2u);
        EXPECT_FLOAT_EQ(queue[1].x, (c.width - c.box) / 2.0f + line);
        EXPECT_FLOAT_EQ(queue[1].y, c.height - 2.0f * line);
        EXPECT_EQ(queue[1].topColor, 0xFFFFFFFFu);
        EXPECT_EQ(queue[0].x, queue[1].x + 2.0f); // the shadow
        // Empties the queue. Without it the next size would find four records instead of two.
        font->PostTick();
    }

    // A long text wraps inside the box.
    gameplayHost.windowWidth = 1024;
    gameplayHost.windowHeight = 768;
    std::string words;
    // 12 times 39 characters at 4 pixels each come to 1872, well over the 1024 of the box.
    for (int i = 0; i < 12; ++i)
        words += "many words that do not fit on one line ";
    popup->Messages[0].Text = ZString(words.c_str());
    popup->Draw();
    EXPECT_GE(popup->TextHeight, 2.0f * 4.0f); // two lines or more
    font->PostTick();

    // An empty queue: no text, the backdrop off.
    popup->PopMessage();
    popup->Draw();
    EXPECT_EQ(font->GetQueue().Count(), 0u);
    EXPECT_FALSE(backdrop->GetQuad()->enabled);
    // With no text only the two margin lines of 4 remain.
    EXPECT_FLOAT_EQ(backdrop->GetShader()->YScale, 2.0f * 4.0f / 768.0f);
    RecordingParam wvp("wvpMat");
    EXPECT_TRUE(backdrop->GetShader()->SetShaderParam(&wvp, ZHashedString(), nullptr));
    EXPECT_FLOAT_EQ(wvp.matrix.m[0][0], 1.0f);
    // The upward shift is YScale - 1, so a shape reaching from -1 to 1 keeps its lower edge at -1,
    // the bottom of the window, whatever its height.
    EXPECT_FLOAT_EQ(wvp.matrix.m[3][1], 2.0f * 4.0f / 768.0f - 1.0f);
}

TEST_F(PopupTest, EitherMayGoFirst)
{
    // The component first: the shader forgets it.
    ZPopupBackdrop* backdrop = Backdrop();
    ZPopupComponent* popup = Popup();
    ZEntity::Destroy(popup->GetOwner());
    EXPECT_EQ(backdrop->GetShader()->GetParent(), nullptr);
    EXPECT_FALSE(backdrop->GetQuad()->enabled);
    RecordingParam opacity("BackdropOpacity");
    // This parameter was answered by the popup. With the parent gone the shader must refuse it
    // instead of reaching for the destroyed component.
    EXPECT_FALSE(backdrop->GetShader()->SetShaderParam(&opacity, ZHashedString(), nullptr));

    // The backdrop first: the component draws without it.
    popup = Popup();
    popup->AddMessage(ZString("still here"));
    ZEntity::Destroy(backdrop);
    gameplayHost.named.clear();
    popup->Update(1.0f);
    // Update also draws: the shadow and the text are queued even though there is no backdrop.
    EXPECT_EQ(font->GetQueue().Count(), 2u);
    font->PostTick();
}

namespace
{
constexpr i32 kPopupWidth = 256;
constexpr i32 kPopupHeight = 192;
constexpr u32 kPopupClear = 0xFF404040u;

// Runs the same popup through the real renderer into a small target and checks the pixels read
// back from it.
class PopupFrameTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        ZStreamMgr::GetInstance()->AddFolderSource(PALOVEX_SOURCE_DIR "/content/engine/");
        ZStreamMgr::GetInstance()->AddFolderSource(PALOVEX_MADE_CONTENT_DIR "/");
        i32 width = kPopupWidth, height = kPopupHeight;
        bool vsync = false, fullscreen = false;
        ZArray<ZHashedString> missing;
        renderer = ZRenderer::GetInstance();
        renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
        ASSERT_TRUE(renderer->IsInitialised());
        target = new ZRenderTarget(kPopupWidth, kPopupHeight, ZRenderTarget::kFormatA8R8G8B8, false, false);
        target->Create(ZHashedString("popup test"), false);
        pass = new ZRenderPass(ZHashedString("popup pass"));
        pass->targets.Add(target);
        pass->clearColor = true;
        pass->clearColorValue = kPopupClear;
        pass->AddGroup(renderer->GetOrCreateGroup(ZHashedString("Popup Group")));
        renderer->GetPasses().AddUnique(pass);
        // The panel's size is a share of the window, whatever the target.
        gameplayHost.windowWidth = 1024;
        gameplayHost.windowHeight = 768;
    }

    // Entities and the target go before the managers, and the renderer goes last of the three
    // singletons because shaders and textures depend on it. The parent's teardown then finds no
    // entities left.
    void TearDown() override
    {
        DestroyLiveEntities();
        target->Free(false);
        delete target;
        ZShaderMgr::DestroyInstance();
        ZTextureMgr::DestroyInstance();
        ZRenderer::DestroyInstance();
        PopupTest::TearDown();
    }

    // Returns the picture row by row, so the pixel at x, y is px[y * kPopupWidth + x]. The font's
    // queue is emptied too, ready for the next popup draw.
    std::vector<u32> Draw()
    {
        ZRenderPasses(renderer, ZHashedString(""));
        std::vector<u32> px(kPopupWidth * kPopupHeight);
        EXPECT_TRUE(renderer->ReadRenderTarget(target->texture, px.data(), u32(px.size() * 4), ZHashedString()));
        font->PostTick();
        return px;
    }

    ZRenderer* renderer = nullptr;
    ZRenderTarget* target = nullptr;
    ZRenderPass* pass = nullptr;
};
} // namespace

TEST_F(PopupFrameTest, PanelRestsOnTheBottomAndFades)
{
    ZPopupBackdrop* backdrop = Backdrop();
    // Shows that the effect really loaded; without it the pixel checks below would fail for no
    // visible reason.
    ASSERT_NE(backdrop->GetShader()->defaultTechnique, nullptr);
    renderer->FindGroup(ZHashedString("Popup Group"))->AddDrawable(backdrop->GetQuad());
    ZPopupComponent* popup = Popup();
    // Ten lines or so of text make a panel of a dozen pixels here.
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "many words that do not fit on one line ";
    popup->AddMessage(ZString(words.c_str()));
    popup->Messages[0].Remaining = 2.0f;
    popup->Draw();
    // About ten lines of 4 plus two margin lines are 48 of 768 window pixels, or 12 of the
    // target's 192, which puts the top near row 180.
    const int panelTop = kPopupHeight - static_cast<int>(backdrop->GetShader()->YScale * kPopupHeight + 0.5f);
    // The panel must be more than 10 pixels high, so that the fill sample 4 rows above the bottom
    // stays clear of the rim.
    ASSERT_LT(panelTop, kPopupHeight - 10);
    const std::vector<u32> px = Draw();

    // The dark blue fill in the middle of the panel, the light rim along its
    // top edge, what lies behind above it.
    const u32 fill = px[(kPopupHeight - 4) * kPopupWidth + kPopupWidth / 2];
    EXPECT_GT(int(fill & 0xFF), int((fill >> 16) & 0xFF) + 20) << std::hex << fill;
    bool rim = false;
    // Rounding may put the rim a row off, so four rows around the computed top are searched for
    // one light pixel.
    for (int y = panelTop - 1; y <= panelTop + 2; ++y)
    {
        const u32 p = px[y * kPopupWidth + kPopupWidth / 2];
        rim = rim || (((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150);
    }
    EXPECT_TRUE(rim);
    EXPECT_EQ(px[(panelTop - 6) * kPopupWidth + kPopupWidth / 2], kPopupClear);
    EXPECT_EQ(px[10 * kPopupWidth + 10], kPopupClear);

    // Half faded in: between the fill and the background.
    popup->Messages[0].Remaining = 0.25f;
    popup->Draw();
    const u32 half = Draw()[(kPopupHeight - 4) * kPopupWidth + kPopupWidth / 2];
    EXPECT_NE(half, fill);
    EXPECT_NE(half, kPopupClear);
    // Half the grey background shows through, and it has more red than the dark fill, so red must
    // rise.
    EXPECT_GT(int((half >> 16) & 0xFF), int((fill >> 16) & 0xFF));

    // Nothing queued: the panel is gone.
    popup->PopMessage();
    popup->Draw();
    const std::vector<u32> empty = Draw();
    EXPECT_EQ(empty[(kPopupHeight - 4) * kPopupWidth + kPopupWidth / 2], kPopupClear);
    // The test put the quad into the group by hand, so it takes it out again before teardown
    // destroys the backdrop.
    renderer->RemoveFromAllGroups(backdrop->GetQuad());
}
