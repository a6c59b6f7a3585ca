/*
 * Runs the listener's side of a dialog: it types the text out, pages it, moves through the options
 * and draws the box. BindTo copies the provider's text into page, UpdateTyping raises revealed
 * over time, and Advance finishes the typing, turns to the rest, asks the provider for the next
 * dialog or closes. Draw does more than draw: it wraps page and puts what does not fit into
 * pending, which PageLimit and GetOptionList then depend on. Scripts run from here may destroy
 * either side, so both are held as handles and resolved again afterwards.
 */
#include "components/ZDialogConsumerComponent.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "components/ZDialogBackdrop.h"
#include "components/ZDialogElements.h"
#include "components/ZRenderableComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"
#include "input/ZControlMap.h"
#include "render/ZFont.h"

namespace
{
constexpr u32 kTextColour = 0xFFFCFCFCu; // (252, 252, 252, 255)

void Tell(i32 event)
{
    ZEntityHost::Get()->OnDialogEvent(event);
}

// A copy of the text that the font may write line breaks into, followed by
// zeros enough for an inline code cut short at its end.
std::vector<char> Writable(const ZString& text)
{
    std::vector<char> bytes(static_cast<size_t>(text.Length()) + ZString::kInlineCodeSize + 1, 0);
    std::memcpy(bytes.data(), text.GetText(), static_cast<size_t>(text.Length()));
    return bytes;
}

f32 MeasureWidth(ZFont* font, const ZString& text)
{
    f32 width = 0.0f;
    f32 height = 0.0f;
    font->MeasureWhole(text, &width, &height);
    return width;
}

// Bytes of the text's first characters, at most limit bytes, ending on a
// character boundary.
i32 BytesOf(const ZString& text, i32 characters, i32 limit)
{
    i32 bytes = text.CharToByteOffset(characters);
    if (bytes > limit)
    {
        i32 fitting = 0;
        // With three two-byte characters and a limit of 5, the offsets are 2, 4 and 6; 6 is too
        // far, so 4 bytes are taken and no character is cut in half.
        for (i32 c = 0; c < characters; ++c)
        {
            const i32 next = text.CharToByteOffset(c + 1);
            if (next > limit)
                break;
            fitting = next;
        }
        bytes = fitting;
    }
    return bytes;
}

void Queue(ZFont* font, const ZString& text, i32 bytes, f32 x, f32 y, f32 widthLimit, f32 heightLimit)
{
    // Nothing is queued while no character is revealed yet, or for an empty prompt.
    if (bytes > 0)
        font->QueueTextWithShadow(text.GetText(), bytes, x, y, 1.0f, 1.0f, kTextColour, kTextColour, false,
                                  widthLimit, heightLimit, 1.0f, 1.0f);
}

const ZHashedString& NamedBackdrop()
{
    static const ZHashedString name("Dialog Backdrop");
    return name;
}
} // namespace

void ZDialogConsumerComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("DialogConsumer");
    out = name;
}

// Resolved on each call, so a destroyed speaker shows up as null instead of a dangling pointer.
ZDialogProviderComponent* ZDialogConsumerComponent::GetProvider() const
{
    return DynamicCast<ZDialogProviderComponent>(ResolveHandle(provider));
}

// The provider's options stay hidden while part of the text is pending, so they appear with the
// last part only. The result refers to the provider's own array and must not be kept across
// anything that runs dialog commands.
const ZArray<ZDialogOptionEntry>& ZDialogConsumerComponent::GetOptionList() const
{
    const ZDialogProviderComponent* p = GetProvider();
    return p && pending.IsEmpty() ? p->options : ownOptions;
}

i32 ZDialogConsumerComponent::GetDefaultOption() const
{
    const ZDialogProviderComponent* p = GetProvider();
    return p ? p->defaultOption : 0;
}

ZString ZDialogConsumerComponent::GetDialogName() const
{
    const ZDialogProviderComponent* p = GetProvider();
    return p ? p->dialogName : ownName;
}

// page still contains the pending tail, so the tail is subtracted: with 100 characters of which 30
// are pending, typing stops at 70.
i32 ZDialogConsumerComponent::PageLimit() const
{
    return page.CharCount() - pending.CharCount();
}

void ZDialogConsumerComponent::PlaceCursor(bool clearWithoutOptions)
{
    if (GetOptionList().Count() > 0)
    {
        // ClampScroll works top out from the cursor. The option list read here depends on pending,
        // so callers must have emptied that first.
        cursor = top = GetDefaultOption();
        ClampScroll();
    }
    else if (clearWithoutOptions)
    {
        cursor = -1;
        top = 0;
    }
}

