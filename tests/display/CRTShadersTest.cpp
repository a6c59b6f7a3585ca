// The television's shaders: what each handler gives each parameter, read
// through a recording parameter from a state the test sets, and the
// effects' techniques as the game's content files hold them.
#include <cmath>
#include <functional>
#include <memory>

#include "DisplayTestUtil.h"
#include "core/ZRandom.h"
#include "core/ZStreamMgr.h"
#include "game/display/CRTShaders.h"
#include "game/display/PixelScreenShader.h"
#include "game/display/PostShaders.h"
#include "game/display/TelevisionState.h"
#include "render/ZCamera.h"
#include "render/ZRenderPass.h"

namespace
{
// The one state the shaders under test read. A test changes it before asking a shader for a value;
// Check puts it back to defaults for each case, so nothing carries over between cases.
TelevisionState gState;

// Installed by SetUp as the state query. It overwrites the whole record, so a field a test leaves
// alone reads as its default in gState.
void TestState(TelevisionState& out)
{
    out = gState;
}

// Indexes into the fixture's array of shaders. SetUp must fill a slot for each value, and the
// array's size of 10 must grow with the list.
enum Which
{
    kScreen,
    kMonitor,
    kNoCRT,
    kCamera,
    kDown,
    kUp,
    kPreHUD,
    kBackdrop,
    kHUDClear,
    kPixel,
};

using Setup = std::function<void(TelevisionState&)>;

// One request and its expected answer. The texture comes last with a default, so cases that expect
// numbers can leave it out, while texture cases pass an empty list of values.
struct Case
{
    Which shader;
    // Only the pointer is kept, so the characters must live until Check has run.
    const char* name;
    Setup setup;
    const char* kind;  // "" when the parameter is left unchanged
    // Compared by count first and then one by one within 1e-6, so a case that expects a texture or
    // no change must leave this empty.
    std::vector<f32> values;
    // While null, Check does not compare the recorded texture.
    const char* texture = nullptr;
};

const Setup kDefaults = [](TelevisionState&) {};

// A setup that changes only the camera-effects amount. The amount is captured by value because the
// setup runs later, inside Check.
Setup Amount(f32 a)
{
    return [a](TelevisionState& s) { s.cameraEffects = a; };
}

// Runs each shader against a real off-screen device with the game's content, but with a state and
// a camera whose numbers the test knows. The expected values in the tables follow from those
// numbers.
class CRTShadersTest : public OffscreenRenderer
{
protected:
    void SetUp() override
    {
        // The device has to exist before the shaders below are made, since they hold effects and
        // techniques.
        OffscreenRenderer::SetUp();
        // Both folders are added before the first shader is constructed, so that the effects can
        // be found when the constructors ask for them.
        ZStreamMgr::GetInstance()->AddFolderSource(PALOVEX_GAME_CONTENT_DIR);
        ZStreamMgr::GetInstance()->AddFolderSource(PALOVEX_GAME_GENERATED_DIR);
        TelevisionState::SetQuery(&TestState);
        // The "camPos" cases expect this position. The planes lie 17.5957541 - 1 = 16.5957541
        // apart, and "invNearFarPlaneDepth" is expected to be 1 over that distance.
        camera.SetPosition(ZVector3(-7.5957541f, 0.5f, 0.25f));
        camera.SetNearPlane(1.0f);
        camera.SetFarPlane(17.5957541f);
        shaders[kScreen] = std::make_unique<ScreenShader>();
        shaders[kMonitor] = std::make_unique<MonitorShader>();
        shaders[kNoCRT] = std::make_unique<NoCRTShader>();
        shaders[kCamera] = std::make_unique<CameraEffectsShader>();
        shaders[kDown] = std::make_unique<PostProcessDownsampleShader>();
        shaders[kUp] = std::make_unique<PostProcessUpsampleShader>();
        shaders[kPreHUD] = std::make_unique<PreHUDShader>(2);
        shaders[kBackdrop] = std::make_unique<BackdropShader>();
        shaders[kHUDClear] = std::make_unique<HUDClearShader>();
        shaders[kPixel] = std::make_unique<PixelScreenShader>();
    }
    void TearDown() override
    {
        // The shaders go first: the base's TearDown destroys the shader manager that counts their
        // effects, and then the renderer.
        for (auto& shader : shaders)
            shader.reset();
        // gState may still point at this fixture's camera, so the query is taken away before the
        // fixture and its camera are gone.
        TelevisionState::SetQuery(nullptr);
        OffscreenRenderer::TearDown();
    }

