/*
 * Plays four-channel tunes by synthesis: two pulse channels, a stepped triangle and a
 * shift-register noise. ReadTune turns bytes into checked events, PlayTune adds a running copy to
 * a list sorted by priority, and StepRun advances each copy sample by sample into mix records,
 * calling ApplyEvents when an event falls due. UpdatePass serves a ring buffer: it commits samples
 * that are final, renders ahead and converts the result, while Render fills a plain block. The
 * reverb lines therefore exist twice, one state for committed samples and one for those that may
 * still change.
 */
#include "audio/ZMultiSynth.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/ZStreamPass.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"

namespace
{
constexpr f32 kSampleStep = 1.0f / 44100.0f;
constexpr f32 kSlewLimit = 0.004535147f;  // 200 / 44100: 0 to 1 in 5 ms
constexpr f32 kSemitone = 1.0594631f;
constexpr f32 kGoldenRatio = 1.6180340051651f;
constexpr u32 kBlock = 256;  // samples mixed and passed through the reverb at once

// Little-endian fields from a byte range; a read past the end fails and
// leaves the value alone.
struct TuneReader
{
    const u8* data;
    u32 size;
    u32 pos = 0;

    // pos never passes size, since each read checks this first; the subtraction cannot wrap.
    u32 Remaining() const { return size - pos; }
    bool ReadU32(u32& out)
    {
        if (Remaining() < 4)
            return false;
        out = static_cast<u32>(data[pos]) | static_cast<u32>(data[pos + 1]) << 8 |
              static_cast<u32>(data[pos + 2]) << 16 | static_cast<u32>(data[pos + 3]) << 24;
        pos += 4;
        return true;
    }
    bool ReadU8(u8& out)
    {
        if (Remaining() < 1)
            return false;
        out = data[pos++];
        return true;
    }
};

// Leaves a valid tune that plays as silence: no events, full channel volumes, the half duty and no
// loop event. A failed load can thus still be handed to PlayTune.
void EmptyTune(ZMultiSynthTune& tune, i32 priority, u8 mask)
{
    tune.events.Clear();
    tune.priority = priority;
    tune.channelMask = mask;
    for (u32 c = 0; c < 4; ++c)
    {
        tune.channelVolume[c] = 15;
        tune.channelDuty[c] = 2;
    }
    tune.loopEvent = -1;
}

// Always answers false, so that ReadTune can log, empty the tune and fail in one return statement.
// Events read before the damage was found are dropped with the rest.
bool Refuse(ZMultiSynthTune& tune, i32 priority, u8 mask, const char* name, const char* why)
{
    char line[512];
    std::snprintf(line, sizeof(line), "ZMultiSynth: refused damaged tune %s: %s", name ? name : "(memory)", why);
    ZLog::LogLine(line);
    EmptyTune(tune, priority, mask);
    return false;
}

// Removes every element for which the predicate holds, keeping the order of
// the others.
template <class T, class Pred>
void RemoveWhere(ZArray<T>& array, Pred pred)
{
    // Runs from the back, so a removal shifts only elements that have already been tested.
    for (u32 i = array.Count(); i-- > 0;)
    {
        if (pred(array[i]))
            array.RemoveAt(i);
    }
}
} // namespace

bool ZVersion::IsAtLeast1_1(i32 major, i32 revision)
{
    // 1.0 fails, 1.1 passes, and 2.0 passes although its revision is below 1.
    return major > 1 || (major == 1 && revision >= 1);
}

// The trailing parentheses zero both buffers, so a new line echoes silence until its first samples
// have come round.
ZReverbLine::ZReverbLine(u32 lineLength, f32 lineDry, f32 lineWet, f32 lineAttenuation)
    : length(lineLength), committed(new f32[lineLength]()), preview(new f32[lineLength]()), dry(lineDry),
      wet(lineWet), attenuation(lineAttenuation)
{
}

ZReverbLine::~ZReverbLine()
{
    delete[] committed;
    delete[] preview;
}

