// Bitmap fonts: a glyph table from a ".uv" file, a per-frame text buffer
// and a queue of text requests laid out into glyph quads when the font is
// drawn (batches of up to 512 quads, one indexed draw call each). The same
// layout rules measure texts and break them into lines. Inline image
// codes (0x7F and a 12-byte block) are drawn by glyph sets. A character the
// font has no glyph for, and a byte that is not UTF-8, is drawn as the
// font's "?", and the log names each such character once per font.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "render/ZShader.h"
#include "render/ZTextDrawable.h"
#include "render/ZTextGeometry.h"
#include "render/ZVertexData.h"

class ZRenderer;
struct ZGlyphTable;

// A glyph: texture rectangle and, in pixels, black-box width and the space
// before and after it.
struct ZFontGlyph
{
    f32 u1 = 0.0f, v1 = 0.0f, u2 = 0.0f, v2 = 0.0f;
    f32 width = 0.0f, leftHang = 0.0f, rightHang = 0.0f;
};

struct ZTextRecord
{
    const char* text = nullptr;
    f32 x = 0.0f, y = 0.0f;  // top-left corner, screen pixels, y downward
    f32 scaleX = 1.0f, scaleY = 1.0f;
    f32 widthLimit = 0.0f, heightLimit = 0.0f;  // 0: none
    u32 topColor = 0, bottomColor = 0;
    u32 length = 0;  // bytes of the copy, NUL not counted
};

// The 12 bytes after 0x7F in a text.
struct ZInlineGlyphCode
{
    u32 glyphSet = 0;  // hashed glyph-set alias
    u32 cell = 0;      // hashed cell name
    u8 resolved = 0;
    u8 unused[3] = {};
};
static_assert(sizeof(ZInlineGlyphCode) == 12);

// Ticks once per frame: the frame's end forgets its text.
class ZFont : public ZTextDrawable, public ZTickable
{
public:
    static constexpr u32 kBufferBytes = 8192;
    static constexpr u32 kMaxQuads = 512;
    static constexpr u8 kInlineCode = 0x7F;
    static constexpr u32 kInlineCodeBytes = 13;
    static constexpr u32 kMetricsBytes = 56;
    // The glyph drawn for a character the font lacks.
    static constexpr u32 kMark = '?';
    // The code of each byte of a UTF-8 text that is not part of a
    // well-formed, shortest-form sequence of a character up to U+10FFFF
    // other than a surrogate (beyond every character, so no font has it).
    static constexpr u32 kNotUTF8 = 0x110000;

    ZFont();
    virtual ~ZFont();
    ZFont(const ZFont&) = delete;
    ZFont& operator=(const ZFont&) = delete;

    // Reads the glyph table through the stream manager. A missing or
    // damaged file leaves the glyphs as they were (logged); false then.
    bool Load(const char* fileName);
    bool LoadFromMemory(const u8* bytes, u32 size, const char* nameForLog);
    void SetGlyphTable(const ZGlyphTable& table);

    void QueueText(const char* text, i32 length, f32 x, f32 y, f32 scaleX, f32 scaleY, u32 topColor,
                   u32 bottomColor, bool useGradient, f32 widthLimit, f32 heightLimit, bool reuse);
    void QueueTextWithShadow(const char* text, i32 length, f32 x, f32 y, f32 scaleX, f32 scaleY, u32 topColor,
                             u32 bottomColor, bool useGradient, f32 widthLimit, f32 heightLimit, f32 shadowX,
                             f32 shadowY);
    // Size of the text as it would be drawn, at most maxChars characters.
    // With insertLineBreaks the byte before each wrapped character is set
    // to 0x0A (the text must then be writable). Returns where measuring
    // stopped (one past the NUL when the whole text was measured).
    const char* MeasureText(const char* text, i32 maxChars, f32* width, f32* height, f32 scaleX, f32 scaleY,
                            f32 widthLimit, f32 heightLimit, bool insertLineBreaks);
    // Size of the whole text on one line at scale 1, measured on a copy
    // followed by zeros enough for an inline code cut short at its end.
    void MeasureWhole(const ZString& text, f32* width, f32* height);

    // Lays out and draws the queue.
    void Render(ZRenderer* renderer, ZRenderObject* renderInstance = nullptr) override;
    // End of the frame: queue, buffer and last text forgotten.
    void PostTick();
    void Tick(f32 dt, u8 phase) override {}
    void PostTick(f32 dt, u8 phase) override { PostTick(); }

    // The layout without a device: each batch of quads (4 vertices each)
    // goes to the sink; the buffer's used count restarts at 0 afterwards.
    typedef void (*BatchSink)(void* user, const ZTextVertex* vertices, u32 quads);
    void LayoutQueue(BatchSink sink, void* user);


    // Texts are UTF-8 (the core's setting; on by default).
    static void SetUTF8(bool on);
    static bool IsUTF8();
    // Replaces a generic glyph-set name ("Xbox", "Gen", "PS") by the set of
    // the controller in use; installed by the input layer.
    typedef ZHashedString (*GlyphSetNameHook)(ZHashedString name);
    static void SetGlyphSetNameHook(GlyphSetNameHook hook);

    // The character's own glyph; null when the font has none.
    const ZFontGlyph* FindGlyph(u32 code) const;
    // The glyph that draws the character: its own, else the mark (logged
    // the first time the character is missed; null when the font has no
    // mark either).
    const ZFontGlyph* DrawnGlyph(u32 code) const;
    u32 GetGlyphCount() const { return glyphs.Count(); }
    i32 GetLineHeight() const;
    const u8* GetMetrics() const { return metrics; }
    const ZArray<ZTextRecord>& GetQueue() const { return queue; }
    u32 GetBytesUsed() const { return bytesUsed; }

    // Family alias -> glyph-set name used for this font's inline images.
    ZMap<ZHashedString, ZHashedString> glyphSetAliases;
    bool justify = false;
    f32 lineSpacing = 1.0f;

private:
    struct Layout;
    void LayoutRecord(const ZTextRecord& record, Layout& layout);
    f32 MeasureWord(const char* p, const char* end, f32 scaleX) const;
    class ZGlyphSet* FindInlineSet(const ZInlineGlyphCode& code);

    u8 metrics[kMetricsBytes] = {};
    ZMap<u16, ZFontGlyph> glyphs;
    ZString name;  // the glyph table's file, for the log
    // The characters without a glyph that the log has named.
    mutable ZMap<u32, u8> missingLogged;
    ZArray<ZTextRecord> queue;
    u32 lastLength = 0;  // length + 1 of the last copied text
    const char* lastText = nullptr;
    char buffer[kBufferBytes] = {};
    u32 bytesUsed = 0;
};
