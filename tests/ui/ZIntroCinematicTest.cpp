// The maker-logo intro: its timeline at 4.5 s, the camera at the start of
// the swing and at its end, the stinger that plays once, a skip that
// releases everything it built, the title page that follows, and quick
// start, which runs it untimed and shows the world instead.
#include <cmath>
#include <vector>

#include "UIPagesTestUtil.h"
#include "audio/ZAudioMgr.h"
#include "platform/ZSoundDevice.h"
#include "render/ZScreen.h"
#include "ui/ZIntroCinematic.h"

using ui_test::PagesTest;

namespace
{
// Radians in one degree. The camera reports its field of view in radians, while the expectations
// below are written in degrees.
constexpr f32 kDegrees = 3.14159265f / 180.0f;

// Fixture that drives the intro by hand: steps go straight to the cinematic manager, and sound is
// mixed into a buffer, so both clocks advance by amounts the test picks.
class IntroTest : public PagesTest
{
protected:
    // The sound manager runs at 22050 Hz with one channel and no output; Loudest relies on that
    // rate and channel count. The effects sound group is created before any intro is built.
    void SetUp() override
    {
        PagesTest::SetUp();
        UseEngineContent(true);
        ZAudioMgr* audio = ZAudioMgr::GetInstance();
        ASSERT_TRUE(audio->InitWithoutOutput(22050, 1, false));
        ZHashedString sfx;
        game->GetSFXSoundGroupName(sfx);
        audio->CreateSoundGroup(sfx.GetValue());
        game->GameWidth = 1024;
        game->GameHeight = 768;
        game->StepLength = 0.05f;
    }
    // The cinematic manager goes first, while the sound manager that its intro uses still exists,
    // and the base fixture goes last.
    void TearDown() override
    {
        ZCinematicMgr::DestroyInstance();
        ZAudioMgr::DestroyInstance();
        PagesTest::TearDown();
    }
    // One fixed step of the cinematic manager.
    void Step(f32 dt)
    {
        // The step length has to be set before UpdateStep, since the manager takes no argument. It
        // stays in force until the next Step.
        game->StepLength = dt;
        game->SteppedTime += dt;
        ZCinematicMgr::GetInstance()->UpdateStep();
    }
    // Builds the intro through the game's own factory and starts it. The tests use the returned
    // pointer only while the manager still contains the intro.
    ZIntroCinematic* Push()
    {
        ZIntroCinematic* intro = static_cast<ZIntroCinematic*>(game->CreateIntroSplash(ZHashedString(), -1));
        ZCinematicMgr::GetInstance()->Push(intro, ZHashedString(), -1);
        return intro;
    }
    // The loudest sample of the next stretch of sound.
    f32 Loudest(f32 seconds)
    {
        // One float per sample at one channel: 0.05 s gives 1102 samples, the half sample being
        // cut off. Mixing consumes the sound, so successive calls hear successive stretches.
        std::vector<f32> out(static_cast<size_t>(seconds * 22050.0f));
        ZAudioMgr::GetInstance()->GetDevice()->Mix(out.data(), static_cast<u32>(out.size()));
        f32 peak = 0.0f;
        for (f32 v : out)
            peak = std::fmax(peak, std::fabs(v));
        return peak;
    }
};

// Smooth step with flat ends, 6x^5 - 15x^4 + 10x^3, for x from 0 to 1. S(0) = 0, S(0.5) = 0.125 *
// (0.5 * -12 + 10) = 0.5 and S(1) = 1, and S(x) + S(1 - x) = 1.
f32 S(f32 x)
{
    return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}
}  // namespace

// Three spans have the same length of 1.275 s: e1 to e2, f1 to f2 and c to d. The f span starts a
// quarter of that length (0.31875 s) before the e span, and d lies 0.05 s before the end.
TEST(IntroTimelineTest, TheInstantsOfFourAndAHalfSeconds)
{
    const ZIntroCinematic::Timeline line(4.5f);
    EXPECT_FLOAT_EQ(line.b, 1.9f);
    EXPECT_FLOAT_EQ(line.e1, 1.475f);
    EXPECT_FLOAT_EQ(line.e2, 2.75f);
    EXPECT_FLOAT_EQ(line.f1, 1.15625f);
    EXPECT_FLOAT_EQ(line.f2, 2.43125f);
    EXPECT_FLOAT_EQ(line.c, 3.175f);
    EXPECT_FLOAT_EQ(line.d, 4.45f);
}

