// The daily-challenge reply on arbitrary bytes: parsed as the game parses a
// reply and printed by the game's reply printer, whose console lines must
// stay within its bounds.
#include <cstdint>

#include "FuzzInput.h"
#include "core/ZXMLParser.h"
#include "game/app/OstrelGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 0x7FFFFFFF)
        return 0;
    static OstrelGame* game = [] {
        OstrelGame* made = OstrelGame::GetInstance();
        made->DoLogging = false;
        return made;
    }();
    ZXMLNode root;
    ZXMLParser::Parse(root, reinterpret_cast<const char*>(data), static_cast<i32>(size), true);
    game->Console.ClearLines();
    OstrelGame::PrintDailiesReply(root, game);
    for (i32 i = 0; i < ZConsole::kLineCount; ++i)
    {
        const ZString line = game->Console.GetLine(i);
        if (line.Length() > 255)
            __builtin_trap();
    }
    return 0;
}
