// PC-speaker notation of any text: every note is playable (rest or 0..107,
// a duration of at least one sample, a gate of 0..1), and rendering the
// melody always returns.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "audio/ZPCSpeaker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    ZToneSequence sequence;
    ZPCSpeakerSynth::ParseNotes(text.data(), sequence.notes);
    for (const ZToneNote& note : sequence.notes)
    {
        if (note.note < -1 || note.note > 107)
            __builtin_trap();
        if (!(note.duration >= 1.0f / 44100.0f) || !std::isfinite(note.duration))
            __builtin_trap();
        if (!(note.gate >= 0.0f && note.gate <= 1.0f))
            __builtin_trap();
    }

    ZPCSpeakerSynth synth(2048);
    sequence.loop = size & 1;
    sequence.priority = 10;
    synth.AddSequence(sequence, 0);
    i16 out[512];
    synth.Render(out, 512);
    u32 play = 0, writePosition = 0, start = 0, bytes = 0;
    for (u32 pass = 0; pass < 4; ++pass)
    {
        play = (play + 700) % 2048;
        if (synth.UpdatePass(play, (play + 88) % 2048, writePosition, &start, &bytes))
            writePosition = play;
        if (pass == 1)
            synth.AddSequence(sequence, writePosition);
    }
    return 0;
}
