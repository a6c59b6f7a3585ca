/*
 * Turns a text notation into square-wave samples for several prioritized tracks. ParseNotes makes
 * note lists, AddSequence turns a list into a track and sorts it in, and RenderTrack advances one
 * track sample by sample for both UpdatePass and Render. UpdatePass remembers a ring position for
 * each track, so tracks added at different times can continue separately towards the same region
 * end. A finished track stays in the list until the next pass removes it.
 */
#include "audio/ZPCSpeaker.h"

#include <climits>
#include <cmath>

#include "audio/ZStreamPass.h"

namespace
{
constexpr f32 kSampleStep = 1.0f / 44100.0f;
constexpr f32 kTwoPi = 6.28318530717958647692f;

// The sample of a square value: -32768 - trunc((v + 1) * 0.5 * -65535).
i16 SquareSample(f32 value)
{
    // For 0.25 this is 1.25 * 0.5 * -65535 = -40959.4, cut to -40959, and -32768 + 40959 gives
    // 8191.
    const f32 v = (value + 1.0f) * 0.5f * -65535.0f;
    i32 s = -32768 - static_cast<i32>(v);
    return static_cast<i16>(s < -32768 ? -32768 : (s > 32767 ? 32767 : s));
}

const i16 kHigh = SquareSample(0.25f);  // +8191
const i16 kLow = SquareSample(-0.25f);  // -8193

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the digits at text[i], advancing i; the value saturates at the
// largest i32.
i64 ReadNumber(const char* text, u32& i)
{
    i64 value = 0;
    for (; IsDigit(text[i]); ++i)
    {
        // Capping after each digit keeps the next multiplication by ten well inside i64.
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX)
            value = INT32_MAX;
    }
    return value;
}

f32 Clamp01(f32 v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// A note as the tracks can play it: rest or 0..107, a duration of at least
// one sample, a gate of 0..1.
ZToneNote Sanitized(ZToneNote note)
{
    // The note is used as an index into the 108 pitch entries, so a value above 107 would read
    // past them.
    if (note.note < 0)
        note.note = -1;
    else if (note.note > 107)
        note.note = 107;
    // The negated comparison catches NaN as well. RenderTrack subtracts durations in a loop, and a
    // looping track of zero-length notes would never leave it.
    if (!(note.duration >= kSampleStep))
        note.duration = kSampleStep;
    note.gate = note.gate == note.gate ? Clamp01(note.gate) : 1.0f;
    return note;
}
} // namespace

ZPCSpeakerSynth::ZPCSpeakerSynth(u32 bufferBytes) : samples(bufferBytes / 2)
{
    // Cycles per sample, with entry 57 at 440 Hz: A in octave 4 is 4 * 12 + 9 = 57. Twelve entries
    // further up the value doubles.
    for (u32 i = 0; i < 108; ++i)
        pitch[i] = static_cast<f32>(440.0 * std::pow(2.0, (static_cast<f64>(i) - 57.0) / 12.0) / 44100.0);
    ring = new i16[samples > 0 ? samples : 1]();
    StopSequences();
}

ZPCSpeakerSynth::~ZPCSpeakerSynth()
{
    delete[] ring;
}