    // Asks the shader of each case for one parameter and compares what the recorder caught. The
    // names are streamed into the messages because all the failures come from the same few lines.
    void Check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
        {
            // A fresh state for each case. The camera is set again after the reset because a
            // default state has none, and the case's setup runs last so that it can override
            // either.
            gState = TelevisionState();
            gState.camera = &camera;
            c.setup(gState);
            RecordingParam param(c.name);
            // True is required even where the expected kind is empty: the shader then knows the
            // name but chooses to leave the parameter as it is. A false answer would mean that it
            // does not handle the name at all.
            EXPECT_TRUE(shaders[c.shader]->SetShaderParam(&param, ZHashedString(), nullptr)) << c.name;
            EXPECT_EQ(param.kindSet, c.kind) << c.name;
            if (c.texture)
            {
                EXPECT_EQ(param.texture, ZHashedString(c.texture)) << c.name << " " << c.texture;
            }
            // An assertion, not an expectation, because the loop below indexes both lists by the
            // expected count. A mismatch ends Check, so the later cases of that call are not run.
            ASSERT_EQ(param.values.size(), c.values.size()) << c.name;
            for (size_t i = 0; i < c.values.size(); ++i)
                EXPECT_NEAR(param.values[i], c.values[i], 1e-6f) << c.name << " [" << i << "]";
        }
    }

    ZCamera camera{15.0f, 16.0f / 9.0f, 1.0f, 100.0f};
    std::unique_ptr<ZShaderBase> shaders[10];
};
} // namespace

