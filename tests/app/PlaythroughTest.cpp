// Playthroughs: the real game driven by press lists under tests/app/presses,
// checked at its milestones (the room, data values, the pause menu, a
// dialog, the save file), with the picture read back and compared with the
// room's tile colours, and the log watched for missing content and errors
// all the way.
#include <string>

#include "GameRun.h"
#include "components/ZFacingComponent.h"
#include "components/ZFrobComponent.h"
#include "components/ZGameplayComponents.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"
#include "render/ZCamera.h"
#include "render/ZFont.h"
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

    // The sign ahead of the start point: walked up to and read with
    // "Interact", its pages turned the same way until it closes.
    ASSERT_TRUE(run.Play("group Gameplay\nhold MoveRight 0.3\n0.6 press Interact\n"));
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

    // Over the pool to the tower's ruin, short of the pit, where "Enter"
    // does nothing: still in the room, on the floor.
    const ZVector3 at = run.Player()->GetComponent<ZSpatialComponent>()->Current.Position;
    EXPECT_GE(at.x, 184.0f);
    EXPECT_LT(at.x, 216.0f);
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

// The interact prompt over each thing the campaign's player can talk to or
// use, with the player standing at it: the prompt's box, shadow and all,
// ends above the thing's 16-pixel picture, so it hides no flame, face or
// glow that changes.
void CheckPromptsSitAboveTheirTargets()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ZFont* font = ZEntityHost::Get()->GetDialogFont();
    ASSERT_NE(font, nullptr);
    ZBindingPrompt interact;
    interact.group = ZHashedString("Gameplay");
    interact.control = ZHashedString("Interact");
    const ZString prompt = ZControlMap::GetInstance()->GetBindingText(interact, nullptr);
    ASSERT_FALSE(prompt.IsEmpty());
    f32 w = 0.0f, h = 0.0f;
    font->MeasureText(prompt.GetText(), 0x7FFFFFFF, &w, &h, 1.0f, 1.0f, 0.0f, 0.0f, false);
    ASSERT_GT(h, 0.0f);
    const struct
    {
        const char* map;
        i32 roomX, roomY;
        u32 guid;
        const char* what;
    } targets[] = {
        {"Ostrel_Start", 0, 0, 0x12, "the meadow's sign"},     {"Ostrel_Start", 1, 0, 0x25, "the sign at the hole"},
        {"Ostrel_Village", 1, 0, 0x305, "the travellers' lamp"}, {"Ostrel_Village", 1, 0, 0x304, "Marrow"},
        {"Ostrel_Cave", 2, 0, 0x120, "the Ember"},
    };
    for (const auto& target : targets)
    {
        ASSERT_TRUE(run.StartAt(target.map, target.roomX, target.roomY)) << target.what;
        ZEntity* thing = GameRun::FindByGuid(target.guid);
        ASSERT_NE(thing, nullptr) << target.what;
        const ZVector3 at = GameRun::PositionOf(thing);
        ZSpatialComponent* spatial = run.Player()->GetComponent<ZSpatialComponent>();
        spatial->Current.Position = ZVector3(at.x - 10.0f, at.y, 0.0f);
        spatial->Current.Velocity = ZVector3();
        spatial->ResetTransformHistory();
        run.Player()->GetComponent<ZFacingComponent>()->facing = ZFacingComponent::kRight;
        run.StepFor(0.2f);
        ZFrobComponent* frob = run.Player()->GetComponent<ZFrobComponent>();
        ASSERT_EQ(ResolveHandle(frob->GetTarget()), thing) << target.what;
        f32 x = 0.0f, y = 0.0f;
        ASSERT_TRUE(frob->GetPromptCentre(x, y)) << target.what;
        const ZVector3 camera = run.Player()->GetComponent<ZCameraComponent>()->GetCamera()->GetPosition();
        const ZVector3 drawn = thing->GetComponent<ZSpatialComponent>()->Drawn.Position;
        const f32 pictureTop = drawn.y - camera.y + 104.0f - 8.0f;
        // The text's box from its top line (as it is queued), its shadow a
        // pixel lower.
        const f32 promptBottom = ZMath::Floor(y - h / 2.0f) + h + 1.0f;
        EXPECT_LE(promptBottom, pictureTop) << target.what;
    }
}

TEST(PlaythroughTest, PromptsSitAboveWhatTheyNameWithThePlayerThere)
{
    RunGameInChild(&CheckPromptsSitAboveTheirTargets);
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
