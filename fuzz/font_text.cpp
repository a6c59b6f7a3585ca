// Texts of arbitrary bytes laid out and measured by a font with glyphs for
// 'A' and the mark only. The glyphs drawn must be those of an independent
// reading of the bytes as UTF-8: 'A' for an "A", nothing for a control
// byte, one mark for every other character and for each byte that is not
// part of a well-formed, shortest-form character of at most U+10FFFF that
// is no surrogate; measuring must give the width they take.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "platform/ZPlatform.h"
#include "render/ZFont.h"
#include "render/ZGlyphTable.h"

namespace
{
void Collect(void* user, const ZTextVertex* vertices, u32 quads)
{
    std::string& drawn = *static_cast<std::string*>(user);
    for (u32 q = 0; q < quads; ++q)
        drawn += vertices[q * 4].u == 0.25f ? 'A' : '?';
}

// The bytes' characters: the code of the sequence at p of n bytes, when
// those bytes are one character written in its shortest form.
bool Character(const u8* p, size_t left, size_t n, u32* code)
{
    if (n > left)
        return false;
    static const u8 kLead[5] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    static const u8 kLeadMask[5] = {0, 0x80, 0xE0, 0xF0, 0xF8};
    if ((p[0] & kLeadMask[n]) != kLead[n])
        return false;
    u32 value = p[0] & static_cast<u8>(~kLeadMask[n] & 0xFF);
    for (size_t i = 1; i < n; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (p[i] & 0x3F);
    }
    static const u32 kFirst[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kFirst[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    *code = value;
    return true;
}

std::string Expected(const u8* data, size_t size)
{
    std::string shown;
    for (size_t i = 0; i < size;)
    {
        u32 code = 0;
        size_t n = 1;
        while (n <= 4 && !Character(data + i, size - i, n, &code))
            ++n;
        if (n > 4)
        {
            shown += '?';
            ++i;
            continue;
        }
        if (code >= 0x20 && code != 0x7F)
            shown += code == 'A' ? 'A' : '?';
        i += n;
    }
    return shown;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 4000)
        return 0;
    ZPlatform::SetMessageBoxesEnabled(false);
    // NUL ends a text and 0x7F starts a picture's code: neither is tried.
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text)
        if (c == 0 || c == 0x7F)
            c = 'A';
    const u8* bytes = reinterpret_cast<const u8*>(text.data());

    static ZFont* font = [] {
        ZGlyphTable table;
        table.SetMetric(0, 8);
        ZGlyphTableRecord glyph;
        glyph.width = 5;
        glyph.rightHang = 1;
        glyph.code = 'A';
        glyph.u1 = 0.25f;
        table.glyphs.Add(glyph);
        glyph.code = '?';
        glyph.u1 = 0.5f;
        table.glyphs.Add(glyph);
        ZFont* f = new ZFont();
        f->SetGlyphTable(table);
        return f;
    }();
    font->PostTick();
    font->QueueText(text.data(), static_cast<i32>(text.size()), 0, 0, 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, false, 0, 0,
                    false);
    std::string drawn;
    font->LayoutQueue(&Collect, &drawn);
    font->PostTick();
    const std::string expected = Expected(bytes, text.size());
    if (drawn != expected)
        __builtin_trap();

    // Measured without a width limit, the widest line is at most the
    // glyphs' advances (6 pixels each) and at least none.
    f32 w = -1, h = -1;
    font->MeasureText(text.c_str(), 1 << 20, &w, &h, 1, 1, 0, 0, false);
    if (w < 0 || w > 6.0f * static_cast<f32>(expected.size()))
        __builtin_trap();
    return 0;
}
