// Writes the game's palette file from the NES palette generator.
//
//     znespal source.nespal.txt out.pal
//
// The source names the NTSC settings the palette is generated at, one
// "Name value" a line ('#' starts a comment): Tint (radians), IScalar and
// QScalar. A setting left out takes the game's default.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ZArray.h"
#include "game/display/ZNESPalette.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: znespal source.nespal.txt out.pal\n");
        return 2;
    }
    f32 tint = 5.1831856f;
    f32 iScalar = 1.75f;
    f32 qScalar = 1.0f;
    FILE* in = std::fopen(argv[1], "r");
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    char line[256];
    int number = 0;
    while (std::fgets(line, sizeof(line), in))
    {
        ++number;
        if (char* hash = std::strchr(line, '#'))
            *hash = 0;
        char name[64];
        char value[64];
        const int got = std::sscanf(line, "%63s %63s", name, value);
        if (got <= 0)
            continue;
        char* end = nullptr;
        const f32 v = got == 2 ? std::strtof(value, &end) : 0.0f;
        f32* target = std::strcmp(name, "Tint") == 0      ? &tint
                      : std::strcmp(name, "IScalar") == 0 ? &iScalar
                      : std::strcmp(name, "QScalar") == 0 ? &qScalar
                                                          : nullptr;
        if (!target || got != 2 || !end || *end)
        {
            std::fprintf(stderr, "%s:%d: expected Tint, IScalar or QScalar and a number\n", argv[1], number);
            std::fclose(in);
            return 1;
        }
        *target = v;
    }
    std::fclose(in);

    u32 table[ZNESPalette::kEntries];
    ZNESPalette::Generate(table, tint, iScalar, qScalar);
    ZArray<u8> bytes;
    ZNESPalette::WriteFile(table, bytes);
    const std::string temp = std::string(argv[2]) + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out || std::fwrite(bytes.Data(), 1, bytes.Count(), out) != bytes.Count() || std::fclose(out) != 0 ||
        std::rename(temp.c_str(), argv[2]) != 0)
    {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
