// Recording control values step by step and playing them back.
#include <iterator>
#include <vector>

#include "InputTestUtil.h"
#include "input/ZInputReplay.h"

namespace
{
const ZHashedString kRecorderGroup("Gameplay");
const ZHashedString kJump("Jump");

// Drives the handler, control map and recorder in lockstep on one hand-kept clock. The recorder
// lives in the fixture, so a sequence recorded early in a test can be played back later in the
// same test.
class RecorderTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        StartHandler();
        map = ZControlMap::GetInstance();
        map->AddGroup(ZHashedString("Menus"), false, false, true, false);
        map->AddControl(ZHashedString("Menus"), ZHashedString("Accept"), false);
        map->AddGroup(kRecorderGroup, true, true, false, false);
        map->AddControl(kRecorderGroup, kJump, false);
        map->AddGroup(ZHashedString("GameTimeSubs"), false, false, false, true);
        map->AddControl(ZHashedString("GameTimeSubs"), ZHashedString("Accept"), true);
        // 0x39 is the DirectInput code of the space bar, the key that Step injects as
        // SDL_SCANCODE_SPACE; the two must stay matched or nothing gets recorded.
        map->SetBinding(kRecorderGroup, kJump, ZInputBinding::Button(ZInputBinding::kDeviceKey, 0x39));
    }

    // One fixed step as the framework runs it: poll, per-step update, then
    // the recorder before any other object of the step.
    f32 Step(bool spaceDown)
    {
        // Injects only on a change of level, so a held key sends one event however many steps it
        // lasts.
        if (spaceDown != down)
            InjectKey(SDL_SCANCODE_SPACE, spaceDown);
        down = spaceDown;
        t += 1.0f / 60.0f;
        Poll(1.0f / 60.0f);
        map->Update(1.0f / 60.0f, t, ZControlMap::kModePerStep);
        recorder.Step();
        return map->GetValue(kRecorderGroup, kJump);
    }

    ZInputRecorder recorder;
    ZControlMap* map = nullptr;
    bool down = false;
    f32 t = 0.0f;
};
}  // namespace

TEST_F(RecorderTest, PlaybackRepeatsTheRecordedStates)
{
    const bool pattern[] = {false, true, true, false, true, false, false};
    recorder.ToggleRecording();
    ASSERT_EQ(recorder.mode, ZInputRecorder::kModeRecording);
    EXPECT_EQ(recorder.states.Count(), 2u);  // Gameplay and GameTimeSubs; never Menus
    std::vector<f32> recorded;
    for (bool p : pattern)
        recorded.push_back(Step(p));
    recorder.ToggleRecording();
    EXPECT_EQ(recorder.mode, ZInputRecorder::kModeOff);
    // Events are value changes, not steps: the seven steps of the pattern leave only four.
    EXPECT_EQ(recorder.events.Count(), 4u);  // 0 -> 1 -> 0 -> 1 -> 0

    // The pattern ends released, so the Step(false) calls below inject no key event at all.
    recorder.TogglePlayback();
    std::vector<f32> played;
    std::vector<bool> presses;
    for (size_t i = 0; i < std::size(pattern); ++i)
    {
        played.push_back(Step(false));  // the keyboard is idle: values come from the recording
        presses.push_back(map->WasPressed(kRecorderGroup, kJump, 0.5f));
    }
    EXPECT_EQ(played, recorded);
    // A press is the step where the value rises past 0.5, here steps 1 and 4; step 2 is still held
    // and does not count.
    EXPECT_EQ(presses, (std::vector<bool>{false, true, false, false, true, false, false}));
}

TEST_F(RecorderTest, TogglingTheOtherModeSwitchesThroughIdleAndKeepsTheEvents)
{
    recorder.ToggleRecording();
    Step(true);
    recorder.TogglePlayback();
    EXPECT_EQ(recorder.mode, ZInputRecorder::kModePlaying);
    EXPECT_EQ(recorder.frame, 0);
    EXPECT_EQ(recorder.events.Count(), 1u);
    // Toggling the active mode turns it off, and that also empties the recorded states.
    recorder.TogglePlayback();
    EXPECT_EQ(recorder.mode, ZInputRecorder::kModeOff);
    EXPECT_EQ(recorder.states.Count(), 0u);
}