TEST_F(CRTShadersTest, GlassAndCasingAnswerThroughScreenScanlinesAndBase)
{
    // NaN fails every ordered comparison, so a check for "0 or below" would let it through. The
    // table wants it treated like 0 and -3: all three give 1.25, which is 1 / 0.8, while an
    // overscan of 2 gives 1 / 2 = 0.5.
    const f32 nan = std::nanf("");
    // The picture's aspect is 256/240 times the pixel aspect, set against a 4:3 tube. With 8/7
    // that is 1.2190476 / 1.3333333 = 0.9142858, and the offset (1 - 0.9142858) / 2 = 0.0428571
    // keeps it centred; with 1.25 the two aspects agree, so scale 1 and offset 0. Sharpness runs
    // the other way round: 0 gives 0.99 and 1 gives 0.01, so neither end reaches 0 or 1.
    Check({
        // The CRT base, reached through the screen and the scanlines.
        {kScreen, "ScreenSize", kDefaults, "vector", {256, 240, 0, 0}},
        {kScreen, "RcpScreenSize", kDefaults, "vector", {1.0f / 256.0f, 0.0041666669f, 0, 0}},
        {kScreen, "PixelSharpness", kDefaults, "float", {0.7f}},
        {kScreen, "PixelSharpness", [](TelevisionState& s) { s.pixelSharpness = 0.0f; }, "float", {0.99f}},
        {kMonitor, "PixelSharpness", [](TelevisionState& s) { s.pixelSharpness = 1.0f; }, "float", {0.01f}},
        // The scanlines' tuning.
        {kScreen, "UVScalar", kDefaults, "vector", {1, 0.9142858f, 0, 0}},
        {kScreen, "UVOffset", kDefaults, "vector", {0, 0.0428571f, 0, 0}},
        {kScreen, "UVScalar", [](TelevisionState& s) { s.pixelAspectRatio = 1.25f; }, "vector", {1, 1, 0, 0}},
        {kScreen, "UVOffset", [](TelevisionState& s) { s.pixelAspectRatio = 1.25f; }, "vector", {0, 0, 0, 0}},
        {kScreen, "Tuning_Overscan", kDefaults, "float", {1.0204082f}},
        {kScreen, "Tuning_Overscan", [](TelevisionState& s) { s.overscan = 2.0f; }, "float", {0.5f}},
        {kScreen, "Tuning_Overscan", [](TelevisionState& s) { s.overscan = 0.0f; }, "float", {1.25f}},
        {kMonitor, "Tuning_Overscan", [](TelevisionState& s) { s.overscan = -3.0f; }, "float", {1.25f}},
        {kScreen, "Tuning_Overscan", [nan](TelevisionState& s) { s.overscan = nan; }, "float", {1.25f}},
        {kScreen, "CRTMask_Scale", kDefaults, "vector", {128, 240, 0, 0}},
        {kMonitor, "CRTMask_Offset", kDefaults, "vector", {0, 0, 0, 0}},
        {kScreen, "Tuning_LightPos", kDefaults, "vector", {-10, -5, 10, 0}},
        {kScreen, "Tuning_Barrel", kDefaults, "float", {-0.07f}},
        {kMonitor, "Tuning_Spec_Power", kDefaults, "float", {50.0f}},
        {kScreen, "scanlinesMap", kDefaults, "texture", {}, "Scanlines"},
        {kScreen, "compFrameMap", kDefaults, "texture", {}, "Composite Frame 1"},
        {kScreen, "compFrameMap", [](TelevisionState& s) { s.compositeFrames = false; }, "texture", {}, "Clean Frame"},
        // The screen's and the monitor's own.
        {kScreen, "nearPlaneDepth", kDefaults, "float", {1.0f}},
        {kScreen, "invNearFarPlaneDepth", kDefaults, "float", {1.0f / 16.5957541f}},
        {kMonitor, "camPos", kDefaults, "vector", {-7.5957541f, 0.5f, 0.25f, 0}},
        {kScreen, "glassTermsMap", kDefaults, "texture", {}, "Glass Terms"},
        {kMonitor, "MonitorColor", [](TelevisionState& s) { s.borderBrightness = 0.4f; }, "vector",
         {0.4f, 0.4f, 0.4f, 0}},
    });

    // The toggle lives in the shader and not in the state, so the reset in Check does not undo it.
    // With it off, the same parameter answered "Composite Frame 1" in the table above.
    static_cast<ScanlinesShader*>(shaders[kMonitor].get())->frameToggle = true;
    Check({{kMonitor, "compFrameMap", kDefaults, "texture", {}, "Composite Frame 2"}});

    // Names none of the three know go to the parent: none here.
    RecordingParam unknown("NoSuchParameter");
    EXPECT_FALSE(shaders[kScreen]->SetShaderParam(&unknown, ZHashedString(), nullptr));
    // A refused name must also leave the parameter untouched, or a parent asked next would find it
    // already changed.
    EXPECT_EQ(unknown.kindSet, "");
}