ZMultiSynth::ZMultiSynth(u32 bufferBytes) : samples(bufferBytes / 2)
{
    // Phase steps in cycles per sample for each key: key 69 is 440 Hz, so 440 / 44100 = 0.00998.
    // The table goes beyond key 127 because pitched noise reads it 60 keys higher, up to index
    // 187.
    for (u32 i = 0; i < 216; ++i)
        pitch[i] = static_cast<f32>(440.0 * std::pow(2.0, (static_cast<f64>(i) - 69.0) / 12.0) / 44100.0);
    // Index 0 is key 35 and index 46 is key 81, the range ApplyEvents tests before it reads these
    // tables. The rate is how many times a second the noise register shifts: low for keys 35 and
    // 36, higher for 38 and 40, highest for the others.
    for (u32 i = 0; i < 47; ++i)
    {
        const u32 key = i + 35;
        if (key == 35 || key == 36)
        {
            drumRate[i] = 1760.0f;
            drumLevel[i] = 0.5f;
        }
        else if (key == 38 || key == 40)
        {
            drumRate[i] = 10560.0f;
            drumLevel[i] = 0.8f;
        }
        else
        {
            drumRate[i] = 28160.0f;
            drumLevel[i] = 1.0f;
        }
    }
    records = new ZMixRecord[samples > 0 ? samples : 1]();
    ring = new i16[samples > 0 ? samples : 1]();
    // An unnamed tune without events joins the list, as it does again after StopAllTunes.
    PlayTune(ZMultiSynthTune(), EmptyName(), 0, false);
}

ZMultiSynth::~ZMultiSynth()
{
    ClearReverb();
    delete[] records;
    delete[] ring;
}

ZMultiSynthTune& ZMultiSynth::LoadTune(ZMultiSynthTune& tune, const char* fileName, i32 priority, u8 defaultMask)
{
    char* buffer = nullptr;
    // Stays -1 when nothing is read, so the test below also catches a null file name.
    i32 size = -1;
    if (fileName)
        ZStreamMgr::GetInstance()->ReadFile(fileName, &buffer, &size);
    if (!buffer || size < 0)
    {
        std::free(buffer);
        char line[512];
        std::snprintf(line, sizeof(line), "ZMultiSynth: cannot read tune %s", fileName ? fileName : "(null)");
        ZLog::LogLine(line);
        EmptyTune(tune, priority, defaultMask);
        return tune;
    }
    // The result is not needed: on damage ReadTune has logged the reason and left the empty tune.
    // The tune keeps nothing of the buffer, which is freed next.
    ReadTune(tune, reinterpret_cast<const u8*>(buffer), static_cast<u32>(size), priority, defaultMask, fileName);
    std::free(buffer);
    return tune;
}

