// The web-reply parser on arbitrary text, both ways of treating top-level
// text, with the tree walked and copied afterwards.
#include <cstdint>

#include "FuzzInput.h"
#include "core/ZXMLParser.h"

namespace
{
u32 Walk(const ZXMLNode& node, u32 depth)
{
    if (depth > ZXMLParser::kMaxDepth + 1)
        __builtin_trap();
    u32 count = 1;
    for (const auto& child : node.GetChildren())
        count += Walk(child.value, depth + 1);
    return count;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 0x7FFFFFFF)
        return 0;
    for (bool stopAtText : {true, false})
    {
        ZXMLNode root;
        ZXMLParser::Parse(root, reinterpret_cast<const char*>(data), static_cast<i32>(size), stopAtText);
        const u32 count = Walk(root, 0);
        ZXMLNode copy(root);
        if (Walk(copy, 0) != count)
            __builtin_trap();
        root.GetChild("kestrin").GetChild("kest_action").GetAttribute("key");
    }
    return 0;
}
