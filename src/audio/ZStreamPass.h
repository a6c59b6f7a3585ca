// The region one update pass of a synthesizer writes into a streaming
// buffer of 16-bit samples, read from the buffer's cursors.
#pragma once

#include "core/ZTypes.h"

struct ZStreamPass
{
    u32 bytes = 0;   // the ring's size in bytes
    u32 play = 0;    // play cursor, sample aligned
    u32 write = 0;   // write cursor, sample aligned
    u32 written = 0; // write position of the last pass, sample aligned
    u32 count = 0;   // bytes to write from the write cursor

    // Fills the pass for a ring of the given samples: the bytes played since
    // the last pass, twice over, but never into the lead the device keeps
    // between its play and write cursors. False (nothing to do) for an
    // empty ring or when that is no more than updateFraction (clamped to
    // [0, 1]) of the ring.
    bool Plan(u32 samples, u32 playCursor, u32 writeCursor, u32 writePosition, f32 updateFraction);
};
