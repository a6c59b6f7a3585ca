// The console's history file (ConsoleMemory.txt) of arbitrary bytes, read
// by the console's loader: every entry holds at most the typed line's 64
// characters and no line break, and the history saved and loaded again
// holds the same lines in the same order (white space round a line aside,
// which the file's reading trims).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "common/TestTempFolder.h"
#include "core/ZString.h"
#include "game/ZConsole.h"
#include "platform/ZPlatform.h"

namespace
{
std::string gFolder;

void SetUpOnce()
{
    if (!gFolder.empty())
        return;
    gFolder = MakeTestTempFolder("palovex-fuzz-history");
    if (gFolder.empty())
        std::abort();
    ZPlatform::SetMessageBoxesEnabled(false);
}

std::vector<std::string> Lines(const ZConsole& console)
{
    std::vector<std::string> lines;
    for (i32 i = 0; i < ZConsole::kHistoryCount; ++i)
    {
        const char* entry = console.GetHistoryEntry(i);
        const size_t length = std::strlen(entry);
        if (length > static_cast<size_t>(ZConsole::kMaxLineChars) || std::strchr(entry, '\n') ||
            std::strchr(entry, '\r'))
            __builtin_trap();
        // A line of white space only is saved empty and read as no line.
        const ZString line = ZString(entry).Trim();
        if (line.Length() > 0)
            lines.push_back(line.GetText());
    }
    return lines;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 1u << 16)
        return 0;
    SetUpOnce();
    const std::string path = gFolder + "/ConsoleMemory.txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    std::vector<std::string> first;
    {
        ZConsole console;
        console.LoadHistory(path.c_str());
        first = Lines(console);
        if (!console.SaveHistory((gFolder + "/Saved.txt").c_str()))
            return 0;
    }
    ZConsole again;
    again.LoadHistory((gFolder + "/Saved.txt").c_str());
    if (Lines(again) != first)
        __builtin_trap();
    return 0;
}
