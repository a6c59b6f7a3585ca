/*
 * Turns press list text into timed control changes, and those into frame events of an input
 * recorder. Parse splits the text into lines and words and hands them to one Reader, whose clock
 * and group carry over from line to line. The Reader collects the changes in the order written;
 * Parse sorts them by time and publishes them once the whole text has been read without an error.
 * AddToReplay needs that order, as it looks up each control, turns times into frames and keeps a
 * release behind its press.
 */
#include "input/ZPressList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ZLog.h"
#include "input/ZControlMap.h"
#include "input/ZInputReplay.h"

namespace
{
// The longest line has a time, a verb, a control and a length.
constexpr u32 kMaxWords = 4;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A plain decimal number of seconds ("12", "0.25", ".5"), at most
// ZPressList::kMaxSeconds.
bool ReadSeconds(const ZString& word, f32& out)
{
    const char* s = word.GetText();
    f64 value = 0.0;
    f64 scale = 0.0;
    bool digits = false;
    for (; *s; ++s)
    {
        // scale is 0 until the point is met, so a second point falls through to the digit test and
        // fails there.
        if (*s == '.' && scale == 0.0)
        {
            scale = 0.1;
            continue;
        }
        if (*s < '0' || *s > '9')
            return false;
        digits = true;
        const f64 digit = *s - '0';
        if (scale == 0.0)
            value = value * 10.0 + digit;
        else
        {
            // For ".25" this adds 2 * 0.1, then 5 * 0.01, giving 0.25.
            value += digit * scale;
            scale *= 0.1;
        }
        // Tested after each digit, so a long run of digits stops here before value can grow large.
        if (value > ZPressList::kMaxSeconds)
            return false;
    }
    if (!digits)
        return false;
    out = static_cast<f32>(value);
    return true;
}

bool IsName(const ZString& word)
{
    for (const char* s = word.GetText(); *s; ++s)
    {
        const char c = *s;
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return !word.IsEmpty();
}

struct Reader
{
    ZArray<ZPressChange> changes;
    ZString group = "Gameplay";
    f32 clock = 0.0f;
    f32 end = 0.0f;
    i32 line = 0;
    char error[160] = {};

    // Returns false so that a caller can report and leave in one statement.
    bool Fail(const char* what)
    {
        std::snprintf(error, sizeof(error), "%s", what);
        return false;
    }

    void Add(const ZString& control, f32 time, f32 value)
    {
        ZPressChange change;
        change.time = time;
        change.group = group;
        change.control = control;
        change.value = value;
        change.line = line;
        changes.Add(change);
        // A timed hold can end after changes written below it, so the latest time is kept, not the
        // last one added.
        end = std::max(end, time);
    }

    // One line's words (comment and blanks gone).
    bool Line(ZArray<ZString>& words)
    {
        u32 at = 0;
        const char* first = words[0].GetText();
        if (first[0] == '+' || (first[0] >= '0' && first[0] <= '9') || first[0] == '.')
        {
            f32 seconds = 0.0f;
            const bool relative = first[0] == '+';
            if (!ReadSeconds(relative ? ZString(first + 1) : words[0], seconds))
                return Fail("a time is a number of seconds, as 12.5 or +0.25");
            const f32 next = relative ? clock + seconds : seconds;
            // An equal time is allowed, so several changes can share a moment.
            if (next < clock)
                return Fail("the time goes back");
            if (next > ZPressList::kMaxSeconds)
                return Fail("the time is too late");
            clock = next;
            at = 1;
        }
        if (at >= words.Count())
            return Fail("a time needs a word after it (press, hold, release, wait)");
        const ZString& verb = words[at];
        const u32 args = words.Count() - at - 1;
        auto seconds = [&](u32 index, f32& out) {
            if (!ReadSeconds(words[index], out) || out <= 0.0f)
                return Fail("a length is a number of seconds above 0");
            return true;
        };
        auto name = [&](u32 index) {
            if (!IsName(words[index]))
                return Fail("a name has letters, digits and _ only");
            return true;
        };
        if (verb.EqualsNoCase("group"))
        {
            if (at != 0 || args != 1)
                return Fail("group takes one name and no time");
            if (!name(1))
                return false;
            group = words[1];
            return true;
        }
        if (verb.EqualsNoCase("wait"))
        {
            f32 length = 0.0f;
            // The count is tested first, as seconds reads words[at + 1]; when seconds fails it has
            // already set the error.
            if (args != 1 || !seconds(at + 1, length))
                return args != 1 ? Fail("wait takes one length") : false;
            if (clock + length > ZPressList::kMaxSeconds)
                return Fail("the time is too late");
            clock += length;
            end = std::max(end, clock);
            return true;
        }
        const bool press = verb.EqualsNoCase("press");
        const bool hold = verb.EqualsNoCase("hold");
        const bool release = verb.EqualsNoCase("release");
        if (!press && !hold && !release)
            return Fail("a line is press, hold, release, wait or group");
        if (args < 1 || args > (release ? 1u : 2u))
            return Fail(release ? "release takes one control" : "press and hold take a control and a length");
        if (!name(at + 1))
            return false;
        const ZString& control = words[at + 1];
        if (release)
        {
            Add(control, clock, 0.0f);
            return true;
        }
        Add(control, clock, 1.0f);
        // The clock stays at the press. "0.50 hold MoveRight 1.5" gives 1 at 0.5 and 0 at 2.0, and
        // a following "+0.8" lands at 1.3, while the control is still held. A hold with no length
        // adds no release.
        if (args == 2)
        {
            f32 length = 0.0f;
            if (!seconds(at + 2, length))
                return false;
            if (clock + length > ZPressList::kMaxSeconds)
                return Fail("the time is too late");
            Add(control, clock + length, 0.0f);
        }
        else if (press)
            Add(control, clock, 0.0f);  // one step: AddToReplay keeps it pressed for one frame
        return true;
    }
};
}  // namespace

bool ZPressList::Parse(const char* text, u32 size)
{
    changes.Clear();
    end = 0.0f;
    errorLine = 0;
    error = "";
    // Collects into its own lists, so a failure further down leaves the members as cleared above.
    Reader reader;
    if (size > kMaxBytes)
    {
        error = "the list is too long";
        return false;
    }
    u32 start = 0;
    while (start < size)
    {
        u32 stop = start;
        while (stop < size && text[stop] != '\n')
            ++stop;
        ++reader.line;
        ZArray<ZString> words;
        bool ok = stop - start <= kMaxLineBytes;
        if (!ok)
            reader.Fail("the line is too long");
        for (u32 i = start; ok && i < stop && text[i] != '#';)
        {
            if (IsSpace(text[i]))
            {
                ++i;
                continue;
            }
            u32 j = i;
            while (j < stop && !IsSpace(text[j]) && text[j] != '#')
            {
                // The words are later read as C strings, which a zero byte would cut short.
                if (text[j] == '\0')
                    ok = reader.Fail("the line holds a zero byte");
                ++j;
            }
            if (ok && words.Count() == kMaxWords)
                ok = reader.Fail("too many words");
            if (ok)
                words.Add(ZString(text + i, static_cast<i32>(j - i)));
            i = j;
        }
        if (ok && words.Count() > 0)
            ok = reader.Line(words);
        if (!ok)
        {
            errorLine = reader.line;
            error = reader.error;
            return false;
        }
        start = stop + 1;
    }
    // The release of a timed hold was added ahead of later lines whose times may come before it.
    // The sort is stable so that a press and its release at the same time keep their order, which
    // AddToReplay relies on.
    std::stable_sort(reader.changes.Data(), reader.changes.Data() + reader.changes.Count(),
                     [](const ZPressChange& a, const ZPressChange& b) { return a.time < b.time; });
    changes = reader.changes;
    end = reader.end;
    return true;
}

i32 ZPressList::FrameAt(f32 time, f32 stepLength)
{
    if (stepLength <= 0.0f)
        return 0;
    // Rounds to the nearest step: at steps of 0.25, 0.6 gives 2 (2.4 + 0.5 rounded down) and 0.7
    // gives 3.
    return static_cast<i32>(std::floor(time / stepLength + 0.5f));
}

bool ZPressList::AddToReplay(ZInputRecorder& recorder, f32 stepLength, ZArray<ZPressChange>* notPlayed) const
{
    ZControlMap* map = ZControlMap::GetInstance();
    bool allKnown = true;
    // The frame each state was last set to a non-zero value, so that a
    // release never lands on its own press's frame.
    ZArray<i32> pressedAt;
    // -1 stands for no press yet; list times start at 0, so a release without a press keeps its
    // frame.
    for (u32 i = 0; i < recorder.states.Count(); ++i)
        pressedAt.Add(-1);
    for (const ZPressChange& change : changes)
    {
        const ZHashedString group(change.group.GetText());
        const ZHashedString control(change.control.GetText());
        const i32 groupIndex = map->FindGroup(group);
        const i32 controlIndex = map->FindControl(group, control);
        if (groupIndex < 0 || controlIndex < 0)
        {
            char line[200];
            std::snprintf(line, sizeof(line), "Press list line %d: there is no control \"%s\" in the group \"%s\"",
                          change.line, change.control.GetText(), change.group.GetText());
            ZLog::LogLine(line);
            allKnown = false;
            continue;
        }
        i32 state = -1;
        for (u32 i = 0; i < recorder.states.Count() && state < 0; ++i)
            if (recorder.states[i].group == groupIndex && recorder.states[i].control == controlIndex)
                state = static_cast<i32>(i);
        // The control exists but the recorder has no state for it, so the change goes to the
        // caller and does not count as unknown.
        if (state < 0)
        {
            if (notPlayed)
                notPlayed->Add(change);
            continue;
        }
        ZReplayEvent event;
        event.state = state;
        event.value = change.value;
        event.frame = FrameAt(change.time, stepLength);
        // A press without a length has both changes at one time: at 0.5 with steps of 0.25 both
        // fall on frame 2, and the release moves to frame 3. Otherwise the press would be undone
        // within its own frame.
        if (change.value == 0.0f && event.frame <= pressedAt[static_cast<u32>(state)])
            event.frame = pressedAt[static_cast<u32>(state)] + 1;
        if (change.value != 0.0f)
            pressedAt[static_cast<u32>(state)] = event.frame;
        // The events can leave frame order here, since a release moved on by a frame may pass the
        // next change and the recorder may already hold events. The sort below is stable, so
        // events of one frame stay in the order added.
        recorder.events.Add(event);
    }
    // Playback walks the events in frame order.
    std::stable_sort(recorder.events.Data(), recorder.events.Data() + recorder.events.Count(),
                     [](const ZReplayEvent& a, const ZReplayEvent& b) { return a.frame < b.frame; });
    return allKnown;
}
