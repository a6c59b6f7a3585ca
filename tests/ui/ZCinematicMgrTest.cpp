// The cinematic manager and the transition base: pushes and refusals,
// per-frame and per-step entries, priorities, pushes that wait for a walk,
// blocking, clearing (also when ends push more), and the base's clock and
// skip.
#include <functional>

#include "UITestUtil.h"
#include "ui/ZTransition.h"

using ui_test::EventLog;
using ui_test::UITest;
using ui_test::MenuFontTest;

namespace
{
// Records its calls as "tag:begin", "tag:update", "tag:end" and "tag~".
class Recorder : public ZTransition
{
public:
    // The default length of 10 is far beyond the time steps used here, so such an entry does not
    // run out by itself. The step flag is left as the base sets it, which makes the entry one for
    // UpdateStep.
    Recorder(EventLog* log, const char* tag, f32 length = 10.0f) : log(log), tag(tag)
    {
        // This is the name the manager uses when the entry is pushed under the empty name.
        name = ZHashedString(tag);
        duration = length;
    }
    // Logging the deletion shows when the manager lets go of an entry. The log is held by pointer
    // and must therefore outlive each recorder.
    ~Recorder() override { log->push_back(tag + "~"); }
    void Begin() override
    {
        log->push_back(tag + ":begin");
        ZTransition::Begin();
    }
    void End() override
    {
        // The line is logged before the callback runs, so whatever the callback pushes appears
        // after this entry's own end.
        log->push_back(tag + ":end");
        if (onEnd)
            onEnd();
    }
    bool Update(f32 time, f32 dt) override
    {
        // The times are noted and the callback runs before the base moves its clock. The base's
        // result is passed on: false once the duration is reached, upon which the manager ends and
        // deletes the entry.
        log->push_back(tag + ":update");
        lastTime = time;
        lastDt = dt;
        if (onUpdate)
            onUpdate();
        return ZTransition::Update(time, dt);
    }

    EventLog* log;
    std::string tag;
    std::function<void()> onEnd;
    std::function<void()> onUpdate;
    f32 lastTime = -1.0f;
    f32 lastDt = -1.0f;
};

class CinematicMgrTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        cinematics = ZCinematicMgr::GetInstance();
    }
    Recorder* Make(const char* tag, f32 length = 10.0f) { return new Recorder(&log, tag, length); }
    // Name and priority are listed in the manager's own order, so comparing the result checks the
    // sorting as well as the content.
    std::vector<std::string> Running() const
    {
        std::vector<std::string> names;
        for (const ZCinematicRecord* r : cinematics->running)
            names.push_back(std::string(r->name.GetString()) + "/" + std::to_string(r->priority));
        return names;
    }

    ZCinematicMgr* cinematics = nullptr;
    EventLog log;
};
}  // namespace

