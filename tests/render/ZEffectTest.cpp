// Effect files read and reflected, shared by id, compile errors reported;
// parameters set on the current effect.
#include "core/ZLog.h"
#include "render/EffectTestUtil.h"
#include "render/ZEffectFile.h"

using render_test::EffectTest;

namespace
{
// Appended to kReflected, whose a, c, e, s and light the fragment function uses, so it does not
// compile alone. The two macros keep the vertex input and the fragment output out of each other's
// stage.
const char* kTrivialCode =
    "code {\n"
    "#ifdef Z_VERTEX_SHADER\n"
    "layout(location = Z_LOC_POSITION) in vec3 p;\n"
    "void VS() { gl_Position = vec4(p, 1.0); }\n"
    "#endif\n"
    "#ifdef Z_FRAGMENT_SHADER\n"
    "out vec4 o;\n"
    "void PS() { o = vec4(a, c.y, float(e), 1.0) + texture(s, vec2(0.5)) * light.power + light.colour; }\n"
    "#endif\n"
    "}\n"
    "technique T { pass P { VertexShader = VS; PixelShader = PS; } }\n";

// Each parameter shows one rule of reflection: a missing or unknown scope, a named scope, AutoGen
// switched off, an initial value next to DefVal, an array, a struct. The order matters: the tests
// below take g as the second entry of scope 0 (a, g, h, power) and t as the second of scope 1 (b,
// t), so insert new parameters with care.
const char* kReflected =
    "struct Light { float4 colour <string Scope = \"Renderable\";>; float power; };\n"
    "param float a;\n"
    "param float b <string Scope = \"MatInst\";>;\n"
    "param float4 c <string Scope = \"Renderable\";> = {1, 2, 3, 4};\n"
    "param float4x4 d <string Scope = \"RendInst\";>;\n"
    "param int e <string Scope = \"Instance\";>;\n"
    "param bool f <bool AutoGen = false;>;\n"
    "param float g <string Scope = \"Elsewhere\"; float DefVal = 2.0;> = 0.25;\n"
    "param texture t <string Scope = \"MatInst\";>;\n"
    "param float3 h[2] = {1, 2, 3, 4, 5, 6};\n"
    "param Light light;\n"
    "sampler2D s { Texture = t; MinFilter = Linear; AddressU = Clamp; };\n";

// Searches the scope lists in order and returns the first one holding the name. When it returns
// -1, kind and count are left as the caller set them.
i32 ScopeOf(ZEffect* effect, const char* name, i32& kind, i32& count)
{
    for (i32 scope = 0; scope < ZEffectScopeSet::kScopeCount; ++scope)
    {
        ZEffectParamList& list = effect->GetScopeList(scope);
        for (u32 i = 0; i < list.params.Count(); ++i)
            if (list.params[i]->name == ZHashedString(name))
            {
                kind = list.params[i]->kind;
                count = list.params[i]->elementCount;
                return scope;
            }
    }
    return -1;
}
}  // namespace

