// The television's finished picture read back where it is shown, and how
// many pixels two such pictures differ in.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/ZRandom.h"
#include "game/app/OstrelGame.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderTarget.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"

// The television's picture as the game draws it now: one frame rendered
// (no game tick between two calls, the screen's grain from a fixed seed)
// and read back where it is shown.
inline std::vector<u32> DrawFinalPicture(OstrelGame* game)
{
    std::vector<u32> argb;
    if (!game->FinalRenderTarget)
    {
        ADD_FAILURE() << "the game has no final target";
        return argb;
    }
    ZSeedRand(1234);
    game->Render();
    ZRenderTarget& final = game->FinalRenderTarget->target;
    argb.assign(static_cast<size_t>(final.width) * final.height, 0);
    EXPECT_TRUE(ZRenderer::GetInstance()->GetDevice()->ReadPixels(game->GetShownPictureTexture(), argb.data(),
                                                                  u32(argb.size() * 4)));
    return argb;
}

// Two pixels differ by more than a small step in some channel.
inline bool Differs(u32 p, u32 q)
{
    for (int channel : {0, 8, 16})
        if (std::abs(static_cast<int>((p >> channel) & 0xFF) - static_cast<int>((q >> channel) & 0xFF)) > 4)
            return true;
    return false;
}

// How many pixels of the band of rows [top, bottom) differ by more than a
// small step in some channel.
inline int ChangedPixels(const std::vector<u32>& a, const std::vector<u32>& b, int width, int top, int bottom)
{
    int changed = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < width; ++x)
            if (Differs(a[static_cast<size_t>(y) * width + x], b[static_cast<size_t>(y) * width + x]))
                ++changed;
    return changed;
}
