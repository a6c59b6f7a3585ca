// Little-endian writing into a byte vector, for the world file writers.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/ZTypes.h"

namespace ZBinaryOut
{
inline void PutU8(std::vector<u8>& out, u32 v)
{
    out.push_back(static_cast<u8>(v));
}

inline void PutU32(std::vector<u8>& out, u32 v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<u8>(v >> (8 * i)));
}

inline void PutI32(std::vector<u8>& out, i32 v)
{
    PutU32(out, static_cast<u32>(v));
}

inline void PutF32(std::vector<u8>& out, f32 v)
{
    u32 bits = 0;
    std::memcpy(&bits, &v, 4);
    PutU32(out, bits);
}

// An i32 byte count and the bytes, without terminator.
inline void PutText(std::vector<u8>& out, const std::string& text)
{
    PutI32(out, static_cast<i32>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}
} // namespace ZBinaryOut
