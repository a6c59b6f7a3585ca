// zfontgen: the engine's font generator from the command line, for making
// content. Usage: zfontgen <font file> <point size> <output folder>
// Writes "<output folder>/Font Output/<name>/<name>.bmp|.txt|.uv" and prints
// the folder.
#include <cstdio>
#include <cstdlib>

#include "platform/ZPlatform.h"
#include "render/ZFontGenerator.h"

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: zfontgen <font file> <point size> <output folder>\n");
        return 2;
    }
    ZPlatform::SetMessageBoxesEnabled(false);
    ZString folder, name;
    if (!ZFontGenerator::Generate(argv[1], std::atoi(argv[2]), argv[3], &folder, &name))
    {
        std::fprintf(stderr, "zfontgen: nothing written\n");
        return 1;
    }
    std::printf("%s\n%s\n", folder.GetText(), name.GetText());
    return 0;
}
