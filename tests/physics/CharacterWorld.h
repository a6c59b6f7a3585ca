// The physics test world with characters: the character definitions of
// tests/fixtures/characters, solid boxes to stand on and run into, and one
// fixed step driven in the order the game's entities call the physics
// component (a jump button as the player has one).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "physics/PhysicsWorld.h"

// The text of a file under tests/fixtures.
inline std::string FixtureText(const std::string& relative)
{
    std::ifstream in(std::string(PALOVEX_FIXTURES_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << relative;
    return text.str();
}

// A solid box of the half extents.
inline std::string BlockDef(f32 halfWidth, f32 halfHeight)
{
    return "<E><Spatial/><Collision Blocker=\"True\"><Primitive Name=\"Body\" Type=\"Box\" Default=\"true\">"
           "<Extents><Vector X=\"" +
           std::to_string(halfWidth) + "\" Y=\"" + std::to_string(halfHeight) +
           "\"/></Extents></Primitive></Collision></E>";
}

// What the owner hands the physics component in one step.
struct StepInput
{
    ZVector3 move;
    bool jump = false;
    bool held = false;
    bool drop = false;
};

class CharacterWorld : public PhysicsWorld
{
protected:
    static constexpr f32 kStep = 1.0f / 60.0f;

    void SetUp() override
    {
        PhysicsWorld::SetUp();
        host.gameTime = 1.0f;
    }

    // A character from its fixture ("Walker", "WallJumper", "Bouncer").
    ZEntity* Character(const char* name, const ZVector3& position)
    {
        return Place(FixtureText(std::string("characters/") + name + ".zdd.xml"), position);
    }

    // A floor whose top is at y, from x0 to x1.
    ZEntity* Floor(f32 top, f32 x0 = -400.0f, f32 x1 = 400.0f)
    {
        return Place(BlockDef((x1 - x0) * 0.5f, 8.0f), ZVector3((x0 + x1) * 0.5f, top + 8.0f, 0.0f));
    }

    // A wall whose left face is at x, from y0 down to y1.
    ZEntity* Wall(f32 left, f32 y0 = -400.0f, f32 y1 = 400.0f)
    {
        return Place(BlockDef(8.0f, (y1 - y0) * 0.5f), ZVector3(left + 8.0f, (y0 + y1) * 0.5f, 0.0f));
    }

    static ZPhysicsComponent* Physics(ZEntity* entity) { return entity->GetComponent<ZPhysicsComponent>(); }

    // One fixed step in the owners' order; the game time advances by it.
    void Step(ZEntity* entity, const StepInput& in = StepInput(), f32 dt = kStep)
    {
        ZPhysicsComponent* physics = Physics(entity);
        physics->UpdateJumpHold(in.held);
        physics->ApplyMoveInput(&in.move, in.jump, in.jump, in.drop, dt, false);
        physics->UpdateJump(in.move, in.jump, false);
        physics->UpdateWallJumpBlend(dt);
        physics->StepMovement(dt);
        physics->ClampFallSpeed();
        physics->UpdateTimers(dt);
        host.gameTime += dt;
    }

    void Steps(ZEntity* entity, u32 count, const StepInput& in = StepInput())
    {
        for (u32 i = 0; i < count; ++i)
            Step(entity, in);
    }

    // Steps without input until the character stands on the ground (at most
    // the given number of steps); false when it never does.
    bool Settle(ZEntity* entity, u32 limit = 240)
    {
        for (u32 i = 0; i < limit; ++i)
        {
            Step(entity);
            if (Physics(entity)->OnGround && Physics(entity)->WasOnGround)
                return true;
        }
        return false;
    }

    // A contact with a surface of the normal, at the point.
    static ZCollisionContact ContactWith(const ZVector3& normal, const ZVector3& point = ZVector3())
    {
        ZCollisionContact c;
        c.SurfaceNormal = normal;
        c.ResponseNormal = normal;
        c.Point = point;
        c.Time = 0.5f;
        return c;
    }
};
