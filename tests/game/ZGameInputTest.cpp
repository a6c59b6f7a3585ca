// The engine's controls and default bindings, input start-up and
// re-detection, prompts and the clipboard, through the game object.
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "GameObjectTestUtil.h"
#include "game/ZClipboard.h"
#include "input/InputTestUtil.h"
#include "input/ZBindingPrompt.h"

namespace
{
const ZHashedString kMenus("Menus");
const ZHashedString kAccept("Accept");

// Each test decides when input starts. SetUp only brings up platform events and devices, so a test
// can plug a virtual pad or change the controller setting before InitInput reads it.
class GameInputTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        ASSERT_TRUE(ZPlatform::InitEvents());
        ASSERT_TRUE(ZInputDevices::Start());
        // The pump runs before the clear, so key or mouse state that it delivers from earlier
        // events is wiped as well.
        PumpEvents();
        ZInputDevices::ClearKeyboardAndMouse();
        game->Controller = ZHashedString("").GetValue();
        game->UsePreferredController = true;
    }
    void TearDown() override
    {
        PumpEvents();
        GameObjectTest::TearDown();
    }

    std::string BindingsPath() const { return home.ProductFolder() + "/Config/ControlBindings.bnd"; }

    // Input start-up as init runs it, then the two polls of postinit.
    void StartInput()
    {
        // The order matters: the pump lets a pad plugged just before be seen by InitInput, the
        // controls must exist before bindings are loaded onto them, and the active device is
        // detected only once the polls have read the devices.
        PumpEvents();
        game->InitInput();
        game->CreateControls();
        game->LoadControlBindings();
        ZInputHandler::GetInstance()->PollDevices(0.0f, 0);
        ZInputHandler::GetInstance()->PollDevices(0.0f, 0);
        ZControlMap::GetInstance()->DetectActiveDevice();
    }

    // One frame's input work: the pump, the poll and the per-frame update.
    void InputFrame()
    {
        // The pump can replace the input handler when devices change, so the handler is fetched
        // anew after it and must not be held across frames.
        game->PumpMessages();
        // The same 0.02 goes to the poll and to the update, and t is their running sum: 0.06 after
        // three frames.
        t += 0.02f;
        ZControlMap* map = ZControlMap::GetInstance();
        ZInputHandler::GetInstance()->PollDevices(0.02f, map->GetActiveDeviceFamily());
        map->Update(0.02f, t, ZControlMap::kModePerFrame);
    }

    // The setting holds only the hash value of the controller id, so the text is looked up from
    // that value.
    const char* ControllerText() const { return ZHashedString::FromValue(game->Controller).GetString(); }

    f32 t = 0.0f;
};

// Names come out in binding order, so comparing the result with a list checks the order of the
// bindings as well as their presence.
std::vector<std::string> Names(const ZArray<ZInputBinding>& bindings)
{
    std::vector<std::string> out;
    for (const ZInputBinding& b : bindings)
    {
        ZHashedString name;
        ZHashedString category;
        ZInputHandler::GetInputName(b, name, category);
        out.push_back(name.GetString());
    }
    return out;
}
}  // namespace

