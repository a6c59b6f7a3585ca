// Wave files from arbitrary bytes: the header reader and the sample reader
// (one-shot and looping) must refuse or play any input without reading
// outside it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "FuzzInput.h"
#include "audio/ZWaveSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> copy(data, data + size);
    FILE* file = fmemopen(copy.data(), copy.size(), "rb");
    if (!file)
        return 0;
    ZWaveSound sound;
    sound.entryOffset = 0;
    sound.entrySize = static_cast<u32>(size);
    if (sound.ReadLayout(file, "fuzz.wav"))
    {
        uint8_t block[777];
        for (int pass = 0; pass < 4; ++pass)
            if (sound.ReadData(block, sizeof(block), true, file))
                break;
        for (int pass = 0; pass < 4; ++pass)
            sound.ReadData(block, sizeof(block), false, file);
    }
    std::fclose(file);
    return 0;
}
