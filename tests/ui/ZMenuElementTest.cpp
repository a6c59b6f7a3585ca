// Menu elements: alignment, the inclusive hit test, labels and images, the
// shared quad that lives as long as any element, the parameters an element
// gives its quad, the state colours, and text in a real font.
#include <cmath>
#include <memory>

#include "UITestUtil.h"
#include "render/ZFont.h"
#include "ui/ZMenuElement.h"

using ui_test::UITest;

namespace
{
// Keeps what an element sets on a parameter.
class CapturingParam : public ZEffectParam
{
public:
    // Each capture is built as a single float whatever the test expects, since only the setter the
    // element calls matters, not the declared kind.
    explicit CapturingParam(const char* name) : ZEffectParam(nullptr, name, kFloat, 1) {}
    // Copies the sixteen floats, so the matrix can still be read once the call that set it has
    // returned.
    void SetMatrix(const f32 value[16]) override { std::copy(value, value + 16, matrix); }
    void SetVector(f32 x, f32 y, f32 z, f32 w) override
    {
        vector[0] = x;
        vector[1] = y;
        vector[2] = z;
        vector[3] = w;
    }
    void SetTexture(ZHashedString id) override { texture = id; }

    f32 matrix[16] = {};
    f32 vector[4] = {};
    ZHashedString texture;
};

// An element that takes activation (as text entries do).
class ActivatingElement : public ZMenuElement
{
public:
    // This answer alone moves an element from the white and grey colours of a plain one to the
    // red, magenta, green and cyan set in the state colour test.
    bool TakesActivation() override { return true; }
};

class MenuElementTest : public UITest
{
};

// Sized by hand: elements without a font measure nothing.
ZMenuElement* Sized(ZMenuElement* e, f32 x, f32 y, f32 w, f32 h, i32 alignment = kMenuAlignCentre)
{
    // RefreshLayout comes last because it works out topLeft from the three values above it. A test
    // that moves the anchor afterwards has to refresh again. The same pointer is returned, so
    // ownership stays with the caller.
    e->anchor = ZVector2(x, y);
    e->size = ZVector2(w, h);
    e->alignment = alignment;
    e->RefreshLayout();
    return e;
}
}  // namespace

TEST(MenuAlignTest, EachAlignmentPutsItsPointOnTheAnchorRoundedDown)
{
    // Centred, the left side is 100 - 15.5 = 84.5, rounded down to 84, and the top is 200 - 5.5 =
    // 194.5, rounded down to 194. Right and bottom alignment take off the whole size: 69 and 189.
    // The values 0, 9 and -1 all land on the centred place, so a number outside the named
    // alignments is harmless here.
    const struct
    {
        i32 alignment;
        f32 left, top;
    } cases[] = {
        {0, 84.0f, 194.0f},  {1, 100.0f, 200.0f}, {2, 84.0f, 200.0f}, {3, 69.0f, 200.0f}, {4, 100.0f, 194.0f},
        {5, 69.0f, 194.0f},  {6, 100.0f, 189.0f}, {7, 84.0f, 189.0f}, {8, 69.0f, 189.0f}, {9, 84.0f, 194.0f},
        {-1, 84.0f, 194.0f},
    };
    for (const auto& c : cases)
    {
        // A 31 x 11 rectangle on (100, 200): halves of 15.5 and 5.5.
        const ZVector2 at = ZMenuAlign(ZVector2(100.0f, 200.0f), ZVector2(31.0f, 11.0f), c.alignment);
        EXPECT_EQ(at.x, c.left) << c.alignment;
        EXPECT_EQ(at.y, c.top) << c.alignment;
    }
}

