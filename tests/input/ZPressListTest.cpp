// Press lists: the readable timed presses read into value changes, and the
// changes played back by the input recorder step by step.
#include <cstring>
#include <string>
#include <vector>

#include "InputTestUtil.h"
#include "input/ZInputReplay.h"
#include "input/ZPressList.h"

namespace
{
// Hands over pointer and length, not a C string, so a zero byte inside the text reaches the
// parser.
bool Parse(ZPressList& list, const std::string& text)
{
    return list.Parse(text.data(), static_cast<u32>(text.size()));
}

// Flattens the changes into one string in stored order, so a single comparison covers times,
// names, values and sorting.
std::string Describe(const ZPressList& list)
{
    std::string out;
    char line[96];
    for (const ZPressChange& c : list.changes)
    {
        std::snprintf(line, sizeof(line), "%.2f %s.%s=%g; ", c.time, c.group.GetText(), c.control.GetText(),
                      c.value);
        out += line;
    }
    return out;
}

TEST(PressListTest, ReadsTimesVerbsGroupsAndComments)
{
    // The clock moves only by a line's leading time or by wait, never by a duration: 0.5, then
    // +0.75 gives 1.25, then wait 1 gives 2.25. Durations only place the release, so MoveRight
    // ends at 0.5 + 1.5 = 2.00, sorted after Jump's release at 1.50. A press without duration
    // releases at its own time, and a hold without one waits for an explicit release.
    ZPressList list;
    ASSERT_TRUE(Parse(list, "# run right, jump the pit\n"
                            "0.5 hold MoveRight 1.5   # clock stays at 0.5\n"
                            "\t+0.75  PRESS Jump 0.25\r\n"
                            "wait 1\n"
                            "press Enter\n"
                            "hold JumpDown\n"
                            "3 release JumpDown\n"
                            "group Menus\n"
                            "12 press Accept\n"
                            "\n"))
        << list.errorLine << ": " << list.error.GetText();
    EXPECT_EQ(Describe(list), "0.50 Gameplay.MoveRight=1; 1.25 Gameplay.Jump=1; 1.50 Gameplay.Jump=0; "
                              "2.00 Gameplay.MoveRight=0; 2.25 Gameplay.Enter=1; 2.25 Gameplay.Enter=0; "
                              "2.25 Gameplay.JumpDown=1; 3.00 Gameplay.JumpDown=0; 12.00 Menus.Accept=1; "
                              "12.00 Menus.Accept=0; ");
    EXPECT_FLOAT_EQ(list.end, 12.0f);
    EXPECT_EQ(list.changes[0].line, 2);
    EXPECT_EQ(ZPressList::FrameAt(1.25f, 1.0f / 60.0f), 75);
}

TEST(PressListTest, BadLinesAreNamedAndKeepNothing)
{
    struct Case
    {
        const char* text;
        int line;
    };
    // Times can be too late in three ways: written out (4000), through a release (3599 + 2 = 3601)
    // or summed by waits (3000 + 3000 = 6000). Going backwards is refused as well.
    const Case cases[] = {
        {"jump Jump", 1},
        {"press", 1},
        {"press Jump 0", 1},
        {"press Jump -1", 1},
        {"press Jump 1 2", 1},
        {"press Ju-mp", 1},
        {"2 press Jump\n1 press Jump", 2},
        {"1.2.3 press Jump", 1},
        {"+ press Jump", 1},
        {"5", 1},
        {"4000 press Jump", 1},
        {"3599 hold Jump 2", 1},
        {"wait 3000\nwait 3000", 2},
        {"release Jump 1", 1},
        {"1 group Menus", 1},
        {"group", 1},
        {"press Jump\npress Jump 1 a b c", 2},
        {"wait", 1},
        {"wait x", 1},
    };
    for (const Case& c : cases)
    {
        ZPressList list;
        EXPECT_FALSE(Parse(list, c.text)) << c.text;
        EXPECT_EQ(list.errorLine, c.line) << c.text;
        EXPECT_FALSE(list.error.IsEmpty()) << c.text;
        EXPECT_EQ(list.changes.Count(), 0u) << c.text;
    }
    // A zero byte and an overlong line.
    ZPressList list;
    // The explicit length 11 keeps the text after the zero byte; without it the string would end
    // at "press Ju", a valid line.
    EXPECT_FALSE(Parse(list, std::string("press Ju\0mp", 11)));
    // Apart from its 312 characters this line is a valid press, so only the length can fail it.
    EXPECT_FALSE(Parse(list, "press Jump " + std::string(300, ' ') + "1"));
    EXPECT_EQ(list.errorLine, 1);
}

// Never polls or injects, so the values seen come from the recorder's playback alone.
class PressReplayTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        StartHandler();
        map = ZControlMap::GetInstance();
        map->AddGroup(ZHashedString("Menus"), false, false, true, false);
        map->AddControl(ZHashedString("Menus"), ZHashedString("Accept"), false);
        map->AddGroup(ZHashedString("Gameplay"), true, true, false, false);
        for (const char* control : {"Jump", "MoveRight"})
            map->AddControl(ZHashedString("Gameplay"), ZHashedString(control), false);
    }

    // The per-step update, then the recorder, as a fixed step runs them.
    std::string Step()
    {
        t += 1.0f / 60.0f;
        map->Update(1.0f / 60.0f, t, ZControlMap::kModePerStep);
        recorder.Step();
        std::string seen;
        // J marks a press that began on this step, R a control that is down, and a lone dash
        // neither.
        seen += map->WasPressed(ZHashedString("Gameplay"), ZHashedString("Jump"), 0.5f) ? "J" : "";
        seen += map->IsDown(ZHashedString("Gameplay"), ZHashedString("MoveRight"), 0.5f) ? "R" : "";
        return seen.empty() ? "-" : seen;
    }

    ZInputRecorder recorder;
    ZControlMap* map = nullptr;
    f32 t = 0.0f;
};
}  // namespace

