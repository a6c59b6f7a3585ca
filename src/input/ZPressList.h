// A press list: scripted input as readable text, one timed change of a
// control a line, read into the value changes an input replay plays back.
//
//   # run right, jump the pit
//   group Gameplay
//   0.50 hold MoveRight 1.5
//   +0.8 press Jump 0.25
//   wait 1
//   press Enter
//   group Menus
//   12 press Accept
//
// A line starts at the list's clock. A leading time moves the clock first:
// "12.5" to that many seconds from the start, "+0.8" forward by that much.
// "press C [S]" holds control C for S seconds (one game step when S is
// left out); "hold C" holds it until "release C", "hold C S" for S seconds;
// "wait S" moves the clock on by S seconds; "group G" names the control
// group of the lines after it ("Gameplay" until the first "group"). Words
// are separated by spaces or tabs, "#" starts a comment, names are matched
// without regard to case, and the clock never goes back. docs/formats.md
// describes the form.
#pragma once

#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZInputRecorder;

// One change: the control's value from that time on.
struct ZPressChange
{
    f32 time = 0.0f;
    ZString group;
    ZString control;
    f32 value = 0.0f;
    i32 line = 0;
};

class ZPressList
{
public:
    // Longest list and line read, and the latest time a line may name.
    static constexpr u32 kMaxBytes = 1u << 20;
    static constexpr u32 kMaxLineBytes = 256;
    static constexpr f32 kMaxSeconds = 3600.0f;

    // Reads the text; on the first bad line keeps nothing, sets errorLine
    // (from 1) and error, and returns false.
    bool Parse(const char* text, u32 size);

    // The frame (step number from 0) of a time, at steps of stepLength.
    static i32 FrameAt(f32 time, f32 stepLength);

    // Adds the changes of the controls the recorder plays back to its
    // events, in frames of stepLength, after those it holds; the changes of
    // the groups it leaves out (the menus among them) are added to
    // notPlayed, in order, when that is given. A change whose group and
    // control exist nowhere in the control map is logged and makes the
    // result false; the others are still added.
    bool AddToReplay(ZInputRecorder& recorder, f32 stepLength, ZArray<ZPressChange>* notPlayed) const;

    // Every change, ordered by time (lines of one time in their order).
    ZArray<ZPressChange> changes;
    // The time the list's last change or wait reaches.
    f32 end = 0.0f;
    i32 errorLine = 0;
    ZString error;
};