// With p the picture's aspect and a the window's, the longer side is scaled and the other stays 1.
// At 1920 x 1080, a / p = 1.7777778 / 1.2190476 = 1.4583333 across, and the offset (1 - 1.4583333)
// / 2 = -0.2291667 keeps the centre at 0.5. At 1024 x 1024 the window is the narrower, so p / a =
// 1.2190476 goes on the vertical instead.
TEST_F(CRTShadersTest, NoCRTFitsTheFrameToTheWindow)
{
    // Builds a setup for a window size and pixel aspect. The inner lambda copies its values, since
    // these arguments are gone by the time Check calls it.
    const auto window = [](i32 w, i32 h, f32 ratio = 8.0f / 7.0f) {
        return [=](TelevisionState& s) {
            s.screenWidth = w;
            s.screenHeight = h;
            s.pixelAspectRatio = ratio;
        };
    };
    // The 0 and -1 pixel aspects guard the division by p: read as 0.5 they give 1.7777778 /
    // 0.5333333 = 3.3333333, where a plain 0 would divide by zero.
    Check({
        {kNoCRT, "UVScalar", window(1920, 1080), "vector", {1.4583333f, 1, 0, 0}},
        {kNoCRT, "UVOffset", window(1920, 1080), "vector", {-0.2291667f, 0, 0, 0}},
        {kNoCRT, "UVScalar", window(1024, 1024), "vector", {1, 1.2190476f, 0, 0}},
        {kNoCRT, "UVOffset", window(1024, 1024), "vector", {0, -0.1095238f, 0, 0}},
        // p = a: 256/240 x 1.25 = 4/3.
        {kNoCRT, "UVScalar", window(1024, 768, 1.25f), "vector", {1, 1, 0, 0}},
        {kNoCRT, "UVOffset", window(1024, 768, 1.25f), "vector", {0, 0, 0, 0}},
        // A pixel aspect of 0 or below is read as 0.5: p = 0.5333333.
        {kNoCRT, "UVScalar", window(1920, 1080, 0.0f), "vector", {3.3333333f, 1, 0, 0}},
        {kNoCRT, "UVScalar", window(1920, 1080, -1.0f), "vector", {3.3333333f, 1, 0, 0}},
        {kNoCRT, "overscan", kDefaults, "float", {1.0204082f}},
        {kNoCRT, "overscan", [](TelevisionState& s) { s.overscan = 0.0f; }, "float", {1.25f}},
        {kNoCRT, "compFrameMap", kDefaults, "texture", {}, "Clean Frame"},
        {kNoCRT, "nearPlaneDepth", kDefaults, "float", {1.0f}},
        {kNoCRT, "ScreenSize", kDefaults, "vector", {256, 240, 0, 0}},
    });
}

