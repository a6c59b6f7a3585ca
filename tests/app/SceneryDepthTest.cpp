// The figure walks in front of the scenery it passes: the signs, Marrow
// and the travellers' lamp. Read back from the drawn frame: with
// the figure standing on a piece of scenery, every pixel where the figure
// alone differs from the empty view shows the figure's colour when both
// are drawn.
#include <string>

#include "GameRun.h"
#include "components/ZRenderableComponent.h"

namespace
{
struct Scenery
{
    const char* map;
    i32 roomX;
    i32 roomY;
    u32 guid;
    const char* what;
};

constexpr Scenery kScenery[] = {
    {"Ostrel_Start", 0, 0, 0x12, "the sign by the path"},
    {"Ostrel_Start", 0, 0, 0x16, "the sign at the pool"},
    {"Ostrel_Start", 1, 0, 0x25, "the sign at the hole"},
    {"Ostrel_Village", 1, 0, 0x304, "Marrow"},
    {"Ostrel_Village", 1, 0, 0x305, "the travellers' lamp"},
};

game_run::Picture Shown(GameRun& run, ZEntity* scenery, bool figure, bool piece)
{
    run.Player()->GetComponent<ZRenderableComponent>()->SetVisible(figure);
    scenery->GetComponent<ZRenderableComponent>()->SetVisible(piece);
    run.Draw();
    return run.ReadFrame();
}

void FigureInFrontOfTheScenery()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    for (const Scenery& s : kScenery)
    {
        ASSERT_TRUE(run.StartAt(s.map, s.roomX, s.roomY)) << s.what;
        ZEntity* scenery = GameRun::FindByGuid(s.guid);
        ASSERT_NE(scenery, nullptr) << s.what;
        // The figure on its floor, where the piece stands.
        run.PutPlayer(ZVector3(GameRun::PositionOf(scenery).x, run.PlayerAt().y, 0.0f));
        run.StepFor(0.3f);
        ASSERT_NE(run.Player()->GetComponent<ZRenderableComponent>(), nullptr);
        ASSERT_NE(scenery->GetComponent<ZRenderableComponent>(), nullptr) << s.what;
        const game_run::Picture both = Shown(run, scenery, true, true);
        const game_run::Picture figure = Shown(run, scenery, true, false);
        const game_run::Picture piece = Shown(run, scenery, false, true);
        const game_run::Picture empty = Shown(run, scenery, false, false);
        run.Player()->GetComponent<ZRenderableComponent>()->SetVisible(true);
        scenery->GetComponent<ZRenderableComponent>()->SetVisible(true);
        ASSERT_FALSE(both.pixels.empty());
        int overlap = 0;
        int hidden = 0;
        for (int y = GameRun::kPlayTop; y < both.height; ++y)
            for (int x = 0; x < both.width; ++x)
            {
                const bool figureThere = figure.At(x, y) != empty.At(x, y);
                const bool pieceThere = piece.At(x, y) != empty.At(x, y);
                if (!figureThere || !pieceThere)
                    continue;
                ++overlap;
                hidden += both.At(x, y) != figure.At(x, y) ? 1 : 0;
            }
        EXPECT_GT(overlap, 10) << s.what << ": the figure stands over it";
        EXPECT_EQ(hidden, 0) << s.what << ": " << hidden << " of the " << overlap
                             << " pixels where both are drawn show the scenery over the figure";
    }
}

TEST(SceneryDepthTest, TheFigureIsDrawnInFrontOfTheSceneryItPasses)
{
    RunGameInChild(&FigureInFrontOfTheScenery);
}
} // namespace
