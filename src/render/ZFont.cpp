/*
 * Stores the texts of a frame, turns them into glyph quads and measures texts without drawing
 * them. QueueText copies the characters into a fixed buffer and adds a record; Render has
 * LayoutQueue walk the records and send full batches of quads to DrawBatch. Drawing and measuring
 * share NextChar, DrawnGlyph and MeasureWord, so a change to the decoding or to a glyph's advance
 * reaches both, but the wrapping rules stand twice, in LayoutRecord and MeasureText, and must be
 * changed together. PostTick drops whatever is left in the queue.
 */
#include "render/ZFont.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZString.h"
#include "core/ZTempString.h"
#include "platform/ZPlatform.h"
#include "render/ZGlyphSet.h"
#include "render/ZGlyphTable.h"
#include "render/ZRenderer.h"

namespace
{
// Shared by all fonts. Texts are decoded when laid out, not when queued, so a switch also affects
// texts already waiting in a queue.
bool s_utf8 = true;
ZFont::GlyphSetNameHook s_nameHook = nullptr;

enum class CharKind
{
    End,
    NewLine,
    Inline,
    Skip,
    Glyph,
};

// Bytes that draw nothing: the C0 controls and DEL; in texts of one byte a
// character, also the five bytes Windows-1252 leaves undefined. In UTF-8
// texts those five are bytes like any other outside a sequence.
bool IsControlByte(u8 b)
{
    if (b < 0x20 || b == 0x7F)
        return true;
    return !s_utf8 && (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D);
}

bool EndsWord(u8 b)
{
    // NUL counts as a control byte, so a word also ends where the text does, even when no end
    // pointer is known.
    return IsControlByte(b) || b == 0x20;
}

// The character at p (never reading past end, when given, or a NUL): its
// kind, code and length in bytes (at least 1 unless the text ends). Each
// byte that is not part of a UTF-8 character makes a character of the code
// kNotUTF8, which no font has.
CharKind NextChar(const char* p, const char* end, u32* code, u32* length)
{
    *code = 0;
    *length = 1;
    if (end && p >= end)
    {
        *length = 0;
        return CharKind::End;
    }
    const u8 b = static_cast<u8>(*p);
    if (b == 0)
    {
        *length = 0;
        return CharKind::End;
    }
    // Must be tested before IsControlByte, which would class 0x0A as a byte to skip.
    if (b == 0x0A)
        return CharKind::NewLine;
    if (b == ZFont::kInlineCode)
    {
        if (end && end - p < static_cast<long>(ZFont::kInlineCodeBytes))
        {
            // A cut code: nothing readable follows.
            *length = 0;
            return CharKind::End;
        }
        *length = ZFont::kInlineCodeBytes;
        return CharKind::Inline;
    }
    if (IsControlByte(b))
        return CharKind::Skip;
    // In one-byte texts the byte itself is the glyph code, so 0xE9 looks up glyph 0xE9.
    if (!s_utf8 || b < 0x80)
    {
        *code = b;
        return CharKind::Glyph;
    }
    // Only well-formed, shortest-form sequences of a character up to
    // U+10FFFF that is no surrogate decode (the lead byte fixes the range of
    // the first continuation byte). Every other byte, also one of a sequence
    // broken off or cut by the end of the text, is one character of its own
    // that no font has.
    u32 n = 0;
    u32 value = 0;
    u8 low = 0x80;
    u8 high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only spell characters below 0x80, which one
    // byte already covers.
    if (b >= 0xC2 && b <= 0xDF)
    {
        n = 2;
        value = b & 0x1F;
    }
    else if (b >= 0xE0 && b <= 0xEF)
    {
        n = 3;
        value = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0;  // below: a character of fewer bytes
        else if (b == 0xED)
            high = 0x9F;  // above: the surrogates
    }
    else if (b >= 0xF0 && b <= 0xF4)
    {
        n = 4;
        value = b & 0x07;
        if (b == 0xF0)
            low = 0x90;  // below: a character of fewer bytes
        else if (b == 0xF4)
            high = 0x8F;  // above: beyond U+10FFFF
    }
    *code = ZFont::kNotUTF8;
    // The code is kNotUTF8 and the length 1 from here on, so each early return below yields one
    // unknown character and decoding resumes at the very next byte.
    if (n == 0)
        return CharKind::Glyph;
    for (u32 i = 1; i < n; ++i)
    {
        if (end && p + i >= end)
            return CharKind::Glyph;
        const u8 c = static_cast<u8>(p[i]);
        // A NUL lies below every permitted range, so a sequence cut off by the end of the text
        // stops here and nothing behind the NUL is read.
        if (c < low || c > high)
            return CharKind::Glyph;
        // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 0x29 gives 0xE9.
        value = (value << 6) | (c & 0x3F);
        // The narrowed range applies to the first continuation byte only.
        low = 0x80;
        high = 0xBF;
    }
    *length = n;
    *code = value;
    return CharKind::Glyph;
}

}  // namespace