bool ZMultiSynth::ReadTune(ZMultiSynthTune& tune, const u8* data, u32 size, i32 priority, u8 defaultMask,
                           const char* name)
{
    TuneReader in{data, data ? size : 0};
    u32 first = 0, major = 0, revision = 0;
    if (!in.ReadU32(first) || !in.ReadU32(major) || !in.ReadU32(revision))
        return Refuse(tune, priority, defaultMask, name, "the header is cut short");
    // From 1.1 on, each channel carries an enabled byte and a loop event follows the event list.
    // Older data has neither and takes the caller's mask.
    const bool flags = ZVersion::IsAtLeast1_1(static_cast<i32>(major), static_cast<i32>(revision));

    i32 volume[4], duty[4];
    u8 mask = 0;
    for (u32 c = 0; c < 4; ++c)
    {
        u32 v = 0, d = 0;
        if (!in.ReadU32(v) || !in.ReadU32(d))
            return Refuse(tune, priority, defaultMask, name, "the channels are cut short");
        if (v > 15)
            return Refuse(tune, priority, defaultMask, name, "a channel volume is above 15");
        volume[c] = static_cast<i32>(v);
        duty[c] = static_cast<i32>(d);
        if (flags)
        {
            u8 enabled = 0;
            if (!in.ReadU8(enabled))
                return Refuse(tune, priority, defaultMask, name, "the channels are cut short");
            if (enabled > 1)
                return Refuse(tune, priority, defaultMask, name, "a channel flag is not 0 or 1");
            // Channel c sets bit c: enabled bytes 1, 0, 1, 1 give 0x0D.
            mask = static_cast<u8>(mask | enabled << c);
        }
    }

    u32 countWord = 0;
    if (!in.ReadU32(countWord))
        return Refuse(tune, priority, defaultMask, name, "the event count is missing");
    const i32 signedCount = static_cast<i32>(countWord);
    // A negative count is read as no events.
    const u32 count = signedCount > 0 ? static_cast<u32>(signedCount) : 0;
    // Dividing the remaining bytes avoids the overflow that multiplying a huge count could cause.
    // It also means that the reads in the loop below cannot run out, so their results are not
    // tested, and that Reserve is bounded by the file's size.
    if (count > in.Remaining() / sizeof(ZTuneEvent))
        return Refuse(tune, priority, defaultMask, name, "the event count runs past the end of the file");

    tune.events.Clear();
    tune.events.Reserve(count);
    for (u32 i = 0; i < count; ++i)
    {
        ZTuneEvent event;
        u32 timeBits = 0;
        in.ReadU32(timeBits);
        std::memcpy(&event.time, &timeBits, sizeof(f32));
        in.ReadU8(event.command);
        in.ReadU8(event.note);
        in.ReadU8(event.velocity);
        in.ReadU8(event.bend);
        in.ReadU8(event.endMarker);
        for (u8& b : event.unused)
            in.ReadU8(b);
        // Two commands are rewritten to channel 3: 0x88 becomes 0xC3, whose 0x40 bit asks for
        // pitched noise, and 0x89 becomes 0x83, a drum key.
        if (event.command == 0x88)
            event.command = 0xC3;
        else if (event.command == 0x89)
            event.command = 0x83;
        // The mask leaves bit 6 and the two lowest bits free, so exactly 0x80 to 0x83 and 0xC0 to
        // 0xC3 pass. This must come after the rewriting above, as 0x88 and 0x89 would fail it.
        if ((event.command & 0xBC) != 0x80)
            return Refuse(tune, priority, defaultMask, name, "an event's command names no channel");
        tune.events.Add(event);
    }

    i32 loop = -1;
    if (flags)
    {
        u32 loopWord = 0;
        if (!in.ReadU32(loopWord))
            return Refuse(tune, priority, defaultMask, name, "the loop event is missing");
        loop = static_cast<i32>(loopWord);
        // A negative value is allowed and means no loop event: ApplyEvents then loops to the start
        // of the tune.
        if (count > 0 && loop >= static_cast<i32>(count))
            return Refuse(tune, priority, defaultMask, name, "the loop event is past the last event");
    }

    tune.priority = priority;
    tune.channelMask = flags ? mask : defaultMask;
    for (u32 c = 0; c < 4; ++c)
    {
        tune.channelVolume[c] = volume[c];
        tune.channelDuty[c] = duty[c];
    }
    tune.loopEvent = loop;
    return true;
}

// Only a strictly higher priority moves back, so tunes of equal priority stay in the order they
// were started. MuteMaskFor relies on this: the later of two equals is the one that mutes.
void ZMultiSynth::SortInstances()
{
    // Insertion sort by ascending priority (few tunes play at once).
    for (u32 i = 1; i < instances.Count(); ++i)
    {
        for (u32 j = i; j > 0 && instances[j - 1].tune.priority > instances[j].tune.priority; --j)
        {
            ZTuneInstance swap = instances[j];
            instances[j] = instances[j - 1];
            instances[j - 1] = swap;
        }
    }
}

void ZMultiSynth::PlayTune(const ZMultiSynthTune& tune, ZHashedString name, u32 volumeClass, bool exclusive)
{
    // A named tune that is still in the list goes on undisturbed; it is not restarted. Unnamed
    // tunes can overlap freely.
    if (!IsEmptyName(name) && IsTunePlaying(name))
        return;
    ZTuneInstance instance;
    instance.tune = tune;
    instance.name = name;
    instance.volumeClass = volumeClass;
    instance.exclusive = exclusive;
    instances.Add(instance);
    SortInstances();
}

ZHashedString ZMultiSynth::EmptyName()
{
    static const ZHashedString empty("");
    return empty;
}

bool ZMultiSynth::IsEmptyName(ZHashedString name)
{
    return name.IsNull() || name == EmptyName();
}

// Drops the tune at once, but what it has already added to the mix records stays there and is
// still converted by the next UpdatePass.
void ZMultiSynth::StopTune(ZHashedString name)
{
    RemoveWhere(instances, [name](const ZTuneInstance& instance) { return instance.name == name; });
}

bool ZMultiSynth::IsTunePlaying(ZHashedString name) const
{
    // A tune that has reached its end still counts as playing until the next UpdatePass or Render
    // removes it.
    for (const ZTuneInstance& instance : instances)
    {
        if (instance.name == name)
            return true;
    }
    return false;
}

