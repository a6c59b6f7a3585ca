// The pass walk: clears only on a change of targets (or first pass, or
// always-clear), setter passes, disabled passes that still copy, passes
// that draw nothing, and the renderable parameters of a new effect set
// even for the renderable drawn last.
#include "render/EffectTestUtil.h"
#include "render/ZRenderPass.h"
#include "render/ZShader.h"

using render_test::Channel;
using render_test::EffectTest;

namespace
{
// Makes and keeps the render targets of a test until its end; the passes it makes go into the
// renderer's list and are not deleted here. Each pass clears to its own colour, so a single pixel
// tells which pass cleared a target last.
class PassTest : public EffectTest
{
protected:
    void SetUp() override { InitEffects(4, 4); }

    // The target has no depth-stencil of its own. The same name may be asked for again while an
    // earlier target still lives: each call gives a new object.
    ZRenderTarget* Target(const char* name)
    {
        ZRenderTarget* t = new ZRenderTarget(4, 4, ZRenderTarget::kFormatA8R8G8B8, false, false);
        t->Create(ZHashedString(name), false);
        owned.push_back(t);
        return t;
    }
    // With a null target the pass keeps an empty target list and so draws to whatever default
    // target is set when the walk reaches it.
    ZRenderPass* Pass(const char* name, ZRenderTarget* target, u32 clear)
    {
        ZRenderPass* pass = new ZRenderPass(ZHashedString(name));
        if (target)
            pass->targets.Add(target);
        pass->clearColor = true;
        pass->clearColorValue = clear;
        renderer->GetPasses().AddUnique(pass);
        return pass;
    }
    // Has no targets and no clear colour of its own: it only names the target that later passes
    // without targets are to use.
    ZRenderPass* Setter(const char* name, ZRenderTarget* target)
    {
        ZRenderPass* pass = new ZRenderPass(ZHashedString(name));
        pass->renderTargetSetter = true;
        pass->setterTarget = target;
        renderer->GetPasses().AddUnique(pass);
        return pass;
    }
    // Null reads the back buffer. One pixel is enough, because the clears, the fills and the quad
    // used here cover the whole 4 x 4 surface.
    u32 Pixel(ZRenderTarget* t) { return Read(t ? t->texture : renderer->GetBackBuffer())[0]; }
    // Targets are freed before the base teardown, while the renderer that lists them is still
    // there.
    void TearDown() override
    {
        for (ZRenderTarget* t : owned)
        {
            t->Free(false);
            delete t;
        }
        EffectTest::TearDown();
    }
    std::vector<ZRenderTarget*> owned;
};

// Written as 0xAARRGGBB with full alpha, the form in which Read returns pixels.
const u32 kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kGrey = 0xFF404040u;
}  // namespace

TEST_F(PassTest, ClearsOnlyWhenTargetsChangeUnlessAlwaysClear)
{
    const struct { bool secondAlwaysClear; bool secondOtherTarget; u32 expectedFirstTarget; } kCases[] = {
        {false, false, kRed},   // same targets: the second pass does not clear
        {true, false, kGreen},  // always-clear
        {false, true, kRed},    // another target: cleared there
    };
    for (const auto& c : kCases)
    {
        // Without this the passes of the earlier cases would stay in the list and be walked again,
        // on targets that are no longer looked at.
        renderer->DeletePassesAndGroups();
        ZRenderTarget* a = Target("a");
        ZRenderTarget* b = Target("b");
        Pass("first", a, kRed);
        ZRenderPass* second = Pass("second", c.secondOtherTarget ? b : a, kGreen);
        second->alwaysClear = c.secondAlwaysClear;
        ZRenderPasses(renderer, ZHashedString(""));
        EXPECT_EQ(Pixel(a), c.expectedFirstTarget);
        // In the other cases no pass uses b and nothing fills it, so its contents are not checked.
        if (c.secondOtherTarget)
        {
            EXPECT_EQ(Pixel(b), kGreen);
        }
    }
}

