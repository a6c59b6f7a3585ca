// Subpalette sources from arbitrary text: the table's text, when made,
// reads back as a data-node tree, and the bitmap writes out.
#include <cstdint>
#include <string>
#include <vector>

#include "core/EZNode.h"
#include "core/ZTempString.h"
#include "zpack/ZDataText.h"
#include "zsheet/ZSubpaletteSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string table;
    ZSheetImage image;
    ZString error;
    if (ZSubpaletteSource::Convert(reinterpret_cast<const char*>(data), static_cast<u32>(size), table, image, &error))
    {
        EZNode root;
        if (!ZDataText::ParseText(table.data(), static_cast<u32>(table.size()), root, &error))
            __builtin_trap();
        std::vector<u8> bytes;
        ZSheetSource::WriteBMP(image, bytes);
    }
    ZTempString::FreeAll();
    return 0;
}
