/*
 * Plans one pass as distances around a ring, taken modulo its size.
 */
#include "audio/ZStreamPass.h"

bool ZStreamPass::Plan(u32 samples, u32 playCursor, u32 writeCursor, u32 writePosition, f32 updateFraction)
{
    bytes = samples * 2;
    if (bytes == 0)
        return false;
    play = (playCursor % bytes) & ~1u;
    write = (writeCursor % bytes) & ~1u;
    written = (writePosition % bytes) & ~1u;
    // Adding bytes first keeps the unsigned subtraction from wrapping: in a 1000-byte ring,
    // written 900 and play 100 give 200.
    const u32 played = (play + bytes - written) % bytes;
    const u32 lead = (write + bytes - play) % bytes;
    count = 2 * played < bytes - lead ? 2 * played : bytes - lead;

    f32 threshold = updateFraction * static_cast<f32>(bytes);
    // The negated comparison also catches NaN, which the cast below could not convert.
    if (!(threshold >= 0.0f))
        threshold = 0.0f;
    if (threshold > static_cast<f32>(bytes))
        threshold = static_cast<f32>(bytes);
    return count > static_cast<u32>(threshold);
}
