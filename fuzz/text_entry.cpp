// The text-entry buffer edited by any sequence of keyboard states and
// clipboard texts: whatever is typed, deleted, moved over or pasted, the
// cursor stays within the text, the text within the capacity, and the byte
// after the text is its terminator.
//
// Input: one byte of capacity (0 to 39), then steps. A step's first byte
// picks its kind by its low two bits:
//   0: a keyboard state: the next byte n (0 to 7), then n scan codes held
//      this frame (the previous frame's become the previous state), then a
//      byte whose low bit runs the repeat timer out;
//   1: a clipboard text: the next byte n, then n bytes;
//   2: SetText of the next byte n, then n bytes;
//   3: the cursor put at the next byte modulo (length + 1).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "game/ZClipboard.h"
#include "input/ZInputHandler.h"
#include "input/ZKeyCodes.h"
#include "ui/ZTextEntryBuffer.h"

namespace
{
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    std::string Bytes(size_t n)
    {
        const size_t take = n < size - at ? n : size - at;
        std::string out(reinterpret_cast<const char*>(data + at), take);
        at += take;
        return out;
    }
};

void Check(const ZTextEntryBuffer& buffer)
{
    if (buffer.cursor < 0 || buffer.cursor > buffer.length || buffer.length > buffer.capacity)
        std::abort();
    if (!buffer.text || buffer.text[buffer.length] != 0)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZFuzzInputScope scope;
    Reader in{data, size};
    ZInputHandler* input = ZInputHandler::GetInstance();
    // Every key types a character of its own (some none), in all four
    // columns.
    for (u32 key = 0; key < 256; ++key)
        for (u32 column = 0; column < 4; ++column)
            input->keyChars[key][column] = key % 7 == 0 ? 0 : static_cast<u8>(32 + (key + column * 5) % 95);
    input->current = ZDeviceState();
    input->previous = ZDeviceState();

    ZTextEntryBuffer buffer(in.Byte() % 40);
    buffer.Allocate();
    Check(buffer);
    int steps = 0;
    while (in.More() && ++steps < 512)
    {
        switch (in.Byte() & 3)
        {
        case 0:
        {
            input->previous = input->current;
            for (u8& k : input->current.keys)
                k = 0;
            const int n = in.Byte() % 8;
            for (int i = 0; i < n; ++i)
                input->current.keys[in.Byte()] = 0x80;
            if (in.Byte() & 1)
                input->current.repeatTimer = 0.0f;
            buffer.HandleKeys();
            break;
        }
        case 1: ZClipboard::SetText(nullptr, ZString(in.Bytes(in.Byte()).c_str())); break;
        case 2: buffer.SetText(ZString(in.Bytes(in.Byte()).c_str())); break;
        default: buffer.cursor = in.Byte() % (buffer.length + 1); break;
        }
        Check(buffer);
    }
    return 0;
}
