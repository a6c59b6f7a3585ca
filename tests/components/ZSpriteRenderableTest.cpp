// The renderable component's drawables, the sprite's drawable and matrices,
// the subpalette table and the sheets' load callback.
#include "components/ComponentWorld.h"
#include "entity/ZCameraComponent.h"
#include "render/ZCamera.h"
#include "render/ZSpriteDrawable.h"

namespace
{
// A drawable that counts the live ones.
class CountingDrawable : public ZDrawable
{
public:
    // The counter is held by reference, so a test must declare it before the renderable that owns
    // the drawables: locals die in reverse order, and the destructor still writes to it.
    explicit CountingDrawable(int& alive) : alive(alive) { ++alive; }
    ~CountingDrawable() override { --alive; }
    int& alive;
};

class CountingShader : public ZShaderBase
{
public:
    void ResetParams() override { ++resets; }
    int resets = 0;
};

// Compares with a small tolerance, since the expected products are worked out in floating point; a
// failure names the row and column.
void ExpectMatrix(const ZMatrix4& a, const ZMatrix4& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

class SpriteTest : public ComponentWorld
{
protected:
    // The subpalette bitmap: 16 x 4 pixels, pixel (x, y) = (x, y, 7, 255).
    void LoadTable(const char* entries)
    {
        ZBitmap colours;
        colours.CreateDIB(16, 4, 4, 32);
        // Each pixel carries its own coordinates, so a colour tells where it was read: (10, 2)
        // holds 0xFF0A0207, that is red 10, green 2 and blue 7.
        for (i32 y = 0; y < 4; ++y)
            for (i32 x = 0; x < 16; ++x)
                colours.SetPixel(x, y, 0xFF000007u | (u32(x) << 16) | (u32(y) << 8));
        // A width of 3 means that an entry's colours are the three pixels starting at its X and Y
        // and running to the right.
        ZSpriteSheets::Load(Node((std::string("<R><Subpalettes Width=\"3\">") + entries + "</Subpalettes></R>").c_str()),
                            colours);
    }
    // Colours are stored as fractions, so a byte has to be divided by 255 before it is compared
    // here.
    static void ExpectColour(const ZSpriteComponent* sprite, int k, f32 r, f32 g, f32 b, f32 a = 1.0f)
    {
        EXPECT_NEAR(sprite->subpaletteColors[k][0], r, 1e-4f);
        EXPECT_NEAR(sprite->subpaletteColors[k][1], g, 1e-4f);
        EXPECT_NEAR(sprite->subpaletteColors[k][2], b, 1e-4f);
        EXPECT_NEAR(sprite->subpaletteColors[k][3], a, 1e-4f);
    }
};
} // namespace

TEST_F(SpriteTest, RenderableVisibilityFollowsTheDrawables)
{
    int alive = 0;
    const struct
    {
        // One enabled drawable is enough to be visible; with none at all the component is not.
        std::vector<bool> enabled;
        bool visible;
    } cases[] = {{{}, false}, {{false, true}, true}, {{false, false}, false}, {{true}, true}};
    for (const auto& c : cases)
    {
        // Lives for one round only, so its destructor has to delete the drawables; the count of
        // zero after the loop checks that.
        ZRenderableComponent renderable;
        for (u32 i = 0; i < c.enabled.size(); ++i)
        {
            // Ownership passes to the renderable when the drawable is added, so the test never
            // deletes it.
            ZDrawable* d = new CountingDrawable(alive);
            d->enabled = c.enabled[i];
            renderable.AddDrawable(ZHashedString::FromValue(100 + i), d);
        }
        EXPECT_EQ(renderable.IsVisible(), c.visible);
    }
    EXPECT_EQ(alive, 0);

    // Hidden, then a new shown drawable: visible again.
    ZRenderableComponent renderable;
    renderable.AddDrawable(ZHashedString("a"), new CountingDrawable(alive));
    // Hiding goes to the drawables present at that moment. No hidden state is left behind to hold
    // back one added later.
    renderable.SetVisible(false);
    EXPECT_FALSE(renderable.IsVisible());
    renderable.AddDrawable(ZHashedString("b"), new CountingDrawable(alive));
    EXPECT_TRUE(renderable.IsVisible());
}

TEST_F(SpriteTest, RenderableDetachDeleteReplaceAndResetShaders)
{
    int alive = 0;
    ZRenderableComponent renderable;
    CountingShader shader;
    CountingDrawable* a = new CountingDrawable(alive);
    a->shader = &shader;
    CountingDrawable* b = new CountingDrawable(alive);
    renderable.AddDrawable(ZHashedString("a"), a);
    renderable.AddDrawable(ZHashedString("b"), b);
    renderable.AddDrawable(ZHashedString("again"), b); // one drawable, two names
    // The shader hangs on one drawable only, so one reset is expected; the other was given none
    // and must be passed over.
    renderable.ResetShaders();
    EXPECT_EQ(shader.resets, 1);

    // A different drawable under a used name replaces and deletes the old
    // one; one still stored under another name stays.
    renderable.AddDrawable(ZHashedString("a"), new CountingDrawable(alive));
    EXPECT_EQ(alive, 2);
    // Here the count does rise to 3: the old drawable is still filed as "again", and deleting it
    // would leave that entry dangling.
    renderable.AddDrawable(ZHashedString("b"), new CountingDrawable(alive));
    EXPECT_EQ(alive, 3);
    EXPECT_TRUE(renderable.Owns(b));

    // Collected before the detaching, which empties the table without deleting anything. After it
    // these are the only pointers to the three live drawables.
    ZArray<ZDrawable*> kept;
    for (const auto& entry : renderable.GetDrawables())
        kept.AddUnique(entry.value);
    renderable.DetachDrawables();
    EXPECT_EQ(renderable.GetDrawables().Count(), 0u);
    EXPECT_EQ(alive, 3);
    // Gives the drawables back to the renderable, so that DeleteDrawables can be seen to delete
    // all three, where detaching deleted none.
    for (ZDrawable* d : kept)
        renderable.AddDrawable(ZHashedString::FromValue(reinterpret_cast<uintptr_t>(d) & 0xFFFFu), d);
    renderable.DeleteDrawables();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(renderable.GetDrawables().Count(), 0u);
}

TEST_F(SpriteTest, SubpaletteTableAndFind)
{
    // Three names remain: Sea, Red and Edge. The entry without Y and the one without a name are
    // skipped, and the second Red takes the place of the first.
    LoadTable(R"(<Subpalette Name="Sea" X="10" Y="2"/><Subpalette Name="Red" X="0" Y="0"/>
        <Subpalette Name="Red" X="1" Y="1"/><Subpalette Name="NoY" X="3"/><Subpalette Name="Edge" X="14" Y="3"/>
        <Subpalette X="1" Y="1"/>)");
    const auto& table = ZSpriteSheets::GetTable();
    EXPECT_EQ(table.Count(), 3u); // "Red" once, the incomplete ones skipped
    // Defining the sprite already fills in its colours; a call to Find is needed only after a name
    // has been changed by hand.
    ZEntity* e = Entity(R"(<E><Sprite Subpalette="Sea"/></E>)");
    ZSpriteComponent* sprite = e->GetComponent<ZSpriteComponent>();
    for (int k = 0; k < 3; ++k)
        ExpectColour(sprite, k, (10 + k) / 255.0f, 2 / 255.0f, 7 / 255.0f);

    // The override wins while set; cleared, the sprite's own name counts.
    sprite->subpaletteOverride = ZHashedString("Red");
    ZSpriteSheets::Find(sprite);
    // (1, 1) is the place of the second Red; the first would give zeros for red and green.
    ExpectColour(sprite, 0, 1 / 255.0f, 1 / 255.0f, 7 / 255.0f);
    sprite->subpaletteOverride = ZHashedString();
    ZSpriteSheets::Find(sprite);
    ExpectColour(sprite, 0, 10 / 255.0f, 2 / 255.0f, 7 / 255.0f);

    // A pixel past the bitmap's edge is (0, 0, 0, 0).
    sprite->subpaletteName = ZHashedString("Edge");
    ZSpriteSheets::Find(sprite);
    ExpectColour(sprite, 1, 15 / 255.0f, 3 / 255.0f, 7 / 255.0f);
    ExpectColour(sprite, 2, 0.0f, 0.0f, 0.0f, 0.0f);

    // A name the table lacks (and the empty text) leaves white and greys.
    for (const char* definition : {R"(<E><Sprite Subpalette="Nowhere"/></E>)", R"(<E><Sprite Subpalette=""/></E>)"})
    {
        ZSpriteComponent* plain = Entity(definition)->GetComponent<ZSpriteComponent>();
        ExpectColour(plain, 0, 1.0f, 1.0f, 1.0f);
        ExpectColour(plain, 1, 0.667f, 0.667f, 0.667f);
        ExpectColour(plain, 2, 0.333f, 0.333f, 0.333f);
    }
    EXPECT_EQ(Entity(R"(<E><Sprite Subpalette=""/></E>)")->GetComponent<ZSpriteComponent>()->subpaletteName,
              ZHashedString(""));
}

TEST_F(SpriteTest, TheLoadCallbackMarksOnlyLargeEnoughEightBitPalettes)
{
    // The markers go to entries 0, 16 and 32. A palette of 4 bits has only 16 entries, so the last
    // two would lie beyond its end.
    const struct
    {
        i32 bytesPerPixel, bits;
        bool marked;
    } cases[] = {{1, 8, true}, {1, 4, false}, {4, 32, false}, {3, 24, false}};
    for (const auto& c : cases)
    {
        ZBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateDIB(2, 2, c.bytesPerPixel, c.bits));
        // A filler unlike any of the markers makes each written entry stand out and each untouched
        // one provable.
        for (ZColor32& entry : bitmap.palette)
            entry = ZColor32(9, 9, 9, 0);
        SetDefaultSubpaletteColors(bitmap);
        if (!c.marked)
        {
            for (const ZColor32& entry : bitmap.palette)
                EXPECT_EQ(entry, ZColor32(9, 9, 9, 0));
            continue;
        }
        EXPECT_EQ(bitmap.palette[0], ZColor32(255, 0, 0, 0));
        EXPECT_EQ(bitmap.palette[16], ZColor32(0, 255, 0, 0));
        EXPECT_EQ(bitmap.palette[32], ZColor32(0, 0, 255, 0));
        // The neighbour of a marked entry keeps the filler, so single entries are set and not
        // whole ranges.
        EXPECT_EQ(bitmap.palette[1], ZColor32(9, 9, 9, 0));
    }
}

