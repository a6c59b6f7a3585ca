// What the machine reports about its devices, of any bytes: the kernel's
// list of sound cards, read to choose the sound drivers, and what a
// display's library wrote to standard error, whose first line reaches the
// player as the display's reason for refusing. The line is plain text of a
// bounded length, taken from the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "platform/ZSoundDevice.h"
#include "platform/ZStderrCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 1u << 20)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    ZSoundMachine::ListsASoundCard(text, static_cast<u32>(size));

    const std::string said(text, size);
    const std::string line = ZStderrCapture::FirstLine(said);
    if (line.size() > ZStderrCapture::kMaxLine)
        std::abort();
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            std::abort();
    if (!line.empty() && (line.front() == ' ' || line.back() == ' '))
        std::abort();
    return 0;
}
