// The demo idle popup's countdown from a translated "Countdown" text of any
// bytes: the check decides whether the text is used as the format of the
// whole seconds, and whatever it decides, formatting must never read a
// missing argument, write through one or pass the 256-byte buffer. A text
// the check refuses shows the seconds alone.
//
// Input: the text (bytes up to the first zero, as a string file holds it).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "core/ZString.h"
#include "game/world/DemoIdleMenu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZFuzzInputScope scope;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ZString countdown(text.c_str());
    for (i32 seconds : {15, 0, -1, 2147483647})
    {
        const ZString shown = DemoIdleMenu::FormatCountdown(countdown, seconds);
        if (static_cast<u32>(shown.Length()) >= DemoIdleMenu::kCountdownBytes)
            std::abort();
        if (!DemoIdleMenu::IsCountdownFormatSafe(countdown.GetText()) &&
            std::string(shown.GetText()) != std::to_string(seconds))
            std::abort();
    }
    return 0;
}
