// The element parser on arbitrary text, with the result turned into data
// nodes as map records are.
#include <cstdint>

#include "FuzzInput.h"
#include "core/EZNode.h"
#include "core/ZXMLElement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 0x7FFFFFFF)
        return 0;
    ZArray<ZXMLElement*> elements;
    ZXMLElement::ParseContent(elements, reinterpret_cast<const char*>(data), static_cast<i32>(size), nullptr);
    EZNode holder;
    holder.AddChildrenFromXML(elements);
    if (holder.GetChildren().Count() != elements.Count())
        __builtin_trap();
    ZXMLElement::DeleteAll(elements);
    return 0;
}
