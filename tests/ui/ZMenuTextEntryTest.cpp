// The text entry: its byte buffer (capacity, cut texts, typing one
// character a call with auto-repeat, Backspace), the caret's blink from
// the sine table, and the element in a menu: placeholder, commit and
// revert, the captured input that swallows navigation, and the text scale
// that only ever shrinks.
#include <cmath>
#include <vector>

#include <SDL.h>

#include "UITestUtil.h"
#include "game/ZClipboard.h"
#include "input/ZKeyCodes.h"
#include "platform/ZPlatform.h"
#include "ui/ZMenuTextEntry.h"
#include "ui/ZTextEntryBuffer.h"

using ui_test::MenuFontTest;

namespace
{
constexpr u8 kA = 0x1E;
constexpr u8 kS = 0x1F;

class TextEntryTest : public MenuFontTest
{
protected:
    void SetUp() override
    {
        MenuFontTest::SetUp();
        input = ZInputHandler::GetInstance();
        const u8 a[4] = {'a', 'A', 'A', 'a'};
        const u8 s[4] = {'s', 'S', 'S', 's'};
        std::copy(a, a + 4, input->keyChars[kA]);
        std::copy(s, s + 4, input->keyChars[kS]);
    }
    // The keys held this frame (the previous frame's become previous).
    void Hold(std::initializer_list<u8> keys)
    {
        input->previous = input->current;
        for (u8& k : input->current.keys)
            k = 0;
        for (u8 k : keys)
            input->current.keys[k] = 0x80;
    }

    ZInputHandler* input = nullptr;
};
}  // namespace

