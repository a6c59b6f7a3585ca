// Printing a reply tree in the developer console.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ZXMLParser.h"
#include "game/ZConsole.h"

namespace
{
// One console line: 4 spaces per depth level, then the two texts.
void AddIndented(ZConsole& console, i32 depth, const char* a, const char* b = nullptr, const char* c = nullptr)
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
    line[indent + la + lb + lc] = 0;
    console.AddLine(line);
    std::free(line);
}
} // namespace

void ZXMLNode::PrintToConsole(ZConsole& console, const ZXMLNode& node, i32 depth)
{
    for (const auto& attribute : node.GetAttributes())
        AddIndented(console, depth, attribute.key.GetText(), ": ", attribute.value.GetText());
    if (!node.GetText().IsEmpty())
        AddIndented(console, depth, node.GetText().GetText());
    for (const auto& child : node.GetChildren())
    {
        AddIndented(console, depth, "[", child.key.GetText(), "]");
        PrintToConsole(console, child.value, depth + 1);
    }
}
