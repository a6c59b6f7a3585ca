// The world's tile meshes over data from arbitrary bytes: a campaign's
// subpalette table (a .zdd image), a swatch's animations and a map file,
// each cut from the input by a 16-bit length before it (the map takes the
// rest). Every room's layers are gathered into animated tile meshes and
// built into layer meshes (without a device the buffers are refused, the
// walk still runs); every instance's frame at a range of times is one of
// its animation's cells, or cell (0, 0) without one, and every subpalette
// coordinate is finite.
#include <cmath>
#include <cstdint>

#include "FuzzInput.h"
#include "core/EZNode.h"
#include "game/display/SubpaletteTable.h"
#include "game/display/TileMesh.h"
#include "game/display/WorldQuad.h"
#include "game/world/RoomMap.h"
#include "platform/ZPlatform.h"

namespace
{
// The next piece of the input: a 16-bit little-endian length, then that
// many bytes (fewer at the end).
const uint8_t* Piece(const uint8_t*& data, size_t& size, size_t& length)
{
    length = 0;
    if (size < 2)
        return data;
    length = data[0] | (static_cast<size_t>(data[1]) << 8);
    data += 2;
    size -= 2;
    if (length > size)
        length = size;
    const uint8_t* piece = data;
    data += length;
    size -= length;
    return piece;
}

bool CellOf(const TileAnimation* animation, TileCell cell)
{
    if (!animation || animation->Frames.Count() == 0)
        return cell.Column == 0 && cell.Row == 0;
    for (const TileCell& frame : animation->Frames)
        if (frame == cell)
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 0xFFFFFFFFu)
        return 0;
    ZPlatform::SetMessageBoxesEnabled(false);

    size_t length = 0;
    const uint8_t* table = Piece(data, size, length);
    EZNode campaign;
    campaign.LoadFromMemory(table, length, "fuzz.zdd");
    SubpaletteTable& subpalettes = SubpaletteTable::Get();
    subpalettes.rcpWidth = 0.0f;
    subpalettes.rcpHeight = 0.0f;
    subpalettes.Load(campaign);
    if (!std::isfinite(subpalettes.rcpWidth) || !std::isfinite(subpalettes.rcpHeight))
        __builtin_trap();

    RoomMap map;
    TileSwatch swatch;
    swatch.TexelU = swatch.TexelV = 1.0f / 64.0f;
    const uint8_t* animations = Piece(data, size, length);
    TileSwatch::ReadAnimationBytes(animations, static_cast<u32>(length), "fuzz.ani", swatch);
    CustomTile custom;
    custom.States.Add(CustomTileState());
    swatch.CustomTiles.Add(custom);
    RoomMap::AppendSwatch(map.Swatches, swatch);
    map.ResetForLoad();
    map.ReadMapBytes(data, static_cast<u32>(size), "fuzz.map");

    i32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (const auto& column : map.Columns)
        for (const auto& room : column.value)
        {
            x0 = first || column.key < x0 ? column.key : x0;
            x1 = first || column.key + 1 > x1 ? column.key + 1 : x1;
            y0 = first || room.key < y0 ? room.key : y0;
            y1 = first || room.key + 1 > y1 ? room.key + 1 : y1;
            first = false;
        }
    for (i32 layer = -1; layer <= 3; ++layer)
    {
        WorldQuad quad{WorldQuad::Empty{}};
        TileMesh::Build(&quad, map, layer, x0, y0, x1, y1);
        TileMesh mesh;
        mesh.GatherLayerTiles(map, layer, x0, y0, x1, y1);
        u32 i = 0;
        for (const TileInstance& instance : mesh.GetInstances())
        {
            for (f64 t : {0.0, 0.3, 7.5, -2.0, 1e12})
                if (!CellOf(instance.animation, TileMesh::PickFrame(instance.animation, t,
                                                                    mesh.GetPhases()[i % TileMesh::kPhaseCount])))
                    __builtin_trap();
            const SubpaletteEntry e = TileMesh::SubpaletteCoordinate(map, instance.subpalette);
            if (!std::isfinite(e.u) || !std::isfinite(e.v))
                __builtin_trap();
            ++i;
        }
        mesh.DrawAt(nullptr, 1.0);
    }
    subpalettes.Clear();
    return 0;
}