TEST_F(TextEntryTest, TheBufferKeepsItsCapacityAndItsCursor)
{
    ZTextEntryBuffer buffer(24);
    EXPECT_EQ(buffer.GetText().Length(), 0);  // absent before Allocate
    EXPECT_FALSE(buffer.InsertChar('x'));
    buffer.Allocate();
    buffer.SetText(ZString("abcdefghijklmnopqrstuvwxyz0123"));
    EXPECT_STREQ(buffer.GetText().GetText(), "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(buffer.cursor, 24);
    EXPECT_EQ(buffer.length, 24);
    EXPECT_FALSE(buffer.InsertChar('y'));
    EXPECT_EQ(buffer.text[24], 0);

    buffer.SetText(ZString("hllo"));
    buffer.cursor = 1;
    EXPECT_TRUE(buffer.InsertChar('e'));
    EXPECT_STREQ(buffer.GetText().GetText(), "hello");
    EXPECT_EQ(buffer.cursor, 2);
    buffer.Free();
    EXPECT_EQ(buffer.GetText().Length(), 0);
}

TEST_F(TextEntryTest, TypingInsertsOneCharacterACallAndBackspaceRepeats)
{
    ZTextEntryBuffer buffer(24);
    buffer.Allocate();
    const struct
    {
        std::initializer_list<u8> keys;
        f32 repeatTimer;  // set before the call when not negative
        bool changed;
        const char* text;
    } steps[] = {
        {{kS, kA}, -1.0f, true, "a"},                        // the lower scan code of two
        {{kS, kA}, -1.0f, false, "a"},                       // held: the repeat waits
        {{kS, kA}, 0.0f, true, "as"},                        // the last key down repeats
        {{}, -1.0f, false, "as"},
        {{kS, ZKeyCodes::kLeftShift}, -1.0f, true, "asS"},   // Shift's column
        {{kA, ZKeyCodes::kLeftCtrl}, -1.0f, false, "asS"},   // no typing with Ctrl
        {{kS, ZKeyCodes::kRightAlt}, -1.0f, false, "asS"},   // nor with Alt
        {{ZKeyCodes::kBackspace}, -1.0f, true, "as"},
        {{ZKeyCodes::kBackspace}, -1.0f, false, "as"},       // held, within the delay
        {{ZKeyCodes::kBackspace}, 0.0f, true, "a"},
        {{}, -1.0f, false, "a"},
    };
    for (const auto& step : steps)
    {
        Hold(step.keys);
        if (step.repeatTimer >= 0.0f)
            input->current.repeatTimer = step.repeatTimer;
        EXPECT_EQ(buffer.HandleKeys(), step.changed) << step.text;
        EXPECT_STREQ(buffer.GetText().GetText(), step.text);
    }

    // Full: typing changes nothing, Backspace still works.
    buffer.SetText(ZString("123456789012345678901234"));
    Hold({kS});
    EXPECT_FALSE(buffer.HandleKeys());
    Hold({ZKeyCodes::kBackspace});
    EXPECT_TRUE(buffer.HandleKeys());
    EXPECT_EQ(buffer.length, 23);
}

// The presses of one poll (a game that fell behind the typist) all type,
// in the order they were made, each with its own Shift; the edits among
// them come in their place.
TEST_F(TextEntryTest, ThePressesOfOnePollTypeAndEditInTheOrderMade)
{
    constexpr u8 kShift = ZPlatformKeyPress::kShift, kCtrl = ZPlatformKeyPress::kCtrl;
    const struct
    {
        const char* what;
        std::vector<ZPlatformKeyPress> presses;
        const char* text;
        bool changed;
    } cases[] = {
        {"Shift as pressed", {{kS, 0}, {kA, kShift}, {kS, 0}, {kA, 0}}, "sAsa", true},
        {"Backspace between letters", {{kA, 0}, {kS, 0}, {ZKeyCodes::kBackspace, 0}, {kA, kShift}}, "aA", true},
        {"the cursor keys",
         {{kA, 0}, {kS, 0}, {ZKeyCodes::kHome, 0}, {kS, kShift}, {ZKeyCodes::kEnd, 0}, {ZKeyCodes::kLeft, 0},
          {ZKeyCodes::kDelete, 0}},
         "Sa", true},
        {"Ctrl types nothing", {{kA, kCtrl}}, "", false},
    };
    for (const auto& c : cases)
    {
        ZTextEntryBuffer buffer(24);
        buffer.Allocate();
        Hold({});
        Hold({});
        input->presses.Clear();
        for (const ZPlatformKeyPress& press : c.presses)
            input->presses.Add(press);
        EXPECT_EQ(buffer.HandleKeys(), c.changed) << c.what;
        EXPECT_STREQ(buffer.GetText().GetText(), c.text) << c.what;
    }
    // A press of a key still down types once, its repeat waiting.
    ZTextEntryBuffer buffer(24);
    buffer.Allocate();
    Hold({kS});
    input->presses.Clear();
    input->presses.Add({kS, 0});
    EXPECT_TRUE(buffer.HandleKeys());
    EXPECT_STREQ(buffer.GetText().GetText(), "s");
    input->presses.Clear();
}

TEST_F(TextEntryTest, DeleteAndTheCursorKeysEditAroundTheCursor)
{
    ZTextEntryBuffer buffer(24);
    buffer.Allocate();
    buffer.SetText(ZString("abc"));
    const struct
    {
        std::initializer_list<u8> keys;
        f32 repeatTimer;  // set before the call when not negative
        bool changed;
        const char* text;
        i32 cursor;
        bool stamped;  // the edit time moved
    } steps[] = {
        {{ZKeyCodes::kRight}, -1.0f, false, "abc", 3, true},   // at the end: only the stamp
        {{}, -1.0f, false, "abc", 3, false},
        {{ZKeyCodes::kHome}, -1.0f, false, "abc", 0, true},
        {{ZKeyCodes::kHome}, -1.0f, false, "abc", 0, false},   // on the press only
        {{ZKeyCodes::kLeft}, -1.0f, false, "abc", 0, true},    // at 0: only the stamp
        {{}, -1.0f, false, "abc", 0, false},
        {{ZKeyCodes::kBackspace}, -1.0f, false, "abc", 0, false},  // nothing before the cursor
        {{ZKeyCodes::kDelete}, -1.0f, true, "bc", 0, true},
        {{ZKeyCodes::kDelete}, -1.0f, false, "bc", 0, false},      // held, within the delay
        {{ZKeyCodes::kDelete}, 0.0f, true, "c", 0, true},          // the repeat
        {{ZKeyCodes::kEnd}, -1.0f, false, "c", 1, true},
        {{}, -1.0f, false, "c", 1, false},
        {{ZKeyCodes::kDelete}, -1.0f, false, "c", 1, false},       // nothing after the cursor
        {{ZKeyCodes::kLeft}, -1.0f, false, "c", 0, true},
        {{ZKeyCodes::kLeft, ZKeyCodes::kLeftCtrl}, 0.0f, false, "c", 0, true},
        {{kA}, -1.0f, true, "ac", 1, true},                        // typing at the cursor
    };
    for (const auto& step : steps)
    {
        Hold(step.keys);
        if (step.repeatTimer >= 0.0f)
            input->current.repeatTimer = step.repeatTimer;
        buffer.lastEditTime = -5.0f;
        EXPECT_EQ(buffer.HandleKeys(), step.changed) << step.text;
        EXPECT_STREQ(buffer.GetText().GetText(), step.text);
        EXPECT_EQ(buffer.cursor, step.cursor) << step.text;
        EXPECT_EQ(buffer.lastEditTime != -5.0f, step.stamped) << step.text << " " << step.cursor;
        EXPECT_EQ(buffer.text[buffer.length], 0);
    }
}

TEST_F(TextEntryTest, CapsLockAndShiftPickTheFourthCharacter)
{
    ASSERT_TRUE(ZPlatform::InitEvents());
    ZTextEntryBuffer buffer(24);
    buffer.Allocate();
    const struct
    {
        bool caps;
        bool shift;
        const char* text;
    } cases[] = {{false, false, "a"}, {false, true, "aA"}, {true, false, "aAA"}, {true, true, "aAAa"}};
    for (const auto& c : cases)
    {
        SDL_SetModState(c.caps ? KMOD_CAPS : KMOD_NONE);
        Hold({});
        if (c.shift)
            Hold({kA, ZKeyCodes::kRightShift});
        else
            Hold({kA});
        EXPECT_TRUE(buffer.HandleKeys());
        EXPECT_STREQ(buffer.GetText().GetText(), c.text);
    }
    SDL_SetModState(KMOD_NONE);
}

TEST_F(TextEntryTest, TheClipboardCopiesTheTextAndPastesItsFirstLine)
{
    ZTextEntryBuffer buffer(24);
    buffer.Allocate();
    buffer.SetText(ZString("copied"));
    Hold({ZKeyCodes::kLeftCtrl, ZKeyCodes::kC});
    EXPECT_TRUE(buffer.HandleKeys());  // nothing changed, but copied
    EXPECT_STREQ(ZClipboard::GetText(nullptr).GetText(), "copied");
    Hold({ZKeyCodes::kLeftCtrl, ZKeyCodes::kC});
    EXPECT_FALSE(buffer.HandleKeys());  // on the press only

    const struct
    {
        const char* clip;
        const char* before;
        i32 cursor;
        const char* after;
    } cases[] = {
        {"  hello\r\nworld", "ab", 1, "ahellob"},
        {"\n \t\n\vsecond line \f\nthird", "", 0, "second line"},
        {"   \r\n\t", "keep", 4, "keep"},
        {"0123456789abcdefghij", "xxxxxxxx", 8, "xxxxxxxx0123456789abcdef"},  // only what fits
    };
    for (const auto& c : cases)
    {
        buffer.SetText(ZString(c.before));
        buffer.cursor = c.cursor;
        ZClipboard::SetText(nullptr, ZString(c.clip));
        Hold({});
        Hold({ZKeyCodes::kRightCtrl, ZKeyCodes::kV});
        EXPECT_TRUE(buffer.HandleKeys()) << c.after;
        EXPECT_STREQ(buffer.GetText().GetText(), c.after);
        EXPECT_LE(buffer.length, buffer.capacity);
    }
    // Ctrl+V repeats like a held key.
    buffer.SetText(ZString(""));
    ZClipboard::SetText(nullptr, ZString("ab"));
    Hold({});
    Hold({ZKeyCodes::kLeftCtrl, ZKeyCodes::kV});
    buffer.HandleKeys();
    Hold({ZKeyCodes::kLeftCtrl, ZKeyCodes::kV});
    EXPECT_FALSE(buffer.HandleKeys());
    Hold({ZKeyCodes::kLeftCtrl, ZKeyCodes::kV});
    input->current.repeatTimer = 0.0f;
    EXPECT_TRUE(buffer.HandleKeys());
    EXPECT_STREQ(buffer.GetText().GetText(), "abab");
}

TEST(FastSinTest, FollowsTheSineAndTheCaretBlinksInItsFirstHalf)
{
    const f32 pi = 3.14159265f;
    for (f32 x : {0.0f, 0.3f, pi / 2.0f, 2.0f, pi, 4.5f, 3.0f * pi / 2.0f, 100.0f})
        EXPECT_NEAR(ZFastSin(x), std::sin(x), 2e-4f) << x;
    EXPECT_EQ(ZFastSin(0.0f), 0.0f);

    ZMenuTextEntry entry;
    const f32 last = entry.input.lastEditTime;
    // A period of pi / 4 s, visible for its first half.
    const struct
    {
        f32 after;
        bool visible;
    } cases[] = {{0.0f, true}, {0.19f, true}, {0.2f, false}, {0.5f, false}, {0.6f, true}, {0.985f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(entry.IsCaretVisible(last + c.after), c.visible) << c.after;
}

TEST_F(TextEntryTest, TheEntryCommitsOnAcceptRevertsOnBackAndSwallowsNavigation)
{
    ui_test::EventLog log;
    ui_test::RecordingMenu* menu = new ui_test::RecordingMenu(&log, "M");
    ZMenuElement* above = new ZMenuElement();
    above->anchor = ZVector2(512.0f, 100.0f);
    menu->AddElement(above);
    ZMenuTextEntry* entry = new ZMenuTextEntry();
    entry->font = font.get();
    entry->textScale = scale;
    entry->anchor = ZVector2(512.0f, 300.0f);
    entry->SetPlaceholder(ZString("Name"));
    entry->RefreshLayout();
    menu->AddElement(entry);
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    menus->OpenMenu(menu);
    menus->Update(0.0f);
    menu->selected = 1;

    // Idle and empty: the placeholder between the brackets.
    EXPECT_STREQ(entry->GetDisplayText().GetText(), "Name");
    f32 w = 0.0f, h = 0.0f, bracket = 0.0f, name = 0.0f, caret = 0.0f;
    font->MeasureText("[ ", 99, &bracket, &h, scale, scale, 0, 0, false);
    font->MeasureText("Name", 99, &name, &h, scale, scale, 0, 0, false);
    font->MeasureText("_", 99, &caret, &h, scale, scale, 0, 0, false);
    entry->MeasureText(&w, &h, scale);
    f32 closing = 0.0f;
    font->MeasureText(" ]", 99, &closing, &h, scale, scale, 0, 0, false);
    EXPECT_FLOAT_EQ(w, bracket + name + closing);

    entry->SetText(ZString("Hero"));
    EXPECT_STREQ(entry->committed.GetText(), "Hero");
    const f32 idleWidth = entry->size.x;

    // Accept presses it: it captures the input and grows by the caret.
    menus->PostEvent(kMenuEventAccept);
    EXPECT_TRUE(entry->pressed);
    EXPECT_EQ(menu->pressedIndex, 1);
    EXPECT_FLOAT_EQ(entry->size.x, idleWidth + caret);

    // Navigation reaches the entry and is dropped.
    log.clear();
    for (i32 id : {kMenuEventUp, kMenuEventDown, kMenuEventLeft, kMenuEventNext})
        menus->PostEvent(id);
    EXPECT_EQ(menu->selected, 1);
    EXPECT_TRUE(log.empty());

    // Typing shows at once; the menu still gets its per-frame event.
    Hold({kS});
    menus->PostEvent(kMenuEventFrame);
    EXPECT_STREQ(entry->text.GetText(), "Heros");
    EXPECT_STREQ(entry->committed.GetText(), "Hero");
    EXPECT_EQ(log, (ui_test::EventLog{"M20"}));

    // Back puts back the text from before and releases the entry.
    menus->PostEvent(kMenuEventBack);
    EXPECT_STREQ(entry->text.GetText(), "Hero");
    EXPECT_FALSE(entry->pressed);
    EXPECT_EQ(menu->pressedIndex, -1);
    EXPECT_EQ(entry->input.cursor, 4);

    // Again, and accept keeps what was typed.
    menus->PostEvent(kMenuEventAccept);
    Hold({kA});
    menus->PostEvent(kMenuEventFrame);
    menus->PostEvent(kMenuEventAccept);
    EXPECT_STREQ(entry->committed.GetText(), "Heroa");
    EXPECT_FALSE(entry->pressed);

    // Accept without a change keeps the text as it was.
    menus->PostEvent(kMenuEventAccept);
    Hold({});
    menus->PostEvent(kMenuEventFrame);
    menus->PostEvent(kMenuEventAccept);
    EXPECT_STREQ(entry->committed.GetText(), "Heroa");

    // Pressed and empty: the caret, not the placeholder.
    entry->SetText(ZString());
    menus->PostEvent(kMenuEventAccept);
    EXPECT_STREQ(entry->GetDisplayText().GetText(), "");
    font->PostTick();
    entry->Update(ZColor32(255, 255, 255, 255), ZColor32(255, 255, 255, 255), false);
    const ZArray<ZTextRecord>& queue = font->GetQueue();
    ASSERT_EQ(queue.Count(), 6u);  // "[ ", the caret and " ]", each with its shadow
    font->PostTick();
    menus->PostEvent(kMenuEventBack);
    menu->log = nullptr;
}

TEST_F(TextEntryTest, ALongTextShrinksTheScaleForGood)
{
    ZMenuTextEntry entry;
    entry.font = font.get();
    entry.textScale = 2.0f * scale;
    entry.anchor = ZVector2(512.0f, 300.0f);
    entry.SetText(ZString("WWWWWWWWWWWWWWWWWWWWWWWW"));
    EXPECT_LT(entry.textScale, 2.0f * scale);
    EXPECT_NEAR(entry.size.x, 1024.0f, 1.0f);
    const f32 shrunk = entry.textScale;
    entry.SetText(ZString("W"));
    EXPECT_EQ(entry.textScale, shrunk);
}