void ZMultiSynth::StopAllTunes()
{
    instances.Clear();
    PlayTune(ZMultiSynthTune(), EmptyName(), 0, false);
}

void ZMultiSynth::GetPlayingTunes(ZArray<ZTuneInstance>& out) const
{
    out.Clear();
    for (const ZTuneInstance& instance : instances)
        out.Add(instance);
}

void ZMultiSynth::ClearReverb()
{
    for (ZReverbLine* line : reverbLines)
        delete line;
    reverbLines.Clear();
}

void ZMultiSynth::SetReverbWord(u32 word)
{
    // A word with either of its top two bits set is refused and the present reverb stays as it is.
    if (word >> 30)
        return;
    // Fields from the top: 10 bits high delay, 8 bits low delay, then 4 bits each for dry, wet and
    // attenuation. 0x0640AF82 gives 100 ms, 10 ms, dry 15/15, wet 8/15 and attenuation 2.
    const u32 high = (word >> 20) & 0x3FF;
    const u32 low = (word >> 12) & 0xFF;
    const f32 dry = static_cast<f32>((word >> 8) & 0xF) / 15.0f;
    const f32 wet = static_cast<f32>((word >> 4) & 0xF) / 15.0f;
    const f32 attenuation = static_cast<f32>(word & 0xF);
    SetReverb(high, low, dry, wet, attenuation);
}

void ZMultiSynth::SetReverb(u32 highDelayMs, u32 lowDelayMs, f32 dry, f32 wet, f32 attenuation)
{
    // The old lines go before the arguments are checked, so unusable values, such as a high delay
    // of 0, switch the reverb off. The negated test on wet also catches NaN.
    ClearReverb();
    if (highDelayMs == 0 || lowDelayMs > highDelayMs || !(wet > 0.0f))
        return;
    // A low delay of 0 would never end the chain; the shortest line is one
    // sample.
    const f32 low = lowDelayMs > 0 ? static_cast<f32>(lowDelayMs) : 1000.0f / 44100.0f;
    f32 d = static_cast<f32>(highDelayMs);
    // Each delay is the one before divided by the golden ratio, down to the low delay. For 100 and
    // 30 ms the lines are 100, 61.8 and 38.2 ms, or 4410, 2725 and 1684 samples; the next, 23.6
    // ms, is too short.
    do
    {
        const u32 length = static_cast<u32>(d / 1000.0f * 44100.0f);
        if (length < 1)
            break;
        reverbLines.Add(new ZReverbLine(length, dry, wet, attenuation));
        d = d / kGoldenRatio;
    } while (d >= low);
}

void ZMultiSynth::PassReverb(f32* x, u32 count, bool preview)
{
    // Line after line over the whole block: each line sees its inputs in
    // sample order, so the result is that of passing every sample through
    // the chain in turn.
    for (ZReverbLine* line : reverbLines)
    {
        f32* buffer = preview ? line->preview : line->committed;
        u32 index = preview ? line->previewIndex : line->committedIndex;
        const u32 length = line->length;
        const f32 dry = line->dry;
        const f32 wet = line->wet;
        const f32 attenuation = line->attenuation;
        for (u32 k = 0; k < count; ++k)
        {
            const f32 in = x[k];
            // buffer[index] still holds what this line put out `length` samples ago, so the echo
            // feeds back on itself.
            const f32 y = buffer[index];
            // The echo is weakened the more it differs from the input. With dry 1, wet 0.5,
            // attenuation 2, an input of 0 and an echo of 0.5, the result is 0.25 / 2 = 0.125. The
            // clamp below keeps the feedback from growing without bound.
            f32 out = dry * in + wet * y / (1.0f + attenuation * std::fabs(y - in));
            out = out < -ZReverbLine::kLimit ? -ZReverbLine::kLimit
                                             : (out > ZReverbLine::kLimit ? ZReverbLine::kLimit : out);
            buffer[index] = out;
            x[k] = out;
            if (++index == length)
                index = 0;
        }
        (preview ? line->previewIndex : line->committedIndex) = index;
    }
}

