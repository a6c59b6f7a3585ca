/*
 * Lists the display modes of display 0 and reduces them to what a caller needs: a sorted list of
 * resolutions, or one mode that fits a request. Modes are pulled by index from a replaceable
 * source function, SDL's by default, until it returns false. BuildResolutionList and FindMode both
 * enumerate afresh and drop duplicates, then split and sort, or filter. The source pointer is the
 * only state kept between calls.
 */
#include "platform/ZDisplayModes.h"

#include <SDL.h>

#include "platform/ZPlatform.h"

namespace
{
// Never null, since SetModeSource puts SDL's source back for a null argument; Enumerate calls it
// unchecked.
ZDisplayModes::ModeSource gSource = &ZDisplayModes::SDLModeSource;
}

void ZDisplayModes::SetModeSource(ModeSource source)
{
    gSource = source ? source : &ZDisplayModes::SDLModeSource;
}

// Unlike SDLModeSource this never starts the video: without it, or when SDL fails, the answer is
// 32.
u32 ZDisplayModes::GetDesktopBitsPerPixel()
{
    SDL_DisplayMode mode;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 32;
    const u32 bits = SDL_BITSPERPIXEL(mode.format);
    // A 24-bit format counts as 32, as in the mode list, so the two can be compared; 0 means a
    // format without a known depth.
    return bits == 24 || bits == 0 ? 32 : bits;
}

bool ZDisplayModes::SDLModeSource(u32 index, ZDisplayMode& out)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
    {
        // Headless there is no display to ask.
        if (ZPlatform::IsHeadless() || !ZPlatform::StartVideo())
            return false;
    }
    const i32 count = SDL_GetNumDisplayModes(0);
    // The sign is tested first: a negative error count cast to u32 would let a huge index through.
    if (count <= 0 || index >= static_cast<u32>(count))
        return false;
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, static_cast<i32>(index), &mode) != 0)
        return false;
    // Drivers without a real display report an empty mode: no size at all.
    if (mode.w <= 0 || mode.h <= 0)
        mode.w = mode.h = 0;
    out.width = static_cast<u32>(mode.w);
    out.height = static_cast<u32>(mode.h);
    u32 bits = SDL_BITSPERPIXEL(mode.format);
    if (bits == 24)
        bits = 32;
    out.bitsPerPixel = bits;
    out.refreshRate = static_cast<u32>(mode.refresh_rate);
    return true;
}

void ZDisplayModes::Enumerate(ZArray<ZDisplayMode>& modes)
{
    modes.Resize(0);
    ZDisplayMode mode;
    // The first false ends the list, so a source reports an unusable mode as true with a zero
    // size, which is skipped here without losing the modes after it.
    for (u32 i = 0; gSource(i, mode); ++i)
    {
        if (mode.width == 0 || mode.height == 0)
            continue;
        if (mode.bitsPerPixel == 24)
            mode.bitsPerPixel = 32;
        modes.Add(mode);
    }
}

void ZDisplayModes::RemoveDuplicates(ZArray<ZDisplayMode>& modes)
{
    for (u32 i = 0; i < modes.Count(); ++i)
    {
        for (u32 j = 0; j < modes.Count();)
        {
            if (j != i && modes[j] == modes[i])
            {
                modes.RemoveAt(j);
                // An entry before i went, so i moves down to stay on the same mode; j < i means i
                // is at least 1.
                if (j < i)
                    --i;
            }
            else
                ++j;
        }
    }
}

// Adds to the three lists without emptying them, so what they already hold stays and is not
// repeated.
void ZDisplayModes::SplitModes(ZArray<ZDisplayMode>& modes, ZArray<ZResolution>& resolutions, ZArray<u32>& depths,
                               ZArray<u32>& rates)
{
    for (const ZDisplayMode& m : modes)
    {
        bool found = false;
        for (const ZResolution& r : resolutions)
            found = found || (r.width == m.width && r.height == m.height);
        if (!found)
            resolutions.Add(ZResolution{m.width, m.height});
        depths.AddUnique(m.bitsPerPixel);
        rates.AddUnique(m.refreshRate);
    }
}

void ZDisplayModes::SortResolutions(ZArray<ZResolution>& resolutions)
{
    for (u32 i = 0; i < resolutions.Count(); ++i)
    {
        for (u32 j = i + 1; j < resolutions.Count(); ++j)
        {
            ZResolution& a = resolutions[i];
            ZResolution& b = resolutions[j];
            // Ascending by width, then height: 1280x720 comes before 1280x1024.
            if (a.width > b.width || (a.width == b.width && a.height > b.height))
            {
                ZResolution t = a;
                a = b;
                b = t;
            }
        }
    }
}

// A zero argument matches anything: 800, 0, 32 keeps every 32-bit mode 800 wide.
void ZDisplayModes::FilterModes(ZArray<ZDisplayMode>& modes, u32 width, u32 height, u32 bitsPerPixel)
{
    for (u32 i = 0; i < modes.Count();)
    {
        const ZDisplayMode& m = modes[i];
        if ((width && m.width != width) || (height && m.height != height) ||
            (bitsPerPixel && m.bitsPerPixel != bitsPerPixel))
            modes.RemoveAt(i);
        else
            ++i;
    }
}

void ZDisplayModes::BuildResolutionList(ZArray<ZResolution>& resolutions)
{
    ZArray<ZDisplayMode> modes;
    Enumerate(modes);
    RemoveDuplicates(modes);
    ZArray<u32> depths;
    ZArray<u32> rates;
    SplitModes(modes, resolutions, depths, rates);
    SortResolutions(resolutions);
}

bool ZDisplayModes::FindMode(ZDisplayMode& out, u32 width, u32 height, u32 bitsPerPixel)
{
    ZArray<ZDisplayMode> modes;
    Enumerate(modes);
    RemoveDuplicates(modes);
    FilterModes(modes, width, height, bitsPerPixel);
    if (modes.Count() == 0)
        return false;
    // The first match in the source's order wins, whatever its refresh rate; without a match, out
    // is left untouched.
    out = modes[0];
    return true;
}
