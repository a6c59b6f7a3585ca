// Glyph tables (".uv") from arbitrary bytes. A table that reads must write
// bytes that read back to the same table and write the same bytes; the
// font then lays the input out as text (wrapped, justified and measured).
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "platform/ZPlatform.h"
#include "render/ZFont.h"
#include "render/ZGlyphTable.h"

namespace
{
void CountQuads(void* user, const ZTextVertex*, u32 quads)
{
    *static_cast<u64*>(user) += quads;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 0xFFFFFFFFu)
        return 0;
    ZPlatform::SetMessageBoxesEnabled(false);
    ZGlyphTable table;
    if (!table.Read(data, static_cast<u32>(size), nullptr))
        return 0;
    ZArray<u8> once;
    table.Write(once);
    ZGlyphTable again;
    if (!again.Read(once.Data(), once.Count(), nullptr) || again.glyphs.Count() != table.glyphs.Count())
        __builtin_trap();
    ZArray<u8> twice;
    again.Write(twice);
    if (once.Count() != twice.Count() || std::memcmp(once.Data(), twice.Data(), once.Count()) != 0)
        __builtin_trap();

    static ZFont* font = new ZFont();
    font->PostTick();
    font->SetGlyphTable(table);
    font->justify = size % 2 == 0;
    const i32 length = static_cast<i32>(size < 4000 ? size : 4000);
    const char* text = reinterpret_cast<const char*>(data);
    font->QueueText(text, length, 3, 4, 1, 1, 0xFFFFFFFFu, 0xFF000000u, true, 0, 0, false);
    font->QueueTextWithShadow(text, length, 3, 4, 1.5f, 1, 0xFFFFFFFFu, 0, false, 120, 200, 1, 1);
    u64 quads = 0;
    font->LayoutQueue(&CountQuads, &quads);
    // Measuring a NUL-terminated copy, breaking its lines.
    char* copy = new char[size + 16];
    std::memcpy(copy, data, size);
    std::memset(copy + size, 0, 16);
    f32 w = 0, h = 0;
    const char* end = font->MeasureText(copy, 1 << 20, &w, &h, 1, 1, 64, 300, true);
    if (end < copy)
        __builtin_trap();
    delete[] copy;
    font->PostTick();
    return 0;
}