i16 ZMultiSynth::ToSample(f32 r)
{
    // Maps -1 to -32768 and 1 to 32767. For 0.5 the product is -49151.25, cut to -49151, and
    // -32768 + 49151 = 16383.
    f32 v = (r + 1.0f) * 0.5f * -65535.0f;
    // Out of range (and NaN) before the conversion, which must not overflow.
    if (!(v >= -70000.0f))
        v = -70000.0f;
    if (v > 70000.0f)
        v = 70000.0f;
    i32 s = -32768 - static_cast<i32>(v);
    if (s < -32768)
        s = -32768;
    if (s > 32767)
        s = 32767;
    return static_cast<i16>(s);
}

void ZMultiSynth::ApplyEvents(ZTuneInstance& instance)
{
    ZMultiSynthTune& tune = instance.tune;
    const i32 count = static_cast<i32>(tune.events.Count());
    // Applies every event that is due, not just one, since several can share a time.
    while (instance.nextEvent < count && tune.events[instance.nextEvent].time <= instance.time)
    {
        const ZTuneEvent& event = tune.events[instance.nextEvent];
        i32 channel = static_cast<i32>(event.command) - 0x80;
        bool pitchedNoise = false;
        if (channel & 0x40)
        {
            pitchedNoise = true;
            channel &= ~0x40;
        }
        if (channel < 0 || channel > 3)
        {
            // Names no channel: ignored whole.
            ++instance.nextEvent;
            continue;
        }
        // The top bit of a field says that the field is in use. The low seven bits count from 64
        // in 1/32 semitones: 0xE0 holds 96, so (96 - 64) / 32 = 1 semitone and a factor of 1.0595.
        // The bend holds until the channel's next bend event.
        if (event.bend & 0x80)
        {
            instance.bend[channel] = static_cast<f32>(static_cast<i32>(event.bend & 0x7F) - 64) / 32.0f;
            instance.bendFactor[channel] = std::pow(kSemitone, instance.bend[channel]);
        }
        // Only the target amplitude is set here; StepRun slides towards it. A velocity of 0
        // therefore works as a note off, with the pitch running on while the sound fades.
        if ((event.note & 0x80) && (event.velocity & 0x80))
        {
            // Products and quotients in the order written: v / 127 x volume / 15.
            const u32 n = event.note & 0x7F;
            const f32 v = static_cast<f32>(event.velocity & 0x7F);
            const f32 volume = static_cast<f32>(tune.channelVolume[channel]);
            if (channel < 2)
            {
                instance.increment[channel] = pitch[n];
                // Velocity 64 at channel volume 12 gives 64 / 127 x 12 / 15 = 0.403.
                instance.targetAmplitude[channel] = v / 127.0f * volume / 15.0f;
            }
            else if (channel == 2)
            {
                instance.increment[2] = pitch[n];
                // The triangle takes its level from the velocity alone; the tune's channel volume
                // is not applied to it.
                instance.targetAmplitude[2] = v / 127.0f;
            }
            else if (!pitchedNoise)
            {
                f32 target = 0.0f;
                if (n >= 35 && n <= 81)
                {
                    instance.increment[3] = drumRate[n - 35] / 44100.0f;
                    target = drumLevel[n - 35] * v / 127.0f;
                }
                else
                {
                    // A key outside 35 to 81 names no drum: the noise stops shifting and the
                    // target of 0 lets the last drum fade out.
                    instance.increment[3] = 0.0f;
                }
                instance.targetAmplitude[3] = target * volume / 15.0f;
            }
            else
            {
                instance.increment[3] = pitch[n + 60];
                instance.targetAmplitude[3] = v / 127.0f * volume / 15.0f;
            }
        }
        if (event.endMarker & 0x80)
        {
            // Handled after the event's own bend and note, which therefore still take effect. An
            // ended tune is only marked, as the list must not change while it is being rendered.
            if ((event.endMarker & 0x7F) == 0)
            {
                instance.ended = true;
            }
            else
            {
                // Time jumps back together with the event index, so the distances between events
                // stay right. The range is tested again because an empty tune may carry a loop
                // event that points nowhere.
                if (tune.loopEvent >= 0 && tune.loopEvent < count)
                {
                    instance.nextEvent = tune.loopEvent;
                    instance.time = tune.events[tune.loopEvent].time;
                }
                else
                {
                    instance.nextEvent = 0;
                    instance.time = 0.0f;
                }
                // Leaves after one jump, so a loop whose events all share one time cannot hold the
                // program here for ever. Events due at the new time are applied at the next
                // sample.
                return;
            }
        }
        ++instance.nextEvent;
    }
}

