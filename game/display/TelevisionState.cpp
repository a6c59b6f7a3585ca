/*
 * Keeps one shared snapshot of the game's display state for the shaders, refilled through an
 * installed query, and holds the small rules for reading it.
 */
#include "game/display/TelevisionState.h"

#include <cmath>

#include "render/ZRenderer.h"

namespace
{
TelevisionState::Query gQuery = nullptr;
}

void TelevisionState::SetQuery(Query query)
{
    gQuery = query;
}

const TelevisionState& TelevisionState::Get()
{
    static TelevisionState record;
    static u32 builtFor = 0;
    static Query builtBy = nullptr;
    const ZRenderer* renderer = ZRenderer::GetExisting();
    const u32 frame = renderer ? renderer->GetDrawingFrame() : 0;
    // Frame 0 stands for no frame being drawn and is never treated as current. Comparing the query
    // as well makes a newly installed one take effect within the same frame.
    if (frame == 0 || frame != builtFor || gQuery != builtBy)
    {
        // Resets to the defaults first, so a field the query leaves alone does not keep last
        // frame's value.
        record = TelevisionState();
        if (gQuery)
            gQuery(record);
        builtFor = frame;
        builtBy = gQuery;
    }
    return record;
}

f32 UsableOverscan(f32 overscan)
{
    return std::isfinite(overscan) && overscan > 0.0f ? overscan : 0.8f;
}

f32 UsablePixelAspectRatio(f32 ratio)
{
    return std::isfinite(ratio) && ratio > 0.0f ? ratio : 0.5f;
}

ZHashedString ScreenSourceFrame(const TelevisionState& state, bool frameToggle)
{
    static const ZHashedString kClean("Clean Frame"), kFirst("Composite Frame 1"), kSecond("Composite Frame 2");
    if (!state.compositeFrames)
        return kClean;
    return frameToggle ? kSecond : kFirst;
}
