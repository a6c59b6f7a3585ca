// The control map: binding, stealing, updates, auto-repeat, directional
// controls and the active device family.
#include <cmath>
#include <cstring>

#include "InputTestUtil.h"

namespace
{
// Drives ZControlMap from injected keys and a virtual pad and checks what its controls report. A
// test binds inputs, queues events, then calls Step, which polls the devices and updates the map;
// only after that do values, edges and the active family reflect the events. The fixture registers
// a gameplay group and a menu group that update in different modes, and a host that can block
// input and counts family changes. The last test needs none of this and checks the filling of
// binding names into text.
const ZHashedString kMapGroup("Gameplay");

// These codes are not SDL scancodes: Space is injected as SDL_SCANCODE_SPACE but bound as 0x39,
// which is 57.
ZInputBinding Key(u32 code)
{
    return ZInputBinding::Button(ZInputBinding::kDeviceKey, code);
}

// Lets a test block input at will and count how often the map reports a new device family.
class BlockingHost : public ZInputHost
{
public:
    bool IsBlockingInput() override { return blocking; }
    void OnActiveFamilyChanged() override { ++familyChanges; }
    bool blocking = false;
    i32 familyChanges = 0;
};

class ControlMapTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        ZInputHost::Set(&host);
        // Step polls through this handler, so it must have listed the devices before the first
        // step.
        StartHandler();
        map = ZControlMap::GetInstance();
        // The flags set the two groups apart: this one updates with kModePerStep and is emptied by
        // ClearAllBindings(true), while Menus updates with kModePerFrame and keeps its bindings.
        map->AddGroup(kMapGroup, true, true, false, false);
        // The order fixes the indices the tests use: Crouch is 1 and Climb is 2.
        for (const char* name : {"Jump", "Crouch", "Climb", "MoveNorth", "MoveSouth", "MoveEast", "MoveWest"})
            map->AddControl(kMapGroup, ZHashedString(name), false);
        map->AddGroup(ZHashedString("Menus"), false, false, true, false);
        map->AddControl(ZHashedString("Menus"), ZHashedString("NavDown"), false);
    }

    u32 Count(const char* control) const { return map->GetControl(kMapGroup, ZHashedString(control))->bindings.Count(); }

    void Step(f32 dt, f32& t, i32 mode)
    {
        // Time moves first, so Update sees the time at the end of the frame, and the poll comes
        // before Update so that events queued before the call count in this step.
        t += dt;
        Poll(dt);
        map->Update(dt, t, mode);
    }

    BlockingHost host;
    ZControlMap* map = nullptr;
};
}  // namespace

TEST_F(ControlMapTest, GroupsAndControlsAreNamedOnce)
{
    // Names match without regard to case, so this is the existing group, and a second one is
    // refused with null.
    EXPECT_EQ(map->AddGroup(ZHashedString("gameplay"), false, false, false, false), nullptr);
    EXPECT_EQ(map->AddControl(kMapGroup, ZHashedString("JUMP"), false), nullptr);
    EXPECT_EQ(map->AddControl(ZHashedString("Nope"), ZHashedString("Jump"), false), nullptr);
    EXPECT_EQ(map->FindControl(kMapGroup, ZHashedString("crouch")), 1);
    EXPECT_EQ(map->GetControlIdAt(kMapGroup, 2), ZHashedString("Climb"));
    EXPECT_TRUE(map->GetControlIdAt(kMapGroup, 99).IsNull());
    EXPECT_EQ(map->CountVisibleControls(ZHashedString("Nope")), 0);
}