// The state of one LayoutQueue run. Quads are numbered across the whole run, so a line that began
// in a batch already sent can still be counted correctly.
struct ZFont::Layout
{
    BatchSink sink = nullptr;
    void* user = nullptr;
    ZTextVertex vertices[kMaxQuads * 4];
    u32 quads = 0;          // quads in the current batch
    u64 emitted = 0;        // quads of earlier batches
    u64 lineFirst = 0;      // global index of the current line's first quad

    u64 Global() const { return emitted + quads; }
    void Flush()
    {
        // The sink has to finish with the vertices before it returns, because the next batch
        // overwrites them. Without a sink the quads are dropped but still counted.
        if (quads > 0 && sink)
            sink(user, vertices, quads);
        emitted += quads;
        quads = 0;
    }
};

void ZFont::SetUTF8(bool on)
{
    s_utf8 = on;
}

bool ZFont::IsUTF8()
{
    return s_utf8;
}

void ZFont::SetGlyphSetNameHook(GlyphSetNameHook hook)
{
    s_nameHook = hook;
}

ZFont::ZFont() : ZTextDrawable(kMaxQuads), ZTickable(kPhaseFrame)
{
    queue.SetNoShrink(true);
}

ZFont::~ZFont()
{
}


i32 ZFont::GetLineHeight() const
{
    i32 h;
    // The line height is the first four bytes of the raw metrics block; copying them avoids any
    // demand on the block's alignment.
    std::memcpy(&h, metrics, 4);
    return h;
}

const ZFontGlyph* ZFont::FindGlyph(u32 code) const
{
    // Without this test the cast would cut 0x10041 down to 0x41 and draw an "A".
    if (code > 0xFFFF)
        return nullptr;
    const auto* node = glyphs.FindNode(static_cast<u16>(code));
    return node ? &node->value : nullptr;
}

// Falls back to the "?" glyph and returns null if the font lacks that too; callers then draw
// nothing and do not move the pen.
const ZFontGlyph* ZFont::DrawnGlyph(u32 code) const
{
    if (const ZFontGlyph* g = FindGlyph(code))
        return g;
    const ZFontGlyph* mark = FindGlyph(kMark);
    // One flag per code, so a missing character is logged once and not in every frame.
    // SetGlyphTable clears the flags.
    u8& logged = missingLogged.FindOrInsert(code);
    if (!logged)
    {
        logged = 1;
        const char* shown = mark ? "it is drawn as \"?\"" : "the font has no \"?\" to draw in its place";
        if (code == kNotUTF8)
            ZLog::LogLine(ZTempString::Format("Font \"%s\": a text holds bytes that are not UTF-8; %s.",
                                              name.GetText(), shown));
        else
            ZLog::LogLine(ZTempString::Format("Font \"%s\" has no glyph for U+%04X; %s.", name.GetText(),
                                              static_cast<unsigned>(code), shown));
    }
    return mark;
}

bool ZFont::Load(const char* fileName)
{
    if (!fileName)
        return false;
    char* bytes = nullptr;
    i32 size = 0;
    ZStreamMgr::GetInstance()->ReadFile(fileName, &bytes, &size);
    if (!bytes || size < 0)
        return false;
    // The font copies what it needs out of the bytes, so they can be freed whether or not the
    // table was accepted.
    const bool ok = LoadFromMemory(reinterpret_cast<const u8*>(bytes), static_cast<u32>(size), fileName);
    std::free(bytes);
    return ok;
}