TEST_F(CinematicMgrTest, PushesRunOnceUnderTheirNameAndEverythingHandedOverIsTheManagers)
{
    // The object calls itself "Intro", but the name given with the push wins, as the running lists
    // below show.
    cinematics->Push(Make("Intro"), ZHashedString("Room Transition"), 0);
    const struct
    {
        const char* tag;
        f32 duration;
        const char* pushName;  // null: the empty name
        i32 priority;
        i32 order;
        EventLog log;
        std::vector<std::string> running;
    } cases[] = {
        // The object's own name and order under the empty name and -1.
        {"Door", 1.0f, nullptr, -1, 3, {"Door:begin"}, {"Room Transition/0", "Door/3"}},
        // A name already running: neither begun nor kept, but deleted.
        {"Again", 1.0f, "Door", 7, 0, {"Again~"}, {"Room Transition/0", "Door/3"}},
        // No name at all.
        {nullptr, 1.0f, nullptr, 1, 0, {"~"}, {"Room Transition/0", "Door/3"}},
        // No duration: begun, ended and deleted at once.
        {"Instant Transition", 0.0f, nullptr, 0, 0, {"Instant Transition:begin", "Instant Transition:end",
                                                     "Instant Transition~"}, {"Room Transition/0", "Door/3"}},
        // Kept in order of priority, after those of the same priority.
        {"Early", 1.0f, nullptr, 0, 0, {"Early:begin"}, {"Room Transition/0", "Early/0", "Door/3"}},
    };
    // The manager is not emptied between cases, so each expected list builds on the one before and
    // the order of the table matters.
    for (const auto& c : cases)
    {
        log.clear();
        Recorder* r = new Recorder(&log, c.tag ? c.tag : "", c.duration);
        // A string cannot be built from a null tag, so the recorder gets an empty tag and its name
        // is cleared afterwards. That is why its deletion is logged as a bare "~".
        if (!c.tag)
            r->name = ZHashedString();
        // The order counts when the priority is -1: "Door" is pushed with -1 and order 3 and is
        // listed as "Door/3".
        r->order = c.order;
        cinematics->Push(r, c.pushName ? ZHashedString(c.pushName) : ZHashedString(), c.priority);
        EXPECT_EQ(log, c.log) << (c.tag ? c.tag : "(none)");
        EXPECT_EQ(Running(), c.running) << (c.tag ? c.tag : "(none)");
    }
    // A null entry is ignored, and the three running ones stay.
    cinematics->Push(nullptr, ZHashedString("Nothing"), 0);
    EXPECT_EQ(Running().size(), 3u);
    EXPECT_TRUE(cinematics->Contains(ZHashedString("Door")));
    EXPECT_FALSE(cinematics->Contains(ZHashedString("Again")));

    log.clear();
    // Removal ends the entry before deleting it, and the others keep their order.
    cinematics->Remove(ZHashedString("Door"));
    EXPECT_EQ(log, (EventLog{"Door:end", "Door~"}));
    EXPECT_EQ(Running(), (std::vector<std::string>{"Room Transition/0", "Early/0"}));
}

TEST_F(CinematicMgrTest, FrameEntriesRunOnTheRealClockAndStepEntriesOnTheGameClock)
{
    Recorder* frame = Make("Frame", 0.05f);
    frame->fixedStep = false;
    Recorder* step = Make("Step");
    cinematics->Push(step, ZHashedString(), 1);
    cinematics->Push(frame, ZHashedString(), 2);
    // The two clocks get different values, so an entry updated from the wrong one would show in
    // its recorded time.
    game->RealTime = 4.0f;
    game->FrameDelta = 0.03f;
    game->SteppedTime = 2.5f;
    game->StepLength = 1.0f / 60.0f;

    log.clear();
    cinematics->UpdateFrame();
    EXPECT_EQ(log, (EventLog{"Frame:update"}));
    EXPECT_EQ(frame->lastTime, 4.0f);
    EXPECT_EQ(frame->lastDt, 0.03f);
    // While no step runs (a paused game) the step entry stands still.
    cinematics->UpdateFrame();
    // The frame entry lasts 0.05 and each update adds 0.03. After the first it stands at 0.03 and
    // goes on; the second brings it to 0.06, so it is ended and deleted in that same call.
    EXPECT_EQ(log, (EventLog{"Frame:update", "Frame:update", "Frame:end", "Frame~"}));

    log.clear();
    cinematics->UpdateStep();
    EXPECT_EQ(log, (EventLog{"Step:update"}));
    EXPECT_EQ(step->lastTime, 2.5f);
    EXPECT_FLOAT_EQ(step->lastDt, 1.0f / 60.0f);
}