TEST_F(ControlMapTest, BindingStealsFromTheGroupUnlessASetIsShared)
{
    const ZHashedString jump("Jump"), crouch("Crouch"), climb("Climb");
    // An input belongs to one control of a group: binding 57 to Crouch takes it away from Jump.
    map->SetBinding(kMapGroup, jump, Key(57));
    map->SetBinding(kMapGroup, crouch, Key(57));
    EXPECT_EQ(Count("Jump"), 0u);
    EXPECT_EQ(Count("Crouch"), 1u);

    map->SetBinding(kMapGroup, crouch, Key(57));  // twice on one control: once
    EXPECT_EQ(Count("Crouch"), 1u);

    // Controls in a shared set may hold the same input together, so Climb does not take 17 from
    // Jump.
    ZArray<ZHashedString> set;
    set.Add(jump);
    set.Add(climb);
    map->AddSharedBindingSet(kMapGroup, set);
    map->SetBinding(kMapGroup, jump, Key(17));
    map->SetBinding(kMapGroup, climb, Key(17));
    EXPECT_EQ(Count("Jump"), 1u);
    EXPECT_EQ(Count("Climb"), 1u);
    map->SetBinding(kMapGroup, crouch, Key(17));  // not in the set: takes it from both
    EXPECT_EQ(Count("Jump"), 0u);
    EXPECT_EQ(Count("Climb"), 0u);

    // Another group keeps the input; axes match by sign.
    map->SetBinding(ZHashedString("Menus"), ZHashedString("NavDown"), Key(17));
    // Crouch still holds 57 and 17.
    EXPECT_EQ(Count("Crouch"), 2u);
    // The size of the direction does not matter, just its sign: 0.5 takes the axis from 1.0, while
    // -1.0 is the other half of the axis and takes nothing.
    map->SetBinding(kMapGroup, jump, ZInputBinding::Axis(35, 1.0f));
    map->SetBinding(kMapGroup, crouch, ZInputBinding::Axis(35, 0.5f));
    map->SetBinding(kMapGroup, climb, ZInputBinding::Axis(35, -1.0f));
    EXPECT_EQ(Count("Jump"), 0u);
    EXPECT_EQ(Count("Climb"), 1u);

    map->ClearAllBindings(true);
    EXPECT_EQ(Count("Crouch"), 0u);
    EXPECT_EQ(map->GetControl(ZHashedString("Menus"), ZHashedString("NavDown"))->bindings.Count(), 1u);
}

TEST_F(ControlMapTest, ValuesEdgesAndBlocking)
{
    const ZHashedString jump("Jump");
    map->SetBinding(kMapGroup, jump, Key(0x39));
    map->SetBinding(kMapGroup, jump, Key(0x1C));
    f32 t = 0.0f;
    InjectKey(SDL_SCANCODE_SPACE, true);
    InjectKey(SDL_SCANCODE_RETURN, true);
    Step(0.02f, t, ZControlMap::kModePerFrame);  // the group updates per step only
    EXPECT_EQ(map->GetValue(kMapGroup, jump), 0.0f);
    // No new events are needed: both keys are still held from the poll before.
    Step(0.02f, t, ZControlMap::kModePerStep);
    EXPECT_EQ(map->GetControl(kMapGroup, jump)->rawValue, 2.0f);  // two keys sum
    EXPECT_EQ(map->GetValue(kMapGroup, jump), 1.0f);              // capped by the ramp
    EXPECT_TRUE(map->WasPressed(kMapGroup, jump, 0.5f));
    EXPECT_TRUE(map->IsAnyControlActive());

    // Blocking is asked for when a value is read, so it takes effect here without another step.
    host.blocking = true;
    EXPECT_EQ(map->GetValue(kMapGroup, jump), 0.0f);
    EXPECT_FALSE(map->IsDown(kMapGroup, jump, 0.5f));
    host.blocking = false;

    map->GetControl(kMapGroup, jump)->value = 0.5f;  // exactly the threshold counts as down
    EXPECT_TRUE(map->IsDown(kMapGroup, jump, 0.5f));

    // Both keys go up, as one still held would keep the raw sum at 1.
    InjectKey(SDL_SCANCODE_SPACE, false);
    InjectKey(SDL_SCANCODE_RETURN, false);
    Step(0.02f, t, ZControlMap::kModePerStep);
    EXPECT_TRUE(map->WasReleased(kMapGroup, jump, 0.5f));
    // An unknown group reads as 0.
    EXPECT_EQ(map->GetValue(ZHashedString("Nope"), jump), 0.0f);
}

TEST_F(ControlMapTest, MenuAutoRepeatAtItsDelays)
{
    const ZHashedString menus("Menus"), down("NavDown");
    map->SetBinding(menus, down, Key(0xD0));
    const f32 dt = 0.025f;
    f32 t = 0.0f;
    InjectKey(SDL_SCANCODE_DOWN, true);
    ZArray<f32> fired;
    // Forty steps of 0.025 s make one second: the press, a repeat about 0.35 s later, then one
    // about every 0.075 s.
    for (i32 i = 0; i < 40; ++i)
    {
        Step(dt, t, ZControlMap::kModePerFrame);
        if (map->IsPressedRepeating(menus, down))
            fired.Add(t);
    }
    // Four firings give the first delay and two repeat intervals; stopping here also keeps the
    // indexing below in range.
    ASSERT_GE(fired.Count(), 4u);
    EXPECT_NEAR(fired[0], dt, 1e-5f);                   // the press
    // A repeat can fire only on a step, so it may be off by one dt.
    EXPECT_NEAR(fired[1] - fired[0], 0.35f, dt + 1e-4f);  // first repeat
    for (u32 i = 2; i < fired.Count(); ++i)
        EXPECT_NEAR(fired[i] - fired[i - 1], 0.075f, dt + 1e-4f);
}

