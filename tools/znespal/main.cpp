// Writes the game's palette file from the NES palette generator.
//
//     znespal source.nespal.txt out.pal
//
// The source names the NTSC settings the palette is generated at (see
// ZNESPalSource.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ZArray.h"
#include "game/display/ZNESPalette.h"
#include "znespal/ZNESPalSource.h"
#include "zpack/ZToolFiles.h"

// Turns one settings source into one palette file. The text is read and parsed into settings,
// those fill a table, and the table's bytes are written out. Each stage stops the run with a
// message on failure: exit code 2 for wrong usage, 1 for a file or source problem.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: znespal source.nespal.txt out.pal\n");
        return 2;
    }
    std::string text;
    if (!ZToolFiles::Read(argv[1], text))
    {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    ZNESPalSettings settings;
    ZString error;
    if (!ZNESPalSource::Parse(text.data(), static_cast<u32>(text.size()), settings, &error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.GetText());
        return 1;
    }

    u32 table[ZNESPalette::kEntries];
    ZNESPalette::Generate(table, settings.tint, settings.iScalar, settings.qScalar);
    ZArray<u8> bytes;
    ZNESPalette::WriteFile(table, bytes);
    const std::string temp = std::string(argv[2]) + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    // The tests run left to right, so the rename happens only after a full write and a good close.
    // Buffered bytes may fail as late as fclose.
    if (!out || std::fwrite(bytes.Data(), 1, bytes.Count(), out) != bytes.Count() || std::fclose(out) != 0 ||
        std::rename(temp.c_str(), argv[2]) != 0)
    {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