TEST_F(SpriteTest, DrawablesBelongToTheRenderableOrElseToTheSprite)
{
    ZTextureMgr* textures = ZTextureMgr::GetInstance();
    const ZHashedString sheet("Sheet");
    // The tests below compare with this starting value, as the sheet may already be in use. A
    // living drawable holds one reference to its texture, so base + 1 means one drawable and base
    // means none.
    const i32 base = textures->GetRefCount(sheet);
    // Without "Name" or "Sheet": no drawable.
    EXPECT_EQ(Entity(R"(<E><Renderable/><Sprite Name="Sheet"/></E>)")->GetComponent<ZSpriteComponent>()->GetDrawable(),
              nullptr);

    // The drawable is filed under the empty name; defining the sprite again
    // replaces it, and the old one goes once.
    ZEntity* owned = Entity(std::string("<E><Renderable/>") + kSprite + "</E>");
    ZSpriteComponent* sprite = owned->GetComponent<ZSpriteComponent>();
    ZRenderableComponent* renderable = owned->GetComponent<ZRenderableComponent>();
    ASSERT_NE(sprite->GetDrawable(), nullptr);
    EXPECT_EQ(renderable->GetDrawables().Find(ZHashedString())->value, sprite->GetDrawable());
    EXPECT_EQ(textures->GetRefCount(sheet), base + 1);
    // The new drawable takes a reference and the old one gives its own back. A count of base + 2
    // would mean a leak, base a drawable deleted too many.
    sprite->Define(Node(R"(<Sprite Name="Sheet" Sheet="sheet.bmp"/>)"), false);
    EXPECT_EQ(textures->GetRefCount(sheet), base + 1);
    EXPECT_EQ(renderable->GetDrawables().Count(), 1u);
    EXPECT_EQ(renderable->GetDrawables().Find(ZHashedString())->value, sprite->GetDrawable());
    // The renderable deleted it: a new definition forgets it.
    renderable->DeleteDrawables();
    EXPECT_EQ(textures->GetRefCount(sheet), base);
    sprite->Define(Node(R"(<Sprite Name="Sheet" Sheet="sheet.bmp"/>)"), false);
    EXPECT_EQ(textures->GetRefCount(sheet), base + 1);
    // Sprite and renderable go together here, and the drawable must be released exactly once
    // between them.
    ZEntity::Destroy(owned);
    EXPECT_EQ(textures->GetRefCount(sheet), base);

    // Without a renderable the sprite deletes its drawable itself.
    ZEntity* alone = Entity(std::string("<E>") + kSprite + "</E>");
    EXPECT_EQ(textures->GetRefCount(sheet), base + 1);
    alone->GetComponent<ZSpriteComponent>()->Define(Node(R"(<Sprite Name="Sheet" Sheet="sheet.bmp"/>)"), false);
    EXPECT_EQ(textures->GetRefCount(sheet), base + 1);
    ZEntity::Destroy(alone);
    EXPECT_EQ(textures->GetRefCount(sheet), base);
}

