// The binding capture's prompt from a translated "HowTo" text of any bytes:
// the check decides whether the text is used as a format of one text, and
// whatever it decides, building the prompt must never read a missing
// argument, write through one or ask for an outsized field. A text the
// check accepts formats to at most its own length plus the name and 999
// padding bytes per field.
//
// Input: the text (bytes up to the first zero, as a string file holds it).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "core/ZString.h"
#include "ui/ZEngineMenus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZFuzzInputScope scope;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ZString howTo(text.c_str());
    const ZString name("Jump");
    const bool safe = ZHowToFormatIsSafe(howTo.GetText());
    const ZString prompt = ZBindingsMenu::BuildPrompt(howTo, name);
    const size_t length = std::strlen(howTo.GetText());
    if (safe && static_cast<size_t>(prompt.Length()) > length + 4 + 999)
        std::abort();
    if (!safe && static_cast<size_t>(prompt.Length()) != length + 1 + 4 &&
        std::strstr(howTo.GetText(), "\\n") == nullptr)
        std::abort();
    return 0;
}
