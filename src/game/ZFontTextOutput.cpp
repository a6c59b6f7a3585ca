/*
 * Passes measuring and queueing on to a bitmap font, handing its one colour over twice; while the
 * font is null, sizes are zero and nothing is queued.
 */
#include "game/ZFontTextOutput.h"

#include <climits>
#include <cstring>

#include "render/ZFont.h"

i32 ZFontTextOutput::GetLineHeight()
{
    return font ? font->GetLineHeight() : 0;
}

void ZFontTextOutput::MeasureText(const char* text, f32& width, f32& height)
{
    // Set first, so a null font or text gives zero sizes.
    width = 0.0f;
    height = 0.0f;
    if (font && text)
        font->MeasureText(text, INT_MAX, &width, &height, 1.0f, 1.0f, 0.0f, 0.0f, false);
}

void ZFontTextOutput::QueueText(const char* text, f32 x, f32 y, u32 color)
{
    // Empty text never reaches the font's queue.
    if (font && text && *text)
        font->QueueText(text, static_cast<i32>(strlen(text)), x, y, 1.0f, 1.0f, color, color, false, 0.0f, 0.0f,
                        false);
}

void ZFontTextOutput::QueueTextWithShadow(const char* text, f32 x, f32 y, u32 color)
{
    if (font && text && *text)
        font->QueueTextWithShadow(text, static_cast<i32>(strlen(text)), x, y, 1.0f, 1.0f, color, color, false, 0.0f,
                                  0.0f, 1.0f, 1.0f);
}
