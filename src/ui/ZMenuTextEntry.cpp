/*
 * Runs and draws a one-line text box whose typed text lives in a buffer. SetText writes both the
 * buffer and the committed copy, while a frame's keystrokes reach only the buffer and the base
 * element, which is what lets Back restore the earlier text. Accept and Back both go through
 * SetText first and then send the owner a release event. Measuring and drawing assemble the
 * brackets, text and caret from separately measured pieces, so the two must stay in step.
 */
#include "ui/ZMenuTextEntry.h"

#include <cmath>

#include "game/ZBaseGame.h"
#include "render/ZFont.h"
#include "ui/ZMenu.h"

namespace
{
struct SineTable
{
    f32 values[256];
    SineTable()
    {
        for (int k = 0; k < 256; ++k)
            values[k] = static_cast<f32>(std::sin(2.0 * 3.14159265358979323846 * k / 256.0));
    }
};

void Send(ZMenu* menu, i32 id)
{
    ZMenuEvent event;
    event.id = id;
    menu->HandleEvent(&event, nullptr);
}
}  // namespace

f32 ZFastSin(f32 x)
{
    // The table covers one full turn and is built on the first call. For x = pi / 2, v is about
    // 64, a quarter of the table, and the result about 1; for v = 255.5 the result is the mean of
    // entries 255 and 0.
    static const SineTable table;
    const f32 v = x * 256.0f / (2.0f * 3.14159265f);
    const f32 whole = std::trunc(v);
    const f32 f = v - whole;
    // The phase wraps with the table, so large times keep their place.
    const u32 i = static_cast<u32>(std::fmod(whole, 256.0f)) & 255u;
    return table.values[i] * (1.0f - f) + table.values[(i + 1) & 255u] * f;
}

ZMenuTextEntry::ZMenuTextEntry()
{
    input.Allocate();
}

f32 ZMenuTextEntry::Width(const ZString& value, f32 scale) const
{
    f32 width = 0.0f, height = 0.0f;
    if (font)
        font->MeasureText(value.GetText(), 0x7FFFFFFF, &width, &height, scale, scale, 0.0f, 0.0f, false);
    return width;
}

void ZMenuTextEntry::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    if (!event)
        return;
    // A forwarded event still goes through the switch below afterwards.
    if (owner && event->id >= 12)
        owner->HandleEvent(event, data);
    switch (event->id)
    {
    case kMenuEventAccept:
    {
        const ZString shown = text;
        SetText(shown);
        if (owner)
            Send(owner, kMenuEventRelease);
        break;
    }
    case kMenuEventBack:
    {
        const ZString before = committed;
        SetText(before);
        if (owner)
            Send(owner, kMenuEventRelease);
        break;
    }
    case kMenuEventFrame:
    {
        ZBaseGame* game = ZBaseGame::GetExistingGame();
        // HandleKeys stands last so that no key is consumed while the game runs or the console is
        // open. The base SetText is called because this class's own would overwrite committed.
        if (game && game->IsPaused() && !game->Console.IsOpen() && input.HandleKeys())
            ZMenuElement::SetText(input.GetText());
        break;
    }
    case kMenuEventActivated: ZMenuElement::SetText(input.GetText()); break;
    default: break;
    }
}

void ZMenuTextEntry::SetText(const ZString& value)
{
    input.SetText(value);
    // Read back from the buffer, which may have cut the value, so that all three copies agree.
    committed = input.GetText();
    text = committed;
    RefreshLayout();
}

ZString ZMenuTextEntry::GetDisplayText() const
{
    if (text.IsEmpty() && !pressed)
        return placeholder;
    return text;
}

void ZMenuTextEntry::RefreshLayout()
{
    f32 width = 0.0f, height = 0.0f;
    MeasureText(&width, &height, textScale);
    // A width of 1280 at scale 0.5 with a maximum of 1024 gives a scale of 0.4.
    if (width > maxWidth && width > 0.0f)
        textScale = textScale * maxWidth / width;
    ZMenuElement::RefreshLayout();
}

void ZMenuTextEntry::MeasureText(f32* width, f32* height, f32 scale)
{
    // Without a font the outputs stay untouched, so callers set them to 0 first.
    if (!font)
        return;
    const ZString shown = GetDisplayText();
    f32 w = 0.0f, h = 0.0f;
    font->MeasureText(shown.GetText(), 0x7FFFFFFF, &w, &h, scale, scale, 0.0f, 0.0f, false);
    *width = Width(ZString("[ "), scale) + w + Width(ZString(" ]"), scale) +
             (pressed ? Width(ZString("_"), scale) : 0.0f);
    *height = h;
}

bool ZMenuTextEntry::IsCaretVisible(f32 now) const
{
    // The quarter-turn offset makes the caret visible right after an edit; it first goes dark
    // about 0.2 seconds later and repeats about every 0.79 seconds.
    return ZFastSin((now - input.lastEditTime) * 8.0f + 3.14159265f * 0.5f) > 0.0f;
}

void ZMenuTextEntry::Update(ZColor32 colour, ZColor32 secondColour, bool flag)
{
    if (!font)
        return;
    const ZString s = GetDisplayText();
    const f32 a = Width(ZString("[ "), textScale);
    const f32 b = Width(s, textScale);
    // The shown string can be shorter than the buffer's text, so the cursor is held within it.
    const i32 cursorBytes = input.cursor < s.Length() ? input.cursor : s.Length();
    const f32 c = Width(ZString(s.GetText(), cursorBytes), textScale);
    const f32 u = Width(ZString("_"), textScale);
    const u32 top = colour.ToArgb();
    const u32 second = secondColour.ToArgb();
    auto queue = [&](const ZString& value, f32 x) {
        font->QueueTextWithShadow(value.GetText(), value.Length(), x, topLeft.y, textScale, textScale, top, second,
                                  flag, 0.0f, 0.0f, 2.0f, 2.0f);
    };
    queue(ZString("[ "), topLeft.x);
    queue(s, topLeft.x + a);
    if (pressed)
        queue(ZString(IsCaretVisible(ZTextEntryBuffer::Now()) ? "_" : " "), topLeft.x + a + c);
    // The caret's width counts even while it is blinked off, so the bracket does not jump.
    queue(ZString(" ]"), topLeft.x + a + b + (pressed ? u : 0.0f));
}
