// zsheet: turns a readable sheet source into an 8-bit BMP.
//
//   zsheet <sheet.xml> <out.bmp>
//
// The source form is described in docs/formats.md.
#include <cstdio>

#include "core/ZTempString.h"
#include "zpack/ZToolFiles.h"
#include "zsheet/ZSheetSource.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: zsheet <sheet.xml> <out.bmp>\n");
        return 2;
    }
    int result = 0;
    std::string text;
    ZSheetImage image;
    ZString error;
    std::vector<u8> bytes;
    if (!ZToolFiles::Read(argv[1], text))
    {
        std::fprintf(stderr, "zsheet: %s: cannot read\n", argv[1]);
        result = 1;
    }
    else if (!ZSheetSource::Convert(text.data(), static_cast<u32>(text.size()), image, &error))
    {
        std::fprintf(stderr, "zsheet: %s: %s\n", argv[1], error.GetText());
        result = 1;
    }
    else
    {
        ZSheetSource::WriteBMP(image, bytes);
        if (!ZToolFiles::Write(argv[2], bytes))
        {
            std::fprintf(stderr, "zsheet: %s: cannot write\n", argv[2]);
            result = 1;
        }
    }
    ZTempString::DestroyPool();
    return result;
}