TEST_F(PressReplayTest, ChangesPlayBackOnTheirStepsAndMenuPressesAreLeftToTheCaller)
{
    ZPressList list;
    // A one-step tap, a release at its press's step (kept one step), a hold
    // and the menus' press.
    ASSERT_TRUE(Parse(list, "press Jump\n+0.05 hold MoveRight 0.05\n0.06 press Jump 0.001\n"
                            "group Menus\npress Accept"));
    // Playback starts with no events; the list is added before the first Step runs.
    recorder.TogglePlayback();
    ZArray<ZPressChange> menus;
    ASSERT_TRUE(list.AddToReplay(recorder, 1.0f / 60.0f, &menus));
    ASSERT_EQ(menus.Count(), 2u);
    EXPECT_TRUE(menus[0].control.EqualsText("Accept"));
    std::string steps;
    for (int i = 0; i < 8; ++i)
        steps += Step() + " ";
    // At 60 steps a second, 0.05 is step 3 and its release at 0.10 is step 6, so R shows on 3 to
    // 5. Jump at 0.06 is 3.6, rounded to step 4; its release at 0.061 lands there too and is held
    // back a step, or the press would never be seen.
    EXPECT_EQ(steps, "J - - R JR R - - ");

    // A name no group holds is logged and reported; the known ones still go in.
    ZPressList unknown;
    ASSERT_TRUE(Parse(unknown, "press Jump\npress Fly\ngroup Nowhere\npress Jump"));
    ZInputRecorder other;
    other.TogglePlayback();
    EXPECT_FALSE(unknown.AddToReplay(other, 1.0f / 60.0f, nullptr));
    // Only the first Jump's press and release are added; Fly and the Jump in group Nowhere are
    // skipped.
    EXPECT_EQ(other.events.Count(), 2u);
}