TEST_F(GameInputTest, FirstRunWritesTheDefaultBindingsFile)
{
    EXPECT_FALSE(ZFileUtil::FileExists(BindingsPath().c_str()));
    StartInput();
    ZControlMap* map = ZControlMap::GetInstance();
    ZArray<u8> expected;
    map->WriteBindings(expected);
    const std::string written = ReadFileBytes(BindingsPath());
    // Sizes are asserted first, so a truncated file stops the test before the byte comparison,
    // which takes embedded zeros into account through the explicit count.
    ASSERT_EQ(written.size(), expected.Count());
    EXPECT_EQ(written, std::string(reinterpret_cast<const char*>(expected.Data()), expected.Count()));

    struct GroupCase
    {
        const char* name;
        bool blockable, editable, perFrame, hidden;
        // What CountVisibleControls returns, which is 0 for the hidden groups whatever controls
        // they contain.
        i32 visible;
    };
    const GroupCase groups[] = {
        {"General", true, false, true, false, 1},  {"Utility", false, true, true, false, 1},
        {"Menus", false, false, true, false, 12},  {"VisOnly", false, false, true, true, 0},
        {"GameTimeSubs", false, false, false, true, 0},
    };
    // The loop below indexes the groups directly, so the count must hold first. Matching by index
    // also fixes the order of the groups.
    ASSERT_EQ(map->GetGroupCount(), 5u);
    for (u32 i = 0; i < 5; ++i)
    {
        const GroupCase& g = groups[i];
        const ZControlGroup* group = map->groups[i];
        EXPECT_EQ(group->name, ZHashedString(g.name));
        EXPECT_EQ(group->blockable, g.blockable) << g.name;
        EXPECT_EQ(group->editable, g.editable) << g.name;
        EXPECT_EQ(group->perFrame, g.perFrame) << g.name;
        EXPECT_EQ(group->hidden, g.hidden) << g.name;
        EXPECT_EQ(map->CountVisibleControls(group->name), g.visible) << g.name;
    }

    struct BindingCase
    {
        const char* group;
        const char* control;
        std::vector<std::string> names;
    };
    const BindingCase bindings[] = {
        {"General", "Pause", {"Key1", "XB16", "JB9"}},
        {"Utility", "OpenConsole", {"Key41", "Key148"}},
        {"Menus", "NavUp", {"Key17", "Key200", "Key72", "XB1", "XboxLSY(+)", "JoyPOVHatY(+)", "JoyPosY(-)"}},
        {"Menus", "Accept", {"Key28", "Key156", "XB4096", "XB16", "JB1", "JB9"}},
        {"Menus", "PageDown", {"Key209", "XboxRT(+)", "JB7"}},
        {"Menus", "Click", {"MB0", "MB1", "MB2"}},
        {"VisOnly", "PressStart", {"Key28", "XB4096", "JB1"}},
        {"GameTimeSubs", "Cancel", {"Key1", "XB8192", "JB2"}},
    };
    for (const BindingCase& b : bindings)
        EXPECT_EQ(Names(map->GetControl(ZHashedString(b.group), ZHashedString(b.control))->bindings), b.names)
            << b.control;
    const ZArray<ZInputBinding>& recognition =
        map->GetControl(ZHashedString("Utility"), ZHashedString("DeviceRecognition"))->bindings;
    // Guards the direct access to entries 0 and 39 below.
    ASSERT_EQ(recognition.Count(), 40u);
    EXPECT_EQ(Names(recognition)[0], "MouseX(+)");
    EXPECT_EQ(Names(recognition)[39], "JoyPOVHatY(-)");

    // The next start reads the file back to the same bindings.
    map->ClearAllBindings(false);
    // The bindings were cleared just before, so equal bytes afterwards show that the load restored
    // them and not that the old ones were still there.
    game->LoadControlBindings();
    ZArray<u8> again;
    map->WriteBindings(again);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.Data()), again.Count()), written);
}

// Each row sets up a stored id, the preference flag and a pad or none, then runs InitInput and
// checks three results: the selected id, the stored id and the flag. In row three the stored
// 0000dead_ff is not plugged in, so 045e028e_00 is selected, written back to the setting, and the
// flag turns from false to true.
TEST_F(GameInputTest, ControllerSettingChoosesElsePreference)
{
    struct Case
    {
        const char* controller;
        bool usePreferred;
        bool plugPad;
        const char* selected;  // "" for none
        const char* controllerAfter;  // null: the null id
        bool usePreferredAfter;
    };
    const Case cases[] = {
        {"", true, true, "045e028e_00", "045e028e_00", true},             // first run
        {"045E028E_00", false, true, "045e028e_00", "045E028E_00", false},  // other case: not rewritten
        {"0000dead_ff", false, true, "045e028e_00", "045e028e_00", true},   // gone: the preferred one
        {"0000dead_ff", false, false, "", nullptr, true},                    // nothing plugged in
    };
    for (const Case& c : cases)
    {
        // Scoped to one pass, so the pad is unplugged at the end of each row and the last row
        // starts with none.
        std::unique_ptr<VirtualDevice> pad;
        if (c.plugPad)
            pad = std::make_unique<VirtualDevice>(true, 0x045E, 0x028E);
        game->Controller = ZHashedString(c.controller).GetValue();
        game->UsePreferredController = c.usePreferred;
        PumpEvents();
        game->InitInput();
        const ZHashedString selected = ZInputHandler::GetInstance()->GetSelectedControllerId();
        EXPECT_STREQ(selected.IsNull() ? "" : selected.GetString(), c.selected) << c.controller;
        EXPECT_EQ(game->Controller,
                  c.controllerAfter ? ZHashedString(c.controllerAfter).GetValue() : ZHashedString::kNullValue)
            << c.controller;
        EXPECT_EQ(game->UsePreferredController, c.usePreferredAfter) << c.controller;
        // Every row must end without a handler, so that the next InitInput makes its selection
        // afresh.
        game->DeinitInput();
        EXPECT_EQ(ZInputHandler::GetExisting(), nullptr);
    }
}

