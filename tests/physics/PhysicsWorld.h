// The entity test world with y growing downward (up is (0, -1, 0)) and
// small definitions of the things that collide: a blocking box, a
// touch-only box, a shallow ledge, a pushable crate, a moving platform and
// its riders, and a held item with an attachment component.
#pragma once

#include <string>

#include "components/ZGameplayComponents.h"
#include "core/ZWorldUp.h"
#include "entity/EntityWorld.h"
#include "entity/ZDataComponent.h"
#include "physics/ZCollision.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZPhysicsComponents.h"

// Half extents 4 x 4, solid.
inline const char* const kWallDef = R"(<E><Spatial/>
    <Collision Blocker="True"><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision></E>)";

// Half extents 2 x 2, touched by everything and blocking nothing; its
// three touch events count in data values.
inline const char* const kTouchDef = R"(<E><Spatial/>
    <Data><Datum Name="TouchedOther" Type="Int" Value="0"/><Datum Name="TouchedBy" Type="Int" Value="0"/>
        <Datum Name="Touches" Type="Int" Value="0"/></Data>
    <Collision><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="2" Y="2"/></Extents></Primitive>
        <Event Name="OnTouchedOther"><Action Text="add Self TouchedOther 1"/></Event>
        <Event Name="OnTouchedByOther"><Action Text="add Self TouchedBy 1"/></Event>
        <Event Name="OnTouch"><Action Text="add Self Touches 1"/></Event></Collision></E>)";

// A one-way platform 16 wide, 1 high (the odd height moves it half a unit).
inline const char* const kLedgeDef = R"(<E><Spatial/>
    <Collision Blocker="true" ShallowLedge="TRUE"><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="8" Y="0.5"/></Extents></Primitive></Collision></E>)";

// A mover: half extents 1 x 1 with the given response.
inline std::string MoverDef(const char* response)
{
    return std::string(R"(<E><Spatial/><Collision><Primitive Name="Body" Type="Box" Default="true" Response=")") +
           response + R"("><Extents><Vector X="1" Y="1"/></Extents></Primitive></Collision></E>)";
}

// A crate (half extents 2 x 2) and a pusher (1 x 1) with their pusher
// settings; the crate may be solid or touch-only.
inline std::string CrateDef(bool canBePushed, bool canPush = false, bool blocker = false)
{
    return std::string("<E><Spatial/><Pusher CanBePushed=\"") + (canBePushed ? "true" : "false") +
           "\" CanPush=\"" + (canPush ? "TRUE" : "no") + "\"/><Collision Blocker=\"" + (blocker ? "True" : "False") +
           "\"><Primitive Name=\"Body\" Type=\"Box\" Default=\"true\" Response=\"stop\">"
           "<Extents><Vector X=\"2\" Y=\"2\"/></Extents></Primitive></Collision></E>";
}
inline std::string PusherDef(bool canPush)
{
    return std::string("<E><Spatial/><Pusher CanPush=\"") + (canPush ? "True" : "1") +
           "\"/><Collision><Primitive Name=\"Body\" Type=\"Box\" Default=\"true\" Response=\"slide\">"
           "<Extents><Vector X=\"1\" Y=\"1\"/></Extents></Primitive></Collision></E>";
}

// A platform that carries riders, and a rider standing on it.
inline const char* const kPlatformDef = R"(<E><Spatial/><Basing Role="parent"/>
    <Collision Blocker="True"><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="8" Y="2"/></Extents></Primitive></Collision></E>)";
inline const char* const kRiderDef = R"(<E><Spatial/><Basing Role="child"/>
    <Collision Blocker="True"><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="1" Y="1"/></Extents></Primitive></Collision></E>)";

// A held item: rides hard-attached and follows its bearer.
inline const char* const kHeldItemDef = R"(<E><Spatial/><Basing Role="child" HardAttach="true"/>
    <Attachment RelZ="-1"/><Facing/><Sprite/><Renderable/>
    <Collision><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="1" Y="1"/></Extents></Primitive></Collision></E>)";
inline const char* const kBearerDef = R"(<E><Spatial/><Basing Role="parent"/><Facing Facing="Left"/><Sprite/>
    <Renderable/></E>)";

class PhysicsWorld : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        savedUp = WorldUp;
        WorldUp = ZVector3(0.0f, -1.0f, 0.0f);
        host.fixedStepLength = 1.0f / 60.0f;
    }

    void TearDown() override
    {
        EntityWorld::TearDown();
        WorldUp = savedUp;
    }

    // An entity made from the definition text, standing at the position
    // with all four state blocks there.
    ZEntity* Place(const std::string& definition, const ZVector3& position)
    {
        const std::string name = "Def" + std::to_string(++definitions) + ".zdd";
        Define(name.c_str(), definition.c_str());
        ZEntity* entity = Make<ZEntity>(name.c_str());
        EXPECT_NE(entity, nullptr);
        if (ZSpatialComponent* spatial = entity ? entity->GetComponent<ZSpatialComponent>() : nullptr)
        {
            spatial->Current.Position = position;
            spatial->ResetTransformHistory();
        }
        return entity;
    }

    static ZSpatialComponent* Spatial(ZEntity* entity) { return entity->GetComponent<ZSpatialComponent>(); }
    static ZCollisionComponent* Collision(ZEntity* entity) { return entity->GetComponent<ZCollisionComponent>(); }
    static ZCollisionInstance* Body(ZEntity* entity) { return Collision(entity)->GetCurrentPrimitive(); }
    static ZBasingComponent* Basing(ZEntity* entity) { return entity->GetComponent<ZBasingComponent>(); }
    static ZArray<ZCollisionInterface*>& Instances() { return ZCollisionWorld::GetInstance()->Instances; }

    // A data value of the entity (0 when it has none).
    static i32 Count(ZEntity* entity, const char* name)
    {
        ZDatum value;
        ZDataComponent* data = entity->GetComponent<ZDataComponent>();
        return data && data->GetDatum(ZHashedString(name), value) ? value.intValue : 0;
    }

    // Moves the entity by setting its velocity for one step of dt.
    static void MoveBy(ZEntity* entity, const ZVector3& displacement, f32 dt = 1.0f)
    {
        ZSpatialComponent* spatial = Spatial(entity);
        spatial->Current.Velocity = displacement * (1.0f / dt);
        spatial->Move(dt);
    }

    ZVector3 savedUp;
    u32 definitions = 0;
};
