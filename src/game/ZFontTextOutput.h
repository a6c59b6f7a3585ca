// The text output of a bitmap font: what the console and the status texts
// queue goes to the font's text queue, drawn with its render group.
#pragma once

#include "game/ZConsole.h"

class ZFont;

class ZFontTextOutput : public ZConsoleTextOutput
{
public:
    explicit ZFontTextOutput(ZFont* font = nullptr) : font(font) {}

    i32 GetLineHeight() override;
    void MeasureText(const char* text, f32& width, f32& height) override;
    void QueueText(const char* text, f32 x, f32 y, u32 color) override;
    void QueueTextWithShadow(const char* text, f32 x, f32 y, u32 color) override;

    ZFont* font = nullptr;
};
