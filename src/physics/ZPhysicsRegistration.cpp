/*
 * Connects the physics components to the entity framework through component creators, script
 * commands and engine hooks. RegisterPhysicsWithEntities installs them all, and the framework then
 * reaches the functions above it only through the stored pointers. The commands find their
 * component from the script's handles and do nothing when it is absent.
 */
#include "physics/ZPhysicsRegistration.h"

#include "entity/ZComponentFactory.h"
#include "entity/ZEngineComponentHooks.h"
#include "entity/ZEngineScriptCommands.h"
#include "entity/ZScriptHandlers.h"
#include "physics/ZCollisionOwner.h"
#include "physics/ZPhysicsComponents.h"

namespace
{
// Word 1 selects the target and word 2 the verb, compared without regard to case. Any other verb
// leaves the collision state as it was.
void Cmd_Collision(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZCollisionComponent* collision = GetTargetComponent<ZCollisionComponent>(ScriptWord(words, 1), context, other);
    if (!collision)
        return;
    const ZString& verb = ScriptWord(words, 2);
    if (verb.EqualsNoCase("enable"))
        collision->SetEnabled(true);
    else if (verb.EqualsNoCase("disable"))
        collision->SetEnabled(false);
}

void Cmd_InitPhysics(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    if (ZPhysicsComponent* physics = GetTargetComponent<ZPhysicsComponent>(ScriptWord(words, 1), context, other))
    {
        // InitPhysics takes the height by pointer because null means no jump. This sets up a
        // single jump of 32 units with a jump time of 0.3 seconds and no foot speed.
        const f32 height = 32.0f;
        physics->InitPhysics(0.0f, &height, 0.3f, 1.0f, 0.0f);
    }
}

void Cmd_ZeroMovement(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZSpatialComponent* spatial = ContextComponent<ZSpatialComponent>(context);
    if (!spatial)
        return;
    spatial->Current.Velocity = ZVector3();
    spatial->Current.Acceleration = ZVector3();
    // Makes the previous and drawn states equal to the current one, so the entity is not drawn
    // still gliding towards its position after it has been stopped.
    spatial->ResetTransformHistory();
}

void Cmd_Rejump(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    // Acts on the other entity of the event, unlike the movement commands here, which act on the
    // context.
    if (ZPhysicsComponent* physics = ContextComponent<ZPhysicsComponent>(other))
        physics->Rejump = true;
}

void Cmd_SuppressPhysics(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZPhysicsComponent* physics = ContextComponent<ZPhysicsComponent>(context);
    // The argument is word 1, so at least two words are needed; without it the setting stays
    // unchanged.
    if (physics && words.Count() >= 2)
        physics->SuppressPhysics = words[1].ToBool();
}

void MoveSpatial(ZEntity* entity, f32 dt)
{
    if (ZSpatialComponent* spatial = entity->GetComponent<ZSpatialComponent>())
        spatial->Move(dt);
}

// Returns false and leaves out untouched when the entity has no spatial component. The matrix
// comes from the drawn, interpolated state rather than the simulated one.
bool SpatialWorldMatrix(ZEntity* entity, ZMatrix4& out)
{
    ZSpatialComponent* spatial = entity->GetComponent<ZSpatialComponent>();
    if (!spatial)
        return false;
    out = spatial->GetWorldMatrix();
    return true;
}

// Goes from a collision object to its owner and on to the owner's spatial component. An object
// that is not a collision interface, or one without an owner, gives null.
ZComponent* CollisionOwner(ZRTTIBase* object)
{
    ZCollisionInterface* collision = DynamicCast<ZCollisionInterface>(object);
    ZCollisionOwner* owner = collision ? collision->GetOwner() : nullptr;
    return owner ? owner->GetSpatialComponent() : nullptr;
}
} // namespace

void RegisterPhysicsWithEntities()
{
    SetEngineComponentCreator("Attach", &MakeComponent<ZAttachmentComponent>);
    SetEngineComponentCreator("Base", &MakeComponent<ZBasingComponent>);
    SetEngineComponentCreator("Coll", &MakeComponent<ZCollisionComponent>);
    SetEngineComponentCreator("Physics", &MakeComponent<ZPhysicsComponent>);
    SetEngineComponentCreator("Pusher", &MakeComponent<ZPusherComponent>);
    SetEngineComponentCreator("Spatial", &MakeComponent<ZSpatialComponent>);

    SetEngineScriptCommand("collision", &Cmd_Collision);
    SetEngineScriptCommand("initphysics", &Cmd_InitPhysics);
    SetEngineScriptCommand("zeromovement", &Cmd_ZeroMovement);
    SetEngineScriptCommand("rejump", &Cmd_Rejump);
    SetEngineScriptCommand("suppressphysics", &Cmd_SuppressPhysics);

    ZEngineComponentHooks& hooks = EngineComponentHooks();
    hooks.move = &MoveSpatial;
    hooks.worldMatrix = &SpatialWorldMatrix;
    hooks.collisionOwner = &CollisionOwner;
}