void ZPCSpeakerSynth::ParseNotes(const char* text, ZArray<ZToneNote>& out)
{
    out.Clear();
    if (!text)
        return;
    // These settings stay in force until changed, so a length or tempo given before one note also
    // applies to those after it.
    i64 length = 4, octave = 4, shift = 0, tempo = 120, gatePercent = 100;
    static const i32 kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G

    u32 i = 0;
    while (text[i])
    {
        const char c = text[i];
        if (IsDigit(c))
        {
            const i64 value = ReadNumber(text, i);
            if (value > 0)
                length = value;
            continue;
        }
        if (c == '<' || c == '>')
        {
            // Bounded far beyond any octave so the sum cannot overflow.
            if (c == '<' && shift > -1000000)
                --shift;
            else if (c == '>' && shift < 1000000)
                ++shift;
            ++i;
            continue;
        }
        if (c == 'O' || c == 'T' || c == 'P')
        {
            ++i;
            if (!IsDigit(text[i]))
                continue;
            const i64 value = ReadNumber(text, i);
            if (c == 'O')
                octave = value;
            else if (c == 'T')
            {
                if (value > 0)
                    tempo = value;
            }
            else
                gatePercent = value;
            continue;
        }
        if ((c >= 'A' && c <= 'G') || c == 'R')
        {
            ++i;
            ZToneNote note;
            // A whole note is four beats, or 240 / tempo seconds: tempo 120 and length 4 give 240
            // / 120 / 4 = 0.5 seconds.
            note.duration = 240.0f / static_cast<f32>(tempo) / static_cast<f32>(length);
            if (c == 'R')
            {
                note.note = -1;
            }
            else
            {
                i64 semitone = kSemitones[c - 'A'];
                if (text[i] == '#')
                {
                    ++semitone;
                    ++i;
                }
                else if (text[i] == 'b')
                {
                    --semitone;
                    ++i;
                }
                // An octave written after a note also becomes the one in force for later notes.
                if (IsDigit(text[i]))
                    octave = ReadNumber(text, i);
                if (text[i] == '.')
                    note.duration *= 1.5f;
                // Clamped only after octave and shift are added, so Cb in octave 4 is -1 + 48 =
                // 47, the B below it.
                const i64 value = semitone + 12 * (octave + shift);
                note.note = static_cast<i32>(value < 0 ? 0 : (value > 107 ? 107 : value));
            }
            note.gate = Clamp01(static_cast<f32>(gatePercent) / 100.0f);
            if (!(note.duration >= kSampleStep))
                note.duration = kSampleStep;
            out.Add(note);
            continue;
        }
        ++i;  // whitespace and anything without a meaning
    }
}

void ZPCSpeakerSynth::AddSequence(const ZToneSequence& sequence, u32 writePosition)
{
    if (sequence.notes.Count() == 0)
        return;
    ZToneTrack track;
    for (const ZToneNote& note : sequence.notes)
        track.notes.Add(Sanitized(note));
    track.loop = sequence.loop;
    track.priority = sequence.priority;

    const u32 bytes = samples * 2;
    // Finds how far tracks of higher priority have rendered, unwrapped past writePosition: in a
    // ring of 1000 bytes with writePosition 800, a track at 100 counts as 1100. Without this the
    // new track could overwrite samples that those tracks will not draw again.
    i64 furthest = -1;
    for (const ZToneTrack& other : tracks)
    {
        if (other.priority <= track.priority || other.renderPosition < 0)
            continue;
        i64 position = other.renderPosition;
        if (position < static_cast<i64>(writePosition))
            position += bytes;
        if (position > furthest)
            furthest = position;
    }
    track.holdOffPosition = static_cast<i32>(furthest);
    tracks.Add(track);

    // Ascending priority; a new track goes after those of equal priority.
    for (u32 j = tracks.Count() - 1; j > 0 && tracks[j - 1].priority > tracks[j].priority; --j)
    {
        ZToneTrack swap = tracks[j];
        tracks[j] = tracks[j - 1];
        tracks[j - 1] = swap;
    }
}

void ZPCSpeakerSynth::StopSequences()
{
    tracks.Clear();
    ZToneSequence silent;
    ParseNotes("1R", silent.notes);
    silent.loop = true;
    silent.priority = 0;
    AddSequence(silent, 0);
}

void ZPCSpeakerSynth::RemoveFinished()
{
    // Backwards, so removing an entry does not shift one that is still to be checked.
    for (u32 i = tracks.Count(); i-- > 0;)
    {
        if (tracks[i].finished)
            tracks.RemoveAt(i);
    }
}