TEST_F(CRTShadersTest, CameraEffectsAndBloom)
{
    // At amount 0 the seven taps weigh the same, so each colour sum is 7 and its reciprocal 1/7.
    // At amount 1 the reciprocals become 1/2, 1/3 and 1/2 for red, green and blue, and 1 for the
    // fourth component.
    const f32 third = 1.0f / 3.0f, seventh = 1.0f / 7.0f;
    // Tap 1 shrinks the coordinates most: 1 - 0.015 = 0.985 down and three quarters of that step
    // across, 0.98875. Tap 4 has half the step and tap 7 none. Colours blend from white by the
    // amount: tap 5 at 0.5 has green 1 + 0.5 x (0.667 - 1) = 0.8335. Bloom and grain scales shrink
    // the horizontal by 720/1280, so 0.025 becomes 0.0140625. Cases with an empty kind are buffers
    // the shader recognises but does not bind.
    std::vector<Case> cases = {
        {kCamera, "RcpMarritColorSum", Amount(0), "vector", {seventh, seventh, seventh, seventh}},
        {kCamera, "RcpMarritColorSum", Amount(1), "vector", {0.5f, third, 0.5f, 1}},
        {kCamera, "MarritCoordScalar1", Amount(1), "vector", {0.98875f, 0.985f, 0, 0}},
        {kCamera, "MarritCoordScalar4", Amount(1), "vector", {1 - 0.75f * 0.015f * 0.5f, 1 - 0.015f * 0.5f, 0, 0}},
        {kCamera, "MarritCoordScalar7", Amount(1), "vector", {1, 1, 0, 0}},
        {kCamera, "MarritColorScalar1", Amount(1), "vector", {1, 0, 0, 1}},
        {kCamera, "MarritColorScalar2", Amount(1), "vector", {0.667f, 0.333f, 0, 1}},
        {kCamera, "MarritColorScalar4", Amount(1), "vector", {0, 1, 0, 1}},
        {kCamera, "MarritColorScalar7", Amount(1), "vector", {0, 0, 1, 1}},
        {kCamera, "MarritColorScalar5", Amount(0.5f), "vector", {0.5f, 0.8335f, 0.6665f, 1}},
        {kCamera, "FilmGrainIntensity", [](TelevisionState& s) { s.grainIntensity = 0.2f; s.cameraEffects = 0.5f; },
         "float", {0.1f}},
        {kCamera, "BloomScale", kDefaults, "vector", {0.0140625f, 0.025f, 0, 0}},
        {kCamera, "FilmGrainScalar", kDefaults, "vector", {5, 2.8125f, 0, 0}},
        {kCamera, "FilmGrainTexture", kDefaults, "texture", {}, "Texture_FilmGrain"},
        {kCamera, "PreHUDBuffer", Amount(1), "texture", {}, "__ZOLT_PreHUD_Pass_Texture"},
        {kCamera, "DownsampleBuffer", kDefaults, "", {}},
        {kCamera, "PauseOpacity", [](TelevisionState& s) { s.menuFade = 0.75f; }, "float", {0.75f}},
        {kDown, "PreHUDBuffer", Amount(0), "texture", {}, "__ZOLT_PreHUD_Pass_Texture"},
        {kDown, "PreHUDBuffer", Amount(0.25f), "texture", {}, "Camera Effects Buffer"},
        {kDown, "DownsampleBuffer", kDefaults, "", {}},
        {kDown, "BloomScale", [](TelevisionState& s) { s.bloomDown = 0.05f; }, "vector", {0.028125f, 0.05f, 0, 0}},
        {kDown, "DownsampleFit", kDefaults, "vector", {1, 1, 0, 0}},
        {kDown, "DownsampleFit", [](TelevisionState& s) { s.bloomFit[0] = 1.025f; s.bloomFit[3] = -0.02f; }, "vector",
         {1.025f, 1, 0, -0.02f}},
        {kDown, "DownsampleBounds", kDefaults, "vector", {0, 0, 1, 1}},
        {kDown, "DownsampleBounds", [](TelevisionState& s) { s.bloomBounds[2] = 0.99f; }, "vector", {0, 0, 0.99f, 1}},
        {kUp, "PreHUDBuffer", kDefaults, "", {}},
        {kUp, "DownsampleBuffer", kDefaults, "texture", {}, "Downsampled Buffer"},
        {kUp, "BloomScale", [](TelevisionState& s) { s.bloomUp = 0.1f; }, "vector", {0.05625f, 0.1f, 0, 0}},
        {kUp, "PauseOpacity", [](TelevisionState& s) { s.menuFade = 0.5f; }, "float", {0.5f}},
    };
    // At A = 0 every tap is plain.
    for (i32 n = 1; n <= 7; ++n)
    {
        static std::vector<std::string> names;
        names.push_back("MarritCoordScalar" + std::to_string(n));
        cases.push_back({kCamera, names.back().c_str(), Amount(0), "vector", {1, 1, 0, 0}});
        names.push_back("MarritColorScalar" + std::to_string(n));
        cases.push_back({kCamera, names.back().c_str(), Amount(0), "vector", {1, 1, 1, 1}});
    }
    Check(cases);

    // The grain moves by two fresh draws of the shared generator.
    ZSeedRand(99);
    // Seeding twice with the same number replays the sequence, so these are the two draws the
    // shader will make. Another draw between the second seeding and the request would shift them.
    const i32 r1 = ZRand(), r2 = ZRand();
    ZSeedRand(99);
    // The order matters: the first draw ends up in the vertical offset and the second in the
    // horizontal. Dividing by 32768 turns them into fractions.
    Check({{kCamera, "FilmGrainOffset", kDefaults, "vector", {r2 / 32768.0f, r1 / 32768.0f, 0, 0}}});
}

