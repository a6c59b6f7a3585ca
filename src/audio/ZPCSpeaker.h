// The PC-speaker synthesizer: a monophonic square wave in the manner of a
// computer's one-bit speaker, with a short music notation.
//
// Melodies are parsed into note lists and played as tracks; tracks are drawn
// in ascending priority order and each overwrites the samples of those
// before it, so the highest-priority track is heard. A looping whole-note
// rest of priority 0 keeps writing silence where nothing else plays.
//
// ZPCSpeakerSynth holds no device: it renders into its own sample ring
// against the cursors of a streaming buffer (UpdatePass, used by
// ZPCSpeakerVoice on the music thread) or straight into a caller's buffer
// (Render). It takes no lock; the voice serializes every call.
#pragma once

#include "core/ZArray.h"
#include "core/ZTypes.h"

struct ZToneNote
{
    i32 note = -1;        // 0..107 (octave * 12 + semitone), -1 rest
    f32 duration = 0.0f;  // seconds
    f32 gate = 1.0f;      // fraction of the duration that sounds
};

struct ZToneSequence
{
    ZArray<ZToneNote> notes;
    bool loop = false;
    i32 priority = 0;
};

// One playing sequence.
struct ZToneTrack
{
    ZArray<ZToneNote> notes;
    bool loop = false;
    i32 priority = 0;
    f32 phase = 0.0f;  // radians
    i32 noteIndex = 0;
    f32 noteTime = 0.0f;
    i32 renderPosition = -1;   // byte offset in the ring; -1 before the first pass
    i32 holdOffPosition = -1;  // relative to the write position at the add; -1 none
    bool finished = false;
    // Bytes still to render silently-through (the hold-off turned into a
    // count at the track's first pass); 0 when writing.
    u32 holdOffBytes = 0;
};

class ZPCSpeakerSynth
{
public:
    static constexpr u32 kSampleRate = 44100;

    // A synthesizer over a ring of bufferBytes bytes (rounded down to whole
    // samples), playing the silent track.
    explicit ZPCSpeakerSynth(u32 bufferBytes);
    ~ZPCSpeakerSynth();
    ZPCSpeakerSynth(const ZPCSpeakerSynth&) = delete;
    ZPCSpeakerSynth& operator=(const ZPCSpeakerSynth&) = delete;

    // Empties the array, then appends one note per note or rest letter.
    // Numbers saturate instead of overflowing; a tempo or length of 0 leaves
    // the one in force; every note lasts at least one sample.
    static void ParseNotes(const char* text, ZArray<ZToneNote>& out);

    // Adds a track (an empty sequence adds nothing). writePosition is the
    // voice's write position; the new track holds off over what tracks of
    // higher priority have already written ahead of it.
    void AddSequence(const ZToneSequence& sequence, u32 writePosition);
    // Removes every track, then adds the silent track.
    void StopSequences();

    // One update pass against a streaming buffer of the ring's size (see
    // ZMultiSynth::UpdatePass): true with the region whose ring bytes the
    // caller copies into the buffer.
    bool UpdatePass(u32 playCursor, u32 writeCursor, u32 writePosition, u32* start, u32* bytes);

    // Renders the next count samples straight into out (finished tracks are
    // removed first; no hold-off).
    void Render(i16* out, u32 count);

    const i16* GetRing() const { return ring; }
    u32 GetBufferBytes() const { return samples * 2; }
    u32 GetTrackCount() const { return tracks.Count(); }
    const ZToneTrack& GetTrack(u32 index) const { return tracks[index]; }

    f32 streamUpdateFraction = 0.25f;

private:
    void RemoveFinished();
    // Renders count samples of the track into dst; false when it finished.
    bool RenderTrack(ZToneTrack& track, i16* dst, u32 count, u32* rendered);

    ZArray<ZToneTrack> tracks;
    f32 pitch[108];
    u32 samples;
    i16* ring;
};
