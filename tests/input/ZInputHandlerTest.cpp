// Controller families, selection, new-binding detection, vibration, keys
// and buttons between two polls, and the key repeat's clock.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "InputTestUtil.h"
#include "common/TestClock.h"

using InputHandlerTest = InputTest;

TEST_F(InputHandlerTest, FamiliesGlyphSetsAndIdentifiers)
{
    struct Case
    {
        u16 vendor;
        u16 product;
        bool pad;
        const char* family;
        const char* glyphs;
        const char* identifier;
    };
    // Pads number 0, 1, 2 ... in order; other joysticks are ff.
    const Case cases[] = {
        {0x045E, 0x028E, true, "Xbox360", "xbox", "045e028e_00"},
        {0x045E, 0x028F, true, "Xbox360", "xbox", "045e028f_01"},
        {0x054C, 0x05C4, false, "DualShock4", "ps", "054c05c4_ff"},
        {0x045E, 0x02D1, true, "XboxOne", "xbox", "045e02d1_02"},
        {0x0000, 0x0000, true, "XboxUnk", "xbox", "045e0000_03"},
        {0x045E, 0x0719, false, "", "gen", "045e0719_ff"},
        {0x054C, 0x0268, true, "DualShock3", "ps", "054c0268_04"},
        {0x054C, 0x1234, false, "", "ps", "054c1234_ff"},
        {0x0000, 0x0000, false, "", "gen", "00000000_ff"},
        {0x28DE, 0x1142, true, "", "gen", "28de1142_05"},
    };
    ZInputHandler* input = ZInputHandler::GetInstance();
    for (const Case& c : cases)
    {
        ZJoystickInfo record;
        record.instance.isGameController = c.pad;
        input->GetControllerFamily(c.vendor, c.product, record);
        EXPECT_STREQ(record.identifier.GetString(), c.identifier);
        EXPECT_EQ(record.family, ZHashedString(c.family)) << c.identifier;
        EXPECT_EQ(record.glyphSet, ZHashedString(c.glyphs)) << c.identifier;
    }
}

TEST_F(InputHandlerTest, PreferredIsTheFirstGameControllerElseTheFirstJoystick)
{
    VirtualDevice stick(false, 0x1111, 0x2222);
    {
        ZInputHandler* input = StartHandler();
        EXPECT_STREQ(input->GetSelectedControllerId().GetString(), "11112222_ff");
        EXPECT_TRUE(input->HasJoystick());
    }
    VirtualDevice pad(true, 0x045E, 0x028E);
    ZInputHandler* input = StartHandler();
    ASSERT_EQ(input->controllers.Count(), 2u);
    EXPECT_STREQ(input->GetSelectedControllerId().GetString(), "045e028e_00");
    EXPECT_EQ(input->selectedPad, 0);
    EXPECT_FALSE(input->HasJoystick());

    ZHashedString alias("XBOX");
    input->ResolveGlyphSet(alias);
    EXPECT_EQ(alias, ZHashedString("xbox"));
    ZHashedString other("ui");
    input->ResolveGlyphSet(other);
    EXPECT_EQ(other, ZHashedString("ui"));
}

TEST_F(InputHandlerTest, SelectionByNameIgnoresCaseAndFallsBackToPreference)
{
    VirtualDevice pad(true, 0x045E, 0x028E);
    VirtualDevice stick(false, 0x054C, 0x05C4);
    PumpEvents();
    ZInputHandler* input = ZInputHandler::GetInstance();
    input->InitInputDevices(nullptr, nullptr);

    bool usePreferred = false;
    input->SelectControllerByName("054C05C4_FF", nullptr, usePreferred);
    EXPECT_STREQ(input->GetSelectedControllerId().GetString(), "054c05c4_ff");
    EXPECT_FALSE(usePreferred);
    EXPECT_EQ(input->selectedPad, -1);

    input->SelectControllerByName("", nullptr, usePreferred);
    EXPECT_FALSE(usePreferred);
    input->SelectControllerByName("deadbeef_00", nullptr, usePreferred);
    EXPECT_TRUE(usePreferred);

    input->SelectController(99, nullptr);
    EXPECT_TRUE(input->GetSelectedControllerId().IsNull());
    EXPECT_EQ(input->selectedPad, -1);
}

