// A streaming buffer simulated in memory for the synthesizers: the play
// cursor advances by the bytes asked, the write cursor runs a fixed lead
// ahead, and every update pass's region is copied into the simulated
// buffer, from which the played samples are collected.
#pragma once

#include <cstring>
#include <vector>

#include "core/ZTypes.h"

template <class Synth>
struct SynthStreamHarness
{
    SynthStreamHarness(Synth& synthesizer, u32 writeLead)
        : synth(synthesizer), bytes(synthesizer.GetBufferBytes()), lead(writeLead), device(bytes / 2, 0)
    {
    }

    // One update pass at the current cursors; true when it wrote.
    bool Pass()
    {
        u32 start = 0, n = 0;
        if (!synth.UpdatePass(play, (play + lead) % bytes, writePosition, &start, &n))
            return false;
        const i16* ring = synth.GetRing();
        for (u32 k = 0; k < n; k += 2)
        {
            const u32 at = ((start + k) % bytes) / 2;
            device[at] = ring[at];
        }
        writePosition = play;
        return true;
    }

    // The device plays `step` bytes, then a pass runs.
    void Advance(u32 step)
    {
        for (u32 k = 0; k < step; k += 2)
            heard.push_back(device[((play + k) % bytes) / 2]);
        play = (play + step) % bytes;
        Pass();
    }

    Synth& synth;
    u32 bytes;
    u32 lead;
    u32 play = 0;
    u32 writePosition = 0;
    std::vector<i16> device;
    std::vector<i16> heard;
};
