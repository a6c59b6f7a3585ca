// Printing a reply tree in the developer console.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ZXMLParser.h"
#include "game/ZConsole.h"

namespace
{
// Bytes of the character that starts at p (an inline code or one UTF-8
// sequence), never past the end.
size_t CharBytes(const char* p, size_t remaining)
{
    const u8 lead = static_cast<u8>(*p);
    // One byte is the default for ASCII and for a stray continuation byte, so a caller with bytes
    // remaining always moves forward.
    size_t size = 1;
    if (lead == ZString::kInlineCodeByte)
        size = ZString::kInlineCodeSize;
    else if (lead >= 0xC0)
        while (size < remaining && (static_cast<u8>(p[size]) & 0xC0) == 0x80)
            ++size;
    return size < remaining ? size : remaining;
}

// One console line: 4 spaces per depth level, then the texts. With a limit
// the line, indent included, keeps the whole characters that fit in
// maxBytes.
void AddIndented(ZConsole& console, i32 depth, i32 maxBytes, const char* a, const char* b = nullptr,
                 const char* c = nullptr)
{
    const size_t indent = depth > 0 ? static_cast<size_t>(depth) * 4 : 0;
    const size_t la = std::strlen(a);
    const size_t lb = b ? std::strlen(b) : 0;
    const size_t lc = c ? std::strlen(c) : 0;
    char* line = static_cast<char*>(std::malloc(indent + la + lb + lc + 1));
    if (!line)
        return;
    std::memset(line, ' ', indent);
    std::memcpy(line + indent, a, la);
    if (b)
        std::memcpy(line + indent + la, b, lb);
    if (c)
        std::memcpy(line + indent + la + lb, c, lc);
    size_t length = indent + la + lb + lc;
    // A negative maxBytes means no limit.
    if (maxBytes >= 0 && length > static_cast<size_t>(maxBytes))
    {
        size_t kept = 0;
        while (kept < length)
        {
            const size_t size = CharBytes(line + kept, length - kept);
            // Stops before a character that would not fit whole. With maxBytes 6, four spaces and
            // "a" make 5 bytes; a following two-byte character would reach 7, so 5 are kept.
            if (kept + size > static_cast<size_t>(maxBytes))
                break;
            kept += size;
        }
        length = kept;
    }
    line[length] = 0;
    console.AddLine(line);
    std::free(line);
}

// Prints a node's attributes, then its text, then each child under a "[key]" line. Returns true
// when maxDepth held back children at this level or deeper; lines shortened by maxLineBytes are
// not reported.
bool Print(ZConsole& console, const ZXMLNode& node, i32 depth, i32 maxDepth, i32 maxLineBytes)
{
    for (const auto& attribute : node.GetAttributes())
        AddIndented(console, depth, maxLineBytes, attribute.key.GetText(), ": ", attribute.value.GetText());
    if (!node.GetText().IsEmpty())
        AddIndented(console, depth, maxLineBytes, node.GetText().GetText());
    // Tested before the depth limit, so a childless node at the limit does not count as cut.
    if (node.GetChildren().Count() == 0)
        return false;
    // The limit is compared with the depth passed in, not with the levels walked. Starting at 0
    // with maxDepth 2, nodes at depths 0 to 2 print their own lines, and the children of depth 2
    // are left out along with their "[key]" lines.
    if (maxDepth >= 0 && depth >= maxDepth)
        return true;
    bool cut = false;
    for (const auto& child : node.GetChildren())
    {
        AddIndented(console, depth, maxLineBytes, "[", child.key.GetText(), "]");
        // Print must stand left of the ||; the other way round, once cut is true the remaining
        // siblings' contents would be skipped.
        cut = Print(console, child.value, depth + 1, maxDepth, maxLineBytes) || cut;
    }
    return cut;
}
} // namespace

void ZXMLNode::PrintToConsole(ZConsole& console, const ZXMLNode& node, i32 depth)
{
    // With both limits off the result is always false, so it is dropped.
    Print(console, node, depth, -1, -1);
}

bool ZXMLNode::PrintToConsole(ZConsole& console, const ZXMLNode& node, i32 depth, i32 maxDepth, i32 maxLineBytes)
{
    return Print(console, node, depth, maxDepth, maxLineBytes);
}