void ZMultiSynth::StepInstance(ZTuneInstance& instance, ZMixRecord& record, u32 muteMask)
{
    StepRun(instance, &record, 1, muteMask);
}

void ZMultiSynth::StepRun(ZTuneInstance& instance, ZMixRecord* record, u32 count, u32 muteMask)
{
    // The channel state lives in locals over the run (the records cannot
    // alias it then) and goes back to the instance around event changes and
    // at the end; every value is computed exactly as one step at a time.
    const ZMultiSynthTune& tune = instance.tune;
    const i32 eventCount = static_cast<i32>(tune.events.Count());
    const i32 priority = tune.priority;
    // A muted channel is only kept out of the mix. Its events still apply, so when the mute ends
    // it comes in on the note the tune has reached.
    const u32 enabled = tune.channelMask & ~muteMask & 0xFu;
    const bool exclusive = settings.exclusiveChannels;
    // Read once for the run: samples already in the records keep the volume they were rendered
    // with. Classes other than 1 and 2 play at full volume.
    f32 classVolume = 1.0f;
    if (instance.volumeClass == 1)
        classVolume = settings.musicVolume;
    else if (instance.volumeClass == 2)
        classVolume = settings.soundVolume;
    f32 duty[2];
    for (u32 c = 0; c < 2; ++c)
    {
        switch (tune.channelDuty[c])
        {
        case 0: duty[c] = 0.125f; break;
        case 1: duty[c] = 0.25f; break;
        case 3: duty[c] = 0.75f; break;
        default: duty[c] = 0.5f; break;
        }
    }

    f32 time = instance.time;
    // The noise register belongs to the synthesizer, not to the tune, so all tunes shift the same
    // one in turn.
    u16 noise = noiseRegister;
    f32 phase[4], amplitude[4], target[4], increment[4], step[4];
    for (u32 c = 0; c < 4; ++c)
    {
        phase[c] = instance.phase[c];
        amplitude[c] = instance.amplitude[c];
        target[c] = instance.targetAmplitude[c];
        increment[c] = instance.increment[c];
        step[c] = instance.increment[c] * instance.bendFactor[c];
    }

    // With every enabled channel silent at rest (and the exclusive setting
    // off) a sample only moves the tune's time on.
    auto allIdle = [&]() {
        if (exclusive)
            return false;
        for (u32 c = 0; c < 4; ++c)
        {
            if ((enabled & (1u << c)) && (increment[c] != 0.0f || amplitude[c] != 0.0f || target[c] != 0.0f))
                return false;
        }
        return true;
    };
    bool idle = allIdle();

    for (u32 k = 0; k < count; ++k)
    {
        const i32 next = instance.nextEvent;
        if (next < eventCount && tune.events[next].time <= time)
        {
            // ApplyEvents works on the instance, so the local time goes in first and is read back
            // afterwards because a loop may have moved it. Phase and amplitude are left out, as
            // events do not touch them.
            instance.time = time;
            ApplyEvents(instance);
            time = instance.time;
            for (u32 c = 0; c < 4; ++c)
            {
                target[c] = instance.targetAmplitude[c];
                increment[c] = instance.increment[c];
                step[c] = instance.increment[c] * instance.bendFactor[c];
            }
            idle = allIdle();
        }
        time += kSampleStep;
        if (idle)
            continue;

        ZMixRecord& mix = record[k];
        for (u32 c = 0; c < 4; ++c)
        {
            // An owner of 0xFF marks a free record. An owned one is overwritten only by a strictly
            // higher priority, so an equal tune started later does not replace samples already
            // rendered.
            if (!(enabled & (1u << c)) || (mix.owner[c] != 0xFF && priority <= static_cast<i32>(mix.owner[c])))
                continue;
            // A silent channel at rest adds nothing and its phase stays;
            // only the exclusive setting makes it write (and own) the record.
            if (increment[c] == 0.0f && amplitude[c] == 0.0f && target[c] == 0.0f && !exclusive)
                continue;

            phase[c] += step[c];
            // A loop, not a single test, because pitched noise can step by more than one cycle:
            // key 127 reads pitch[187], about 9.1 cycles per sample, and the register shifts once
            // for each.
            while (phase[c] >= 1.0f)
            {
                phase[c] -= 1.0f;
                if (c == 3)
                {
                    // The two lowest bits are combined and come back in as bit 14: 0x0001 becomes
                    // 0x4000. A register of 0 would stay 0 and give a constant level.
                    const u16 bit = (noise ^ (noise >> 1)) & 1;
                    noise = static_cast<u16>((noise >> 1) | (bit << 14));
                }
            }

            f32 w;
            if (c < 2)
            {
                w = phase[c] < duty[c] ? -0.15f : 0.15f;
            }
            else if (c == 2)
            {
                // Gives 16 steps centred on zero: phase 0 is cut to step 15 and gives 0.46875,
                // phase 0.25 is step 8 and gives 0.03125, phase 0.5 is step 0 and gives -0.46875.
                f32 level = 32.0f * std::fabs(phase[c] - 0.5f);
                if (level > 15.999f)
                    level = 15.999f;
                // level is in [0, 16): the conversion truncates like trunc.
                w = static_cast<f32>(static_cast<i32>(level)) / 16.0f - 0.46875f;
            }
            else
            {
                w = (noise & 0x4000) ? 0.2f : -0.2f;
            }

            // Moving the amplitude by a limited step per sample avoids the click of a sudden jump.
            // The last step is the exact remainder, so a fade to silence ends at exactly 0.
            f32 delta = target[c] - amplitude[c];
            if (delta > kSlewLimit)
                delta = kSlewLimit;
            else if (delta < -kSlewLimit)
                delta = -kSlewLimit;
            amplitude[c] += delta;

            // A pulse channel at full amplitude and class volume gives 0.15 x 0.8 = 0.12, which
            // leaves headroom for the sum of channels and tunes.
            const f32 value = amplitude[c] * w * 0.8f * classVolume;
            if (exclusive)
            {
                mix.value[c] = value;
                mix.owner[c] = static_cast<u8>(priority & 0xFF);
            }
            else
            {
                mix.value[c] += value;
            }
        }
    }

    instance.time = time;
    noiseRegister = noise;
    for (u32 c = 0; c < 4; ++c)
    {
        instance.phase[c] = phase[c];
        instance.amplitude[c] = amplitude[c];
    }
}