TEST_F(CinematicMgrTest, PushesDuringAWalkWaitForItsEndAndDoNotBlockBefore)
{
    Recorder* first = Make("First", 0.01f);
    first->fixedStep = false;
    Recorder* second = Make("Second");
    second->fixedStep = false;
    bool blockingInside = true;
    // This runs while the manager walks its list. The blocker is pushed there and the question
    // asked at once, which shows whether a waiting entry already counts.
    first->onUpdate = [&] {
        Recorder* blocker = Make("Blocker");
        blocker->blocksInput = true;
        cinematics->Push(blocker, ZHashedString(), 0);
        blockingInside = cinematics->IsBlockingInput();
    };
    // The end of "First" also falls within the walk, since its length of 0.01 is less than the
    // frame's 0.02. "Follower" therefore has to wait as well.
    first->onEnd = [&] { cinematics->Push(Make("Follower"), ZHashedString(), 0); };
    cinematics->Push(first, ZHashedString(), 0);
    cinematics->Push(second, ZHashedString(), 1);
    game->FrameDelta = 0.02f;
    log.clear();
    cinematics->UpdateFrame();
    EXPECT_FALSE(blockingInside);  // the blocker was only pending
    // "Second" is updated before "Blocker" begins, although the blocker's priority 0 would place
    // it in front. Waiting entries then begin in the order they were pushed.
    EXPECT_EQ(log, (EventLog{"First:update", "First:end", "First~", "Second:update", "Blocker:begin",
                             "Follower:begin"}));
    EXPECT_TRUE(cinematics->IsBlockingInput());

    // While it runs, the control map answers blockable controls as idle.
    game->CreateControls();
    ZControl* pause = ZControlMap::GetInstance()->GetControl(ZHashedString("General"), ZHashedString("Pause"));
    // A value of 1 after 0 crosses the threshold of 0.5 and would count as a press. The values are
    // not touched again, so the different answer after the removal comes from the blocker alone.
    pause->value = 1.0f;
    pause->previousValue = 0.0f;
    EXPECT_FALSE(ZControlMap::GetInstance()->WasPressed(ZHashedString("General"), ZHashedString("Pause"), 0.5f));
    cinematics->Remove(ZHashedString("Blocker"));
    EXPECT_TRUE(ZControlMap::GetInstance()->WasPressed(ZHashedString("General"), ZHashedString("Pause"), 0.5f));
}

TEST_F(CinematicMgrTest, ClearingEndsWhatTheEndsPushToo)
{
    int ends = 0;
    Recorder* chain = Make("Chain");
    // Each end pushes the next link, for a while.
    std::function<void()> pushNext = [&] {
        // The ends of "Chain", "Link1" and "Link2" push a link each. The fourth call, from the end
        // of "Link3", finds the count at 4 and stops the chain.
        if (++ends > 3)
            return;
        Recorder* next = Make(("Link" + std::to_string(ends)).c_str());
        // The link keeps a copy of the function, but that copy refers to the counter and to the
        // function in this test, so both must live until clearing is over.
        next->onEnd = pushNext;
        cinematics->Push(next, ZHashedString(), 0);
    };
    chain->onEnd = pushNext;
    cinematics->Push(chain, ZHashedString(), 0);
    Recorder* untimed = Make("Untimed", 0.0f);  // pushed by an end, ended at once
    Recorder* other = Make("Other");
    // The entry already exists at this point, but belongs to the manager only from the push on.
    other->onEnd = [&] { cinematics->Push(untimed, ZHashedString(), 0); };
    cinematics->Push(other, ZHashedString(), 5);
    log.clear();
    cinematics->Clear();
    // Clearing goes in rounds: the running entries are ended in order, then what their ends pushed
    // is begun, and so on until nothing is left. "Untimed" has no duration and so is over within
    // its own push round, before "Link1" is ended.
    EXPECT_EQ(log, (EventLog{"Chain:end", "Chain~", "Other:end", "Other~", "Link1:begin", "Untimed:begin",
                             "Untimed:end", "Untimed~", "Link1:end", "Link1~", "Link2:begin", "Link2:end",
                             "Link2~", "Link3:begin", "Link3:end", "Link3~"}));
    EXPECT_TRUE(cinematics->running.Count() == 0 && cinematics->pending.Count() == 0);

    // The manager's deletion does the same.
    Recorder* last = Make("Last");
    // The end pushes through the pointer while the manager is being deleted, so the manager must
    // still accept and finish entries at that time.
    last->onEnd = [&] { cinematics->Push(Make("AfterLast"), ZHashedString(), 0); };
    cinematics->Push(last, ZHashedString(), 0);
    log.clear();
    ZCinematicMgr::DestroyInstance();
    EXPECT_EQ(log, (EventLog{"Last:end", "Last~", "AfterLast:begin", "AfterLast:end", "AfterLast~"}));
}

