// The dialog consumer: typing, the input delay, pages, options and the
// cursor, closing, the layout of a frame and the world's time scale.
#include <cmath>

#include "components/DialogWorld.h"

namespace
{
// One queued text as drawn (its shadow copy left out).
struct Queued
{
    std::string text;
    f32 x;
    f32 y;
};

class DialogConsumerTest : public DialogWorld
{
protected:
    // A speaker saying the dialog, opened to a new listener.
    ZDialogConsumerComponent* Open(const std::string& dialog, const std::string& more = "")
    {
        speaker = Speaker(Counters({"X", "Closed"}) + more + "<DialogProvider>" + dialog + "</DialogProvider>");
        listener = Listener();
        DialogWorld::Open(speaker, listener);
        return ConsumerOf(listener);
    }

    // The frame's texts in the colour of the text (shadows are black).
    std::vector<Queued> Frame(ZDialogConsumerComponent* c, i32 placement)
    {
        font->PostTick();
        c->Draw(placement);
        std::vector<Queued> out;
        for (const ZTextRecord& r : font->GetQueue())
            if (r.topColor != (r.topColor & 0xFF000000u))
                out.push_back({std::string(r.text, r.length), r.x, r.y});
        return out;
    }

    static std::string Words(int count)
    {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += (i ? " w" : "w") + std::string(10, static_cast<char>('a' + i % 26));
        return out;
    }

    ZEntity* speaker = nullptr;
    ZEntity* listener = nullptr;
};

ZEntity* gClosedOwner = nullptr;
void OnClosedHandler(ZEntity* owner)
{
    gClosedOwner = owner;
}
} // namespace

TEST_F(DialogConsumerTest, TypingRevealsAtTheRateWithTheTalkySound)
{
    const struct
    {
        f32 rate; // the provider's setting
        f32 dt;
        int updates;
        i32 revealed;
        std::vector<i32> events;
        size_t sounds;
        f32 delay;
    } cases[] = {
        {-1.0f, 0.05f, 1, 3, {5}, 1, -1.05f},
        {-1.0f, 0.05f, 3, 9, {5, 5, 5}, 3, -1.15f},
        // 64 x 0.2 = 12.8 characters: the 11 of the page are out.
        {-1.0f, 0.05f, 4, 11, {5, 5, 5, 6}, 4, 0.1f},
        // Once all is out only the delay runs down.
        {-1.0f, 0.05f, 6, 11, {5, 5, 5, 6}, 4, 0.0f},
        {100000.0f, 0.016f, 1, 11, {6}, 1, 0.1f},
        {10.0f, 0.25f, 2, 5, {5, 5}, 2, -1.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.updates);
        ZDialogConsumerComponent* consumer = Open(R"(<Dialog Text="Hello world" NoLoc="true"/>)");
        ProviderOf(speaker)->typingRate = c.rate;
        dialogHost.events.clear();
        dialogHost.sounds.clear();
        dialogHost.frameTime = c.dt;
        for (int i = 0; i < c.updates; ++i)
            consumer->UpdateTyping();
        EXPECT_EQ(consumer->revealed, c.revealed);
        EXPECT_EQ(dialogHost.events, c.events);
        EXPECT_EQ(dialogHost.sounds, std::vector<std::string>(c.sounds, "Talky"));
        if (c.sounds)
        {
            EXPECT_FLOAT_EQ(dialogHost.lastVolume, 0.65f);
        }
        EXPECT_NEAR(consumer->delay, c.delay, 1e-5f);
        DestroyLiveEntities();
    }
}

TEST_F(DialogConsumerTest, FirstAdvanceCompletesThePageAndTheDelayHoldsTheSecond)
{
    ZDialogConsumerComponent* consumer =
        Open(R"(<Dialog Text="First text" NoLoc="true"/><Dialog Text="Second" NoLoc="true"/>)");
    EXPECT_EQ(dialogHost.events, std::vector<i32>{0}); // opened
    EXPECT_EQ(dialogHost.sounds, std::vector<std::string>{"Throw"});
    dialogHost.events.clear();
    dialogHost.frameTime = 0.05f;
    consumer->UpdateTyping();
    ASSERT_LT(consumer->delay, 0.0f);
    EXPECT_TRUE(consumer->Advance());
    EXPECT_EQ(consumer->revealed, 10);
    EXPECT_EQ(dialogHost.events, (std::vector<i32>{5, 6}));
    // 0.05 s later the owner still holds the input back; 0.1 s later not.
    consumer->UpdateTyping();
    EXPECT_GE(consumer->delay, 0.0f);
    consumer->UpdateTyping();
    consumer->UpdateTyping();
    EXPECT_LT(consumer->delay, 0.0f);
    EXPECT_TRUE(consumer->Advance());
    EXPECT_STREQ(consumer->page.GetText(), "Second");
    EXPECT_EQ(consumer->revealed, 0);
    EXPECT_EQ(consumer->delay, -1.0f);
    // Past the last text the dialog closes.
    consumer->revealed = consumer->page.CharCount();
    EXPECT_FALSE(consumer->Advance());
    EXPECT_TRUE(consumer->page.IsEmpty());
    EXPECT_EQ(ConsumerOf(listener)->GetProviderHandle().GetId(), 0u);
}