bool ZFont::LoadFromMemory(const u8* bytes, u32 size, const char* nameForLog)
{
    // Read into a local table first: a refused file leaves the font's glyphs, metrics and name as
    // they were.
    ZGlyphTable table;
    ZString error;
    if (!table.Read(bytes, size, &error))
    {
        ZLog::LogLine(ZTempString::Format("Glyph table \"%s\" refused: %s.", nameForLog ? nameForLog : "",
                                          error.GetText()));
        return false;
    }
    SetGlyphTable(table);
    name = ZString(nameForLog ? nameForLog : "");
    return true;
}

void ZFont::SetGlyphTable(const ZGlyphTable& table)
{
    std::memcpy(metrics, table.metrics, kMetricsBytes);
    // Nothing is removed beforehand, so codes that only an earlier table had stay in the font. The
    // cast serves the iteration; the records are only read.
    for (const ZGlyphTableRecord& r : const_cast<ZGlyphTable&>(table).glyphs)
    {
        ZFontGlyph g;
        g.u1 = r.u1;
        g.v1 = r.v1;
        g.u2 = r.u2;
        g.v2 = r.v2;
        g.width = static_cast<f32>(r.width);
        g.leftHang = static_cast<f32>(r.leftHang);
        g.rightHang = static_cast<f32>(r.rightHang);
        glyphs.Insert(r.code, g);
    }
    // A character missing before may have a glyph now.
    missingLogged.Clear();
}

// The caller's text need only live until this returns, since the record points at the copy. With
// reuse, the previous copy is taken when the address matches; contents and length are not
// compared, so the caller must not have changed the text in between.
void ZFont::QueueText(const char* text, i32 length, f32 x, f32 y, f32 scaleX, f32 scaleY, u32 topColor,
                      u32 bottomColor, bool useGradient, f32 widthLimit, f32 heightLimit, bool reuse)
{
    if (!text || length < 1)
        return;
    ZTextRecord record;
    if (reuse && text == lastText && lastText && lastLength <= bytesUsed)
    {
        // lastLength includes the NUL. After a text of 5 characters at the front, bytesUsed and
        // lastLength are both 6, so the record starts at offset 0 with length 5.
        record.text = buffer + bytesUsed - lastLength;
        record.length = lastLength - 1;
    }
    else
    {
        // Added in 64 bits so that a huge length cannot wrap round and pass. A text that does not
        // fit is dropped whole.
        if (static_cast<u64>(bytesUsed) + static_cast<u64>(length) + 1 > kBufferBytes)
        {
            ZPlatform::ShowMessageBox("Dev Error", "Font rendering exceeded maximum characters per frame.",
                                      ZMessageBoxIcon::Error);
            return;
        }
        char* copy = buffer + bytesUsed;
        std::memcpy(copy, text, static_cast<size_t>(length));
        copy[length] = 0;
        lastText = text;
        lastLength = static_cast<u32>(length) + 1;
        bytesUsed += static_cast<u32>(length) + 1;
        record.text = copy;
        record.length = static_cast<u32>(length);
    }
    record.x = x;
    record.y = y;
    record.scaleX = scaleX;
    record.scaleY = scaleY;
    record.widthLimit = widthLimit;
    record.heightLimit = heightLimit;
    record.topColor = topColor;
    record.bottomColor = useGradient ? bottomColor : topColor;
    queue.Add(record);
}

void ZFont::QueueTextWithShadow(const char* text, i32 length, f32 x, f32 y, f32 scaleX, f32 scaleY, u32 topColor,
                                u32 bottomColor, bool useGradient, f32 widthLimit, f32 heightLimit, f32 shadowX,
                                f32 shadowY)
{
    // Black with the text's own alpha: 0x80FF2010 gives 0x80000000, so the shadow fades with the
    // text.
    const u32 shadow = topColor & 0xFF000000u;
    // The shadow is queued first because records are laid out in order and the text must come over
    // it. This call also makes the copy that the second one reuses.
    QueueText(text, length, x + shadowX, y + shadowY, scaleX, scaleY, shadow, shadow, false, widthLimit,
              heightLimit, false);
    QueueText(text, length, x, y, scaleX, scaleY, topColor, bottomColor, useGradient, widthLimit, heightLimit,
              true);
}

