// The door, instant and room transitions on the cinematic manager, with the
// game's map and room loads recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/display/ScreenTransitions.h"
#include "game/world/WorldEntities.h"
#include "game/world/WorldServices.h"
#include "render/ZCamera.h"
#include "ui/ZCinematicMgr.h"

namespace
{
std::vector<std::string> loads;
std::vector<bool> roomForces;
i32 spawns = 0;
std::vector<f32> wipes;

bool LoadMap(const ZString& name)
{
    loads.push_back(name.GetText() ? name.GetText() : "");
    return true;
}

bool LoadRoom(i32, i32, bool force, bool namedOnly)
{
    EXPECT_TRUE(namedOnly);
    roomForces.push_back(force);
    return true;
}

void Spawn(bool namedOnly)
{
    EXPECT_FALSE(namedOnly);
    ++spawns;
}

void Wipe(f32 y)
{
    wipes.push_back(y);
}

class ScreenTransitionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loads.clear();
        roomForces.clear();
        wipes.clear();
        spawns = 0;
        GameHooks() = WorldGameHooks();
        GameHooks().loadMap = &LoadMap;
        GameHooks().loadRoomEntities = &LoadRoom;
        GameHooks().spawnPendingRoomEntities = &Spawn;
        GetDoorWipeHooks().setOffsetY = &Wipe;
        SetWorldCameraViews(&first, &second);
    }
    void TearDown() override
    {
        ZCinematicMgr::DestroyInstance();
        GameHooks() = WorldGameHooks();
        GetDoorWipeHooks() = DoorWipeHooks();
        SetWorldCameraViews(nullptr, nullptr);
    }

    ZCamera first{60.0f, 1.0f, 1.0f, 100.0f};
    ZCamera second{60.0f, 1.0f, 1.0f, 100.0f};
};
} // namespace

TEST_F(ScreenTransitionsTest, DoorChangesRoomsOnceAtItsMidpoint)
{
    // Stepped through: the change at 0.3 s, once, then the end.
    DoorTransition run(ZHashedString("Cave"), 1, 2, ZHashedString("In"), false);
    run.Begin();
    int steps = 0;
    while (run.Update(0.0f, 0.05f))
    {
        ++steps;
        EXPECT_EQ(loads.size(), run.elapsed >= 0.3f - 1e-4f ? 1u : 0u) << run.elapsed;
    }
    EXPECT_EQ(steps, 11);
    run.End();
    EXPECT_EQ(run.Changes, 1u);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], "Cave");
    ASSERT_EQ(roomForces.size(), 1u);
    EXPECT_TRUE(roomForces[0]);
    EXPECT_EQ(spawns, 1);

    // Ended before any update: the rooms still change, once, in its end.
    loads.clear();
    DoorTransition early(ZHashedString("Cave"), 0, 0, ZHashedString(), false);
    early.Begin();
    early.End();
    EXPECT_EQ(early.Changes, 1u);
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_FLOAT_EQ(early.WipeY, 2.0f);

    // The wipe: closing from -2, closed around the middle, opening to 2.
    const struct
    {
        f32 t, y;
    } wipe[] = {{0.0f, -2.0f}, {0.125f, -1.0f}, {0.3f, 0.0f}, {0.35f, 0.0f}, {0.6f, 2.0f}};
    DoorTransition door(ZHashedString("Cave"), 0, 0, ZHashedString(), false);
    for (const auto& c : wipe)
    {
        door.DoorStep(c.t);
        EXPECT_NEAR(door.WipeY, c.y, 1e-5f) << c.t;
    }
    EXPECT_EQ(door.Changes, 1u);
}

TEST_F(ScreenTransitionsTest, InstantAndCutEndAtTheirPush)
{
    ZCinematicMgr* cinematics = ZCinematicMgr::GetInstance();
    cinematics->Push(new InstantTransition(ZHashedString("Start"), 1, 1, ZHashedString(), true),
                     ZHashedString("Instant Transition"), 0);
    EXPECT_FALSE(cinematics->Contains(ZHashedString("Instant Transition")));
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], "Start");
    // The map load reported a change: the room load is forced.
    ASSERT_EQ(roomForces.size(), 1u);
    EXPECT_TRUE(roomForces[0]);
    EXPECT_EQ(spawns, 1);

    // A cut: no duration, so its end runs at the push and leaves the views
    // a whole room apart.
    first.SetPosition(ZVector3(128, 104, -17));
    second.SetPosition(ZVector3(128, 104, -17));
    RoomTransition* cut = new RoomTransition(0, ZVector3(), false, 1, 0);
    EXPECT_FALSE(cut->HasDuration());
    cinematics->Push(cut, ZHashedString("Room Transition"), 0);
    EXPECT_FALSE(cinematics->Contains(ZHashedString("Room Transition")));
    EXPECT_EQ(spawns, 2);
    EXPECT_EQ(second.GetPosition().x, 256.0f);

    // A pan across a horizontal step: 256 pixels at 2 ms a pixel.
    RoomTransition pan(1, ZVector3(), true, 1, 0);
    EXPECT_NEAR(pan.T2, 0.512f, 1e-5f);
    EXPECT_EQ(pan.P2.x - pan.P1.x, 256.0f);
    EXPECT_NEAR(pan.duration, pan.T1 + pan.T2, 1e-6f);
    // An unknown mode has no duration of its own.
    RoomTransition odd(5, ZVector3(), true, 1, 0);
    EXPECT_LT(odd.duration, 0.0f);
}