TEST_F(CinematicMgrTest, EndsThatNeverStopPushingAreCutOff)
{
    // Each end makes the next entry, without a limit such as the chain above has. Reaching the
    // checks after Clear shows that it gives up by itself, and both lists must still be empty
    // then.
    std::function<void()> pushAgain = [&] {
        Recorder* next = Make("Again");
        next->onEnd = pushAgain;
        cinematics->Push(next, ZHashedString(), 0);
    };
    Recorder* first = Make("Again");
    first->onEnd = pushAgain;
    cinematics->Push(first, ZHashedString(), 0);
    cinematics->Clear();
    EXPECT_EQ(cinematics->running.Count(), 0u);
    EXPECT_EQ(cinematics->pending.Count(), 0u);
}

namespace
{
// The controls are created up front because a transition's update looks for a skip press in the
// control map.
class TransitionTest : public MenuFontTest
{
protected:
    void SetUp() override
    {
        MenuFontTest::SetUp();
        game->CreateControls();
    }
    // All six skip controls are set to idle, in both their present and previous values, before one
    // is raised. Each call is thus a fresh press even straight after another, and a null group
    // means that nothing is pressed.
    void Press(const char* group, const char* action)
    {
        ZControlMap* map = ZControlMap::GetInstance();
        for (const char* g : {"Menus", "GameTimeSubs"})
            for (const char* a : {"Accept", "Cancel", "Click"})
            {
                ZControl* c = map->GetControl(ZHashedString(g), ZHashedString(a));
                c->value = c->previousValue = 0.0f;
            }
        if (group)
            map->GetControl(ZHashedString(group), ZHashedString(action))->value = 1.0f;
    }
};
}  // namespace

TEST_F(TransitionTest, TheClockRunsToTheDurationAndOnlyAMagnitudeCountsAsOne)
{
    ZTransition t;
    t.duration = 0.1f;
    t.Begin();
    EXPECT_TRUE(t.Update(0.0f, 0.04f));
    EXPECT_TRUE(t.Update(0.0f, 0.04f));
    // Two updates make 0.08, still under 0.1; the third makes 0.12 and finishes it. The elapsed
    // time is not cut back to the duration.
    EXPECT_FALSE(t.Update(0.0f, 0.04f));
    EXPECT_TRUE(t.finished);
    EXPECT_FLOAT_EQ(t.GetElapsed(), 0.12f);
    t.Begin();
    EXPECT_EQ(t.GetElapsed(), 0.0f);

    const struct
    {
        f32 duration;
        bool has;
    } cases[] = {{-1.0f, true}, {0.0f, false}, {0.00005f, false}, {-0.0002f, true}, {0.6f, true}};
    for (const auto& c : cases)
    {
        t.duration = c.duration;
        // The sign does not matter but the size does: -0.0002 counts as a duration while 0.00005
        // is too small.
        EXPECT_EQ(t.HasDuration(), c.has) << c.duration;
    }
}