// A null provider only breaks the link; the page and the typing state stay as they are.
void ZDialogConsumerComponent::BindTo(ZDialogProviderComponent* p)
{
    provider = ZHandle::FromObject(p);
    if (!p)
        return;
    page = p->text;
    // The pending page belonged to the page shown before.
    pending = ZString();
    typed = 0.0f;
    delay = -1.0f;
    shownFor = 0.0f;
    revealed = 0;
    p->consumer = ZHandle::FromObject(this);
    PlaceCursor(false);
}

void ZDialogConsumerComponent::UpdateTyping()
{
    if (page.IsEmpty())
        return;
    ZEntityHost* host = ZEntityHost::Get();
    // Draw sets the dialog time scale to 0 while a page is shown, so typing has to run on unscaled
    // time.
    const f32 dt = host->GetUnscaledFrameTime();
    // Counted down before the early return, so the delay keeps running after the page is fully
    // typed.
    delay -= dt;
    shownFor += dt;
    const i32 limit = PageLimit();
    if (revealed >= limit)
        return;
    f32 rate = kDefaultTypingRate;
    if (const ZDialogProviderComponent* p = GetProvider())
        if (p->typingRate > 0.0f)
            rate = p->typingRate;
    // typed keeps the fraction between frames: at 30 characters a second and 60 frames, it grows
    // by 0.5 and revealed goes 0, 1, 1, 2.
    typed += dt * rate;
    revealed = typed >= static_cast<f32>(limit) ? limit : static_cast<i32>(typed);
    // Event 5 goes out on each update that leaves text to type, event 6 on the one that reaches
    // the limit; later updates return before this point.
    if (revealed < limit)
        Tell(5);
    else
    {
        Tell(6);
        delay = 0.1f;
    }
    static const ZHashedString talky("Talky");
    host->PlaySound(talky, 0.65f);
}

// Takes the first step that applies and returns true while the dialog goes on; false means that it
// closed or that this listener is gone.
bool ZDialogConsumerComponent::Advance()
{
    const i32 limit = PageLimit();
    if (revealed < limit)
    {
        revealed = limit;
        // typed moves along because UpdateTyping derives revealed from it.
        typed = static_cast<f32>(limit);
        Tell(6);
        delay = 0.1f;
        return true;
    }
    if (!pending.IsEmpty())
    {
        // The tail becomes a page of its own, and the next Draw may split it again, so a long text
        // passes through the box part by part.
        page = pending;
        pending = ZString();
        typed = 0.0f;
        revealed = 0;
        delay = -1.0f;
        return true;
    }
    if (ZDialogProviderComponent* p = GetProvider())
    {
        const ZHandle self = ZHandle::FromObject(this);
        const bool found = p->ShowNext(cursor, false, false);
        // The dialog's commands may have destroyed this listener, or the
        // provider.
        if (!ResolveHandle(self))
            return false;
        p = GetProvider();
        if (found && p)
        {
            page = p->text;
            typed = 0.0f;
            delay = -1.0f;
            revealed = 0;
            PlaceCursor(true);
            return true;
        }
    }
    CloseDialog();
    return false;
}

bool ZDialogConsumerComponent::StepCursor(i32 step)
{
    // Compared with the whole page and not with PageLimit, so the cursor cannot move while text is
    // pending.
    if (revealed < page.CharCount())
        return false;
    const i32 count = static_cast<i32>(GetOptionList().Count());
    if (count == 0)
        return false;
    // The remainder can be negative: with 4 options, cursor 0 and step -1 give -1, which becomes
    // 3, while cursor 3 and step 1 give 0. The sum is made in 64 bits so that it cannot overflow.
    const i64 moved = (static_cast<i64>(cursor) + step) % count;
    cursor = static_cast<i32>(moved < 0 ? moved + count : moved);
    ClampScroll();
    return true;
}

// Keeps two rows above the cursor where possible without scrolling past the end. For 8 options in
// a window of 5 rows, cursor 4 gives top 2, and cursor 7 gives 5, cut to 3. An empty list gives 0.
void ZDialogConsumerComponent::ClampScroll()
{
    const i32 count = static_cast<i32>(GetOptionList().Count());
    const i32 byCursor = cursor - 2 > 0 ? cursor - 2 : 0;
    const i32 byCount = count - kVisibleOptions > 0 ? count - kVisibleOptions : 0;
    top = byCursor < byCount ? byCursor : byCount;
}

