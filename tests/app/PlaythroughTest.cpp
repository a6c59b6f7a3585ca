// Playthroughs: the real game driven by press lists under tests/app/presses,
// checked at its milestones (the room, data values, the pause menu, a
// dialog, the save file), with the picture read back and compared with the
// room's tile colours, and the log watched for missing content and errors
// all the way.
#include <string>

#include "GameRun.h"
#include "components/ZGameplayComponents.h"
#include "entity/ZSaveData.h"
#include "game/world/PlayerComponents.h"
#include "physics/ZSpatialComponent.h"

namespace
{
// Whether an entity of the area other than the player takes "Enter" as a
// door.
bool AnyDoor(OstrelGame* game)
{
    for (auto it = ZEntity::LiveEntities.Begin(); it.IsValid(); it.Next())
        if (it.Key() != game->GetPlayer() && it.Key()->GetComponent<DoorComponent>())
            return true;
    return false;
}

GameRun* watched = nullptr;

void CheckDemoRoomPlaythrough()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_NE(run.Player(), nullptr);
    EXPECT_TRUE(run.InRoom(0, 0));
    // The check tells the room from other pictures: against a sprite
    // sheet's colours it fails.
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        run.ExpectRoomPicture("sprites", "Ostrel_Walker.sheet.xml");
    }
    EXPECT_GT(failures.size(), 0);
    EXPECT_FALSE(GameRun::SaveWritten());
    run.ExpectRoomPicture("the start");

    // The sign by the start point: turned to and read with "Interact", its
    // pages turned the same way until it closes.
    ASSERT_TRUE(run.Play("group Gameplay\npress MoveLeft 0.02\n+0.3 press Interact\n"));
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "MeadowSign"; }, 60));
    run.StepToEnd();
    ASSERT_TRUE(run.Play("group Gameplay\n2 press Interact\n+2 press Interact\n+2 press Interact\n"));
    EXPECT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 60 * 8));
    run.StepToEnd();
    run.ExpectRoomPicture("after the sign");

    // The meadow's only door is the one in room (1, 1) that leads on: the
    // old tower at the back of this room has none.
    EXPECT_FALSE(AnyDoor(run.game));
    ASSERT_TRUE(run.PlayFile("app/presses/demo_room.presses"));
    run.StepToEnd();
    run.StepFor(0.2f);

    // Over the pit and the pool to the tower's wall, where "Enter" does
    // nothing: still in the room, on the floor.
    const ZVector3 at = run.Player()->GetComponent<ZSpatialComponent>()->Current.Position;
    EXPECT_GE(at.x, 200.0f);
    EXPECT_NEAR(at.y, 176.0f, 0.05f);
    EXPECT_TRUE(run.InRoom(0, 0));
    EXPECT_EQ(run.MapName(), "Ostrel_Start");
    EXPECT_EQ(run.OpenDialog(), "");
    run.ExpectRoomPicture("at the tower");

    // Menu keys go in through the keyboard: Pause opens the pause menu and
    // holds the game, Accept on its first entry ("Resume") lets it go.
    ASSERT_TRUE(run.Play("group General\npress Pause 0.1\ngroup Menus\n0.5 press Accept 0.1\n"));
    run.StepFor(0.3f);
    EXPECT_TRUE(run.game->IsPaused());
    run.StepToEnd();
    run.StepFor(0.3f);
    EXPECT_FALSE(run.game->IsPaused());

    // The game's save writes the slot's file in the home.
    run.game->PrepareForceSave();
    EXPECT_TRUE(ZSaveData::GetInstance()->SaveSlot(0));
    EXPECT_TRUE(GameRun::SaveWritten());

    // A content name no package holds is caught by the log watch.
    ZStreamMgr::GetInstance()->FindSource("No_Such_Picture.dds", true);
    watched = &run;
    EXPECT_NONFATAL_FAILURE(watched->CheckLog(), "No stream source was found containing file No_Such_Picture.dds");
}

// A later area: the game moves to the cave, its room in the picture.
void CheckStartInTheCave()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StartAt("Ostrel_Cave", 0, 0));
    run.ExpectRoomPicture("the cave");
}

TEST(PlaythroughTest, StartsInALaterArea)
{
    RunGameInChild(&CheckStartInTheCave);
}

TEST(PlaythroughTest, TheDemoRoomFromItsStartToTheTower)
{
    RunGameInChild(&CheckDemoRoomPlaythrough);
}
} // namespace
