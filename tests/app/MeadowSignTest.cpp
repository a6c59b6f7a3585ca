// The signs of the Meadow's entry room teach the controls by the keys
// bound to them: the first, which a figure walking right from the start
// meets before the pool and the spike pit, names the key that climbs (the
// one bound to "Enter"), the one that jumps ("Jump") and the one that
// strikes ("Interact"); the one at the pool the
// key that jumps, and swims up when tapped again and again ("Jump"), that
// the spikes beyond the pond kill, the key that goes through a door
// ("Enter") and the pause key. After the
// player binds other keys on the controls' capture page, the signs name
// those.
#include <algorithm>
#include <string>
#include <vector>

#include "GameRun.h"
#include "../input/InputTestUtil.h"
#include "components/ZDialogProviderComponent.h"
#include "components/ZFacingComponent.h"
#include "components/ZFrobComponent.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZScriptLogic.h"
#include "render/ZCamera.h"
#include "physics/TileTypes.h"
#include "ui/ZMenuMgr.h"

namespace
{
// Reads a sign of the entry room to its end from the floor beside it (on
// its right, or on its left where the pool is), turned to it, a page an
// "Interact" once the page is typed out, and returns its pages, the lines
// of each joined by spaces.
std::vector<std::string> ReadSign(GameRun& run, u32 guid, const char* dialog, i32 pages, bool fromLeft = false)
{
    std::vector<std::string> read;
    ZEntity* sign = GameRun::FindByGuid(guid);
    EXPECT_NE(sign, nullptr) << dialog;
    if (!sign)
        return read;
    const f32 x = GameRun::PositionOf(sign).x;
    run.PutPlayer(ZVector3(fromLeft ? x - 18.0f : x + 18.0f, run.PlayerAt().y, 0.0f));
    EXPECT_TRUE(run.Play(std::string("group Gameplay\n0.1 press ") + (fromLeft ? "MoveRight" : "MoveLeft") +
                         " 0.02\n0.3 press Interact\n"));
    run.StepToEnd();
    for (i32 page = 0; page < pages; ++page)
    {
        run.StepFor(2.5f);  // typed out
        EXPECT_EQ(run.OpenDialog(), dialog) << "page " << page;
        std::string text = sign->GetComponent<ZDialogProviderComponent>()->text.GetText();
        std::replace(text.begin(), text.end(), '\n', ' ');
        read.push_back(text);
        EXPECT_TRUE(run.Play("group Gameplay\npress Interact\n"));
        run.StepToEnd();
    }
    EXPECT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 60)) << "the last page closes it";
    return read;
}

bool Holds(const std::vector<std::string>& pages, const std::string& words)
{
    for (const std::string& page : pages)
        if (page.find(words) != std::string::npos)
            return true;
    return false;
}

// Binds a key to a control of "Gameplay" on the capture page, as the
// bindings page opens it for the control's row.
void Bind(GameRun& run, const char* control, SDL_Scancode key)
{
    ZMenuMgr::GetInstance()->OpenMenu(run.game->CreateBindingsMenu(ZHashedString("Gameplay"), ZHashedString(control)));
    ASSERT_TRUE(run.StepUntil([] { return GameRun::TopMenu() != nullptr && GameRun::MenusSettled(); }, 120));
    InjectKey(key, true);
    run.StepFor(0.1f);
    InjectKey(key, false);
    ASSERT_TRUE(run.StepUntil([] { return GameRun::TopMenu() == nullptr && GameRun::MenusSettled(); }, 120))
        << "the capture page closes on the key";
}