TEST_F(GameInputTest, PadUnpluggedAndPluggedAgainMidRun)
{
    auto pad = std::make_unique<VirtualDevice>(true, 0x045E, 0x028E);
    StartInput();
    EXPECT_EQ(ZInputHandler::GetInstance()->selectedPad, 0);
    pad->Button(SDL_CONTROLLER_BUTTON_A, true);
    InputFrame();
    EXPECT_TRUE(ZControlMap::GetInstance()->IsDown(kMenus, kAccept, 0.5f));

    // The A button is still held when the pad goes, so the checks below also cover that a lost
    // device does not leave its control down.
    pad.reset();  // unplugged: the pump re-detects the devices
    InputFrame();
    EXPECT_EQ(ZInputHandler::GetInstance()->selectedController, -1);
    EXPECT_TRUE(ZHashedString::FromValue(game->Controller).IsNull());
    EXPECT_FALSE(ZControlMap::GetInstance()->IsDown(kMenus, kAccept, 0.5f));
    // Accept has six bindings by default, the pad's among them. They belong to the control map and
    // outlive the handler's loss of the pad.
    EXPECT_EQ(Names(ZControlMap::GetInstance()->GetControl(kMenus, kAccept)->bindings).size(), 6u);  // kept

    // The same vendor and product give the same id again, which is why the setting returns to
    // 045e028e_00.
    pad = std::make_unique<VirtualDevice>(true, 0x045E, 0x028E);  // plugged in again
    InputFrame();
    EXPECT_EQ(ZInputHandler::GetInstance()->selectedPad, 0);
    EXPECT_STREQ(ControllerText(), "045e028e_00");
    // This is a new device object with its button up, and the control was seen released above, so
    // the press counts as a new one for WasPressed.
    pad->Button(SDL_CONTROLLER_BUTTON_A, true);
    InputFrame();
    EXPECT_TRUE(ZControlMap::GetInstance()->WasPressed(kMenus, kAccept, 0.5f));

    InputFrame();  // nothing changed: the handler stays
    // The pointer is compared after a further frame to show that a pump without a device change
    // does not rebuild the handler.
    const ZInputHandler* kept = ZInputHandler::GetInstance();
    InputFrame();
    EXPECT_EQ(ZInputHandler::GetInstance(), kept);
}

TEST_F(GameInputTest, PromptsNameTheBindingOfTheActiveFamily)
{
    auto pad = std::make_unique<VirtualDevice>(true, 0x045E, 0x028E);
    StartInput();
    ZControlMap* map = ZControlMap::GetInstance();
    // A pad is plugged in, so start-up detection could settle on either family. The keyboard is
    // set here to give the first prompt a known start.
    map->SetActiveDeviceFamily(kInputFamilyKeyboardMouse);

    SetDefaultStrings("Input", {{"Keyboard", "Key28", "Enter"},
                                {"Keyboard", "Key156", "Keypad Enter"},
                                {"Xbox", "XB4096", "A"}});
    ZBindingPrompt prompt;
    prompt.group = kMenus;
    prompt.control = kAccept;
    prompt.brackets = true;
    // Set on each call: true when the prompt's text was rebuilt, false when the text kept in the
    // prompt still holds. The repeated calls below check the second case.
    bool changed = false;
    EXPECT_STREQ(map->GetBindingText(prompt, &changed).GetText(), "[Enter]");
    EXPECT_TRUE(changed);
    map->GetBindingText(prompt, &changed);
    EXPECT_FALSE(changed);

    pad->Button(SDL_CONTROLLER_BUTTON_A, true);
    // The press itself switches the active family, without a call to SetActiveDeviceFamily.
    InputFrame();
    EXPECT_EQ(map->GetActiveDeviceFamily(), kInputFamilyXInput);
    EXPECT_STREQ(map->GetBindingText(prompt, &changed).GetText(), "A");  // no brackets on a pad
    EXPECT_TRUE(changed);
    map->GetBindingText(prompt, &changed);
    EXPECT_FALSE(changed);

    // Accept has two keyboard bindings, Key28 first and Key156 second. Using the second moves the
    // prompt to it, so list order alone does not decide the text.
    InjectKey(SDL_SCANCODE_KP_ENTER, true);
    InputFrame();
    EXPECT_STREQ(map->GetBindingText(prompt, &changed).GetText(), "[Keypad Enter]");  // the key used last

    prompt.Invalidate();  // a language change rebuilds the text
    map->GetBindingText(prompt, &changed);
    EXPECT_TRUE(changed);

    // The keyboard was used last, yet the demo settings make the lookup name the pad's binding and
    // report a pad through the last argument.
    game->DemoMode = true;
    game->DemoModeHLD = 2;
    bool pad2 = false;
    EXPECT_STREQ(map->GetBindingName(kMenus, kAccept, pad2).GetText(), "A");
    EXPECT_TRUE(pad2);

    // With no bindings the text is empty. The flag is still true from the call before, so the
    // final check shows that the call writes false and does not merely leave it alone.
    ZBindingPrompt none;
    none.group = ZHashedString("Utility");
    none.control = ZHashedString("DeviceRecognition");
    map->ClearBindings(none.group, none.control);
    EXPECT_STREQ(map->GetBindingText(none, &changed).GetText(), "");
    EXPECT_FALSE(changed);
}