// Width from p to the end of the word. Callers ask again at each character and so get the rest of
// the word; pen plus rest stays the same along a word, which is why a word that fitted at its
// start is not split later, rounding aside.
f32 ZFont::MeasureWord(const char* p, const char* end, f32 scaleX) const
{
    f32 width = 0.0f;
    while ((!end || p < end) && !EndsWord(static_cast<u8>(*p)))
    {
        u32 code;
        u32 n;
        const CharKind kind = NextChar(p, end, &code, &n);
        // A length of 0 would never move p, so the loop has to end here.
        if (kind == CharKind::End || n == 0)
            break;
        if (kind == CharKind::Glyph)
            if (const ZFontGlyph* g = DrawnGlyph(code))
                width += scaleX * (g->leftHang + g->width + g->rightHang);
        p += n;
    }
    return width;
}

ZGlyphSet* ZFont::FindInlineSet(const ZInlineGlyphCode& code)
{
    ZHashedString name = ZHashedString::FromValue(code.glyphSet);
    ZGlyphSetRegistry* registry = ZGlyphSetRegistry::GetInstance();
    // Unresolved names go through the hook first and the registry's aliases second; a resolved
    // code is used as it stands.
    if (!code.resolved)
    {
        if (s_nameHook)
            name = s_nameHook(name);
        name = registry->ResolveAlias(name);
    }
    // The font may name a variant for this glyph set. A name without an entry gets a default one
    // by this lookup.
    const ZHashedString variant = glyphSetAliases.FindOrInsert(name);
    return registry->Find(name, variant);
}

void ZFont::LayoutRecord(const ZTextRecord& r, Layout& layout)
{
    const f32 h = static_cast<f32>(GetLineHeight());
    const f32 advance = r.scaleY * h * lineSpacing;
    // One limit above zero turns wrapping on, and then both limits are applied, even one that is
    // zero.
    const bool wrapping = r.widthLimit > 0.0f || r.heightLimit > 0.0f;
    const char* p = r.text;
    const char* end = r.text + r.length;
    f32 penX = r.x;
    // Records count y downwards, the layout upwards, so from here on a lower line has a smaller y.
    f32 y = -r.y;
    layout.lineFirst = layout.Global();

    auto justifyLine = [&]() {
        if (!justify)
            return;
        const u64 total = layout.Global();
        // A line of fewer than two quads has no gap to widen, and n - 1 would be zero below.
        if (total <= layout.lineFirst + 1)
            return;
        // The space left over is shared out evenly between the glyphs: with 5 quads and 40 left,
        // they move by 0, 10, 20, 30 and 40. Lines ended by a newline or by the end of the text
        // are not justified.
        const f32 n = static_cast<f32>(total - layout.lineFirst);
        const f32 extra = r.widthLimit - (penX - r.x);
        // Quads of batches already sent can no longer be moved, so only those still in the buffer
        // are shifted.
        const u64 first = layout.lineFirst > layout.emitted ? layout.lineFirst : layout.emitted;
        for (u64 g = first; g < total; ++g)
        {
            const f32 shift = static_cast<f32>(g - layout.lineFirst) * extra / (n - 1.0f);
            ZTextVertex* v = layout.vertices + (g - layout.emitted) * 4;
            for (u32 i = 0; i < 4; ++i)
                v[i].x += shift;
        }
    };
    auto newLine = [&]() {
        penX = r.x;
        y -= advance;
        layout.lineFirst = layout.Global();
    };

    for (;;)
    {
        if (wrapping)
        {
            // Ends the text when the line's bottom would pass the limit. With y 10, limit 40 and
            // lines of 20, the bottoms lie at -30, -50 and -70; the third is below -50, so two
            // lines are drawn.
            if (y - r.scaleY * h < -(r.y + r.heightLimit))
            {
                justifyLine();
                return;
            }
            const u8 b = static_cast<u8>(p < end ? *p : 0);
            const f32 word = EndsWord(b) ? 0.0f : MeasureWord(p, end, r.scaleX);
            if (penX + word > r.x + r.widthLimit)
            {
                justifyLine();
                // A word that does not fit an empty line never will: the
                // pen would only move down until the height limit ends the
                // text, so end it now (the same picture, no long loop).
                if (penX == r.x || advance <= 0.0f)
                    return;
                // p stays where it is, so the same word is measured again at the start of the new
                // line.
                newLine();
                continue;
            }
        }
        u32 code;
        u32 n;
        const CharKind kind = NextChar(p, end, &code, &n);
        if (kind == CharKind::End)
            return;
        if (kind == CharKind::NewLine)
            newLine();
        else if (kind == CharKind::Inline)
        {
            ZInlineGlyphCode inlineCode;
            // The code follows its marker byte at any address, so it is copied out rather than
            // read in place. If its set is not found, nothing is drawn but the bytes are still
            // skipped.
            std::memcpy(&inlineCode, p + 1, sizeof(inlineCode));
            if (ZGlyphSet* set = FindInlineSet(inlineCode))
                set->QueueGlyph(ZHashedString::FromValue(inlineCode.cell), h, &penX, y, r.scaleX, r.scaleY,
                                r.topColor, r.bottomColor, r.widthLimit, r.heightLimit);
        }
        else if (kind == CharKind::Glyph)
        {
            if (const ZFontGlyph* g = DrawnGlyph(code))
            {
                // Checked before writing, as the array has room for kMaxQuads quads and no more.
                if (layout.quads == kMaxQuads)
                    layout.Flush();
                // The quad is shifted half a unit left and up. With the pen at 100, scale 2, left
                // hang 1 and width 8 it runs from 101.5 to 117.5; the shift does not enter the
                // pen's advance.
                const f32 left = penX + r.scaleX * g->leftHang - 0.5f;
                const f32 right = left + r.scaleX * g->width;
                const f32 top = y + 0.5f;
                const f32 bottom = y - r.scaleY * h + 0.5f;
                // The share of the line height left on each side of a centred glyph: height 32 and
                // width 16 give 0.25.
                const f32 a = h > 0.0f ? (h - g->width) / (2.0f * h) : 0.0f;
                ZTextGeometry::PutQuad(layout.vertices + layout.quads * 4, left, top, right, bottom, g->u1, g->v1,
                                       g->u2, g->v2, a, 0.0f, r.topColor, r.bottomColor);
                ++layout.quads;
                penX += r.scaleX * (g->leftHang + g->width + g->rightHang);
            }
        }
        p += n;
    }
}