// Collects the channels claimed by tunes later in the list, those of higher or equal priority. If
// only the last of three is exclusive, with mask 0x08, the first two lose channel 3 and keep the
// others.
u32 ZMultiSynth::MuteMaskFor(u32 index) const
{
    u32 mask = 0;
    for (u32 j = index + 1; j < instances.Count(); ++j)
    {
        if (settings.exclusiveChannels || instances[j].exclusive)
            mask |= instances[j].tune.channelMask;
    }
    return mask;
}

void ZMultiSynth::RenderTunes(u32 playCursor, u32 writeCursor, u32 n)
{
    const u32 bytes = samples * 2;
    if (bytes == 0)
        return;
    const u32 end = (writeCursor + n) % bytes;
    f64 delay = std::trunc(static_cast<f64>(settings.streamWriteDelay) * kBytesPerSecond / 2.0);
    if (!(delay >= 0.0))
        delay = 0.0;
    // fmod brings the delay within the ring before the cast, and clearing the lowest bit keeps it
    // on a whole 16-bit sample. At 88200 bytes a second, 0.05 s gives 2205 and then 2204 bytes.
    const u32 d = static_cast<u32>(std::fmod(delay, static_cast<f64>(bytes))) & ~1u;

    for (u32 i = 0; i < instances.Count(); ++i)
    {
        ZTuneInstance& instance = instances[i];
        const u32 mute = MuteMaskFor(i);
        // A tune not yet rendered starts a little after the write cursor. Later passes go on from
        // the stored position, so overlapping regions do not add the same tune to a record twice.
        if (instance.renderPosition < 0)
            instance.renderPosition = static_cast<i32>((writeCursor + d) % bytes);
        u32 pos = static_cast<u32>(instance.renderPosition);
        // Up to the play cursor or the end of the region, in runs that stop
        // at the end of the ring.
        while (pos != playCursor && pos != end)
        {
            u32 stop = bytes;
            if (playCursor > pos && playCursor < stop)
                stop = playCursor;
            if (end > pos && end < stop)
                stop = end;
            // In a ring of 1000 bytes, from position 900 to an end of 100 with the play cursor at
            // 400, the runs are 900 to 1000 and then 0 to 100.
            StepRun(instance, records + pos / 2, (stop - pos) / 2, mute);
            pos = stop >= bytes ? 0 : stop;
        }
        instance.renderPosition = static_cast<i32>(pos);
    }
}

