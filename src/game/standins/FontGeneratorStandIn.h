// Stand-in for the renderer's bitmap-font generator (the "FontGen"
// command-line mode and the fontgen command run it): there is no font
// dialog yet, so a run is only counted and logged. Replaced by the real
// generator when the renderer lands.
#pragma once

#include "core/ZLog.h"
#include "core/ZTypes.h"

class ZFontGenerator
{
public:
    static void Run()
    {
        ++runs;
        ZLog::LogLine("The bitmap-font generator is not available in this build.");
    }

    static inline u32 runs = 0;
};