// Only a current dialog marked noClose prevents closing; without a provider or a current dialog
// the answer is true.
bool ZDialogConsumerComponent::CanClose()
{
    const ZDialogProviderComponent* p = GetProvider();
    return !(p && p->current && p->current->noClose);
}

void ZDialogConsumerComponent::DeferAction(const ZString& command)
{
    deferred.Add(command);
}

void ZDialogConsumerComponent::CloseDialog()
{
    ZDialogProviderComponent* p = GetProvider();
    // The fields are reset before any script runs, so a dialog opened by the event or an action is
    // not wiped afterwards. The old handle is kept because the scripts still need the speaker.
    const ZHandle previous = provider;
    const ZHandle self = ZHandle::FromObject(this);
    provider = ZHandle();
    page = ZString();
    pending = ZString();
    typed = 0.0f;
    revealed = 0;
    delay = -1.0f;
    shownFor = 0.0f;
    cursor = -1;
    top = 0;
    // What the close still needs is taken now: the event and the actions
    // below may destroy this listener (or the speaker).
    ZArray<ZString> actions(deferred);
    // Emptied before the actions run, so an action deferred meanwhile waits for the next close.
    deferred.Clear();
    const ClosedHandler handler = closedHandler;
    if (p)
    {
        static const ZHashedString closed("OnClosed");
        p->FireEvent(closed, previous, self);
        if (ZDialogProviderComponent* still = DynamicCast<ZDialogProviderComponent>(ResolveHandle(previous)))
            still->consumer = ZHandle();
    }
    for (const ZString& command : actions)
        RunActionNow(command, previous, self);
    // p serves only as a sign that there was a speaker at the start; it may be gone by now and
    // must not be dereferenced here.
    if (p && handler)
        if (ZDialogConsumerComponent* still = DynamicCast<ZDialogConsumerComponent>(ResolveHandle(self)))
            handler(still->GetOwner());
}