TEST(ClipboardTest, TextRoundTripsAndCodesAreRecognised)
{
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "e" is one.
    ZClipboard::SetText(nullptr, ZString("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"));
    EXPECT_STREQ(ZClipboard::GetText(nullptr).GetText(), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    ZClipboard::SetString(nullptr, ZString(""));
    EXPECT_STREQ(ZClipboard::GetText(nullptr).GetText(), "");

    struct Case
    {
        const char* clipboard;
        const char* code;
    };
    // A code is five groups of five characters joined by dashes, 29 in all. Blanks and line ends
    // around it are dropped, but a space in place of a dash, or a last group of six or four, gives
    // an empty text.
    const Case cases[] = {
        {"ABCDE-FGHIJ-KLMNO-PQRST-UVWXY", "ABCDE-FGHIJ-KLMNO-PQRST-UVWXY"},
        {"  ABCDE-FGHIJ-KLMNO-PQRST-UVWXY\r\n", "ABCDE-FGHIJ-KLMNO-PQRST-UVWXY"},
        {"ABCDE FGHIJ-KLMNO-PQRST-UVWXY", ""},
        {"ABCDE-FGHIJ-KLMNO-PQRST-UVWXYZ", ""},
        {"ABCDE-FGHIJ-KLMNO-PQRST-UVWX", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        ZClipboard::SetText(nullptr, ZString(c.clipboard));
        EXPECT_STREQ(ZClipboard::GetCodeText(nullptr).GetText(), c.code) << c.clipboard;
    }
}

namespace
{
// A tick object of the fixed step that reads a recorded control.
class SubsReader : public ZTickable
{
public:
    SubsReader() : ZTickable(kPhaseFixed) {}
    void Tick(f32, u8) override
    {
        // One value is stored per fixed step, so the length of the list is also the number of
        // steps that reached this object.
        seen.push_back(ZControlMap::GetInstance()->GetValue(ZHashedString("GameTimeSubs"), kAccept));
    }
    void PostTick(f32, u8) override {}
    std::vector<f32> seen;
};
}  // namespace

// Records six steps of a key pattern, then plays them back without any key. The replay object's
// tick priority has to put it ahead of the reader within a step; if it ran later, the reader would
// see each value a step late and the lists would differ.
TEST_F(GameInputTest, PlaybackReachesTheStepsTickObjectsBeforeThemselves)
{
    StartInput();
    ZInputReplay* replay = ZInputReplay::GetInstance();
    EXPECT_EQ(replay->GetTickPriority(), ZInputReplay::kTickPriority);
    EXPECT_EQ(replay->GetTickPhases(), ZTickable::kPhaseFixed | ZTickable::kPhaseLate);
    SubsReader reader;
    game->StepLength = 1.0f / 60.0f;

    const bool pattern[] = {false, true, true, false, true, false};
    // There is no control map update here as in InputFrame: GameTimeSubs is not a per-frame group,
    // so its controls are left to StepGame. Input is pumped and polled first so that the step sees
    // the key injected for it.
    auto step = [&](bool enter, bool inject) {
        if (inject)
            InjectKey(SDL_SCANCODE_RETURN, enter);
        game->PumpMessages();
        ZInputHandler::GetInstance()->PollDevices(game->StepLength, ZControlMap::GetInstance()->GetActiveDeviceFamily());
        game->SteppedTime += game->StepLength;
        game->StepGame();
    };
    replay->ToggleRecording();
    for (bool p : pattern)
        step(p, true);
    replay->ToggleRecording();
    // A copy, because the reader's list is cleared before playback fills it again.
    const std::vector<f32> recorded = reader.seen;
    EXPECT_EQ(recorded, (std::vector<f32>{0, 1, 1, 0, 1, 0}));

    reader.seen.clear();
    replay->TogglePlayback();
    // The pattern ends with the key up, so no held key can supply the ones expected here.
    for (size_t i = 0; i < std::size(pattern); ++i)
        step(false, false);  // nothing pressed: the recording drives the control
    EXPECT_EQ(reader.seen, recorded);
    // The replay object is shared, so playback is switched off before the test ends.
    replay->TogglePlayback();
}