TEST_F(PassTest, SetterPassesRouteTheDefaultTarget)
{
    ZRenderTarget* own = Target("own");
    ZRenderTarget* routed = Target("routed");
    Fill(routed, {0, 0, 4, 4}, kGrey);
    Pass("own targets", own, kRed);
    Setter("setter", routed);
    // Binds the same target as the first pass, so only always-clear makes certain that it turns
    // from red to green.
    ZRenderPass* ownAgain = Pass("own targets again", own, kGreen);
    ownAgain->alwaysClear = true;
    // Nothing is routed before the walk, so the blue found afterwards must come from it.
    EXPECT_EQ(Pixel(routed), kGrey);
    Pass("default", nullptr, kBlue);
    ZRenderPasses(renderer, ZHashedString(""));
    EXPECT_EQ(Pixel(own), kGreen);
    // Only the pass without targets drew into the routed default.
    EXPECT_EQ(Pixel(routed), kBlue);
    // Put back before TearDown deletes the routed target, so that the renderer keeps no pointer to
    // it.
    renderer->SetDefaultRenderTarget(nullptr);
}

TEST_F(PassTest, ADisabledPassClearsNothingButStillCopies)
{
    ZRenderTarget* source = Target("source");
    ZRenderTarget* copy = Target("copy");
    // Three colours tell the outcomes apart: a blue source would mean that the disabled pass
    // cleared, a copy still red that nothing was copied.
    Fill(source, {0, 0, 4, 4}, kGrey);
    Fill(copy, {0, 0, 4, 4}, kRed);
    ZRenderPass* pass = Pass("disabled", source, kBlue);
    pass->enabled = false;
    pass->copyTarget = copy;
    ZRenderPasses(renderer, ZHashedString(""));
    EXPECT_EQ(Pixel(source), kGrey);
    EXPECT_EQ(Pixel(copy), kGrey);
}

// A pass that draws nothing neither binds nor clears: the pass after it
// finds the targets of the pass before it still bound and does not clear.
TEST_F(PassTest, APassThatDrawsNothingNeitherBindsNorClears)
{
    ZRenderTarget* a = Target("a");
    ZRenderTarget* b = Target("b");
    Pass("first", a, kRed);
    ZRenderPass* skipped = Pass("skipped", b, kBlue);
    skipped->skipDraw = true;
    // Uses a again: had the skipped pass bound b, coming back to a would count as a change of
    // targets and turn it green.
    Pass("third", a, kGreen);
    Fill(b, {0, 0, 4, 4}, kGrey);
    ZRenderPasses(renderer, ZHashedString(""));
    EXPECT_EQ(Pixel(a), kRed);
    EXPECT_EQ(Pixel(b), kGrey);
    EXPECT_EQ(renderer->GetDrawingFrame(), 0u);
}

TEST_F(PassTest, PassListByNameElseAllPasses)
{
    ZRenderTarget* a = Target("a");
    ZRenderTarget* b = Target("b");
    ZRenderPass* first = Pass("first", a, kRed);
    Pass("second", b, kGreen);
    ZPassList* list = new ZPassList();
    list->name = ZHashedString("only first");
    list->passes.Add(first);
    renderer->GetPassLists().Add(list);
    Fill(b, {0, 0, 4, 4}, kGrey);
    ZRenderPasses(renderer, ZHashedString("only first"));
    EXPECT_EQ(Pixel(a), kRed);
    EXPECT_EQ(Pixel(b), kGrey);
    // A name that matches no list falls back to all passes, so "second" runs now and b goes from
    // grey to green.
    ZRenderPasses(renderer, ZHashedString("no such list"));
    EXPECT_EQ(Pixel(b), kGreen);
}