TEST_F(SpriteTest, ASheetNameThatLeavesTheContentMakesNoDrawable)
{
    // A subfolder is fine, but a path may not climb out: "a/../../sheet.bmp" goes down one level
    // and up two. Backslashes count as separators too, and absolute paths and drive letters are
    // refused.
    const struct
    {
        const char* sheet;
        bool drawn;
    } cases[] = {
        {"sheet.bmp", true},        {"Sprites/sheet.bmp", true}, {"../sheet.bmp", false},
        {"a/../../sheet.bmp", false}, {"..\\sheet.bmp", false},  {"/tmp/sheet.bmp", false},
        {"C:sheet.bmp", false},
    };
    for (const auto& c : cases)
    {
        ZEntity* entity = Entity(std::string("<E><Renderable/><Sprite Name=\"Outside\" Sheet=\"") + c.sheet + "\"/></E>");
        EXPECT_EQ(entity->GetComponent<ZSpriteComponent>()->GetDrawable() != nullptr, c.drawn) << c.sheet;
        ZEntity::Destroy(entity);
    }
}

TEST_F(SpriteTest, MatricesAndMirror)
{
    ZCamera camera(60.0f, 1.0f, 1.0f, 100.0f);
    // The world-view-projection is built from this camera for entities with a Camera component;
    // the row without one expects the identity.
    host.gameCamera = &camera;
    const std::string frames = R"(<Anim><Sequence Name="S" Duration="1" StartPlaying="true">
        <Frame X="32" Y="16" W="16" H="32" SpSclX="16" SpSclY="15" SpOffX="3" SpOffY="-2"/></Sequence>
        <Sequence Name="Empty" Priority="1"/></Anim>)";
    const struct
    {
        const char* extra;
        bool identityWvp;
        bool mirrored;
    } cases[] = {
        {R"(<Facing Facing="Right"/><Camera/>)", false, false},
        {R"(<Facing Facing="Left"/><Camera/>)", false, true},
        {R"(<Facing Facing="Up"/>)", true, false}, // no camera
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.extra);
        ZEntity* e = Entity(std::string("<E><Spatial><Position><Vector X=\"10\" Y=\"20\"/></Position></Spatial>") +
                            kSprite + frames + c.extra + "</E>");
        ZSpriteComponent* sprite = e->GetComponent<ZSpriteComponent>();
        EXPECT_EQ(sprite->IsMirrored(), c.mirrored);
        // The texture matrix scales by the frame's share of the sheet and moves to its corner. A
        // width of 16 giving 0.125 and X = 32 giving 0.25 fit a sheet 128 wide; a height of 32
        // giving 0.5 and Y = 16 giving 0.25 fit one 64 high.
        ZMatrix4 uv = ZMatrix4::MakeScale(ZVector3(0.125f, 0.5f, 1.0f));
        uv.m[3][0] = 0.25f;
        uv.m[3][1] = 0.25f;
        ExpectMatrix(sprite->GetUVMatrix(), uv);
        ZMatrix4 frame = ZMatrix4::MakeScale(ZVector3(16.0f, 15.0f, 1.0f));
        // Facing left turns the sign of the horizontal offset only. The scale stays positive, and
        // the flip itself is reported by IsMirrored.
        frame.m[3][0] = c.mirrored ? -3.0f : 3.0f;
        // The offset of -2 plus the half pixel gives -1.5; the width of 16 is even, so x gets no
        // such shift.
        frame.m[3][1] = -1.5f; // odd height: half a pixel
        ExpectMatrix(e->GetComponent<ZAnimComponent>()->GetFrameTransform(), frame);
        if (c.identityWvp)
        {
            ExpectMatrix(sprite->GetWorldViewProjection(), ZMatrix4::Identity());
            continue;
        }
        // The order matters: first the frame's size and offset, then the entity's place, then the
        // camera. Translations sit in the last row, so the step applied first stands on the left.
        ExpectMatrix(sprite->GetWorldViewProjection(),
                     ZMatrix4::Multiply(ZMatrix4::Multiply(frame, ZMatrix4::MakeTranslation(ZVector3(10, 20, 0))),
                                        camera.GetViewProjection()));

        // A shown sequence without frames: the quad shrinks to a point and
        // the texture matrix is the identity.
        e->GetComponent<ZAnimComponent>()->PlaySequence(ZHashedString("Empty"), false, -1.0f);
        ExpectMatrix(sprite->GetUVMatrix(), ZMatrix4::Identity());
        ExpectMatrix(e->GetComponent<ZAnimComponent>()->GetFrameTransform(),
                     ZMatrix4::MakeScale(ZVector3(0.0f, 0.0f, 1.0f)));
    }
    // Without an animation component: the identity.
    ZEntity* still = Entity(std::string("<E><Spatial/><Camera/>") + kSprite + "</E>");
    // A spatial and a camera component are present, so the missing animation alone decides the
    // result.
    ExpectMatrix(still->GetComponent<ZSpriteComponent>()->GetWorldViewProjection(), ZMatrix4::Identity());
}
