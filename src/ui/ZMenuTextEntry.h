// The text-entry element: a short line of text shown between "[ " and " ]".
// Accepting it starts editing: the element captures the menu's input, takes
// keystrokes through its buffer and shows a blinking caret; accept keeps
// the typed text, back puts back the text from before. An empty, idle
// entry shows its placeholder instead.
#pragma once

#include "core/ZString.h"
#include "ui/ZMenuElement.h"
#include "ui/ZTextEntryBuffer.h"

// sin(x) from a table of 256 steps with linear interpolation between them,
// in single precision; for x >= 0.
f32 ZFastSin(f32 x);

class ZMenuTextEntry : public ZMenuElement
{
public:
    static constexpr i32 kMaxBytes = 24;

    ZMenuTextEntry();

    // While the element is pressed it receives every event in place of the
    // menu: events 12 and above go to the menu first; accept commits, back
    // reverts (each then releases the element through the menu); the
    // per-frame event types while the game is paused and the console
    // closed; navigation is dropped.
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    // Commits the text (at most 24 bytes), the caret at its end.
    void SetText(const ZString& value) override;
    bool TakesActivation() override { return selectable; }
    void Update(ZColor32 colour, ZColor32 secondColour, bool flag) override;
    // Shrinks the text scale so that the box fits the maximum width; the
    // scale is never raised again.
    void RefreshLayout() override;
    // "[ " + shown + " ]", plus "_" while pressed.
    void MeasureText(f32* width, f32* height, f32 scale) override;
    virtual void SetPlaceholder(const ZString& value) { placeholder = value; }
    // The element text, or the placeholder when that is empty and the
    // element is not pressed.
    virtual ZString GetDisplayText() const;
    // Whether the caret shows at this moment (global timer seconds).
    bool IsCaretVisible(f32 now) const;

    ZTextEntryBuffer input{kMaxBytes};
    ZString placeholder;
    ZString committed;
    f32 maxWidth = 1024.0f;

private:
    f32 Width(const ZString& value, f32 scale) const;
};
