// A check of the picture where a game run stands, after a change of room
// or map or a change refused: read back from the frame.
#pragma once

#include <algorithm>
#include <string>

#include "GameRun.h"
#include "components/ZRenderableComponent.h"
#include "render/ZCamera.h"

// The picture where the run stands: the area's tiles cover the play area,
// the view lies inside the area and the figure is drawn where it stands
// (the frame drawn with it and without it differs around its place, and
// only there).
inline void ExpectPlaceShown(GameRun& run, const std::string& where)
{
    SCOPED_TRACE(where);
    run.ExpectRoomPicture(where.c_str());
    const RoomMap& map = run.game->Map;
    const ZVector3 view = run.game->GetGameCamera()->GetPosition();
    EXPECT_GE(view.x - 128.0f, map.AreaBounds[2] - 0.5f) << "the view's left edge at " << view.x - 128.0f;
    EXPECT_LE(view.x + 128.0f, map.AreaBounds[3] + 0.5f) << "the view's right edge at " << view.x + 128.0f;
    EXPECT_GE(view.y - 104.0f, map.AreaBounds[0] - 0.5f) << "the view's top edge at " << view.y - 104.0f;
    EXPECT_LE(view.y + 104.0f, map.AreaBounds[1] + 0.5f) << "the view's bottom edge at " << view.y + 104.0f;

    ZRenderableComponent* renderable = run.Player()->GetComponent<ZRenderableComponent>();
    ASSERT_NE(renderable, nullptr);
    // The first drawing after a step draws the text the step queued; the
    // two after it differ only by the figure.
    run.Draw();
    run.Draw();
    const game_run::Picture shown = run.ReadFrame();
    renderable->SetVisible(false);
    run.Draw();
    const game_run::Picture hidden = run.ReadFrame();
    renderable->SetVisible(true);
    ASSERT_EQ(shown.pixels.size(), hidden.pixels.size());
    int count = 0, left = shown.width, right = -1, top = shown.height, bottom = -1;
    for (int y = GameRun::kPlayTop; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if (shown.At(x, y) != hidden.At(x, y))
            {
                ++count;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(count, 16) << "the figure is not drawn";
    const ZVector3 at = run.PlayerAt();
    const f32 sx = at.x - view.x + 128.0f;
    const f32 sy = at.y - view.y + 104.0f + static_cast<f32>(GameRun::kPlayTop);
    EXPECT_GE(sx, 0.0f);
    EXPECT_LT(sx, 256.0f);
    EXPECT_NEAR((left + right) * 0.5f, sx, 12.0f) << "the figure is drawn at x " << left << " to " << right;
    EXPECT_NEAR((top + bottom) * 0.5f, sy, 16.0f) << "the figure is drawn at y " << top << " to " << bottom;
    EXPECT_LE(right - left, 40);
    EXPECT_LE(bottom - top, 40);
}