TEST_F(DialogConsumerTest, LongTextPagesAndOptionsComeWithTheLastPage)
{
    // 24 characters a line: two words a line, 14 words are 7 lines.
    ZDialogConsumerComponent* consumer =
        Open(R"(<Option Text="x" NoLoc="true"/><Option Text="y" NoLoc="true" Default="true"/><Dialog Text=")" +
             Words(14) + R"(" NoLoc="true"/>)");
    EXPECT_EQ(consumer->cursor, 1);
    std::vector<Queued> frame = Frame(consumer, 0);
    ASSERT_FALSE(consumer->pending.IsEmpty());
    EXPECT_TRUE(consumer->GetOptionList().Count() == 0);
    EXPECT_TRUE(frame.empty()); // nothing typed yet, no prompt without controls
    consumer->Advance();
    frame = Frame(consumer, 0);
    ASSERT_EQ(frame.size(), 1u);
    // Five lines, wrapped in the page itself.
    std::string wrapped = Words(14);
    for (size_t at : {23, 47, 71, 95, 119})
        wrapped[at] = '\n';
    EXPECT_EQ(frame[0].text, wrapped.substr(0, 120));
    EXPECT_EQ(frame[0].x, 32.0f);
    EXPECT_EQ(frame[0].y, 64.0f);
    EXPECT_FALSE(consumer->StepCursor(1)); // the page is not the last

    EXPECT_TRUE(consumer->Advance()); // the next page
    consumer->Advance();              // shown at once
    frame = Frame(consumer, 0);
    EXPECT_TRUE(consumer->pending.IsEmpty());
    ASSERT_EQ(frame.size(), 4u);
    // Two lines (h 16), then the options, the cursor's marker before y.
    std::string second = Words(14).substr(120);
    second[23] = '\n';
    EXPECT_EQ(frame[0].text, second);
    EXPECT_EQ(frame[1].text, "x");
    EXPECT_EQ(frame[1].y, 32.0f + 16.0f + 8.0f + 32.0f);
    EXPECT_EQ(frame[1].x, 32.0f + 16.0f); // after the marker's width
    EXPECT_EQ(frame[2].text, "\xC2\xBB ");
    EXPECT_EQ(frame[2].y, 32.0f + 16.0f + 16.0f + 32.0f);
    EXPECT_EQ(frame[2].x, 32.0f);
    EXPECT_EQ(frame[3].text, "y");
}