TEST_F(MenuElementTest, ContainsIsInclusiveOnAllFourEdges)
{
    // Aligned top left, the rectangle runs from (10, 20) to (40, 30).
    std::unique_ptr<ZMenuElement> e(Sized(new ZMenuElement(), 10.0f, 20.0f, 30.0f, 10.0f, kMenuAlignTopLeft));
    // The first two points are opposite corners and count as inside; the last four each lie 0.01
    // beyond one edge, so every edge is tried on its own.
    const struct
    {
        f32 x, y;
        bool inside;
    } cases[] = {
        {10.0f, 20.0f, true},  {40.0f, 30.0f, true},  {25.0f, 25.0f, true},   {9.99f, 25.0f, false},
        {40.01f, 25.0f, false}, {25.0f, 19.99f, false}, {25.0f, 30.01f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(e->Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(MenuElementTest, LabelsAreNeverSelectedAndImagesCoverTheCanvas)
{
    // A label ignores its selectable flag and yet does not report itself disabled, so the two
    // queries are not opposites: a label keeps its own colour instead of the disabled grey.
    ZMenuLabel label;
    label.selectable = true;
    EXPECT_FALSE(label.IsSelectable());
    EXPECT_FALSE(label.IsDisabled());

    ZMenuElement plain;
    EXPECT_TRUE(plain.IsSelectable());
    plain.selectable = false;
    EXPECT_TRUE(plain.IsDisabled());

    // Without a font the size stays as it was.
    plain.size = ZVector2(12.0f, 8.0f);
    // The text is stored even though nothing can measure it; only the size is left alone.
    plain.SetText(ZString("Hello"));
    EXPECT_STREQ(plain.text.GetText(), "Hello");
    EXPECT_EQ(plain.size.x, 12.0f);
    EXPECT_EQ(plain.size.y, 8.0f);

    // An image drops any text it is given. Its layout is a 10000 square centred on (512, 384), so
    // x runs from -4488 to 5512 and both far corners of the 1024 x 768 canvas are well inside.
    ZMenuImage image;
    image.SetText(ZString("ignored"));
    EXPECT_TRUE(image.text.IsEmpty());
    image.RefreshLayout();
    EXPECT_EQ(image.topLeft.x, 512.0f - 5000.0f);
    EXPECT_EQ(image.topLeft.y, 384.0f - 5000.0f);
    EXPECT_EQ(image.size.x, 10000.0f);
    EXPECT_TRUE(image.IsSelectable());
    EXPECT_TRUE(image.Contains(0.0f, 0.0f));
    EXPECT_TRUE(image.Contains(1024.0f, 768.0f));
}

TEST_F(MenuElementTest, TheSharedQuadLivesAsLongAsAnyElement)
{
    // The count is shared by all elements, so one left alive by an earlier test would keep the
    // quad and spoil the null check that follows.
    ASSERT_EQ(ZMenuElement::GetLiveCount(), 0);
    EXPECT_EQ(ZMenuElement::GetSharedQuad(), nullptr);
    auto* first = new ZMenuElement();
    ZDrawable* quad = ZMenuElement::GetSharedQuad();
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(quad->shader, nullptr);
    auto* second = new ZMenuLabel();
    EXPECT_EQ(ZMenuElement::GetSharedQuad(), quad);
    // Each element adds one instance of its own to the one quad.
    EXPECT_EQ(quad->instanceCount, 2);
    EXPECT_EQ(second->renderInstance->GetRenderable(), quad);
    // The instance has its element as parent, which links a parameter request made on the instance
    // to the element that knows the answer.
    EXPECT_EQ(second->renderInstance->GetParent(), second);
    EXPECT_FALSE(second->renderInstance->enabled);  // hidden until its menu shows it

    // The quad's shader: the menu quad effect with its two textures.
    const ZShader* shader = static_cast<const ZShader*>(quad->shader);
    EXPECT_STREQ(shader->effectFile.GetText(), "__ZOLT_Default_Menu_Quad.fxo");
    EXPECT_EQ(shader->effectId, ZHashedString("__Default_Menu_Quad Shader"));
    EXPECT_EQ(shader->techniqueName, ZHashedString("HUD"));
    EXPECT_STREQ(shader->elementTexture.fileName.GetText(), "menu_quad.dds");
    EXPECT_EQ(shader->elementTexture.id, ZHashedString("MENU_QUAD_TEXTURE"));
    EXPECT_STREQ(shader->modulationTexture.fileName.GetText(), "mod_white.dds");
    EXPECT_EQ(shader->modulationTexture.id, ZHashedString("__Default_Mod"));

    // The element that caused the quad to be made goes first. The quad has to outlast it, because
    // the second element still draws with it.
    delete first;
    EXPECT_EQ(ZMenuElement::GetSharedQuad(), quad);
    delete second;
    EXPECT_EQ(ZMenuElement::GetSharedQuad(), nullptr);
    EXPECT_EQ(ZMenuElement::GetLiveCount(), 0);
    // After the last element has gone, the next one has to build the quad afresh, and an image
    // does so just as a plain element does.
    std::unique_ptr<ZMenuImage> again(new ZMenuImage());
    EXPECT_NE(ZMenuElement::GetSharedQuad(), nullptr);
}

TEST_F(MenuElementTest, TheQuadCoversTheRectangleGrownByHalfAndTakesTheStateColour)
{
    ZMenu menu;
    // Laid out at the origin first and then moved, so the matrix below must reflect the later
    // anchor and the second refresh.
    ZMenuElement* e = Sized(new ZMenuElement(), 0.0f, 0.0f, 40.0f, 20.0f, kMenuAlignTopLeft);
    e->anchor = ZVector2(100.0f, 50.0f);
    e->RefreshLayout();
    menu.AddElement(e);
    EXPECT_EQ(e->owner, &menu);

    CapturingParam wvp("wvpMat");
    // Asked of the render instance, while the texture and the colour further down are asked of the
    // element itself.
    ASSERT_TRUE(e->renderInstance->SetShaderParam(&wvp, ZHashedString(), e->renderInstance));
    // Corners of the unit square through the matrix (row vectors).
    auto place = [&](f32 u, f32 v) {
        // With z at 0 and w at 1, only the first two rows and the translation in 12 and 13
        // contribute.
        return ZVector2(u * wvp.matrix[0] + v * wvp.matrix[4] + wvp.matrix[12],
                        u * wvp.matrix[1] + v * wvp.matrix[5] + wvp.matrix[13]);
    };
    // The element covers (100, 50) to (140, 70). Growing 40 x 20 by half gives 60 x 30, which is
    // 10 more on the left and right and 5 more above and below: (90, 45) to (150, 75).
    EXPECT_EQ(place(0, 0).x, 90.0f);
    EXPECT_EQ(place(0, 0).y, 45.0f);
    EXPECT_EQ(place(1, 1).x, 150.0f);
    EXPECT_EQ(place(1, 1).y, 75.0f);

    CapturingParam texture("elemTex");
    ASSERT_TRUE(e->SetShaderParam(&texture, ZHashedString(), e));
    EXPECT_EQ(texture.texture, ZHashedString("MENU_QUAD_TEXTURE"));

    CapturingParam colour("SelectionColor");
    ASSERT_TRUE(e->SetShaderParam(&colour, ZHashedString(), e));
    EXPECT_NEAR(colour.vector[0], 128.0f / 255.0f, 1e-6f);  // selectable, not selected
    EXPECT_EQ(colour.vector[3], 1.0f);
    // Index 0 is the element added above. The colour is worked out on each request, so the
    // parameter has to be set again before the change shows.
    menu.selected = 0;
    e->SetShaderParam(&colour, ZHashedString(), e);
    EXPECT_EQ(colour.vector[0], 1.0f);

    // Other names go up the parent chain, which ends here.
    CapturingParam other("Brightness");
    EXPECT_FALSE(e->SetShaderParam(&other, ZHashedString(), e));
}

// A glow ends at the sides of the panel its element stands on, and a panel
// is drawn within the canvas less its margin; an element on no panel keeps
// its glow within that margin too.
TEST_F(MenuElementTest, GlowsStayOnTheirPanelAndPanelsInsideTheCanvasMargin)
{
    ZMenu menu;
    // Centred on its anchor by default, so the glow spreads evenly to both sides of x = 512.
    ZMenuElement* wide = Sized(new ZMenuElement(), 0.0f, 0.0f, 600.0f, 40.0f);
    wide->anchor = ZVector2(512.0f, 300.0f);
    wide->RefreshLayout();
    menu.AddElement(wide);
    ZMenuElement* loose = Sized(new ZMenuElement(), 0.0f, 0.0f, 200.0f, 40.0f, kMenuAlignTopLeft);
    loose->anchor = ZVector2(40.0f, 700.0f);
    loose->RefreshLayout();
    menu.AddElement(loose);
    // Centred on (512, 300), this panel spans x 162 to 862 and y 200 to 400, so it lies under the
    // wide element but not under the loose one.
    ZMenuUnderlay* panel = new ZMenuUnderlay();
    panel->SetSize(700.0f, 200.0f);
    panel->SetPosition(512.0f, 300.0f);
    menu.underlays.Add(panel);
    // At 1100 x 800 this panel reaches past the canvas on all sides (-38 to 1062, -16 to 784). It
    // also lies under both elements.
    ZMenuUnderlay* full = new ZMenuUnderlay();
    full->SetSize(1100.0f, 800.0f);
    full->SetPosition(512.0f, 384.0f);
    menu.underlays.Add(full);

    // The drawn rectangle: the unit square's corners through the matrix.
    const auto drawn = [](ZRenderObject* object, ZVector2& min, ZVector2& max) {
        // A fatal assertion needs a function that returns void, which is why the corners come back
        // through references. On failure it leaves only the lambda, and min and max keep their
        // previous values.
        CapturingParam wvp("wvpMat");
        ASSERT_TRUE(object->SetShaderParam(&wvp, ZHashedString(), object));
        min = ZVector2(wvp.matrix[12], wvp.matrix[13]);
        max = ZVector2(wvp.matrix[0] + wvp.matrix[12], wvp.matrix[5] + wvp.matrix[13]);
    };
    ZVector2 min, max;
    // 150 % of 600 x 40 is 900 x 60: the height whole, the width cut to
    // the panel's 700 (the smaller of the two panels under it).
    drawn(wide, min, max);
    // Uncut, the glow would run from 512 - 450 = 62 to 962. The height of 60 fits the panel, so it
    // stays at 300 plus and minus 30.
    EXPECT_EQ(min.x, 162.0f);
    EXPECT_EQ(max.x, 862.0f);
    EXPECT_EQ(min.y, 270.0f);
    EXPECT_EQ(max.y, 330.0f);
    // The large panel within the margin of 32 on every side.
    drawn(full, min, max);
    EXPECT_EQ(min.x, kMenuSafeMargin);
    EXPECT_EQ(min.y, kMenuSafeMargin);
    EXPECT_EQ(max.x, 1024.0f - kMenuSafeMargin);
    EXPECT_EQ(max.y, 768.0f - kMenuSafeMargin);
    // The element beside the panels: its glow (-10 to 290, 690 to 750)
    // within the margin.
    menu.underlays.RemoveAt(1);
    // The panel is taken off the list before it is deleted, so the menu does not hold a dead
    // pointer. With it gone, the loose element stands on no panel.
    delete full;
    drawn(loose, min, max);
    // Only the left side (-10) and the bottom (750, beyond 736) are cut; the right side and the
    // top keep their places.
    EXPECT_EQ(min.x, kMenuSafeMargin);
    EXPECT_EQ(max.x, 290.0f);
    EXPECT_EQ(min.y, 690.0f);
    EXPECT_EQ(max.y, 768.0f - kMenuSafeMargin);
}

TEST_F(MenuElementTest, StateColoursFollowSelectionPressAndKind)
{
    // The order of adding gives each element its index, and selected and pressedIndex refer to
    // those indexes, so a new element belongs at the end of the list.
    ZMenu menu;
    ZMenuElement* plain = new ZMenuElement();       // 0
    ZMenuElement* activating = new ActivatingElement();  // 1
    ZMenuElement* disabled = new ZMenuElement();    // 2
    disabled->selectable = false;
    ZMenuElement* label = new ZMenuLabel();         // 3
    ZMenuElement* other = new ActivatingElement();  // 4
    for (ZMenuElement* e : {plain, activating, disabled, label, other})
        menu.AddElement(e);
    const ZColor32 kGrey64(64, 64, 64, 255), kGrey192(192, 192, 192, 255), kCyan(0, 255, 255, 255),
        kGreen(0, 255, 0, 255), kMagenta(255, 0, 255, 255), kRed(255, 0, 0, 255), kWhite(255, 255, 255, 255),
        kGrey128(128, 128, 128, 255);
    // A disabled element or a label has one colour whatever else happens. For the rest, another
    // element being pressed gives dark grey, even to the selected one. The pressed element itself
    // is cyan when selected and green when not. With nothing pressed, selection decides. In the
    // last row 7 and 9 match no element, so the plain one counts as unselected and nothing as
    // pressed.
    const struct
    {
        ZMenuElement* element;
        i32 selected, pressed;
        ZColor32 colour;
    } cases[] = {
        {disabled, -1, -1, kGrey64},     {label, -1, -1, kGrey192},      {label, 3, 1, kGrey192},
        {plain, -1, 4, kGrey64},         {activating, 1, 4, kGrey64},    {activating, 1, 1, kCyan},
        {activating, 0, 1, kGreen},      {activating, 1, -1, kMagenta},  {activating, 0, -1, kRed},
        {plain, 0, -1, kWhite},          {plain, 1, -1, kGrey128},       {plain, 7, 9, kGrey128},
    };
    for (const auto& c : cases)
    {
        // Both indexes are set for every row, so no row depends on the one before it.
        menu.selected = c.selected;
        menu.pressedIndex = c.pressed;
        EXPECT_EQ(menu.GetElementColor(c.element).ToArgb(), c.colour.ToArgb())
            << c.selected << " " << c.pressed;
    }
}

TEST_F(MenuElementTest, EventsFromTwelveUpGoToTheOwner)
{
    ui_test::EventLog log;
    ui_test::RecordingMenu menu(&log, "M");
    ZMenuElement* e = new ZMenuElement();
    menu.AddElement(e);
    // The ids lie on both sides of the limit: 11 is the last that stays with the element and 12
    // the first that is passed on.
    for (i32 id : {2, 9, 11, 12, 20, 22})
    {
        ZMenuEvent event;
        event.id = id;
        e->HandleEvent(&event, nullptr);
    }
    EXPECT_EQ(log, (ui_test::EventLog{"M12", "M20", "M22"}));
    // A RecordingMenu also notes its own deletion, so the log is detached before the menu goes out
    // of scope.
    menu.log = nullptr;
}

TEST_F(MenuElementTest, TextInTheMenuFontIsMeasuredAndQueuedWithItsShadow)
{
    const std::string uv = ZTempHome::ReadFile(std::string(PALOVEX_CONTENT_DIR) + "/Font_Tahoma_8_256.uv");
    ASSERT_FALSE(uv.empty());
    // Declared before the element, so the element, which keeps a pointer to it, is destroyed
    // first.
    ZFont font;
    // The file is binary, so its length is passed along instead of being taken from a terminating
    // zero.
    ASSERT_TRUE(font.LoadFromMemory(reinterpret_cast<const u8*>(uv.data()), static_cast<u32>(uv.size()), "font"));
    ZMenuElement e;
    // Font, scale and anchor are set before the text because SetText measures and lays out at
    // once: topLeft is checked below without any call to RefreshLayout.
    e.font = &font;
    e.textScale = 2.0f;
    e.anchor = ZVector2(512.0f, 300.0f);
    e.SetText(ZString("Resume"));
    f32 w = 0.0f, h = 0.0f;
    // The expected size comes from the font itself at the same scale of 2, so the test does not
    // depend on particular glyph widths.
    font.MeasureText("Resume", 100, &w, &h, 2.0f, 2.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(e.size.x, w);
    EXPECT_EQ(e.size.y, h);
    EXPECT_GT(w, 0.0f);
    EXPECT_EQ(e.topLeft.x, std::floor(512.0f - w / 2.0f));

    e.Update(ZColor32(255, 0, 255, 128), ZColor32(255, 255, 255, 255), false);
    const ZArray<ZTextRecord>& queue = font.GetQueue();
    // Fatal, because the lines below index both records.
    ASSERT_EQ(queue.Count(), 2u);
    EXPECT_EQ(queue[0].x, e.topLeft.x + 2.0f);  // the shadow first
    EXPECT_EQ(queue[0].y, e.topLeft.y + 2.0f);
    // The shadow is black but takes its alpha from the text colour: 128 is 0x80, so it fades
    // together with the text.
    EXPECT_EQ(queue[0].topColor, 0x80000000u);
    EXPECT_EQ(queue[1].x, e.topLeft.x);
    EXPECT_EQ(queue[1].topColor, 0x80FF00FFu);
    EXPECT_EQ(queue[1].scaleX, 2.0f);
    font.PostTick();
}
