// The developer commands' unpacking of a typed text, from arbitrary bytes:
// it reads only the bytes the text unpacks to; and a value packed with a
// mask from the bytes comes back.
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "game/app/OstrelGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    const std::string text(reinterpret_cast<const char*>(data), size);
    UnpackMaskedValue(text.c_str());
    UnpackFirstField(text.c_str());
    ParseHexValue(text.c_str());
    if (size >= 8)
    {
        u32 value = 0, mask = 0;
        __builtin_memcpy(&value, data, 4);
        __builtin_memcpy(&mask, data + 4, 4);
        if (UnpackMaskedValue(PackMaskedValue(value, mask).GetText()) != value)
            __builtin_trap();
        if (UnpackFirstField(PackPlainValue(value).GetText()) != value)
            __builtin_trap();
    }
    return 0;
}
