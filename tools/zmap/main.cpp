// zmap: turns swatch and map sources into the game's world files.
//
//   zmap swatch <swatch.xml> <types> <animations> <custom tiles>
//   zmap map <map.xml> <out.map>
//
// A swatch source names its sheet source, a map source its swatch sources,
// by paths relative to their own folder; the sheet must have exactly the
// type grid's cells. Forms and layouts: docs/formats.md.
#include <cstdio>
#include <cstring>

#include "core/ZTempString.h"
#include "zmap/ZMapSource.h"
#include "zmap/ZSwatchSource.h"
#include "zpack/ZToolFiles.h"
#include "zsheet/ZSheetSource.h"

namespace
{
// Exit code 2 tells a wrong command line apart from a failed conversion, which gives 1.
int Usage()
{
    std::fprintf(stderr, "usage:\n"
                         "  zmap swatch <swatch.xml> <types> <animations> <custom tiles>\n"
                         "  zmap map <map.xml> <out.map>\n");
    return 2;
}

int Fail(const std::string& what, const char* detail)
{
    std::fprintf(stderr, "zmap: %s: %s\n", what.c_str(), detail);
    return 1;
}

// Reads and converts a swatch source; with checkSheet, also its sheet.
bool LoadSwatch(const std::string& path, bool checkSheet, ZSwatchModel& swatch, ZString* error)
{
    // Error is written without a null check on the paths below, so the caller must pass a string.
    std::string text;
    if (!ZToolFiles::Read(path, text))
    {
        *error = "cannot read the file";
        return false;
    }
    if (!ZSwatchSource::Parse(text.data(), static_cast<u32>(text.size()), swatch, error))
        return false;
    // Maps stop here, so a map converts even if a swatch's sheet is absent or has the wrong size.
    if (!checkSheet)
        return true;
    // Parse accepts a swatch without a sheet; only this check needs one.
    if (swatch.sheet.empty())
    {
        *error = "<Swatch> names no Sheet";
        return false;
    }
    // Joined without a separator, so the folder text has to bring its own.
    const std::string sheetPath = ZToolFiles::FolderOf(path) + swatch.sheet;
    std::string sheetText;
    if (!ZToolFiles::Read(sheetPath, sheetText))
    {
        *error = ("cannot read the sheet " + sheetPath).c_str();
        return false;
    }
    ZSheetImage image;
    ZString why;
    // The converter's message is caught separately and prefixed with the sheet's path, so it is
    // not taken for one about the swatch source.
    if (!ZSheetSource::Convert(sheetText.data(), static_cast<u32>(sheetText.size()), image, &why))
    {
        *error = ("the sheet " + sheetPath + ": " + why.GetText()).c_str();
        return false;
    }
    return ZSwatchSource::CheckSheet(swatch, image.width, image.height, error);
}

// The source and its sheet are checked before the first write, so a bad source leaves the output
// files alone. A failed write stops the rest but does not undo files already written.
int Swatch(const std::string& in, const std::string& types, const std::string& animations,
           const std::string& custom)
{
    ZSwatchModel swatch;
    ZString error;
    if (!LoadSwatch(in, true, swatch, &error))
        return Fail(in, error.GetText());
    // Shared by the three writers, each of which clears it first; every file must be written
    // before the next writer runs.
    std::vector<u8> bytes;
    ZSwatchSource::WriteTypeGrid(swatch, bytes);
    if (!ZToolFiles::Write(types, bytes))
        return Fail(types, "cannot write");
    ZSwatchSource::WriteAnimations(swatch, bytes);
    if (!ZToolFiles::Write(animations, bytes))
        return Fail(animations, "cannot write");
    ZSwatchSource::WriteCustomTiles(swatch, bytes);
    if (!ZToolFiles::Write(custom, bytes))
        return Fail(custom, "cannot write");
    return 0;
}

int Map(const std::string& in, const std::string& out)
{
    std::string text;
    if (!ZToolFiles::Read(in, text))
        return Fail(in, "cannot read");
    const std::string folder = ZToolFiles::FolderOf(in);
    // Holds folder by reference, which works because the loader is used only within this function.
    const ZSwatchLoader loader = [&folder](const std::string& source, ZSwatchModel& swatch, ZString* error) {
        return LoadSwatch(folder + source, false, swatch, error);
    };
    ZMapModel map;
    ZString error;
    if (!ZMapSource::Parse(text.data(), static_cast<u32>(text.size()), loader, map, &error))
        return Fail(in, error.GetText());
    std::vector<u8> bytes;
    ZMapSource::Write(map, bytes);
    if (!ZToolFiles::Write(out, bytes))
        return Fail(out, "cannot write");
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // No command returns -1, so it still means at the end that none matched.
    int result = -1;
    // argc counts the program name too: the command and its four paths make 6.
    if (argc == 6 && std::strcmp(argv[1], "swatch") == 0)
        result = Swatch(argv[2], argv[3], argv[4], argv[5]);
    else if (argc == 4 && std::strcmp(argv[1], "map") == 0)
        result = Map(argv[2], argv[3]);
    // Runs after the commands have returned and their local strings are gone. Usage may follow
    // because it prints plain literals.
    ZTempString::DestroyPool();
    return result < 0 ? Usage() : result;
}