TEST_F(CRTShadersTest, PreHUDBackdropAndPixelScreens)
{
    // Turning the CRT simulation off forces the bloom to 0 whatever its setting, here 1.5. The
    // source buffer follows the camera-effects amount, as the downsample's does: at 0 the pre-HUD
    // texture is read directly. The pixel screens want the reciprocal of half of 256 x 240, so
    // 1/128 and 1/120.
    Check({
        {kPreHUD, "BloomScalar", kDefaults, "float", {0.25f}},
        {kPreHUD, "BloomScalar", [](TelevisionState& s) { s.crtSim = false; s.bloom = 1.5f; }, "float", {0.0f}},
        {kPreHUD, "BloomPower", kDefaults, "float", {1.0f}},
        {kPreHUD, "PreHUDPassBackbuffer", Amount(0), "texture", {}, "__ZOLT_PreHUD_Pass_Texture"},
        {kPreHUD, "PreHUDPassBackbuffer", Amount(1), "texture", {}, "Camera Effects Buffer"},
        {kPreHUD, "UpsampledBuffer", kDefaults, "texture", {}, "Downsampled Buffer"},
        {kPreHUD, "BloomRect", kDefaults, "vector", {0, 0, 1, 1}},
        {kPreHUD, "BloomRect", [](TelevisionState& s) { s.bloomRect[1] = 0.25f; s.bloomRect[2] = 0.5f; }, "vector",
         {0, 0.25f, 0.5f, 1}},
        {kPreHUD, "rcpFrame", kDefaults, "vector", {1.0f / 1280.0f, 1.0f / 720.0f, 0, 0}},
        {kPreHUD, "FadeOut", [](TelevisionState& s) { s.fadeOut = 0.3f; }, "float", {0.3f}},
        {kPreHUD, "PauseOpacity", [](TelevisionState& s) { s.menuFade = 0.2f; }, "float", {0.2f}},
        {kBackdrop, "BackdropColor", kDefaults, "vector", {0, 0, 0, 1}},
        {kPixel, "invHalfScreenWidth", kDefaults, "float", {1.0f / 128.0f}},
        {kPixel, "invHalfScreenHeight", kDefaults, "float", {0.0083333338f}},
        {kPixel, "xOffset", kDefaults, "float", {0.0f}},
        {kPixel, "yOffset", kDefaults, "float", {0.0f}},
    });
    // The HUD clear answers nothing itself.
    RecordingParam any("BackdropColor");
    EXPECT_FALSE(shaders[kHUDClear]->SetShaderParam(&any, ZHashedString(), nullptr));

    // The level picks the effect; "bUseFXAA" is true even without FXAA.
    struct Level
    {
        i32 level;
        const char* name;
    };
    // Levels outside the range are held at its ends: -1 gives the same effect as 0, and 7 gives
    // the Ultra one.
    for (const Level& l : {Level{-1, "Ostrel PreHUD_Pass Shader (FXAA: None)"},
                           Level{0, "Ostrel PreHUD_Pass Shader (FXAA: None)"},
                           Level{3, "Ostrel PreHUD_Pass Shader (FXAA: High)"},
                           Level{7, "Ostrel PreHUD_Pass Shader (FXAA: Ultra)"}})
    {
        PreHUDShader shader(l.level);
        EXPECT_EQ(shader.effectName, ZHashedString(l.name)) << l.level;
        EXPECT_NE(shader.defaultTechnique, nullptr) << l.level;
        RecordingParam use("bUseFXAA");
        EXPECT_TRUE(shader.SetShaderParam(&use, ZHashedString(), nullptr));
        EXPECT_EQ(use.kindSet, "bool");
        EXPECT_EQ(use.values, std::vector<f32>{1.0f});
    }
}