void ZFont::LayoutQueue(BatchSink sink, void* user)
{
    // Allocated on the heap because it holds the vertices of a full batch.
    Layout* layout = new Layout();
    layout->sink = sink;
    layout->user = user;
    for (const ZTextRecord& record : queue)
        LayoutRecord(record, *layout);
    // Sends the last, partly filled batch. One batch may hold quads of several records.
    layout->Flush();
    delete layout;
    // The records stay queued and still point into the buffer, so they can be laid out again for
    // another view as long as no new text is queued first.
    bytesUsed = 0;
    // The next copy starts at the front again, so a reused text must not be
    // looked for behind it.
    lastText = nullptr;
    lastLength = 0;
}

namespace
{
struct DrawContext
{
    ZRenderer* renderer;
    ZFont* font;
};

void DrawBatch(void* user, const ZTextVertex* vertices, u32 quads)
{
    DrawContext* c = static_cast<DrawContext*>(user);
    ZTextGeometry::Draw(c->renderer, c->font->GetVertexData(), c->font->GetIndexBuffer(), vertices, quads);
}
}  // namespace

void ZFont::Render(ZRenderer* renderer, ZRenderObject* renderInstance)
{
    (void)renderInstance;
    // Can live on the stack, since LayoutQueue calls the sink only before it returns.
    DrawContext context{renderer, this};
    LayoutQueue(&DrawBatch, &context);
    // Every view draws the same texts, so the queue is emptied only after the last one.
    if (!renderer || renderer->IsLastView())
        queue.Reset();
}

void ZFont::PostTick()
{
    // Texts queued in a frame that was not rendered would otherwise pile up and appear later.
    queue.Reset();
    bytesUsed = 0;
    lastText = nullptr;
    lastLength = 0;
}