TEST_F(EffectTest, AnnotationScopesKindsAndDefaultsAreReflected)
{
    InitEffects(4, 4);
    Write("reflect.fxo", std::string(kReflected) + kTrivialCode);
    ZEffect* effect = ZShaderMgr::StaticAcquireEffect("reflect.fxo", ZHashedString("reflect"));
    // A compiled effect has an interface. One that failed to load is still returned as an object,
    // but without it.
    ASSERT_NE(effect->effectInterface, nullptr);
    ASSERT_NE(effect->FindTechnique(ZHashedString("T")), nullptr);
    EXPECT_EQ(effect->FindTechnique(ZHashedString("Missing")), nullptr);

    // RendInst and Instance both land in scope 3, and the unknown scope of g falls back to 0 like
    // a missing one. A parameter with AutoGen off is not listed. A struct is not listed either,
    // but its members are, each under its own annotation. The count is 0 for a plain parameter and
    // 2 for the array h.
    const struct { const char* name; i32 scope; i32 kind; i32 count; } kCases[] = {
        {"a", 0, ZEffectParam::kFloat, 0},       {"b", 1, ZEffectParam::kFloat, 0},
        {"c", 2, ZEffectParam::kVector, 0},      {"d", 3, ZEffectParam::kMatrix, 0},
        {"e", 3, ZEffectParam::kInt, 0},         {"f", -1, 0, 0},
        {"g", 0, ZEffectParam::kFloat, 0},       {"t", 1, ZEffectParam::kTexture, 0},
        {"h", 0, ZEffectParam::kVector, 2},      {"light", -1, 0, 0},
        {"colour", 2, ZEffectParam::kVector, 0}, {"power", 0, ZEffectParam::kFloat, 0},
    };
    for (const auto& c : kCases)
    {
        i32 kind = 0, count = 0;
        EXPECT_EQ(ScopeOf(effect, c.name, kind, count), c.scope) << c.name;
        if (c.scope >= 0)
        {
            EXPECT_EQ(kind, c.kind) << c.name;
            EXPECT_EQ(count, c.count) << c.name;
        }
    }
    // Six floats are enough for the largest read, the two three-component elements of h.
    f32 values[6] = {};
    ASSERT_TRUE(effect->effectInterface->GetFloats(ZHashedString("c"), values, 4));
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[3], 4.0f);
    ASSERT_TRUE(effect->effectInterface->GetFloats(ZHashedString("g"), values, 1));
    // The initial value after the equals sign wins over the annotation's DefVal of 2.0.
    EXPECT_EQ(values[0], 0.25f);
    ASSERT_TRUE(effect->effectInterface->GetFloats(ZHashedString("h"), values, 6));
    // The elements come back packed, so the sixth float is the last component of the second
    // element. Padding each element to four floats would put 5 here.
    EXPECT_EQ(values[5], 6.0f);
}

TEST_F(EffectTest, ParametersSetOnlyTheCurrentEffectAndResetClearsTextures)
{
    InitEffects(4, 4);
    Write("reflect.fxo", std::string(kReflected) + kTrivialCode);
    ZEffect* effect = ZShaderMgr::StaticAcquireEffect("reflect.fxo", ZHashedString("reflect"));
    ZEffectParam* g = effect->GetScopeList(0).params[1];
    ZEffectParam* t = effect->GetScopeList(1).params[1];
    // The parameters were picked by position, so their names are confirmed before anything is set
    // through them.
    ASSERT_EQ(g->name, ZHashedString("g"));
    ASSERT_EQ(t->name, ZHashedString("t"));

    ZShaderMgr::SetCurrentEffect(nullptr);
    // A marker value: with no current effect SetFloat must return without recording a result,
    // which leaves the marker standing.
    ZShaderMgr::lastResult = 12345;
    g->SetFloat(9.0f);
    EXPECT_EQ(ZShaderMgr::lastResult, 12345);

    ZTexture* blank = ZTextureMgr::StaticAcquireBlankTexture(ZHashedString("blank"), 2, 2);
    // Besides resetting, this makes the effect current. The setters below depend on that, as there
    // was no current effect before.
    effect->ResetParams();
    EXPECT_EQ(ZShaderMgr::GetCurrentEffect(), effect->effectInterface);
    g->SetFloat(9.0f);
    t->SetTexture(ZHashedString("blank"));
    f32 value = 0.0f;
    effect->effectInterface->GetFloats(ZHashedString("g"), &value, 1);
    EXPECT_EQ(value, 9.0f);
    // One call to SetTexture is recorded in two places: the effect holds the device texture, and
    // the texture manager remembers which ZTexture the parameter shows.
    EXPECT_EQ(effect->effectInterface->GetTexture(ZHashedString("t")), blank->texture);
    EXPECT_EQ(ZTextureMgr::GetInstance()->GetParamTexture(t), blank);

    effect->ResetParams();
    effect->effectInterface->GetFloats(ZHashedString("g"), &value, 1);
    // A reset keeps numbers and clears only textures, in the effect and in the texture manager
    // alike.
    EXPECT_EQ(value, 9.0f);
    EXPECT_EQ(effect->effectInterface->GetTexture(ZHashedString("t")), nullptr);
    EXPECT_EQ(ZTextureMgr::GetInstance()->GetParamTexture(t), nullptr);

    // A handle is the hashed name: valid with another effect of that name.
    Write("other.fxo", std::string(kReflected) + kTrivialCode);
    ZEffect* other = ZShaderMgr::StaticAcquireEffect("other.fxo", ZHashedString("other"));
    ZShaderMgr::SetCurrentEffect(other->effectInterface);
    // The parameter g comes from the first effect, but the value goes to whichever effect is
    // current, here the second.
    g->SetFloat(3.0f);
    other->effectInterface->GetFloats(ZHashedString("g"), &value, 1);
    EXPECT_EQ(value, 3.0f);

    // Copying a list clones its records; copying a list onto itself empties it.
    ZEffectParamList copy;
    copy.CopyFrom(effect->GetScopeList(0));
    EXPECT_EQ(copy.params.Count(), effect->GetScopeList(0).params.Count());
    // The clone keeps the same handle, so it addresses the same parameter as the original record.
    EXPECT_EQ(copy.params[0]->handle, effect->GetScopeList(0).params[0]->handle);
    copy.CopyFrom(copy);
    EXPECT_EQ(copy.params.Count(), 0u);
}

