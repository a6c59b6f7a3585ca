// The HUD's hearts as the player sees them: through the television at its
// default settings, read back from the picture the window is given. A
// full, a half and an empty heart read plainly apart in brightness, also
// for a colour-blind player (the colour-vision simulations, one with the
// correction on too, and the one without colour, where brightness is all
// there is): where a half heart is dark (its right side) a full heart is
// lit, where it is lit (its left side) an empty heart is dark, and each
// side of the half heart is like the full heart's or the empty heart's.
// The heart is found by what it changes in the picture: its slot bare (a
// maximum of one heart) against the slot holding a full heart.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "GameRun.h"
#include "components/ZHealthComponent.h"
#include "core/ZRandom.h"
#include "game/world/HUDComponent.h"

namespace
{
struct Shown
{
    int width = 0;
    std::vector<u32> argb;
};

// Brightness as the eye weighs red, green and blue, 0 to 255.
f64 Luma(u32 p)
{
    return 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
}

// The picture the window is given (after the colour-vision filters): the
// frames given drawn as the loop draws them but without a game step
// between them (nothing moves), each with the HUD queued and the grain
// from a fixed seed. The glass keeps a fading afterglow of the frame
// before, so a picture darker than the last needs a few frames.
Shown DrawShown(OstrelGame* game, HUDComponent* hud, int frames)
{
    for (int frame = 0; frame < frames; ++frame)
    {
        game->SwapCompositeFrames();
        hud->PostTick(0.0f, ZTickable::kPhaseLate);
        ZSeedRand(1234);
        game->Render();
    }
    ZRenderer* renderer = ZRenderer::GetInstance();
    Shown shown;
    shown.width = renderer->GetBackBufferWidth();
    shown.argb.resize(static_cast<size_t>(shown.width) * renderer->GetBackBufferHeight());
    EXPECT_TRUE(renderer->GetDevice()->ReadPixels(renderer->GetBackBuffer(), shown.argb.data(),
                                                  u32(shown.argb.size() * 4)));
    return shown;
}

// How much a heart brightens its slot on average, on each side of the
// heart's middle.
struct Sides
{
    f64 left = 0, right = 0;
};

TEST(HeartsOnScreenTest, FullHalfAndEmptyReadApartThroughTheTelevision)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home, "WidthWindowed: 640\r\nHeightWindowed: 480\r\n");
        ASSERT_TRUE(run.Started());
        OstrelGame* game = run.game;
        ASSERT_TRUE(game->CRTSim) << "the television is on by default";
        ZHealthComponent* health = run.Player()->GetComponent<ZHealthComponent>();
        HUDComponent* hud = run.Player()->GetComponent<HUDComponent>();
        ASSERT_NE(health, nullptr);
        ASSERT_NE(hud, nullptr);

        const struct
        {
            const char* what;
            i32 type;
            f32 correction, simulation;
        } filters[] = {
            {"no filter", 0, 0, 0},
            {"red-weak eyes", 1, 0, 1},
            {"green-weak eyes, the correction on", 2, 1, 1},
            {"blue-weak eyes", 3, 0, 1},
            {"eyes without colour", 4, 0, 1},
        };
        for (const auto& f : filters)
        {
            SCOPED_TRACE(f.what);
            game->ColorBlindType = f.type;
            game->ColorBlindCorrection = f.correction;
            game->ColorBlindSimulation = f.simulation;

            // The second heart's slot bare, then empty, half and full: each
            // brighter than the one before.
            health->maxHealth = 2;
            health->health = 2;
            const Shown bare = DrawShown(game, hud, 8);
            health->maxHealth = 4;
            Shown hearts[3]; // empty, half, full
            for (i32 points : {2, 3, 4})
            {
                health->health = points;
                hearts[points - 2] = DrawShown(game, hud, 2);
            }
            const Shown& full = hearts[2];

            // The heart's body: of the pixels the full heart brightens by
            // at least a quarter of the most it brightens any, the brighter
            // half; its middle is theirs.
            const auto added = [&bare](const Shown& heart, size_t i) {
                return Luma(heart.argb[i]) - Luma(bare.argb[i]);
            };
            f64 most = 0;
            for (size_t i = 0; i < bare.argb.size(); ++i)
                most = std::max(most, added(full, i));
            std::vector<std::pair<f64, size_t>> lit;
            for (size_t i = 0; i < bare.argb.size(); ++i)
                if (added(full, i) >= 0.25 * most)
                    lit.emplace_back(added(full, i), i);
            ASSERT_GE(lit.size(), 16u) << "the heart is seen";
            std::sort(lit.rbegin(), lit.rend());
            lit.resize(lit.size() / 2);
            f64 middle = 0;
            for (const auto& [amount, i] : lit)
                middle += static_cast<f64>(i % bare.width);
            middle /= static_cast<f64>(lit.size());

            Sides seen[3];
            for (int h = 0; h < 3; ++h)
            {
                int left = 0, right = 0;
                for (const auto& [amount, i] : lit)
                    if (static_cast<f64>(i % bare.width) < middle)
                        seen[h].left += added(hearts[h], i), ++left;
                    else
                        seen[h].right += added(hearts[h], i), ++right;
                ASSERT_TRUE(left > 0 && right > 0);
                seen[h].left /= left;
                seen[h].right /= right;
            }
            const Sides &e = seen[0], &h = seen[1], &F = seen[2];
            SCOPED_TRACE(::testing::Message() << "brightness added, left | right: full " << F.left << " | " << F.right
                                              << ", half " << h.left << " | " << h.right << ", empty " << e.left
                                              << " | " << e.right);
            // Apart at a glance: a step of at least a quarter of the full
            // range between lit and dark.
            EXPECT_GE(F.right - h.right, 60.0) << "full and half";
            EXPECT_GE(h.left - e.left, 60.0) << "half and empty";
            // The half heart: lit like a full heart on its left, dark like an
            // empty heart on its right.
            EXPECT_GE(h.left, 0.85 * F.left);
            EXPECT_LE(h.right - e.right, 0.25 * (F.right - e.right));
        }
        game->ColorBlindType = 0;
        game->ColorBlindCorrection = game->ColorBlindSimulation = 0.0f;
    });
}
} // namespace