TEST_F(DialogConsumerTest, TheBoxFollowsThePageAndTheWorldWaitsForIt)
{
    ZEntity* backdrop = CreateEntity<ZDialogBackdrop>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
    ASSERT_NE(backdrop, nullptr);
    ZDialogBackdrop::CreateDrawable(backdrop, ZHashedString("No Such Group"));
    dialogHost.backdrop = backdrop;
    ZDrawable* quad = backdrop->GetComponent<ZRenderableComponent>()->GetDrawables().Find(ZHashedString())->value;
    ZHUDBackdropShader* shader = dynamic_cast<ZHUDBackdropShader*>(quad->shader);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->boxWidth, 0.0f); // nothing to cover before the first frame

    const struct
    {
        i32 width;     // the provider's width setting
        i32 placement;
        i32 minimum;   // the provider's minimum lines
        f32 boxWidth;
        f32 boxHeight; // in pixels of 208
        f32 x;
        f32 y;
    } cases[] = {
        // One line (8) and two option rows plus one (24), and 4 x 8.
        {-1, 0, -1, 0.875f, 8 + 24 + 32, 32.0f, 64.0f},
        {-1, 1, -1, 0.875f, 8 + 24 + 32, 32.0f, 176.0f - 8 - 24 + 32},
        {-1, 7, 3, 0.875f, 24 + 24 + 32, 32.0f, 32.0f},
        // 15 characters: 120 pixels, moved by (15 - 26) x 4.
        {15, 0, -1, 17 * 8 / 256.0f, 8 + 24 + 32, 68.0f + 8 - 44, 64.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.placement);
        ZDialogConsumerComponent* consumer =
            Open(R"(<Option Text="a" NoLoc="true"/><Option Text="b" NoLoc="true"/><Dialog Text="Hi" NoLoc="true"/>)");
        ZDialogProviderComponent* provider = ProviderOf(speaker);
        provider->width = c.width;
        provider->minimumLines = c.minimum;
        consumer->Advance();
        const std::vector<Queued> frame = Frame(consumer, c.placement);
        ASSERT_GE(frame.size(), 1u);
        EXPECT_EQ(frame[0].x, c.x);
        EXPECT_EQ(frame[0].y, c.y);
        EXPECT_TRUE(quad->enabled);
        EXPECT_FLOAT_EQ(shader->boxWidth, c.boxWidth);
        EXPECT_FLOAT_EQ(shader->boxHeight * 208.0f, c.boxHeight);
        EXPECT_EQ(shader->placement, c.placement);
        EXPECT_EQ(dialogHost.timeScale, 0.0f);
        consumer->CloseDialog();
        Frame(consumer, c.placement);
        EXPECT_FALSE(quad->enabled);
        EXPECT_FLOAT_EQ(shader->boxHeight * 208.0f, 32.0f);
        EXPECT_EQ(dialogHost.timeScale, 1.0f);
        speaker = nullptr;
    }
}

TEST_F(DialogConsumerTest, CursorWrapsAndScrollsThroughFiveRows)
{
    std::string options;
    for (char c = '0'; c < '8'; ++c)
        options += std::string("<Option Text=\"") + c + "\" NoLoc=\"true\"/>";
    ZDialogConsumerComponent* consumer = Open(options + R"(<Dialog Text="Pick" NoLoc="true"/>)");
    EXPECT_EQ(consumer->cursor, 0);
    EXPECT_FALSE(consumer->StepCursor(1)); // still typing
    consumer->Advance();
    const struct
    {
        i32 step;
        i32 cursor;
        i32 top;
    } steps[] = {{-1, 7, 3}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 1}, {1, 4, 2},
                 {1, 5, 3}, {1, 6, 3}, {-1, 5, 3}, {-3, 2, 0}};
    for (const auto& s : steps)
    {
        EXPECT_TRUE(consumer->StepCursor(s.step));
        EXPECT_EQ(consumer->cursor, s.cursor);
        EXPECT_EQ(consumer->top, s.top);
    }
    // Five rows from the first shown; the cursor's row has the marker.
    consumer->StepCursor(4); // 6, rows 3 to 7
    const std::vector<Queued> frame = Frame(consumer, 0);
    std::vector<std::string> texts;
    for (const Queued& q : frame)
        texts.push_back(q.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Pick", "3", "4", "5", "\xC2\xBB ", "6", "7"}));

    // Three options: always from the first.
    consumer = Open(R"(<Option Text="a" NoLoc="true"/><Option Text="b" NoLoc="true"/>
                       <Option Text="c" NoLoc="true"/><Dialog Text="Pick" NoLoc="true"/>)");
    consumer->Advance();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(consumer->StepCursor(1));
        EXPECT_EQ(consumer->top, 0);
    }
    // No options: nothing moves.
    consumer = Open(R"(<Dialog Text="Plain" NoLoc="true"/>)");
    consumer->Advance();
    EXPECT_FALSE(consumer->StepCursor(1));
}

TEST_F(DialogConsumerTest, ClosingFiresTheEventThenRunsDeferredActionsThenTheHandler)
{
    ZDialogConsumerComponent* consumer = Open(
        R"(<Event Name="OnClosed"><Action Text="set Self X 1"/><Action Text="add Self Closed 1"/></Event>
           <Action Text="add Self X 10" Defer="true"/><Dialog Text="Bye" NoLoc="true" NoClose="true"/>
           <Action Text="add Self X 100" Defer="true"/><Dialog Text="Really" NoLoc="true"/>)");
    consumer->closedHandler = &OnClosedHandler;
    gClosedOwner = nullptr;
    EXPECT_FALSE(consumer->CanClose());
    EXPECT_EQ(consumer->deferred.Count(), 1u);
    consumer->revealed = consumer->page.CharCount();
    ASSERT_TRUE(consumer->Advance());
    EXPECT_TRUE(consumer->CanClose());
    EXPECT_EQ(Count(speaker, "X"), 0); // nothing deferred has run
    consumer->CloseDialog();
    // "set X 1" on the close, then the two deferred additions.
    EXPECT_EQ(Count(speaker, "X"), 111);
    EXPECT_EQ(Count(speaker, "Closed"), 1);
    EXPECT_EQ(gClosedOwner, listener);
    EXPECT_EQ(consumer->deferred.Count(), 0u);
    EXPECT_EQ(ProviderOf(speaker)->consumer.GetId(), 0u);
    EXPECT_EQ(consumer->cursor, -1);
    EXPECT_TRUE(consumer->page.IsEmpty());
    // Without a provider it can always close, and closing again does
    // nothing more.
    EXPECT_TRUE(consumer->CanClose());
    gClosedOwner = nullptr;
    consumer->CloseDialog();
    EXPECT_EQ(Count(speaker, "Closed"), 1);
    EXPECT_EQ(gClosedOwner, nullptr);
}