void SignsNameTheKeys()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    run.StepFor(0.5f);

    // The first sign stands between the start and the first water or
    // spikes on the floor to its right.
    ZEntity* start = GameRun::FindByGuid(0x10);
    ZEntity* firstSign = GameRun::FindByGuid(0x12);
    ASSERT_TRUE(start && firstSign);
    const f32 startX = GameRun::PositionOf(start).x;
    f32 firstHazard = 256.0f;
    for (i32 column = static_cast<i32>(startX / 8.0f); column < 32 && firstHazard == 256.0f; ++column)
    {
        const i32 type = run.game->Map.GetCollisionType(0, 0, column, 23);
        const i32 below = run.game->Map.GetCollisionType(0, 0, column, 24);
        if (type != PM_OTT_Solid || below == PM_OTT_Deadly)
            firstHazard = static_cast<f32>(column * 8);
    }
    EXPECT_GT(GameRun::PositionOf(firstSign).x, startX) << "the first sign is behind the start";
    EXPECT_LT(GameRun::PositionOf(firstSign).x + 8.0f, firstHazard) << "the first sign stands beyond the water or the spikes";

    // The default keys.
    std::vector<std::string> first = ReadSign(run, 0x12, "MeadowSign", 3);
    EXPECT_TRUE(Holds(first, "\"Up climbs. Up jumps.\"")) << first[0];
    EXPECT_TRUE(Holds(first, "\"E swings your sword.\""));
    std::vector<std::string> pond = ReadSign(run, 0x16, "PondSign", 3, true);
    ASSERT_EQ(pond.size(), 3u);
    EXPECT_NE(pond[0].find("\"Up jumps. In the water, tap it again and again to swim up: holding it won't lift you.\""),
              std::string::npos)
        << pond[0];
    EXPECT_NE(pond[1].find("\"SPIKES beyond the pond. One touch kills: jump them.\""), std::string::npos) << pond[1];
    EXPECT_NE(pond[2].find("\"Up goes through a door. Escape pauses the journey.\""), std::string::npos) << pond[2];
    for (const std::string& page : pond)
        EXPECT_EQ(page.find_first_of("{}["), std::string::npos) << page;

    // Other keys bound.
    Bind(run, "Interact", SDL_SCANCODE_F);
    Bind(run, "Jump", SDL_SCANCODE_J);
    Bind(run, "Enter", SDL_SCANCODE_K);
    first = ReadSign(run, 0x12, "MeadowSign", 3);
    EXPECT_TRUE(Holds(first, "\"K climbs. J jumps.\"")) << first[0];
    EXPECT_TRUE(Holds(first, "\"F swings your sword.\""));
    EXPECT_FALSE(Holds(first, "\"E swings"));
    pond = ReadSign(run, 0x16, "PondSign", 3, true);
    ASSERT_EQ(pond.size(), 3u);
    EXPECT_NE(pond[0].find("\"J jumps."), std::string::npos) << pond[0];
    EXPECT_NE(pond[2].find("\"K goes through a door."), std::string::npos) << pond[2];
}

TEST(MeadowSignTest, TheEntrySignsNameTheKeysOfTheControlsAndFollowARebinding)
{
    RunGameInChild(&SignsNameTheKeys);
}

// The sign a figure stands at is the one it reads, whichever way it faces
// (the next sign within reach ahead of it waits), and the "Interact" prompt
// is drawn over the sign that the key will read; a figure between the
// signs reads the one it faces.
void TheSignUnderTheFigureIsRead()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    run.StepFor(0.5f);
    ZEntity* first = GameRun::FindByGuid(0x12);
    ZEntity* pond = GameRun::FindByGuid(0x16);
    ASSERT_TRUE(first && pond);
    const f32 firstX = GameRun::PositionOf(first).x;
    const f32 pondX = GameRun::PositionOf(pond).x;
    ASSERT_LT(pondX - firstX, 24.5f) << "the pond sign lies within reach ahead of the first";
    const struct
    {
        f32 x;
        const char* turn;
        ZEntity* sign;
        const char* dialog;
    } cases[] = {
        {firstX, "MoveRight", first, "MeadowSign"},
        {firstX + 2.0f, "MoveRight", first, "MeadowSign"},
        {firstX, "MoveLeft", first, "MeadowSign"},
        {pondX, "MoveLeft", pond, "PondSign"},
        {pondX - 2.0f, "MoveLeft", pond, "PondSign"},
        {(firstX + pondX) / 2.0f, "MoveRight", pond, "PondSign"},
        {(firstX + pondX) / 2.0f, "MoveLeft", first, "MeadowSign"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "at " << c.x << " turned by " << c.turn);
        run.PutPlayer(ZVector3(c.x, run.PlayerAt().y, 0.0f));
        // Turned by a tap too short to move it off the spot.
        ASSERT_TRUE(run.Play(std::string("group Gameplay\n0.05 press ") + c.turn + " 0.02\n"));
        run.StepToEnd();
        run.StepFor(0.2f);
        ZFrobComponent* frob = run.Player()->GetComponent<ZFrobComponent>();
        EXPECT_EQ(ComponentCast<ZEntity>(ResolveHandle(frob->GetTarget())), c.sign);

        // The prompt's text, as drawn: centred over the sign read.
        run.Draw();
        const game_run::Picture picture = run.ReadFrame();
        const ZVector3 camera = run.Player()->GetComponent<ZCameraComponent>()->GetCamera()->GetPosition();
        const f32 signColumn = GameRun::PositionOf(c.sign).x - camera.x + 128.0f;
        const f32 otherColumn = GameRun::PositionOf(c.sign == first ? pond : first).x - camera.x + 128.0f;
        const f32 signTop = GameRun::PositionOf(c.sign).y - camera.y + 104.0f + GameRun::kPlayTop;
        auto promptPixels = [&](f32 column) {
            int lit = 0;
            for (int y = static_cast<int>(signTop) - 40; y < static_cast<int>(signTop) - 8; ++y)
                for (int x = static_cast<int>(column) - 5; x <= static_cast<int>(column) + 5; ++x)
                    if (x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
                        game_run::Near(picture.At(x, y), 0xFFFFFFu, 24))
                        ++lit;
            return lit;
        };
        EXPECT_GT(promptPixels(signColumn), 0) << "no prompt over the sign read";
        EXPECT_EQ(promptPixels(otherColumn), 0) << "a prompt over the other sign";

        ASSERT_TRUE(run.Play("group Gameplay\n0.05 press Interact\n"));
        run.StepToEnd();
        run.StepFor(0.2f);
        EXPECT_EQ(run.OpenDialog(), c.dialog);
        // Closed again: every page read.
        for (int page = 0; page < 6 && !run.OpenDialog().empty(); ++page)
        {
            run.StepFor(2.5f);
            ASSERT_TRUE(run.Play("group Gameplay\npress Interact\n"));
            run.StepToEnd();
        }
        EXPECT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 60));
        run.StepFor(0.3f);
    }
}

