// MultiSynth tunes (.zms) from arbitrary bytes: a tune is either refused or
// holds only events the player can apply, and playing it (with a reverb word
// taken from the input) never reads past its arrays.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "audio/ZMultiSynth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    ZMultiSynthTune tune;
    if (!ZMultiSynth::ReadTune(tune, data, static_cast<u32>(size), 100, 0x1, "fuzz.zms"))
    {
        if (tune.events.Count() != 0 || tune.loopEvent != -1)
            __builtin_trap();
        return 0;
    }
    for (const ZTuneEvent& event : tune.events)
    {
        if ((event.command & 0xBC) != 0x80)
            __builtin_trap();
    }
    for (u32 c = 0; c < 4; ++c)
    {
        if (tune.channelVolume[c] < 0 || tune.channelVolume[c] > 15)
            __builtin_trap();
    }
    if (tune.events.Count() > 0 && tune.loopEvent >= static_cast<i32>(tune.events.Count()))
        __builtin_trap();

    // A small ring keeps each run short; the streaming passes wrap it.
    ZMultiSynth synth(2048);
    u32 word = 0;
    if (size >= 4)
        std::memcpy(&word, data, 4);
    // Delays of at most 63 ms keep each run short.
    synth.SetReverbWord((word & 0x000FFFFF) | ((word >> 20) & 0x3F) << 20);
    synth.settings.exclusiveChannels = size & 1;
    synth.PlayTune(tune, ZHashedString(), 1, (size & 2) != 0);
    synth.PlayTune(tune, ZHashedString(), 110, false);
    i16 out[256];
    synth.Render(out, 256);
    u32 play = 0, writePosition = 0, start = 0, bytes = 0;
    for (u32 pass = 0; pass < 4; ++pass)
    {
        play = (play + 700) % 2048;
        if (synth.UpdatePass(play, (play + 88) % 2048, writePosition, &start, &bytes))
            writePosition = play;
    }
    return 0;
}