TEST_F(EffectTest, OneLoadForTwoAcquisitionsAndTwoReleases)
{
    InitEffects(4, 4);
    Write("shared.fxo", std::string(kReflected) + kTrivialCode);
    ZShaderMgr* effects = ZShaderMgr::GetInstance();
    // The load counter is static and may already have risen, so only the difference is checked.
    const u32 loads = ZShaderMgr::loadCount;
    ZEffect* first = effects->AcquireEffect("shared.fxo", ZHashedString("shared"));
    ZEffect* second = effects->AcquireEffect("shared.fxo", ZHashedString("shared"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(ZShaderMgr::loadCount, loads + 1);
    EXPECT_EQ(effects->GetRefCount(ZHashedString("shared")), 2);
    // Without a file name the request fails even though the id is loaded, and it must not add a
    // reference that nobody would release.
    EXPECT_EQ(effects->AcquireEffect(nullptr, ZHashedString("shared")), nullptr);
    EXPECT_EQ(effects->GetRefCount(ZHashedString("shared")), 2);
    // Releasing an unknown id is harmless. The first real release then takes the count from 2 to 1
    // and keeps the effect, and the second removes it.
    effects->ReleaseEffect(ZHashedString("never acquired"));
    effects->ReleaseEffect(ZHashedString("shared"));
    EXPECT_EQ(effects->GetEffectCount(), 1u);
    effects->ReleaseEffect(ZHashedString("shared"));
    EXPECT_EQ(effects->GetEffectCount(), 0u);
}

TEST_F(EffectTest, BrokenEffectsShowTheCompilationErrorAndStayEmpty)
{
    InitEffects(4, 4);
    const struct { const char* file; std::string text; const char* expected; } kCases[] = {
        {"glsl.fxo", "param float a;\ncode {\nvoid VS() { gl_Position = vec4(0); }\nvoid PS() { nonsense; }\n}\n"
                     "technique T { pass { VertexShader = VS; PixelShader = PS; } }\n",
         "fragment"},
        {"syntax.fxo", "param float a\ncode { }\n", "syntax.fxo: line 2: expected ';'"},
        {"missing.fxo", "", "Error loading effect file"},
    };
    for (const auto& c : kCases)
    {
        if (!c.text.empty())
            Write(c.file, c.text);
        testing::internal::CaptureStderr();
        ZEffect* effect = ZShaderMgr::StaticAcquireEffect(c.file, ZHashedString(c.file));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Shader Compilation Error"), std::string::npos) << c.file << ": " << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.file << ": " << err;
        // The returned effect is an object, not null, so callers have to test its interface to
        // learn of the failure.
        EXPECT_EQ(effect->effectInterface, nullptr);
        EXPECT_EQ(effect->techniques.Count(), 0u);
        EXPECT_EQ(effect->GetScopeList(0).params.Count(), 0u);
    }
}

// The parser works on text alone, so this test needs neither the fixture nor a graphics device.
TEST(EffectFileTest, BadFilesAreRefusedWithTheirLine)
{
    // Most of these texts also lack a technique, yet the expected message is the one for the
    // earlier mistake, so parsing has to stop at the first error. In the duplicate case the line
    // given is that of the second declaration.
    const struct { const char* text; const char* error; } kCases[] = {
        {"", "no technique"},
        {"param float4 v = {1, 2, 3, 4, 5};", "line 1: too many values"},
        {"param float a;\nparam float a;", "line 2: name 'a' declared twice"},
        {"param strange a;", "unknown type 'strange'"},
        {"param float a[0];", "bad array size"},
        {"sampler2D s { Texture = missing; };", "names no texture parameter"},
        {"code { void f() { ", "code block not closed"},
        {"/* open", "comment not closed"},
        {"param float a <string Scope = \"x;>;", "string not closed"},
        {"technique T { pass { VertexShader = V; } }", "needs VertexShader and PixelShader"},
        {"technique T { pass { Blend = 1; } }", "unknown pass state 'Blend'"},
    };
    for (const auto& c : kCases)
    {
        ZFxDesc desc;
        std::string error;
        EXPECT_FALSE(ZFxParse(c.text, u32(strlen(c.text)), desc, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

// A texture that a shared effect's parameter still shows (its drawable was
// drawn last) goes at its last release. Released by its holder as a texture
// it drew, the parameter lets go of it first and no warning is logged; a
// plain release finds the parameter still showing it, warns and resets it.
// Either way the parameter and the effect show nothing afterwards, and an
// earlier release leaves the parameter as it was.
TEST_F(EffectTest, ADrawnTextureLeavesTheParametersShowingItBeforeItsLastRelease)
{
    InitEffects(4, 4);
    Write("reflect.fxo", std::string(kReflected) + kTrivialCode);
    ZEffect* effect = ZShaderMgr::StaticAcquireEffect("reflect.fxo", ZHashedString("reflect"));
    ZEffectParam* t = effect->GetScopeList(1).params[1];
    ASSERT_EQ(t->name, ZHashedString("t"));
    ZTextureMgr* textures = ZTextureMgr::GetInstance();
    // The warning can only be captured while logging is enabled, so it is switched on here and off
    // again at the end.
    ZLog::SetEnabledQuery([] { return true; });
    const struct
    {
        const char* id;
        bool drawn;
    } cases[] = {{"drawn", true}, {"plain", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const ZHashedString id(c.id);
        // Chooses the kind of release by case, so that both run through the same steps below.
        const auto release = [&] { c.drawn ? ZReleaseDrawnTexture(id) : textures->ReleaseTexture(id); };
        // Acquired twice for two references, which makes the first release below an ordinary one
        // and the second the last.
        ZTextureMgr::StaticAcquireBlankTexture(id, 2, 2);
        ZTexture* texture = ZTextureMgr::StaticAcquireBlankTexture(id, 2, 2);
        // Makes the effect current; without that SetTexture would have no effect to set the
        // texture on.
        effect->ResetParams();
        t->SetTexture(id);
        // Another effect is drawing now.
        ZShaderMgr::SetCurrentEffect(nullptr);

        release();
        EXPECT_EQ(textures->GetParamTexture(t), texture);

        // Capturing starts after the first release, so the text comes from the last one alone.
        testing::internal::CaptureStdout();
        release();
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_EQ(textures->FindTexture(id), nullptr);
        EXPECT_EQ(textures->GetParamTexture(t), nullptr);
        EXPECT_EQ(effect->effectInterface->GetTexture(ZHashedString("t")), nullptr);
        // Both sides are truth values: the warning must be present for the plain release and
        // absent for the drawn one.
        EXPECT_EQ(logged.find("WARNING: Texture '" + std::string(c.id) +
                              "' pending deletion is referenced by param 't' in inactive shader 'reflect'") !=
                      std::string::npos,
                  !c.drawn)
            << logged;
    }
    // The query and the log instance outlive the fixture's effects, so both are put back for the
    // tests that follow.
    ZLog::SetEnabledQuery(nullptr);
    ZLog::DestroyInstance();
}
