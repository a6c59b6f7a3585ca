// Map sources from arbitrary text (the content tool's reader), over a
// swatch source of arbitrary text. Input: the map source, then a line "%%"
// and the swatch source that every <Swatch> of the map loads (without the
// line, a small swatch of two cells). A source it refuses gives
// "line N: ..."; a map it converts writes a file that the game's map
// reader reads whole, with every room of the source.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "game/world/RoomMap.h"
#include "platform/ZPlatform.h"
#include "zmap/ZMapSource.h"

namespace
{
const char kSwatch[] = "<Swatch>\n<Type Char=\".\" Name=\"None\"/>\n<Type Char=\"#\" Name=\"Solid\"/>\n"
                       "<Row Types=\".#\"/>\n</Swatch>\n";

bool FailedWithTheLine(const ZString& error)
{
    return error.GetText() && std::strncmp(error.GetText(), "line ", 5) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 1u << 18)
        return 0;
    ZPlatform::SetMessageBoxesEnabled(false);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\n%%\n");
    const std::string mapText = input.substr(0, split);
    const std::string swatchText = split == std::string::npos ? std::string(kSwatch) : input.substr(split + 4);

    const ZSwatchLoader loader = [&swatchText](const std::string&, ZSwatchModel& swatch, ZString* error) {
        const bool read = ZSwatchSource::Parse(swatchText.data(), static_cast<u32>(swatchText.size()), swatch, error);
        if (!read && !FailedWithTheLine(*error))
            __builtin_trap();
        return read;
    };
    ZMapModel model;
    ZString error;
    if (!ZMapSource::Parse(mapText.data(), static_cast<u32>(mapText.size()), loader, model, &error))
    {
        if (!FailedWithTheLine(error))
            __builtin_trap();
        return 0;
    }
    std::vector<u8> bytes;
    ZMapSource::Write(model, bytes);
    RoomMap map;
    map.ResetForLoad();
    if (!map.ReadMapBytes(bytes.data(), static_cast<u32>(bytes.size()), "fuzz.map"))
        __builtin_trap();
    for (const ZMapModel::Room& room : model.rooms)
        if (!map.HasRoom(room.x, room.y))
            __builtin_trap();
    if (map.Placements.Count() != model.areas.size())
        __builtin_trap();
    return 0;
}