TEST_F(CRTShadersTest, WithoutACameraThePlanesAndPositionStayAsTheyWere)
{
    // Each parameter is still answered with true, but nothing is recorded, so the value set
    // earlier stays in place.
    for (Which which : {kScreen, kMonitor, kNoCRT})
        for (const char* name : {"nearPlaneDepth", "invNearFarPlaneDepth", "camPos"})
        {
            // Making one side a std::string compares the characters; two plain pointers would only
            // compare addresses.
            if (which == kNoCRT && name == std::string("camPos"))
                continue;
            // Asked directly and not through Check, which would put the fixture's camera into the
            // state.
            gState = TelevisionState();
            RecordingParam param(name);
            EXPECT_TRUE(shaders[which]->SetShaderParam(&param, ZHashedString(), nullptr)) << name;
            EXPECT_EQ(param.kindSet, "") << name;
        }
}

TEST_F(CRTShadersTest, EffectsHoldTheirTechniquesAndTheNoCRTChoiceFollowsSharpness)
{
    for (Which which : {kScreen, kMonitor, kNoCRT, kCamera, kDown, kUp, kPreHUD, kBackdrop, kHUDClear})
        EXPECT_NE(shaders[which]->defaultTechnique, nullptr) << which;
    NoCRTShader* nocrt = static_cast<NoCRTShader*>(shaders[kNoCRT].get());
    EXPECT_EQ(nocrt->defaultTechnique->name, ZHashedString("NoCRT"));
    // Goes to point sampling and back again, to show that the choice is made anew at each call and
    // does not stick. 1 selects it and 0.98 no longer does.
    nocrt->SelectTechnique(1.0f);
    EXPECT_EQ(nocrt->defaultTechnique->name, ZHashedString("NoCRTPointSample"));
    nocrt->SelectTechnique(0.98f);
    EXPECT_EQ(nocrt->defaultTechnique->name, ZHashedString("NoCRT"));

    // The glass draws its terms in their pass and reads them while told
    // to; the casing draws nothing there.
    ScreenShader* glass = static_cast<ScreenShader*>(shaders[kScreen].get());
    const ZHashedString termsPass(ScreenShader::kTermsPass), defaultPass("__ZOLT_Default_Pass");
    // Asserted because the next lines read the technique's name through this pointer.
    ASSERT_NE(glass->GetTechniqueForPass(termsPass), nullptr);
    EXPECT_EQ(glass->GetTechniqueForPass(termsPass)->name, ZHashedString("ScreenTerms"));
    EXPECT_EQ(glass->GetTechniqueForPass(defaultPass)->name, ZHashedString("Screen"));
    // The flag may change only the default pass. The terms pass has to keep its own technique, or
    // the glass would read the terms in the very pass that draws them.
    glass->readTerms = true;
    EXPECT_EQ(glass->GetTechniqueForPass(defaultPass)->name, ZHashedString("ScreenFromTerms"));
    EXPECT_EQ(glass->GetTechniqueForPass(termsPass)->name, ZHashedString("ScreenTerms"));
    EXPECT_EQ(shaders[kMonitor]->GetTechniqueForPass(termsPass), nullptr);
    EXPECT_EQ(shaders[kMonitor]->GetTechniqueForPass(defaultPass)->name, ZHashedString("MonitorTech"));

    // The pre-HUD leaves out the bloom's power while it is 1.
    ZShaderBase* preHUD = shaders[kPreHUD].get();
    // Raising to the power 1 changes nothing, so that step can be skipped without altering the
    // picture. The 0.999 case shows that a value merely close to 1 still gets the full technique.
    for (const auto& [power, technique] : {std::pair{1.0f, "PreHUDPassLinearBloom"},
                                           std::pair{1.5f, "PreHUDPassTechnique"},
                                           std::pair{0.999f, "PreHUDPassTechnique"}})
    {
        // The technique is chosen from the state at the time of the request, so the state is set
        // before each one.
        gState = TelevisionState();
        gState.bloomPower = power;
        ASSERT_NE(preHUD->GetTechniqueForPass(ZHashedString("__ZOLT_PreHUD_Pass")), nullptr) << power;
        EXPECT_EQ(preHUD->GetTechniqueForPass(ZHashedString("__ZOLT_PreHUD_Pass"))->name, ZHashedString(technique))
            << power;
    }
    // The camera effects leave out the grain's read while its intensity
    // (the setting times the camera-effects amount) is 0.
    struct GrainCase
    {
        f32 intensity, amount;
        const char* technique;
    };
    // Either factor at 0 is enough to drop the grain. The last case has the tiny product 0.001 x
    // 0.5 = 0.0005 and must still keep it.
    for (const GrainCase& c : {GrainCase{0.0f, 1.0f, "CameraEffectsNoGrain"}, GrainCase{0.3f, 0.0f, "CameraEffectsNoGrain"},
                               GrainCase{0.3f, 1.0f, "CameraEffects"}, GrainCase{0.001f, 0.5f, "CameraEffects"}})
    {
        gState = TelevisionState();
        gState.grainIntensity = c.intensity;
        gState.cameraEffects = c.amount;
        ZEffectTechnique* technique = shaders[kCamera]->GetTechniqueForPass(ZHashedString("Camera Effects Pass"));
        ASSERT_NE(technique, nullptr) << c.intensity << " " << c.amount;
        EXPECT_EQ(technique->name, ZHashedString(c.technique)) << c.intensity << " " << c.amount;
    }
    // The two bloom shaders share one effect: the second raised its count.
    EXPECT_EQ(ZShaderMgr::GetInstance()->GetRefCount(ZHashedString(kPostProcessName)), 2);
    // Releasing one shader must leave the effect alive for the other. TearDown resets this slot
    // again, which does nothing on an empty pointer.
    shaders[kDown].reset();
    EXPECT_EQ(ZShaderMgr::GetInstance()->GetRefCount(ZHashedString(kPostProcessName)), 1);
}