TEST_F(ControlMapTest, DirectionalControlsAreNormalisedAndRampRestartsOnReversal)
{
    // Ties the four controls into one two-dimensional direction, given as north, south, east,
    // west.
    map->AddDirectionalControl(kMapGroup, ZHashedString("MoveNorth"), ZHashedString("MoveSouth"),
                               ZHashedString("MoveEast"), ZHashedString("MoveWest"));
    map->SetBinding(kMapGroup, ZHashedString("MoveNorth"), Key(0x11));  // W
    map->SetBinding(kMapGroup, ZHashedString("MoveEast"), Key(0x20));   // D
    map->SetBinding(kMapGroup, ZHashedString("MoveWest"), Key(0x1E));   // A
    f32 t = 0.0f;

    InjectKey(SDL_SCANCODE_W, true);
    InjectKey(SDL_SCANCODE_D, true);
    Step(0.02f, t, ZControlMap::kModePerStep);
    // North and east at 1 each have length sqrt(2), so scaling to length 1 leaves 0.7071 on both.
    const f32 d = std::sqrt(0.5f);
    EXPECT_NEAR(map->GetValue(kMapGroup, ZHashedString("MoveNorth")), d, 1e-5f);
    EXPECT_NEAR(map->GetValue(kMapGroup, ZHashedString("MoveEast")), d, 1e-5f);
    EXPECT_EQ(map->GetValue(kMapGroup, ZHashedString("MoveSouth")), 0.0f);

    InjectKey(SDL_SCANCODE_W, false);
    Step(0.02f, t, ZControlMap::kModePerStep);
    EXPECT_NEAR(map->GetValue(kMapGroup, ZHashedString("MoveEast")), 1.0f, 1e-5f);

    ZDirectionalControl* dir = map->directionals[0];
    dir->rampStart = t;  // a running ramp ...
    // Both events fall in one step, so the direction goes from east to west with no neutral update
    // between.
    InjectKey(SDL_SCANCODE_D, false);
    InjectKey(SDL_SCANCODE_A, true);
    Step(0.02f, t, ZControlMap::kModePerStep);
    // A start this far ahead is beyond any time the test reaches, so the ramp is not running.
    EXPECT_GT(dir->rampStart, 1e30f);  // ... restarts when the direction reverses
    EXPECT_NEAR(map->GetValue(kMapGroup, ZHashedString("MoveWest")), 1.0f, 1e-5f);
}

TEST_F(ControlMapTest, ActiveFamilyFollowsTheLastInputAndPicksTheShownBinding)
{
    VirtualDevice pad(true, 0x045E, 0x028E);
    // SetUp listed the devices before this pad existed, so they have to be listed again.
    StartHandler();
    map->DetectActiveDevice();
    EXPECT_EQ(map->GetActiveDeviceFamily(), kInputFamilyXInput);

    const ZHashedString jump("Jump");
    map->SetBinding(kMapGroup, jump, Key(0x39));
    map->SetBinding(kMapGroup, jump, Key(0x1C));
    map->SetBinding(kMapGroup, jump, ZInputBinding::Button(ZInputBinding::kDeviceXInput, 0x1000));
    map->SetBinding(kMapGroup, jump, ZInputBinding::Axis(ZInputBinding::kAxisXboxLSX, 1.0f));
    EXPECT_EQ(map->GetActiveBinding(kMapGroup, jump).code, 0x1000u);  // the family's first

    struct Step_
    {
        void (*act)(VirtualDevice&);
        i32 family;
        // For an axis binding the source is the axis itself, not a device.
        u32 shownSource;  // source of the binding shown afterwards
    };
    // The rows build on each other, starting from the XInput family. Enter switches to the
    // keyboard, the next three rows leave that as it is, and the stick at 30000 switches back.
    const Step_ steps[] = {
        {[](VirtualDevice&) { InjectKey(SDL_SCANCODE_RETURN, true); }, kInputFamilyKeyboardMouse,
         ZInputBinding::kDeviceKey},
        {[](VirtualDevice&) { InjectKey(SDL_SCANCODE_RETURN, false); }, kInputFamilyKeyboardMouse,
         ZInputBinding::kDeviceKey},
        {[](VirtualDevice& p) { p.Axis(SDL_CONTROLLER_AXIS_LEFTX, 5000); }, kInputFamilyKeyboardMouse,
         ZInputBinding::kDeviceKey},  // inside the dead zone: nothing changes
        {[](VirtualDevice&) { InjectKey(SDL_SCANCODE_F5, true); }, kInputFamilyKeyboardMouse,
         ZInputBinding::kDeviceKey},  // unbound key: nothing changes
        {[](VirtualDevice& p) { p.Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000); }, kInputFamilyXInput,
         ZInputBinding::kAxisXboxLSX},
    };
    f32 t = 0.0f;
    for (const Step_& s : steps)
    {
        s.act(pad);
        Step(0.02f, t, ZControlMap::kModePerStep);
        EXPECT_EQ(map->GetActiveDeviceFamily(), s.family);
        EXPECT_EQ(static_cast<u32>(map->GetActiveBinding(kMapGroup, jump).source), s.shownSource);
    }
    // The pad button was bound before the stick, but the input used last wins over the family's
    // first.
    EXPECT_EQ(map->GetActiveBinding(kMapGroup, jump).kind, ZInputBinding::kKindAxis);  // used last
    EXPECT_EQ(map->GetActiveBinding(kMapGroup, ZHashedString("Crouch")).kind, 0);     // none: zeroed
    // Enter and the stick account for both calls, so the detection before the loop adds none.
    EXPECT_EQ(host.familyChanges, 2);
}