void ZDialogConsumerComponent::Draw(i32 placement)
{
    ZEntityHost* host = ZEntityHost::Get();
    ZDialogProviderComponent* p = GetProvider();
    const i32 widthSetting = p && p->width > 0 ? p->width : 0;
    const f32 boxWidth = widthSetting > 0 ? static_cast<f32>(widthSetting) * 8.0f : 208.0f;
    // The shift cancels the centring: (256 - 8W) / 2 + 4(W - kDefaultWidth) is the same for every
    // set width W, so the left edge stays put and only the right edge moves.
    const f32 shift = widthSetting > 0 ? static_cast<f32>(widthSetting - kDefaultWidth) * 4.0f : 0.0f;
    ZFont* font = host->GetDialogFont();
    const f32 g = font ? static_cast<f32>(font->GetLineHeight()) : 0.0f;
    f32 h = 0.0f;
    f32 o = 0.0f;
    if (!page.IsEmpty() && font)
    {
        const f32 s = font->lineSpacing;
        const i32 lines = p && p->linesPerPage > 0 ? p->linesPerPage : kDefaultLinesPerPage;
        // The height of the lines plus half a line of slack. With 3 lines, spacing 1.5 and g 8 the
        // limit is 36: three lines take 32 and fit, a fourth would need 44.
        const f32 heightLimit = (static_cast<f32>(lines) * s - (s - 1.0f) + 0.5f) * g;
        const f32 textWidth = boxWidth - 2.0f * g;
        const f32 x0 = (256.0f - boxWidth) / 2.0f + g + shift;

        // Lines wrap in the page itself; what does not fit waits.
        std::vector<char> bytes = Writable(page);
        // The whole page is measured, not just the revealed part, so a word does not jump to the
        // next line while it is being typed.
        f32 measuredWidth = 0.0f;
        f32 measuredHeight = 0.0f;
        const char* stop = font->MeasureText(bytes.data(), INT_MAX, &measuredWidth, &measuredHeight, 1.0f, 1.0f,
                                             textWidth, heightLimit, true);
        ZString wrapped;
        i32 from = 0;
        // A byte that the font changed marks a line break. Each is replaced by one newline byte,
        // so the page keeps its length and the stop offset below still fits it.
        for (i32 i = 0; i < page.Length(); ++i)
            if (bytes[static_cast<size_t>(i)] != page.GetText()[i])
            {
                wrapped += page.Mid(from, i - from);
                wrapped += "\n";
                from = i + 1;
            }
        if (from > 0)
        {
            wrapped += page.Mid(from, page.Length() - from);
            page = wrapped;
        }
        const i32 stopAt = static_cast<i32>(stop - bytes.data());
        // Nothing fitting at all (a word wider than the box) would keep the
        // dialog on this page for ever: the page then shows clipped.
        if (stopAt > 0 && stopAt < page.Length())
            SetPendingPage(page.Mid(stopAt, page.Length() - stopAt));
        else
            SetPendingPage(ZString());

        const i32 minimum = p && p->minimumLines > 0 ? p->minimumLines : 0;
        // With no minimum set this is not above zero for a spacing of at least 1, so the measured
        // height wins.
        const f32 minimumHeight = (static_cast<f32>(minimum) * s - (s - 1.0f)) * g;
        h = measuredHeight > minimumHeight ? measuredHeight : minimumHeight;
        const ZArray<ZDialogOptionEntry>& options = GetOptionList();
        const i32 count = static_cast<i32>(options.Count());
        const i32 rows = count < kVisibleOptions ? count : kVisibleOptions;
        // One line more than the rows, which leaves a blank line between text and options.
        if (count > 0)
            o = static_cast<f32>(rows + 1) * g;
        // At the bottom the text and options together end at 176: with h 32 and o 24 the text
        // starts at 120.
        const f32 y = placement == 0 ? 32.0f : (placement == 1 ? 176.0f - h - o : 0.0f);

        Queue(font, page, BytesOf(page, revealed, kMaxQueuedPageBytes), std::floor(x0), std::floor(y) + 32.0f,
              textWidth, heightLimit);

        if (count > 0 && revealed >= page.CharCount())
        {
            static const ZString marker("\xC2\xBB ");
            const f32 m = MeasureWidth(font, marker);
            for (i32 j = 0; j < rows; ++j)
            {
                const i32 i = top + j;
                if (i < 0 || i >= count)
                    continue;
                const f32 rowY = std::floor(static_cast<f32>(j + 1) * g + y + h) + 32.0f;
                if (i == cursor)
                    Queue(font, marker, marker.Length(), std::floor(x0), rowY, 0.0f, 0.0f);
                const ZString& option = options[static_cast<u32>(i)].text;
                // Every option starts after the marker's width, marked or not, so the texts stay
                // still as the cursor moves.
                Queue(font, option, BytesOf(option, option.CharCount(), kMaxQueuedLineBytes), std::floor(x0 + m),
                      rowY, textWidth, 1.5f * g);
            }
        }

        static const ZHashedString menus("Menus"), accept("Accept");
        prompt.group = menus;
        prompt.control = accept;
        prompt.brackets = true;
        ZString promptText;
        if (ZControlMap* controls = ZControlMap::GetExisting())
            promptText = controls->GetBindingText(prompt, nullptr);
        const f32 w = MeasureWidth(font, promptText);
        // Aligned to the right: with a box of 208, g 8, w 40 and no shift this gives 184 + 12 =
        // 196.
        const f32 promptX = std::floor(256.0f - (256.0f - boxWidth) / 2.0f - g - w) + 12.0f + shift;
        const f32 promptY = std::floor(y + h + o + 3.0f * g) + 32.0f - 20.0f;
        Queue(font, promptText, BytesOf(promptText, promptText.CharCount(), kMaxQueuedLineBytes), promptX, promptY,
              textWidth, 1.5f * g);
    }

    if (ZDialogBackdrop* backdrop = DynamicCast<ZDialogBackdrop>(host->FindNamedEntity(NamedBackdrop())))
    {
        ZRenderableComponent* renderable = backdrop->GetComponent<ZRenderableComponent>();
        const auto* entry = renderable ? renderable->GetDrawables().Find(ZHashedString()) : nullptr;
        if (ZDrawable* drawable = entry ? entry->value : nullptr)
        {
            // Reached with an empty page too, which is how the box disappears after the dialog
            // closes.
            drawable->enabled = !page.IsEmpty();
            if (ZHUDBackdropShader* shader = dynamic_cast<ZHUDBackdropShader*>(drawable->shader))
            {
                // The box is 8 pixels wider than the text area on each side: a width of 20 gives
                // 176 / 256, and the default 208 gives 224 / 256 = 0.875.
                shader->boxWidth = widthSetting > 0 ? static_cast<f32>(widthSetting + 2) * 8.0f / 256.0f : 0.875f;
                shader->boxHeight = (o + h + 4.0f * g) / 208.0f;
                shader->placement = placement;
            }
        }
    }
    // CloseDialog only empties the page; it takes another Draw to let time run again.
    host->SetDialogTimeScale(page.IsEmpty() ? 1.0f : 0.0f);
}