namespace
{
// Draws its quad with the effect's colour; answers "Tint" (renderable
// scope) with its own colour.
class TintedQuad : public ZDrawable
{
public:
    explicit TintedQuad(const f32 colour[4])
    {
        for (u32 i = 0; i < 4; ++i)
            tint[i] = colour[i];
        BuildScreenQuad(4, 4);
    }
    // Returns true once it has set the parameter itself; other names go on to ZDrawable. The
    // counter shows how often the walk asked.
    bool SetShaderParam(ZEffectParam* param, ZHashedString pass, ZRenderObject* owner) override
    {
        if (param->name == ZHashedString("Tint"))
        {
            param->SetVector(tint[0], tint[1], tint[2], tint[3]);
            ++tintCalls;
            return true;
        }
        return ZDrawable::SetShaderParam(param, pass, owner);
    }
    f32 tint[4];
    i32 tintCalls = 0;
};

// The default tint is opaque black, so a quad drawn without its own value would show. Culling and
// depth test are off, so neither winding nor depth contents can hide it.
const char* kTintEffect =
    "param float4 Tint <string Scope = \"Renderable\";> = {0, 0, 0, 1};\n"
    "code {\n"
    "#ifdef Z_VERTEX_SHADER\n"
    "layout(location = Z_LOC_POSITION) in vec3 p;\n"
    "void VS() { gl_Position = vec4(p, 1.0); }\n"
    "#endif\n"
    "#ifdef Z_FRAGMENT_SHADER\n"
    "out vec4 o;\n"
    "void PS() { o = Tint; }\n"
    "#endif\n"
    "}\n"
    "technique T { pass { VertexShader = VS; PixelShader = PS; CullMode = None; ZEnable = false; } }\n";
}  // namespace

TEST_F(PassTest, ANewEffectSetsTheRenderableParametersOfTheRenderableDrawnLast)
{
    // Two files with the same text give two effects, each with its own Tint to be set.
    Write("tint_a.fxo", kTintEffect);
    Write("tint_b.fxo", kTintEffect);
    ZShader shaderA("tint_a.fxo", ZHashedString("tint a"), ZHashedString("T"));
    shaderA.AcquireResources();
    ZShader shaderB("tint_b.fxo", ZHashedString("tint b"), ZHashedString("T"));
    shaderB.AcquireResources();
    ASSERT_NE(shaderA.defaultTechnique, nullptr);
    ASSERT_NE(shaderB.defaultTechnique, nullptr);
    // One drawable, one group in two passes; the second pass chooses the
    // other effect.
    shaderA.passTechniques.Insert(ZHashedString("second"), shaderB.defaultTechnique);
    const f32 green[4] = {0, 1, 0, 1};
    TintedQuad quad(green);
    // The quad keeps shader A throughout; only the technique entered under the name "second" takes
    // it to shader B's effect in that pass.
    quad.shader = &shaderA;
    ZRenderGroup* group = renderer->GetOrCreateGroup(ZHashedString("group"));
    group->AddDrawable(&quad);
    ZRenderTarget* a = Target("a");
    ZRenderTarget* b = Target("b");
    // Both passes clear to red, so green can only come from the quad.
    Pass("first", a, kRed)->AddGroup(group);
    Pass("second", b, kRed)->AddGroup(group);
    ZRenderPasses(renderer, ZHashedString(""));
    EXPECT_EQ(Pixel(a), kGreen);
    // The renderable is the same as in the pass before, but the effect is new. If Tint were set
    // only on a change of renderable, b would come out black here.
    EXPECT_EQ(Pixel(b), kGreen);
    EXPECT_EQ(quad.tintCalls, 2);

    // A disabled drawable is skipped; the pass still clears.
    quad.enabled = false;
    ZRenderPasses(renderer, ZHashedString(""));
    EXPECT_EQ(Pixel(a), kRed);
    EXPECT_EQ(quad.tintCalls, 2);
}

TEST(RenderObjectTest, SetParentRefusesLoopsAndLongChains)
{
    // chain[0] is the top, and the last link is still accepted: its parent chain[9] and everything
    // above it make 10 objects, the most a new parent may bring.
    ZRenderObject chain[11];
    for (u32 i = 1; i < 11; ++i)
        ASSERT_TRUE(chain[i].SetParent(&chain[i - 1])) << i;
    ZRenderObject lone;
    EXPECT_FALSE(chain[0].SetParent(&chain[5]));    // would contain itself
    EXPECT_FALSE(lone.SetParent(&chain[10]));       // 11 objects
    EXPECT_TRUE(lone.SetParent(&chain[9]));         // 10 objects
    // Null detaches the object and is no error.
    EXPECT_TRUE(chain[3].SetParent(nullptr));
}