TEST_F(InputHandlerTest, NewBindingIsTheFirstInputThatWentActive)
{
    VirtualDevice pad(true, 0x045E, 0x028E);
    ZInputHandler* input = StartHandler();
    ZInputBinding found;

    struct Step
    {
        void (*act)(VirtualDevice&);
        bool expectFound;
        ZInputBinding expected;
    };
    const Step steps[] = {
        {[](VirtualDevice&) {}, false, {}},
        {[](VirtualDevice& p) { p.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 100); }, true,
         ZInputBinding::Axis(ZInputBinding::kAxisXboxRT, 1.0f)},
        {[](VirtualDevice&) {}, false, {}},  // held: nothing new
        {[](VirtualDevice& p) { p.Axis(SDL_CONTROLLER_AXIS_LEFTY, 20000); }, true,
         ZInputBinding::Axis(ZInputBinding::kAxisXboxLSY, -1.0f)},  // down
        {[](VirtualDevice& p) { p.Button(SDL_CONTROLLER_BUTTON_B, true); }, true,
         ZInputBinding::Button(ZInputBinding::kDeviceXInput, 0x2000)},
        {[](VirtualDevice&) { InjectKey(SDL_SCANCODE_SPACE, true); }, true,
         ZInputBinding::Button(ZInputBinding::kDeviceKey, 0x39)},
    };
    for (const Step& s : steps)
    {
        s.act(pad);
        Poll();
        EXPECT_EQ(input->DetectNewBinding(found), s.expectFound);
        if (s.expectFound)
        {
            EXPECT_FALSE(ZInputBinding::Differs(found, s.expected)) << found.kind << " " << found.source;
        }
    }

    // Mouse motion beyond 10 counts wins over a key pressed in the same frame.
    InjectKey(SDL_SCANCODE_SPACE, false);
    Poll();
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.yrel = -11;
    SDL_PushEvent(&e);
    InjectKey(SDL_SCANCODE_SPACE, true);
    Poll();
    ASSERT_TRUE(input->DetectNewBinding(found));
    EXPECT_FALSE(ZInputBinding::Differs(found, ZInputBinding::Axis(ZInputBinding::kAxisMouseY, -1.0f)));
}

TEST_F(InputHandlerTest, JoystickHatBindingIsDetectedByItsNewDirection)
{
    VirtualDevice stick(false, 0x1111, 0x2222);
    ZInputHandler* input = StartHandler();
    ZInputBinding found;
    stick.Hat(SDL_HAT_LEFT);
    Poll();
    ASSERT_TRUE(input->DetectNewBinding(found));
    EXPECT_FALSE(ZInputBinding::Differs(found, ZInputBinding::Axis(ZInputBinding::kAxisJoyHatX, -1.0f)));
    stick.Hat(SDL_HAT_LEFTUP);  // Y joins
    Poll();
    ASSERT_TRUE(input->DetectNewBinding(found));
    EXPECT_FALSE(ZInputBinding::Differs(found, ZInputBinding::Axis(ZInputBinding::kAxisJoyHatY, 1.0f)));
    stick.Button(12, true);
    Poll();
    ASSERT_TRUE(input->DetectNewBinding(found));
    EXPECT_FALSE(ZInputBinding::Differs(found, ZInputBinding::Button(ZInputBinding::kDeviceJoystick, 12)));
}

TEST_F(InputHandlerTest, VibrationMixesEnvelopesOnAClockThatStopsWhilePaused)
{
    VirtualDevice pad(true, 0x045E, 0x028E);
    ZInputHandler* input = StartHandler();
    ZRumbleEnvelope e;
    e.start = 0.0f;
    e.lowStrength = 1.0f;
    e.lowAttackEnd = 1.0f;
    e.lowHoldEnd = 2.0f;
    e.lowReleaseEnd = 3.0f;
    input->timedEnvelopes.Add(e);

    Poll(0.5f, kInputFamilyXInput);  // clock 0.5: half way up
    EXPECT_EQ(input->lastRumbleLow, 32767);
    EXPECT_EQ(pad.rumbleLow, 32767);
    EXPECT_EQ(pad.rumbleHigh, 0);

    input->SetPaused(true);  // silences the motors and holds the clock
    EXPECT_EQ(pad.rumbleLow, 0);
    Poll(1.0f, kInputFamilyXInput);
    EXPECT_EQ(input->vibrationClock, 0.5f);
    input->SetPaused(false);

    Poll(3.0f, kInputFamilyXInput);  // clock 3.5: expired and removed
    EXPECT_EQ(input->lastRumbleLow, 0);
    EXPECT_EQ(input->timedEnvelopes.Count(), 0u);
}