TEST(MeadowSignTest, TheSignUnderTheFigureIsReadAndThePromptStandsOverIt)
{
    RunGameInChild(&TheSignUnderTheFigureIsRead);
}

// One prompt at a time, as the television shows it: a figure walking from
// the first sign on to the pond sign sees the prompt leave the first sign
// before it stands over the next. The television keeps what it showed for
// a few frames, fading it by its persistence ("Pers" times the brightest
// channel of "PersColor") each frame; a prompt counts as seen while its
// glow is above a sixth of its brightness. Drawn every frame at 60 frames
// a second.
void OnePromptAtATime()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    run.StepFor(0.5f);
    ZEntity* first = GameRun::FindByGuid(0x12);
    ZEntity* pond = GameRun::FindByGuid(0x16);
    ASSERT_TRUE(first && pond);
    const f32 fade = run.game->Pers * std::max({run.game->PersColor[0], run.game->PersColor[1], run.game->PersColor[2]});
    ASSERT_GT(fade, 0.0f) << "a television without persistence shows nothing of this";
    run.PutPlayer(ZVector3(GameRun::PositionOf(first).x - 12.0f, run.PlayerAt().y, 0.0f));
    ASSERT_TRUE(run.Play("group Gameplay\n0.05 hold MoveRight 0.6\n"));
    f32 glow[2] = {0.0f, 0.0f};
    bool seen[2] = {false, false};
    int both = 0;
    for (int frame = 0; frame < 75; ++frame)
    {
        run.Step(true);
        const game_run::Picture picture = run.ReadFrame();
        const ZVector3 camera = run.Player()->GetComponent<ZCameraComponent>()->GetCamera()->GetPosition();
        ZEntity* signs[2] = {first, pond};
        for (int i = 0; i < 2; ++i)
        {
            const ZVector3 at = GameRun::PositionOf(signs[i]);
            const int column = static_cast<int>(at.x - camera.x + 128.0f);
            const int top = static_cast<int>(at.y - camera.y + 104.0f) + GameRun::kPlayTop;
            int lit = 0;
            for (int y = top - 40; y < top - 8; ++y)
                for (int x = column - 5; x <= column + 5; ++x)
                    if (x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
                        game_run::Near(picture.At(x, y), 0xFFFFFFu, 24))
                        ++lit;
            glow[i] = lit > 0 ? 1.0f : glow[i] * fade;
            seen[i] = seen[i] || lit > 0;
        }
        if (glow[0] > 1.0f / 6.0f && glow[1] > 1.0f / 6.0f)
            ++both;
    }
    EXPECT_TRUE(seen[0]) << "no prompt over the first sign";
    EXPECT_TRUE(seen[1]) << "no prompt over the pond sign";
    EXPECT_EQ(both, 0) << "frames showing a prompt over both signs";
}

TEST(MeadowSignTest, OnePromptAtATimeAsTheFigureWalksFromSignToSign)
{
    RunGameInChild(&OnePromptAtATime);
}
} // namespace