void ZFont::MeasureWhole(const ZString& text, f32* width, f32* height)
{
    ZArray<char> bytes;
    // MeasureText gets no end pointer, so the copy is padded with zeros: an inline code cut off at
    // the end of the text then reads padding and not memory behind the array.
    bytes.Resize(static_cast<u32>(text.Length()) + ZString::kInlineCodeSize + 1);
    for (u32 i = 0; i < bytes.Count(); ++i)
        bytes[i] = i < static_cast<u32>(text.Length()) ? text.GetText()[i] : '\0';
    MeasureText(bytes.Data(), 0x7FFFFFFF, width, height, 1.0f, 1.0f, 0.0f, 0.0f, false);
}

// Returns where measuring stopped: one past the NUL if the whole text was read, otherwise the
// first character not measured. The width is that of the widest line. maxChars counts characters,
// not bytes; newlines, inline codes and skipped control bytes count as one each.
const char* ZFont::MeasureText(const char* text, i32 maxChars, f32* outWidth, f32* outHeight, f32 scaleX,
                               f32 scaleY, f32 widthLimit, f32 heightLimit, bool insertLineBreaks)
{
    f32 dummyW = 0.0f, dummyH = 0.0f;
    f32& width = outWidth ? *outWidth : dummyW;
    f32& height = outHeight ? *outHeight : dummyH;
    const f32 h = static_cast<f32>(GetLineHeight());
    width = 0.0f;
    // An empty or null text still has the height of one line.
    height = scaleY * h;
    if (!text)
        return text;
    const f32 advance = scaleY * h * lineSpacing;
    const bool wrapping = widthLimit > 0.0f || heightLimit > 0.0f;
    // A caller's text has no known length: it ends at its NUL, and an
    // inline code's 12 bytes (which may hold zeros) are the caller's to
    // supply.
    const char* end = nullptr;
    const char* p = text;
    f32 lineWidth = 0.0f;
    i32 chars = 0;
    auto stopAtHeight = [&]() {
        // Takes back the line that went over the limit: with lines of 20 and a limit of 50 the
        // height grows 20, 40, 60 and is returned as 40.
        height -= advance;
        if (height < 0.0f)
            height = 0.0f;
    };
    while (chars < maxChars)
    {
        if (wrapping)
        {
            if (height > heightLimit)
            {
                stopAtHeight();
                return p;
            }
            const u8 b = static_cast<u8>(*p);
            const f32 word = EndsWord(b) ? 0.0f : MeasureWord(p, end, scaleX);
            if (lineWidth + word > widthLimit)
            {
                // Writes into the caller's text, which must be writable when breaks are asked for.
                // The byte before the word, usually its space, becomes the newline; at the very
                // start there is no such byte.
                if (insertLineBreaks && p != text)
                    const_cast<char*>(p)[-1] = '\n';
                if (lineWidth == 0.0f || advance <= 0.0f)
                {
                    // The word never fits: new lines follow until the
                    // height limit is passed.
                    if (advance > 0.0f && height <= heightLimit)
                    {
                        // Works out in one step what adding line after line would give: limit 100,
                        // height 20 and advance 20 make 5 steps to 120, and stopAtHeight returns
                        // 100.
                        const f32 steps = std::floor((heightLimit - height) / advance) + 1.0f;
                        height += steps * advance;
                    }
                    stopAtHeight();
                    return p;
                }
                // The character is looked at again on the new line and has not yet been counted
                // towards maxChars.
                lineWidth = 0.0f;
                height += advance;
                continue;
            }
        }
        u32 code;
        u32 n;
        const CharKind kind = NextChar(p, end, &code, &n);
        if (kind == CharKind::End)
            return p + 1;
        if (kind == CharKind::NewLine)
        {
            height += advance;
            lineWidth = 0.0f;
        }
        else if (kind == CharKind::Inline)
        {
            ZInlineGlyphCode inlineCode;
            std::memcpy(&inlineCode, p + 1, sizeof(inlineCode));
            if (ZGlyphSet* set = FindInlineSet(inlineCode))
                set->MeasureGlyph(ZHashedString::FromValue(inlineCode.cell), h, scaleX, &lineWidth);
        }
        else if (kind == CharKind::Glyph)
        {
            if (const ZFontGlyph* g = DrawnGlyph(code))
                lineWidth += scaleX * (g->leftHang + g->width + g->rightHang);
        }
        // Compared after each character, so a line's width is recorded before a wrap or newline
        // resets it. Trailing spaces are included.
        if (lineWidth > width)
            width = lineWidth;
        ++chars;
        p += n;
    }
    return p;
}
