// Map and swatch files built byte by byte for the reader tests, and a
// fixture with a temporary content folder, a captured log and no modal
// boxes.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/ContentTestUtil.h"
#include "core/ZTempString.h"
#include "platform/ZPlatform.h"

namespace world_bytes
{
class Bytes
{
public:
    Bytes& U8(u32 v)
    {
        s.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    Bytes& I32(i32 v) { return U32(static_cast<u32>(v)); }
    Bytes& U32(u32 v)
    {
        for (int i = 0; i < 4; ++i)
            U8(v >> (8 * i));
        return *this;
    }
    Bytes& F32(f32 v)
    {
        u32 bits = 0;
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    Bytes& Text(const std::string& text)
    {
        I32(static_cast<i32>(text.size()));
        s += text;
        return *this;
    }
    Bytes& Zeros(size_t n)
    {
        s.append(n, '\0');
        return *this;
    }
    Bytes& Raw(const std::string& raw)
    {
        s += raw;
        return *this;
    }

    const std::string& Str() const { return s; }
    size_t Size() const { return s.size(); }
    const u8* Data() const { return reinterpret_cast<const u8*>(s.data()); }

private:
    std::string s;
};

struct Version
{
    u8 major = 4;
    u8 revision = 4;

    bool From(u8 a, u8 b) const { return major > a || (major == a && revision >= b); }
};

// The header up to and with the room count.
inline void Header(Bytes& b, Version v, i32 width, i32 height, i32 layers, i32 rooms)
{
    b.U8(v.major).U8(v.revision).I32(width).I32(height).I32(layers).Zeros(16).I32(rooms);
}

// A room's position and its entries, each holding one id.
inline void RoomHead(Bytes& b, Version v, i32 x, i32 y, const std::vector<u32>& ids)
{
    b.I32(x).I32(y).I32(static_cast<i32>(ids.size()));
    for (u32 id : ids)
    {
        b.Text("name").Text("def");
        if (v.From(3, 4))
            b.Text("third");
        b.U32(id).F32(1.5f).F32(-2.0f);
        if (v.From(3, 3))
            b.Zeros(8);
    }
}

struct TileRecord
{
    i32 column = 0;
    i32 row = 0;
    u8 source = 0;
    u8 swatch = 0;
    u8 subpalette = 0;
};

// width x height x layers tile records, x outermost, then y, then layer.
inline void Tiles(Bytes& b, Version v, i32 width, i32 height, i32 layers,
                  const std::function<TileRecord(i32 fx, i32 fy, i32 layer)>& tile)
{
    for (i32 fx = 0; fx < width; ++fx)
        for (i32 fy = 0; fy < height; ++fy)
            for (i32 layer = 0; layer < layers; ++layer)
            {
                const TileRecord t = tile(fx, fy, layer);
                b.U8(static_cast<u32>(t.column)).U8(static_cast<u32>(t.row)).U8(t.source);
                if (v.From(3, 2))
                    b.U8(t.swatch);
                if (v.From(4, 3))
                    b.U8(t.subpalette);
            }
}

inline TileRecord ZeroTile(i32, i32, i32)
{
    return TileRecord{};
}

// Four edges without flags.
inline void PlainEdges(Bytes& b)
{
    for (int i = 0; i < 4; ++i)
        b.U8(0).U8(0);
}

// One room of the standard size with zero tiles and plain edges.
inline void PlainRoom(Bytes& b, Version v, i32 x, i32 y, const std::vector<u32>& ids = {})
{
    RoomHead(b, v, x, y, ids);
    Tiles(b, v, 32, 26, 3, ZeroTile);
    PlainEdges(b);
}

struct AreaRecord
{
    i32 x = 0, y = 0, w = 1, h = 1;
    bool hasColour = false;
    u32 colour = 0;
    std::string text;
};

inline AreaRecord Area(i32 x, i32 y, i32 w, i32 h, bool hasColour = false, u32 colour = 0, const std::string& text = "")
{
    AreaRecord a;
    a.x = x;
    a.y = y;
    a.w = w;
    a.h = h;
    a.hasColour = hasColour;
    a.colour = colour;
    a.text = text;
    return a;
}

inline void Areas(Bytes& b, Version v, const std::vector<AreaRecord>& areas)
{
    b.I32(static_cast<i32>(areas.size()));
    for (const AreaRecord& a : areas)
    {
        b.I32(a.x).I32(a.y).I32(a.w).I32(a.h);
        if (v.From(3, 1))
            b.U8(a.hasColour ? 1 : 0).U32(a.colour).Text(a.text);
    }
}

inline void Remap(Bytes& b, const std::vector<std::pair<i32, i32>>& pairs)
{
    b.I32(static_cast<i32>(pairs.size()));
    for (const auto& p : pairs)
        b.I32(p.first).I32(p.second);
}

// A whole 4.4 file: the rooms given, then areas and remap.
inline std::string SmallMap(const std::vector<std::pair<i32, i32>>& rooms, const std::vector<AreaRecord>& areas = {},
                            const std::vector<std::pair<i32, i32>>& remap = {})
{
    Bytes b;
    const Version v;
    Header(b, v, 32, 26, 3, static_cast<i32>(rooms.size()));
    for (const auto& r : rooms)
        PlainRoom(b, v, r.first, r.second);
    Areas(b, v, areas);
    Remap(b, remap);
    return b.Str();
}
} // namespace world_bytes

// A content folder the stream manager searches, a log in it, and message
// boxes off (they go to the log).
class WorldFileTest : public content_test::ContentTest
{
protected:
    void SetUp() override
    {
        content_test::ContentTest::SetUp();
        ZPlatform::SetMessageBoxesEnabled(false);
        ZStreamMgr::GetInstance()->AddFolderSource((folder + "/").c_str());
    }

    void TearDown() override
    {
        ZTempString::FreeAll();
        content_test::ContentTest::TearDown();
    }

    // The number of log lines holding the text.
    int LogCount(const std::string& text) const
    {
        const std::string log = LogText();
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
};