TEST_F(InputHandlerTest, KeyCharactersFollowShiftAndCapsLock)
{
    ZInputHandler* input = ZInputHandler::GetInstance();
    input->BuildKeyCharTable();
    struct Case
    {
        u8 key;
        const char chars[5];
    };
    const Case cases[] = {
        {0x1E, "aAAa"}, {0x02, "1!1!"}, {0x0C, "-_-_"}, {0x39, "    "}, {0x29, "`~`~"},
    };
    for (const Case& c : cases)
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(input->keyChars[c.key][m], static_cast<u8>(c.chars[m])) << int(c.key) << " " << m;
    EXPECT_EQ(input->keyChars[0xC8][0], 0);  // the up arrow types nothing
}

// Keys and mouse buttons reach the state records once per poll; what they
// did between two polls must not be lost to the state they end in.
TEST_F(InputHandlerTest, ATapBetweenPollsIsSeenOnce)
{
    ZInputHandler* input = StartHandler();
    constexpr u8 kS = 0x1F;
    enum Act
    {
        kDown,
        kUp,
        kClick,    // the left mouse button down
        kUnclick,  // and up
        kFocusLost,
    };
    struct Case
    {
        const char* what;
        std::vector<std::vector<Act>> between;  // the events before each poll
        std::vector<bool> down;                 // the key (or button) at each poll
    };
    const Case cases[] = {
        {"a tap", {{kDown, kUp}, {}, {}}, {true, false, false}},
        {"two taps", {{kDown, kUp, kDown, kUp}, {}, {}, {}}, {true, false, true, false}},
        {"a tap, then a tap", {{kDown, kUp}, {kDown, kUp}, {}, {}}, {true, false, true, false}},
        {"a hold", {{kDown}, {}, {kUp}}, {true, true, false}},
        {"let go and pressed again", {{kDown}, {kUp, kDown}, {}, {kUp}}, {true, false, true, false}},
        {"tapped, then pressed and held", {{kDown, kUp, kDown}, {}, {}, {kUp}}, {true, false, true, false}},
        {"a tap, then pressed again", {{kDown, kUp}, {kDown}, {}, {kUp}}, {true, false, true, false}},
        // More than four reads' worth at once is taken in one read: the
        // taps show as one, down at this poll and up at the next.
        {"three taps", {{kDown, kUp, kDown, kUp, kDown, kUp}, {}, {}, {}}, {true, false, false, false}},
        {"three taps and a hold", {{kDown, kUp, kDown, kUp, kDown, kUp, kDown}, {}, {kUp}}, {true, true, false}},
        {"a click", {{kClick, kUnclick}, {}}, {true, false}},
        {"a tap before the focus goes", {{kDown, kUp, kFocusLost}}, {false}},
        {"held when the focus goes", {{kDown}, {kFocusLost}, {}}, {true, false, false}},
    };
    for (const Case& c : cases)
    {
        for (size_t poll = 0; poll < c.between.size(); ++poll)
        {
            for (Act act : c.between[poll])
            {
                SDL_Event e;
                SDL_zero(e);
                if (act == kDown || act == kUp)
                {
                    InjectKey(SDL_SCANCODE_S, act == kDown);
                    continue;
                }
                if (act == kFocusLost)
                {
                    e.type = SDL_WINDOWEVENT;
                    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
                }
                else
                {
                    e.type = act == kClick ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                    e.button.button = SDL_BUTTON_LEFT;
                }
                SDL_PushEvent(&e);
            }
            Poll();
            const bool down = (input->current.keys[kS] | input->current.mouse.buttons[0]) != 0;
            EXPECT_EQ(down, c.down[poll]) << c.what << ", poll " << poll;
        }
        ZInputDevices::ClearKeyboardAndMouse();
        Poll();
    }
}

// The console's key repeat counts the time that really passed between two
// polls: a frame given as long (or as 0) does not move it by its length.
TEST_F(InputHandlerTest, TheRepeatTimerRunsOnRealTime)
{
    TestClock clock;
    ZInputHandler* input = StartHandler();
    Poll();
    input->current.repeatTimer = 0.25f;
    Poll(1.0f);  // a long frame in no time at all
    EXPECT_EQ(input->current.repeatTimer, 0.25f);  // a frame time of 1 s would have run it out
    EXPECT_EQ(input->previous.repeatTimer, 0.25f);

    clock.Advance(0.06);
    Poll(0.0f);  // a frame held at 0 while 60 ms pass
    EXPECT_NEAR(input->current.repeatTimer, 0.19f, 1e-6f);
    clock.Advance(0.25);
    Poll(0.0f);
    EXPECT_EQ(input->current.repeatTimer, 0.0f);  // never below 0
}