TEST_F(ControlMapTest, RampLiftsTheCapWhenBindingsSumAboveOne)
{
    ZControl* jump = map->GetControl(kMapGroup, ZHashedString("Jump"));
    map->SetBinding(kMapGroup, ZHashedString("Jump"), Key(0x39));
    map->SetBinding(kMapGroup, ZHashedString("Jump"), Key(0x1C));
    // The raw sum is 2. The limit starts at 1 and, at a rate of 0.5 over one second, reaches 1.5,
    // which then caps the value.
    jump->rampRate = 0.5f;
    InjectKey(SDL_SCANCODE_SPACE, true);
    InjectKey(SDL_SCANCODE_RETURN, true);
    f32 t = 0.0f;
    Step(1.0f, t, ZControlMap::kModePerStep);  // ramp starts, limit 1
    EXPECT_EQ(jump->value, 1.0f);
    Step(1.0f, t, ZControlMap::kModePerStep);  // half the way to 2
    EXPECT_FLOAT_EQ(jump->value, 1.5f);
    InjectKey(SDL_SCANCODE_SPACE, false);
    InjectKey(SDL_SCANCODE_RETURN, false);
    Step(1.0f, t, ZControlMap::kModePerStep);
    EXPECT_EQ(jump->value, 0.0f);
    // Letting go puts the limit back, so the next press starts from the same cap.
    EXPECT_EQ(jump->rampLimit, jump->initialRamp);
}

TEST(BindingTextTest, FillingInKeepsAPadsButtonPictureWhole)
{
    // A button picture is an inline code whose twelve bytes hold zeros.
    const ZString picture = ZString::ParseMarkup(ZString("<img>xbox:a<img>"));
    ASSERT_EQ(picture.Length(), ZString::kInlineCodeSize);
    // The search skips the first byte and stays inside the code, so it proves that a zero lies
    // within it. Text handled as a zero-terminated string would be cut off there.
    ASSERT_NE(std::memchr(picture.GetText() + 1, 0, ZString::kInlineCodeSize - 1), nullptr);
    // The explicit length keeps the zeros, which a plain char pointer would end at.
    const std::string code(picture.GetText(), static_cast<size_t>(picture.Length()));
    const struct
    {
        const char* format;
        ZString binding;
        // How many times %s stands in the format.
        i32 fields;
        std::string expected;
    } cases[] = {
        {"Press %s", ZString("Enter"), 1, "Press Enter"},
        {"Press %s", picture, 1, "Press " + code},
        {"%s, then %s!", picture, 2, code + ", then " + code + "!"},
        {"No field", picture, 0, "No field"},
    };
    for (const auto& c : cases)
    {
        const ZString text = ZControlMap::FillInBindingText(ZString(c.format), c.binding);
        EXPECT_EQ(std::string(text.GetText(), static_cast<size_t>(text.Length())), c.expected) << c.format;
        // Each two-character %s gives way to the binding's characters: "Press %s" has 8, and with
        // "Enter" that is 8 + (5 - 2) = 11.
        EXPECT_EQ(text.CharCount(), ZString(c.format).CharCount() + c.fields * (c.binding.CharCount() - 2)) << c.format;
    }
}
