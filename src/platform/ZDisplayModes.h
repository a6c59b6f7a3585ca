// The display modes of the primary display: the list the video menu offers
// and the test whether exclusive full screen may use a size. Functions over
// engine arrays; no state of their own apart from the mode source.
#pragma once

#include "core/ZArray.h"
#include "core/ZTypes.h"

struct ZDisplayMode
{
    u32 width = 0;
    u32 height = 0;
    u32 bitsPerPixel = 0;
    u32 refreshRate = 0;

    bool operator==(const ZDisplayMode& o) const
    {
        return width == o.width && height == o.height && bitsPerPixel == o.bitsPerPixel &&
               refreshRate == o.refreshRate;
    }
};

struct ZResolution
{
    u32 width = 0;
    u32 height = 0;
};

struct ZDisplayModes
{
    // Answers the mode at a system index; false past the last one.
    typedef bool (*ModeSource)(u32 index, ZDisplayMode& out);

    // Empties the list, then appends every mode the system reports, in the
    // system's order. A 24-bit mode counts as a 32-bit one.
    static void Enumerate(ZArray<ZDisplayMode>& modes);
    // Removes every mode equal to an earlier one; survivors keep their order.
    static void RemoveDuplicates(ZArray<ZDisplayMode>& modes);
    // Appends each resolution, bit depth and refresh rate not yet listed.
    static void SplitModes(ZArray<ZDisplayMode>& modes, ZArray<ZResolution>& resolutions, ZArray<u32>& depths,
                           ZArray<u32>& rates);
    // Ascending by width, then height.
    static void SortResolutions(ZArray<ZResolution>& resolutions);
    // Removes modes that differ from a non-zero width, height or depth.
    static void FilterModes(ZArray<ZDisplayMode>& modes, u32 width, u32 height, u32 bitsPerPixel);
    // Adds the distinct resolutions of all modes to the list and sorts it.
    static void BuildResolutionList(ZArray<ZResolution>& resolutions);
    // The first matching mode (out untouched and false when none).
    static bool FindMode(ZDisplayMode& out, u32 width, u32 height, u32 bitsPerPixel);
    // The desktop's colour depth (24 counts as 32); 32 when no display
    // answers.
    static u32 GetDesktopBitsPerPixel();

    // The system's modes come from SDL's primary display; tools and tests
    // may install another source (null restores SDL).
    static void SetModeSource(ModeSource source);
    static bool SDLModeSource(u32 index, ZDisplayMode& out);
};