// Keys pressed between two polls: typing tests them in the order they were
// pressed, before every other key, and each key code comes once; a key
// tapped twice waits for the next poll to go down again.
TEST_F(InputHandlerTest, KeysPressedBetweenTwoPollsKeepTheirOrder)
{
    ZInputHandler* input = StartHandler();
    InjectKey(SDL_SCANCODE_Z, true);  // held from an earlier poll
    Poll();
    for (SDL_Scancode key : {SDL_SCANCODE_S, SDL_SCANCODE_E, SDL_SCANCODE_T, SDL_SCANCODE_A})
        InjectKey(key, true);
    Poll();
    u8 order[256];
    input->GetTypingOrder(order);
    const u8 s = 0x1F, e = 0x12, t = 0x14, a = 0x1E;
    EXPECT_EQ(std::vector<u8>(order, order + 4), (std::vector<u8>{s, e, t, a}));
    std::vector<u8> sorted(order, order + 256);
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(sorted[static_cast<size_t>(k)], k);
    // At the next poll nothing is new: plain key-code order.
    Poll();
    input->GetTypingOrder(order);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[255], 255);

    // "t", "a", "t" typed between two polls: t and a, then the second t.
    for (SDL_Scancode key : {SDL_SCANCODE_Z, SDL_SCANCODE_S, SDL_SCANCODE_E, SDL_SCANCODE_T, SDL_SCANCODE_A})
        InjectKey(key, false);
    Poll();
    Poll();
    for (SDL_Scancode key : {SDL_SCANCODE_T, SDL_SCANCODE_A, SDL_SCANCODE_T})
    {
        InjectKey(key, true);
        InjectKey(key, false);
    }
    std::vector<std::vector<u8>> presses;
    for (int poll = 0; poll < 4; ++poll)
    {
        Poll();
        presses.emplace_back();
        for (const ZPlatformKeyPress& press : input->presses)
            presses.back().push_back(press.key);
    }
    EXPECT_EQ(presses, (std::vector<std::vector<u8>>{{t}, {a}, {t}, {}}));
}

// A game stalled while keys were typed (five seconds of keys, one change a
// millisecond) catches up at once: after two polls the keys read as they
// are, a key tapped in the flood reads down at the first and up at the
// second, and the presses of the first poll are every key typed, in order,
// each with the Shift it was typed with.
TEST_F(InputHandlerTest, AKeyFloodIsTakenAtOnceAndLosesNoPress)
{
    ZInputHandler* input = StartHandler();
    input->BuildKeyCharTable();
    constexpr u8 kRight = 0xCD, kT = 0x14, kLeftShift = 0x2A;
    InjectKey(SDL_SCANCODE_RIGHT, true);  // walking when the game stalls
    Poll();
    ASSERT_TRUE(input->current.keys[kRight] & 0x80);

    const std::string sentence = "The Quick Brown Fox Jumps Over The Lazy Dog. ";
    std::string typed;
    int changes = 0;
    while (changes < 5000)
    {
        for (char c : sentence)
        {
            changes += InjectTypedChar(c);
        }
        typed += sentence;
    }
    InjectKey(SDL_SCANCODE_RIGHT, false);  // let go before the game goes on

    Poll();
    std::string got;
    for (const ZPlatformKeyPress& press : input->presses)
        got += static_cast<char>(input->keyChars[press.key][(press.modifiers & ZPlatformKeyPress::kShift) ? 1 : 0]);
    EXPECT_EQ(got.size(), typed.size() + typed.size() / sentence.size() * 9);  // and Shift ten times a sentence
    std::string letters;
    for (char c : got)
        if (c)
            letters += c;
    EXPECT_EQ(letters, typed);
    EXPECT_FALSE(input->current.keys[kRight] & 0x80) << "the walk goes on after the keys were let go";
    EXPECT_TRUE(input->current.keys[kT] & 0x80) << "a tap in the flood is not seen";
    EXPECT_TRUE(input->current.keys[kLeftShift] & 0x80);

    Poll();
    for (int key = 0; key < 256; ++key)
        EXPECT_FALSE(input->current.keys[key] & 0x80) << "key " << key << " is still down";
    EXPECT_EQ(input->presses.Count(), 0u);
    Poll();
    EXPECT_EQ(std::memcmp(input->current.keys, input->previous.keys, sizeof(input->current.keys)), 0);
}