TEST_F(TransitionTest, APressSkipsOrFirstShowsThePrompt)
{
    // The step flag chooses the group that is listened to, "GameTimeSubs" with it and "Menus"
    // without. A delay of 0.5 is not yet over after an update of 0.1, and a negative delay turns
    // skipping off. A countdown of -1 means that no prompt is showing.
    const struct
    {
        bool fixedStep;
        f32 skipDelay;
        f32 promptTime;
        const char* group;
        const char* action;
        bool consoleOpen;
        bool finished;
        f32 countdown;
    } cases[] = {
        {false, 0.0f, 0.0f, "Menus", "Cancel", false, true, -1.0f},          // skips at once
        {false, 0.0f, 2.0f, "Menus", "Click", false, false, 2.0f},           // first press: the prompt
        {true, 0.0f, 0.0f, "GameTimeSubs", "Accept", false, true, -1.0f},    // the step's own group
        {true, 0.0f, 0.0f, "Menus", "Accept", false, false, -1.0f},
        {false, 0.5f, 0.0f, "Menus", "Accept", false, false, -1.0f},         // too early
        {false, -1.0f, 0.0f, "Menus", "Accept", false, false, -1.0f},        // not skippable
        {false, 0.0f, 0.0f, "Menus", "Accept", true, false, -1.0f},          // the game is paused
    };
    for (const auto& c : cases)
    {
        ZTransition t;
        t.fixedStep = c.fixedStep;
        t.skipDelay = c.skipDelay;
        t.promptTime = c.promptTime;
        // The console is toggled just when its state differs, because the case before may have
        // left it open.
        if (game->Console.IsOpen() != c.consoleOpen)
            game->Console.Toggle();
        Press(c.group, c.action);
        t.Update(0.0f, 0.1f);
        EXPECT_EQ(t.finished, c.finished) << c.group << " " << c.action << " " << c.skipDelay;
        EXPECT_FLOAT_EQ(t.promptCountdown, c.countdown) << c.group << " " << c.action;
    }
    // The last case leaves the console open, and the paused game would ignore the presses that
    // follow.
    if (game->Console.IsOpen())
        game->Console.Toggle();

    // With a prompt: the prompt names the action pressed, and a second
    // press while it shows skips.
    ZTransition t;
    t.fixedStep = false;
    t.skipDelay = 0.0f;
    t.promptTime = 2.0f;
    Press("Menus", "Click");
    t.Update(0.0f, 0.1f);
    EXPECT_EQ(t.promptBinding.group, ZHashedString("Menus"));
    EXPECT_EQ(t.promptBinding.control, ZHashedString("Click"));
    // With nothing pressed the prompt counts down, from 2.0 to 1.5 here, and the transition goes
    // on.
    Press(nullptr, nullptr);
    t.Update(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(t.promptCountdown, 1.5f);
    // The second press is another action than the one the prompt names, and it skips all the same.
    Press("Menus", "Accept");
    t.Update(0.0f, 0.1f);
    EXPECT_TRUE(t.finished);
}

TEST_F(TransitionTest, ThePromptNamesTheBindingAtTheBottomRightWhileItShows)
{
    UseEngineContent();
    ZLocMgr::GetInstance()->AddStringFile("General.txt");
    ZLocMgr::GetInstance()->SetDefaultPath(false);
    ZTransition t;
    t.fixedStep = false;
    t.skipDelay = 0.0f;
    t.promptTime = 2.0f;
    Press("Menus", "Accept");
    t.Update(0.0f, 0.1f);
    // The general text with the binding's text in place of "%s".
    const std::string text = t.promptText.GetText() ? t.promptText.GetText() : "";
    // The text needs five characters before its tail is cut out, as a shorter one would make the
    // start position wrap round and substr throw.
    ASSERT_GE(text.size(), 5u);
    EXPECT_EQ(text.substr(text.size() - 5), " Skip");
    EXPECT_EQ(text.find("%s"), std::string::npos);
    // Queued with its shadow, its bottom right corner at (992, 736).
    const f32 s = 0.65f * scale;
    f32 w = 0.0f, h = 0.0f;
    // The text is measured at the scale it is drawn with, so that its top left corner can be
    // worked out from the bottom right one.
    font->MeasureText(t.promptText.GetText(), 0x7FFFFFFF, &w, &h, s, s, 0.0f, 0.0f, false);
    u32 queued = 0;
    for (const ZTextRecord& r : font->GetQueue())
        if (r.text && std::string(r.text, r.length) == text)
        {
            ++queued;
            // The text itself starts at the corner less its size, and the shadow lies 2 further
            // right and 2 further down.
            EXPECT_TRUE((r.x == 992.0f - w && r.y == 736.0f - h) || (r.x == 994.0f - w && r.y == 738.0f - h))
                << r.x << " " << r.y;
        }
    EXPECT_GE(queued, 1u);

    // Gone once the prompt time is over; nothing drawn without a prompt.
    font->PostTick();
    Press(nullptr, nullptr);
    // The 2.5 passed here is more than the 2.0 the prompt has, so the next update must queue
    // nothing. A prompt that runs out does not finish the transition.
    t.Update(0.0f, 2.5f);
    t.Update(0.0f, 0.1f);
    EXPECT_EQ(font->GetQueue().Count(), 0u);
    EXPECT_FALSE(t.finished);
}