// The record of the game the shaders read is built once for a frame of
// passes, however many parameters they answer in it; outside a frame, at
// every request.
TEST_F(CRTShadersTest, TheStateIsReadOncePerFrameOfPasses)
{
    // Static so that the lambda below can count without capturing anything, which lets it be
    // passed where TestState was.
    static int reads = 0;
    TelevisionState::SetQuery([](TelevisionState& out) {
        ++reads;
        out = gState;
    });
    gState = TelevisionState();
    ZDrawable quad;
    quad.BuildScreenQuad(16, 16);
    // The pre-HUD shader suits this because several of its parameters come from the state, so a
    // single draw asks for it more than once.
    quad.shader = shaders[kPreHUD].get();
    ZRenderGroup* group = renderer->GetOrCreateGroup(ZHashedString("State Test Group"));
    group->AddDrawable(&quad);
    // The test does not delete the pass itself; DeletePassesAndGroups at the end clears it away.
    ZRenderPass* pass = new ZRenderPass(ZHashedString("State Test Pass"));
    renderer->GetPasses().Add(pass);
    pass->AddGroup(group);
    for (int frame = 0; frame < 3; ++frame)
    {
        reads = 0;
        ZRenderPasses(renderer, ZHashedString(""));
        // Exactly one read in each frame: more would mean the parameters do not share the record,
        // and none would mean a frame was drawn with the record of the one before.
        EXPECT_EQ(reads, 1) << frame;
        // Back at 0 once the passes are done, which marks being outside a frame. The requests
        // below depend on this.
        EXPECT_EQ(renderer->GetDrawingFrame(), 0u);
    }

    reads = 0;
    for (const char* name : {"BloomScalar", "BloomPower", "PauseOpacity"})
    {
        RecordingParam param(name);
        EXPECT_TRUE(shaders[kPreHUD]->SetShaderParam(&param, ZHashedString(), nullptr)) << name;
    }
    // Three direct requests, three reads: with no frame to tie it to, a kept record could be out
    // of date.
    EXPECT_EQ(reads, 3);
    // The quad is a local of this test, so the group has to let go of it before the quad goes out
    // of scope.
    group->drawables.Clear();
    renderer->DeletePassesAndGroups();
}