bool ZMultiSynth::UpdatePass(u32 playCursor, u32 writeCursor, u32 writePosition, u32* start, u32* bytesOut)
{
    ZStreamPass pass;
    if (!pass.Plan(samples, playCursor, writeCursor, writePosition, settings.streamUpdateFraction))
        return false;
    const u32 play = pass.play;
    const u32 write = pass.write;
    const u32 n = pass.count;

    // Tunes that ended go only now: the pass in which they ended has rendered their final samples
    // into the records, where they remain.
    RemoveWhere(instances, [](const ZTuneInstance& instance) { return instance.ended; });

    // Commit the samples that can no longer change.
    const u32 writeSample = write / 2;
    f32 mix[kBlock];
    u32 s = committedPosition;
    // The distance is taken round the ring: with 1000 samples, from 900 to 100 it is 200.
    u32 toCommit = (writeSample + samples - committedPosition) % samples;
    while (toCommit > 0)
    {
        u32 run = samples - s < toCommit ? samples - s : toCommit;
        if (run > kBlock)
            run = kBlock;
        ZMixRecord* record = records + s;
        for (u32 k = 0; k < run; ++k)
        {
            mix[k] = record[k].value[0] + record[k].value[1] + record[k].value[2] + record[k].value[3];
            for (u32 c = 0; c < 4; ++c)
            {
                // Emptied as they are committed, so the records are free when rendering comes
                // round the ring to them again. This has to happen before RenderTunes, which may
                // write up to the play cursor.
                record[k].value[c] = 0.0f;
                record[k].owner[c] = 0xFF;
            }
        }
        PassReverb(mix, run, false);
        s = s + run == samples ? 0 : s + run;
        toCommit -= run;
    }
    // The samples from the write position on may be mixed again in the next pass, when a new tune
    // has joined. Their reverb runs on a copy, taken exactly at the write position, so the
    // committed state sees each sample once.
    for (ZReverbLine* line : reverbLines)
    {
        std::memcpy(line->preview, line->committed, line->length * sizeof(f32));
        line->previewIndex = line->committedIndex;
    }

    RenderTunes(play, write, n);

    s = writeSample;
    u32 toConvert = n / 2;
    while (toConvert > 0)
    {
        u32 run = samples - s < toConvert ? samples - s : toConvert;
        if (run > kBlock)
            run = kBlock;
        // Read without clearing: these records are needed again, either for another conversion or
        // for the commit.
        const ZMixRecord* record = records + s;
        for (u32 k = 0; k < run; ++k)
            mix[k] = record[k].value[0] + record[k].value[1] + record[k].value[2] + record[k].value[3];
        PassReverb(mix, run, true);
        for (u32 k = 0; k < run; ++k)
            ring[s + k] = ToSample(mix[k]);
        s = s + run == samples ? 0 : s + run;
        toConvert -= run;
    }
    // The next pass commits from here, so the two passes leave no gap between them and no overlap.
    committedPosition = writeSample;
    *start = write;
    *bytesOut = n;
    return true;
}

// Renders straight on without ring or preview: every block is final, so it uses the committed
// reverb state. Ended tunes are removed once, at the start, so one that ends during the call stays
// in the list until the next.
void ZMultiSynth::Render(i16* out, u32 count)
{
    RemoveWhere(instances, [](const ZTuneInstance& instance) { return instance.ended; });
    ZMixRecord block[kBlock];
    while (count > 0)
    {
        const u32 todo = count < kBlock ? count : kBlock;
        for (u32 k = 0; k < todo; ++k)
        {
            for (u32 c = 0; c < 4; ++c)
            {
                // The same block serves each round, so the previous samples and owners have to go
                // before the tunes add theirs.
                block[k].value[c] = 0.0f;
                block[k].owner[c] = 0xFF;
            }
        }
        for (u32 i = 0; i < instances.Count(); ++i)
        {
            StepRun(instances[i], block, todo, MuteMaskFor(i));
        }
        f32 mix[kBlock];
        for (u32 k = 0; k < todo; ++k)
            mix[k] = block[k].value[0] + block[k].value[1] + block[k].value[2] + block[k].value[3];
        PassReverb(mix, todo, false);
        for (u32 k = 0; k < todo; ++k)
            out[k] = ToSample(mix[k]);
        out += todo;
        count -= todo;
    }
}