bool ZPCSpeakerSynth::RenderTrack(ZToneTrack& track, i16* dst, u32 count, u32* rendered)
{
    u32 k = 0;
    bool going = !track.finished;
    while (going && k < count)
    {
        const ZToneNote& note = track.notes[static_cast<u32>(track.noteIndex)];
        i16 sample = 0;
        if (note.note >= 0 && track.noteTime < note.gate * note.duration)
            sample = std::cos(track.phase) > 0.0f ? kHigh : kLow;
        // Phase and time still advance during the hold-off, so the track comes in where it would
        // have been, not at its beginning.
        if (track.holdOffBytes > 0)
            track.holdOffBytes -= 2;
        else
            dst[k] = sample;
        // Counted before the end check, so the sample that finishes the track is included in
        // rendered.
        ++k;

        if (note.note >= 0)
        {
            track.phase += static_cast<f32>(pitch[note.note] * kTwoPi);
            while (track.phase > kTwoPi)
                track.phase -= kTwoPi;
        }
        track.noteTime += kSampleStep;
        while (track.noteTime > track.notes[static_cast<u32>(track.noteIndex)].duration)
        {
            // Subtracting the duration instead of clearing noteTime carries the remainder into the
            // next note, so the timing does not drift.
            track.noteTime -= track.notes[static_cast<u32>(track.noteIndex)].duration;
            if (++track.noteIndex >= static_cast<i32>(track.notes.Count()))
            {
                if (track.loop)
                {
                    track.noteIndex = 0;
                }
                else
                {
                    // The index goes back to the last note so that it stays valid in a finished
                    // track.
                    track.noteIndex = static_cast<i32>(track.notes.Count()) - 1;
                    track.finished = true;
                    going = false;
                    break;
                }
            }
        }
    }
    *rendered = k;
    return going;
}

bool ZPCSpeakerSynth::UpdatePass(u32 playCursor, u32 writeCursor, u32 writePosition, u32* start, u32* bytesOut)
{
    ZStreamPass pass;
    if (!pass.Plan(samples, playCursor, writeCursor, writePosition, streamUpdateFraction))
        return false;
    const u32 bytes = pass.bytes;
    const u32 play = pass.play;
    const u32 write = pass.write;
    const u32 written = pass.written;
    const u32 n = pass.count;

    RemoveFinished();
    const u32 end = (write + n) % bytes;
    // Unwrapped in the same way as holdOffPosition. With 1000 bytes, written 800 and write 900, a
    // hold-off position of 1100 leaves 200 bytes to pass over.
    const i64 relativeStart = write >= written ? write : static_cast<i64>(write) + bytes;
    for (ZToneTrack& track : tracks)
    {
        if (track.renderPosition < 0)
        {
            track.renderPosition = static_cast<i32>(write);
            if (track.holdOffPosition >= 0 && track.holdOffPosition > relativeStart)
                track.holdOffBytes = static_cast<u32>(track.holdOffPosition - relativeStart);
        }
        u32 pos = static_cast<u32>(track.renderPosition);
        // Up to the play cursor or the end of the region, in runs that stop
        // at the end of the ring.
        while (pos != play && pos != end && !track.finished)
        {
            // Picks the nearest stop ahead. With 1000 bytes, pos 900, end 100 and play not in
            // between, the first run covers 900 to 1000 and the second 0 to 100.
            u32 stop = bytes;
            if (play > pos && play < stop)
                stop = play;
            if (end > pos && end < stop)
                stop = end;
            u32 rendered = 0;
            RenderTrack(track, ring + pos / 2, (stop - pos) / 2, &rendered);
            pos += rendered * 2;
            if (pos >= bytes)
                pos = 0;
        }
        track.renderPosition = static_cast<i32>(pos);
    }
    *start = write;
    *bytesOut = n;
    return true;
}

void ZPCSpeakerSynth::Render(i16* out, u32 count)
{
    RemoveFinished();
    for (u32 k = 0; k < count; ++k)
        out[k] = 0;
    for (ZToneTrack& track : tracks)
    {
        u32 rendered = 0;
        RenderTrack(track, out, count, &rendered);
    }
}
