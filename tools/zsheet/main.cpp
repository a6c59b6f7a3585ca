// zsheet: turns readable sheet sources into 8-bit BMPs, and subpalette
// sources into the subpalette table's text and its colour bitmap.
//
//   zsheet <sheet.xml> <out.bmp>
//   zsheet subpalettes <subpal.xml> <out.zdd.xml> <out.bmp>
//
// The source forms are described in docs/formats.md.
#include <cstdio>
#include <cstring>

#include "core/ZTempString.h"
#include "zpack/ZToolFiles.h"
#include "zsheet/ZSheetSource.h"
#include "zsheet/ZSubpaletteSource.h"

namespace
{
// Returns the process exit status: 0 once the bitmap is written, 1 after a message naming the file
// that failed. The output is opened for writing only after reading and conversion succeed, so a
// bad source leaves an existing bitmap alone.
int ConvertSheet(const char* in, const char* out)
{
    std::string text;
    ZSheetImage image;
    ZString error;
    std::vector<u8> bytes;
    if (!ZToolFiles::Read(in, text))
    {
        std::fprintf(stderr, "zsheet: %s: cannot read\n", in);
        return 1;
    }
    if (!ZSheetSource::Convert(text.data(), static_cast<u32>(text.size()), image, &error))
    {
        std::fprintf(stderr, "zsheet: %s: %s\n", in, error.GetText());
        return 1;
    }
    ZSheetSource::WriteBMP(image, bytes);
    if (!ZToolFiles::Write(out, bytes))
    {
        std::fprintf(stderr, "zsheet: %s: cannot write\n", out);
        return 1;
    }
    return 0;
}

// Same steps and statuses as ConvertSheet, but one conversion fills both the table text and the
// image, so the two outputs come from the same source.
int ConvertSubpalettes(const char* in, const char* tableOut, const char* bitmapOut)
{
    std::string text;
    std::string table;
    ZSheetImage image;
    ZString error;
    std::vector<u8> bytes;
    if (!ZToolFiles::Read(in, text))
    {
        std::fprintf(stderr, "zsheet: %s: cannot read\n", in);
        return 1;
    }
    if (!ZSubpaletteSource::Convert(text.data(), static_cast<u32>(text.size()), table, image, &error))
    {
        std::fprintf(stderr, "zsheet: %s: %s\n", in, error.GetText());
        return 1;
    }
    ZSheetSource::WriteBMP(image, bytes);
    // Write takes bytes, so the text is copied into a vector. The table goes first: if it fails,
    // the bitmap is not attempted, while a later bitmap failure leaves the new table on disk.
    if (!ZToolFiles::Write(tableOut, std::vector<u8>(table.begin(), table.end())))
    {
        std::fprintf(stderr, "zsheet: %s: cannot write\n", tableOut);
        return 1;
    }
    if (!ZToolFiles::Write(bitmapOut, bytes))
    {
        std::fprintf(stderr, "zsheet: %s: cannot write\n", bitmapOut);
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Status 2 stays for a usage error, apart from the converters' 1. argc counts the program
    // name, so two paths give 3 and the keyword with three paths gives 5.
    int result = 2;
    if (argc == 3)
        result = ConvertSheet(argv[1], argv[2]);
    else if (argc == 5 && std::strcmp(argv[1], "subpalettes") == 0)
        result = ConvertSubpalettes(argv[2], argv[3], argv[4]);
    else
        std::fprintf(stderr, "usage: zsheet <sheet.xml> <out.bmp>\n"
                             "       zsheet subpalettes <subpal.xml> <out.zdd.xml> <out.bmp>\n");
    // Reached on every branch, usage errors included, and after the converters' local strings are
    // gone; an early return above would skip it.
    ZTempString::DestroyPool();
    return result;
}