TEST_F(DialogConsumerTest, ADeferredActionWithoutAListenerIsDropped)
{
    speaker = Speaker(Counters({"X"}) +
                      R"(<DialogProvider><Action Text="add Self X 1" Defer="true"/>
                         <Dialog Text="a" NoLoc="true"/></DialogProvider>)");
    ProviderOf(speaker)->StartDialog();
    EXPECT_STREQ(ProviderOf(speaker)->text.GetText(), "a");
    EXPECT_EQ(Count(speaker, "X"), 0);
}

TEST_F(DialogConsumerTest, ListenerDestroyedByTheCloseEventIsNotTouchedAfterwards)
{
    speaker = Speaker(Counters({"X"}) + R"(<DialogProvider><Event Name="OnClosed"><Action Text="respawn Other"/>
        </Event><Action Text="add Self X 5" Defer="true"/><Dialog Text="a" NoLoc="true"/></DialogProvider>)");
    // The listener rebuilds itself from its definition when told.
    listener = Entity("<Entity><DialogConsumer/><Respawn/></Entity>");
    DialogWorld::Open(speaker, listener);
    ZDialogConsumerComponent* consumer = ConsumerOf(listener);
    consumer->closedHandler = &OnClosedHandler;
    gClosedOwner = nullptr;
    ASSERT_EQ(consumer->deferred.Count(), 1u);
    const ZHandle before = ZHandle::FromObject(consumer);
    consumer->CloseDialog();
    // The deferred action still ran; the gone listener's handler did not.
    EXPECT_EQ(Resolve(before), nullptr);
    EXPECT_EQ(Count(speaker, "X"), 5);
    EXPECT_EQ(gClosedOwner, nullptr);
    EXPECT_NE(ConsumerOf(listener), nullptr);
}

TEST_F(DialogConsumerTest, WordWiderThanTheBoxDoesNotHoldTheDialogOnOnePage)
{
    ZDialogConsumerComponent* consumer =
        Open(R"(<Dialog Text="Look: )" + std::string(40, 'x') + R"( there" NoLoc="true"/>
                <Dialog Text="Next" NoLoc="true"/>)");
    Frame(consumer, 0);
    // The line before the long word fits; the long word starts the next
    // page, which shows clipped rather than waiting for ever.
    ASSERT_FALSE(consumer->pending.IsEmpty());
    consumer->Advance();
    consumer->Advance();
    Frame(consumer, 0);
    EXPECT_TRUE(consumer->pending.IsEmpty());
    consumer->Advance();
    consumer->Advance();
    EXPECT_STREQ(consumer->page.GetText(), "Next");
}

TEST_F(DialogConsumerTest, BindingAgainStartsFromTheNewText)
{
    ZDialogConsumerComponent* consumer = Open(R"(<Dialog Text=")" + Words(14) + R"(" NoLoc="true"/>)");
    Frame(consumer, 0);
    ASSERT_FALSE(consumer->pending.IsEmpty());
    // Another speaker takes the listener over before the first is done.
    ZEntity* other = Speaker(R"(<DialogProvider><Option Text="o" NoLoc="true"/>
                                <Dialog Text="Short" NoLoc="true"/></DialogProvider>)");
    DialogWorld::Open(other, listener);
    EXPECT_TRUE(consumer->pending.IsEmpty());
    EXPECT_EQ(consumer->GetOptionList().Count(), 1u);
    EXPECT_EQ(consumer->cursor, 0);
    EXPECT_STREQ(consumer->GetDialogName().GetText(), "");
    consumer->Advance();
    EXPECT_TRUE(consumer->StepCursor(1));
}