TEST_F(IntroTest, TheTimelineDrivesTheFadesTheCameraAndTheWipe)
{
    ZIntroCinematic* intro = Push();
    ASSERT_TRUE(ZCinematicMgr::GetInstance()->Contains(ZHashedString("Intro Splash Cinematic")));
    EXPECT_EQ(intro->duration, 4.5f);
    EXPECT_TRUE(intro->blocksInput);
    EXPECT_TRUE(ZCinematicMgr::GetInstance()->IsBlockingInput());
    // The screen starts at 0, the dark end of the fade; the table below has it at 1 in the middle
    // of the intro.
    EXPECT_EQ(game->ScreenFadeOut, 0.0f);
    ASSERT_NE(intro->camera, nullptr);
    ASSERT_NE(intro->backdrop, nullptr);
    ASSERT_NE(intro->mesh, nullptr);

    // Expected values at chosen instants. At 1.475 s the image is (1.475 - 1.15625) / 1.275 = 0.25
    // of the way through f1 to f2, while the mesh is just about to fade. Screen and wipe are at
    // 0.75, which fits a run from 0.2 s to b: 1.275 / 1.7. The wipe is linear, from 0.75 down to
    // -0.65. At 3.8125 s, halfway from c to d, image and screen are both at S(0.5) = 0.5.
    const struct
    {
        f32 t;
        f32 mesh, image, screen, wipe;
    } cases[] = {
        {0.1f, 0.0f, 0.0f, 0.0f, 0.75f},
        {1.475f, 1.0f, S(0.25f), S(0.75f), 0.75f - 1.4f * 0.75f},
        {1.9f, S(1.0f - 0.425f / 1.275f), S((1.9f - 1.15625f) / 1.275f), 1.0f, -0.65f},
        {2.75f, 0.0f, 1.0f, 1.0f, -0.65f},
        {3.0f, 0.0f, 1.0f, 1.0f, -0.65f},
        {3.8125f, 0.0f, 0.5f, 0.5f, -0.65f},
        {4.45f, 0.0f, 0.0f, 0.0f, -0.65f},
    };
    for (const auto& c : cases)
    {
        // Setting the elapsed time and applying the timeline samples one instant without a manager
        // step, so neither the stinger nor the end of the intro comes into play.
        intro->elapsed = c.t;
        intro->ApplyTimeline();
        EXPECT_NEAR(intro->GetMeshModColor(), c.mesh, 1e-4f) << c.t;
        EXPECT_NEAR(intro->GetModColor(), c.image, 1e-4f) << c.t;
        EXPECT_NEAR(game->ScreenFadeOut, c.screen, 1e-4f) << c.t;
        EXPECT_NEAR(intro->meshPass->GetMaskOffset(), c.wipe, 1e-4f) << c.t;
    }

    // At 0.2 s: behind the logo (half a turn about x), 120 degrees, close.
    intro->elapsed = 0.2f;
    // This goes back in time after the 4.45 s case, so the camera pose has to follow from the
    // elapsed time alone and not from the previous call.
    intro->ApplyTimeline();
    // Distance times the tangent of half the field of view is the half height in view. At the end
    // that is 54 * tan(2.5°), about 2.36 units; the swing starts with 0.31 of it. Divided by
    // tan(60°), half of 120 degrees, this leaves the camera about 0.42 units from the logo.
    const f32 near = 0.31f * 54.0f * std::tan(2.5f * kDegrees) / std::tan(60.0f * kDegrees);
    EXPECT_NEAR(intro->camera->GetFieldOfView(), 120.0f * kDegrees, 1e-5f);
    EXPECT_NEAR(intro->camera->GetPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(intro->camera->GetPosition().y, 0.0f, 1e-5f);
    EXPECT_NEAR(intro->camera->GetPosition().z, -near, 1e-5f);
    EXPECT_NEAR(intro->camera->GetForward().z, 1.0f, 1e-5f);
    // From B on: 5 degrees at 54 units in front of it, looking at its centre.
    for (f32 t : {1.9f, 3.0f})
    {
        // Two instants with the same expectations show that the camera rests after b instead of
        // drifting on.
        intro->elapsed = t;
        intro->ApplyTimeline();
        EXPECT_NEAR(intro->camera->GetFieldOfView(), 5.0f * kDegrees, 1e-5f);
        EXPECT_NEAR(intro->camera->GetPosition().x, -0.425f, 1e-3f);
        EXPECT_NEAR(intro->camera->GetPosition().y, -0.0875f, 1e-3f);
        EXPECT_NEAR(intro->camera->GetPosition().z, 54.0f, 1e-3f);
        EXPECT_NEAR(intro->camera->GetForward().z, -1.0f, 1e-5f);
    }
}

TEST_F(IntroTest, TheStingerPlaysOnceAfterAFifthOfASecond)
{
    ZIntroCinematic* intro = Push();
    // The stinger is loaded as soon as the intro is pushed, well before it is heard.
    ASSERT_NE(ZAudioMgr::GetInstance()->FindSound(ZHashedString("VTL Stinger").GetValue()), nullptr);
    // 0.15 s is still short of the 0.2 s mark; the next step brings the total to 0.25 s and
    // crosses it.
    Step(0.15f);
    EXPECT_FALSE(intro->stingerPlayed);
    EXPECT_EQ(Loudest(0.05f), 0.0f);
    Step(0.1f);
    EXPECT_TRUE(intro->stingerPlayed);
    EXPECT_GT(Loudest(0.05f), 0.05f);
    // Later updates start nothing again: once the stinger's 1.6 s are over
    // all is quiet.
    for (int i = 0; i < 40; ++i)
    {
        // Mixing as much sound as the step lasts keeps both clocks level. Forty rounds make 2 s,
        // longer than the stinger, and bring the intro to 2.25 s, so it is still running when the
        // silence is checked.
        Step(0.05f);
        Loudest(0.05f);
    }
    EXPECT_EQ(Loudest(0.1f), 0.0f);
}

TEST_F(IntroTest, ASkipReleasesEverythingAndTheTitleFollowsAtOnce)
{
    ZIntroCinematic* intro = Push();
    ZTextureMgr* textures = ZTextureMgr::GetInstance();
    EXPECT_NE(textures->FindTexture(ZHashedString("__Default_VTL Texture")), nullptr);
    Step(0.5f);
    // What a press of the skip does: the transition is finished.
    intro->finished = true;
    // The manager acts on the finished flag in its next update, so one more step is needed before
    // anything is released.
    Step(0.05f);
    EXPECT_FALSE(ZCinematicMgr::GetInstance()->Contains(ZHashedString("Intro Splash Cinematic")));
    // The skip comes at 0.5 s, in the middle of the fade-in; ending the intro must still leave the
    // screen fully visible for the page that follows.
    EXPECT_EQ(game->ScreenFadeOut, 1.0f);
    EXPECT_EQ(ZAudioMgr::GetInstance()->FindSound(ZHashedString("VTL Stinger").GetValue()), nullptr);
    for (const char* name : {"__Default_VTL Texture", "__Default_VTL_Mesh Texture", "__Default_VTL_Mesh_Mask Texture"})
        EXPECT_EQ(textures->FindTexture(ZHashedString(name)), nullptr) << name;

    // The title page opens on the next menu update, without a fade-in.
    EXPECT_EQ(menus->GetQueuedOpenCount(), 1u);
    // The title is only queued so far. The menu manager opens it in its own update, which gets a
    // later time here.
    game->RealTime += 0.01f;
    menus->Update(game->RealTime);
    ZTitleMenu* title = dynamic_cast<ZTitleMenu*>(Top());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(menus->state, ZMenuMgr::kIdle);
    // The world is not shown on this path, unlike with quick start.
    EXPECT_EQ(recorder->shows, 0);
}

TEST_F(IntroTest, TheIntroIsSkippableFromItsFirstUpdateAndRunsItsCourse)
{
    ZIntroCinematic* intro = Push();
    EXPECT_EQ(intro->skipDelay, 0.0f);
    EXPECT_EQ(intro->promptTime, 0.0f);
    EXPECT_EQ(intro->order, 0);
    // 89 steps of 0.05 s reach 4.45 s, just inside the 4.5 s. The 0.1 s step after them goes to
    // 4.55 s, so rounding at exactly 4.5 s cannot decide the result.
    for (int i = 0; i < 89; ++i)
        Step(0.05f);
    EXPECT_TRUE(ZCinematicMgr::GetInstance()->Contains(ZHashedString("Intro Splash Cinematic")));
    Step(0.1f);
    EXPECT_FALSE(ZCinematicMgr::GetInstance()->Contains(ZHashedString("Intro Splash Cinematic")));
    EXPECT_EQ(menus->GetQueuedOpenCount(), 1u);
}

TEST_F(IntroTest, QuickStartRunsItUntimedAndShowsTheWorld)
{
    game->QuickStart = true;
    // Built here instead of through Push(), because the duration has to be read before the manager
    // gets the intro: with a duration of 0 it is over by the time the manager's Push returns.
    ZIntroCinematic* intro = static_cast<ZIntroCinematic*>(game->CreateIntroSplash(ZHashedString(), -1));
    EXPECT_EQ(intro->duration, 0.0f);
    ZCinematicMgr::GetInstance()->Push(intro, ZHashedString(), -1);
    EXPECT_FALSE(ZCinematicMgr::GetInstance()->Contains(ZHashedString("Intro Splash Cinematic")));
    EXPECT_EQ(recorder->shows, 1);
    EXPECT_EQ(menus->GetQueuedOpenCount(), 0u);
    EXPECT_EQ(game->ScreenFadeOut, 1.0f);
    EXPECT_EQ(ZAudioMgr::GetInstance()->FindSound(ZHashedString("VTL Stinger").GetValue()), nullptr);
}

TEST_F(IntroTest, QuittingDuringTheIntroOpensNoTitle)
{
    Push();
    Step(0.5f);
    // With the exit flag set, clearing the manager ends the intro without queuing a title page,
    // yet the stinger is still released. The flag is static and outlives the test, so it is reset
    // right after.
    ZCore::EngineExiting = true;
    ZCinematicMgr::GetInstance()->Clear();
    ZCore::EngineExiting = false;
    EXPECT_EQ(menus->GetQueuedOpenCount(), 0u);
    EXPECT_EQ(ZAudioMgr::GetInstance()->FindSound(ZHashedString("VTL Stinger").GetValue()), nullptr);
}
