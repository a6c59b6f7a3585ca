// Component definitions of one entity from arbitrary .zdd bytes, then its
// moves through a small world: a wall, a shallow ledge, a touch-only box, a
// pushable crate and a moving platform that can carry riders. Its
// animation, sprite and renderable components tick with it; afterwards its
// sequences are played and stopped by name, the bytes are also read as the
// animation's saved state, and the sprite's matrices are asked.
//
// Every child of the image's root is offered to the component factories
// and defines the component it names (spatial, collision, basing,
// attachment, pusher, physics, facing, allegiance, and whatever else the
// engine knows), as when an entity is made; an entity with a physics
// component settles on the ground. Then the entity moves for a few fixed
// steps under its defined velocity (or a fixed one): with a physics
// component in the order the game's entities call it, with changing move,
// jump and drop inputs and wall jumps switched on half way; it switches and
// enables its primitives, and the world's platform moves under it. Event
// actions of the definition run through the engine's command handler.
// Health, AI, spawn and controller components read their saved state from
// the same children; the entity is then hit by the wall (on another side),
// knocked back, healed and killed, its AI chooses and meets walls, and
// its spawner adopts; frame attachments make entities of the names in the
// definition table, and whatever was made is destroyed at the end.
// Timers, lifetimes, frobbing, shadows, swings, pickups, collecting,
// popups and respawns are driven after them (ExerciseGameplay).
#include <cstdint>
#include <cstring>

#include "FuzzEntities.h"
#include "components/ZComponentRegistration.h"
#include "components/ZFacingComponent.h"
#include "components/ZGameplayComponents.h"
#include "core/EZNode.h"
#include "core/ZDataFileCache.h"
#include "core/ZTempString.h"
#include "core/ZStreamMgr.h"
#include "core/ZTickManager.h"
#include "core/ZWorldUp.h"
#include "core/ZXMLElement.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZDefinedComponent.h"
#include "entity/ZEngineScriptCommands.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityFactories.h"
#include "entity/ZScriptConditions.h"
#include "entity/ZScriptHandlers.h"
#include "entity/ZScriptLogic.h"
#include "physics/ZPhysicsComponents.h"
#include "physics/ZPhysicsRegistration.h"
#include "render/ZBitmap.h"

namespace
{
void IgnoreMissing(const char* message) {}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterPhysicsWithEntities();
    RegisterComponentsWithEntities();
    ZComponentFactoryList().Add(&CreateEngineComponentByName);
    RegisterScriptCommandHandler(&RunEngineScriptCommand);
    RegisterScriptConditionHandler(&EvaluateEngineScriptCondition);
    WorldUp = ZVector3(0.0f, -1.0f, 0.0f);
    // Sprite sheets are never found here; nothing to report.
    ZStreamMgr::SetErrorCallback(&IgnoreMissing);
    // Frame attachments of these names make entities (bare ones: no file
    // holds their definition).
    for (const char* name : {"Blade", "Puff", "Shot"})
        ZDataFileCache::GetInstance()->AddName(ZHashedString(name), ZHashedString("FuzzInstance.zdd"));
}

bool Alive(ZHandle handle, ZEntity* entity)
{
    return ZHandleTable::GetInstance()->Resolve(handle) == entity;
}

// Playback by the names the definition gave, saved state from the bytes
// and from the component itself, and the sprite's matrices.
void ExerciseAnimation(ZEntity* subject, ZHandle handle, const EZNode& root)
{
    // The bytes as a subpalette table over a small colour bitmap.
    static ZBitmap colours;
    if (colours.width == 0)
        colours.CreateDIB(4, 4, 1, 8);
    ZSpriteSheets::Load(root, colours);

    ZAnimComponent* anim = subject->GetComponent<ZAnimComponent>();
    if (anim)
    {
        ZArray<ZHashedString> names;
        for (const ZAnimSequence* sequence : anim->GetSequences())
            names.Add(sequence->name);
        for (u32 i = 0; i < names.Count() && i < 8; ++i)
        {
            if (!Alive(handle, subject) || !(anim = subject->GetComponent<ZAnimComponent>()))
                return;
            switch (i % 4)
            {
            case 0: anim->PlaySequence(names[i], i % 3 == 0, 0.5f * static_cast<f32>(i)); break;
            case 1: anim->StopSequence(names[i], i % 2 == 0); break;
            case 2: anim->SetSequenceRate(names[i], -1.5f); break;
            default: anim->StopAllSequences(true); break;
            }
        }
        if (!Alive(handle, subject) || !(anim = subject->GetComponent<ZAnimComponent>()))
            return;
        anim->Define(root, true);
        EZNode saved;
        anim->SerializeState(saved);
        anim->Define(saved, true);
        anim->Update(1.0f / 60.0f);
        if (!Alive(handle, subject) || !(anim = subject->GetComponent<ZAnimComponent>()))
            return;
        anim->GetCurrentFrameIndex();
        anim->GetFrameUVTransform();
    }
    if (ZSpriteComponent* sprite = subject->GetComponent<ZSpriteComponent>())
    {
        sprite->GetWorldViewProjection();
        sprite->GetUVMatrix();
        sprite->IsMirrored();
        sprite->subpaletteOverride = ZHashedString("Red");
        ZSpriteSheets::Find(sprite);
    }
    if (ZRenderableComponent* renderable = subject->GetComponent<ZRenderableComponent>())
    {
        renderable->SetVisible(!renderable->IsVisible());
        renderable->ResetShaders();
    }
}

bool AliveComponent(ZHandle handle, ZComponent* component)
{
    return ZHandleTable::GetInstance()->Resolve(handle) == component;
}

// The smaller gameplay components: the bytes also as the saved state of the
// timers and the lifetime, every timer sub-command on every timer, the
// frob search with each primitive, the swing and shadow matrices, a
// pickup by the platform, collecting with the world's entities, popups
// counted down, and last a respawn from the entity's own context (queued
// for the deferred pass). Their scripts may take any of them away.
void ExerciseGameplay(ZEntity* subject, ZHandle handle, const EZNode& root, ZEntity* carrier)
{
    if (ZTimerComponent* timers = subject->GetComponent<ZTimerComponent>())
    {
        const ZHandle timerHandle = ZHandle::FromObject(timers);
        timers->Define(root, true);
        EZNode saved;
        timers->SerializeState(saved);
        timers->Define(saved, true);
        ZArray<ZHashedString> names;
        for (const auto& entry : timers->GetTimers())
            names.Add(entry.key);
        const char* verbs[] = {"start", "pause", "restart", "reset", "stop", "bogus"};
        for (u32 i = 0; i < names.Count() && i < 16; ++i)
        {
            if (!Alive(handle, subject) || !AliveComponent(timerHandle, timers))
                return;
            timers->RunCommand(ZString(verbs[i % 6]), names[i]);
            timers->GetTimer(names[i]).Advance(i % 2 ? 1e-3f : 1e6f);
        }
        if (!Alive(handle, subject) || !AliveComponent(timerHandle, timers))
            return;
        timers->Tick(1000.0f, ZTickable::kPhaseFixed);
        if (!Alive(handle, subject))
            return;
    }
    if (ZLifetimeComponent* life = subject->GetComponent<ZLifetimeComponent>())
    {
        life->Define(root, true);
        EZNode saved;
        life->SerializeState(saved);
        life->Define(saved, true);
        life->Tick(0.5f, ZTickable::kPhaseFixed);
        life->PostTick(0.5f, ZTickable::kPhaseLate);
        life->IsShownAt(12.5f);
    }
    if (ZFrobComponent* frob = subject->GetComponent<ZFrobComponent>())
    {
        ZArray<ZHashedString> names;
        if (ZCollisionComponent* collision = subject->GetComponent<ZCollisionComponent>())
            for (const auto& entry : collision->GetPrimitives())
                names.Add(entry.key);
        frob->Reach = 20.0f;
        const ZHandle frobHandle = ZHandle::FromObject(frob);
        for (u32 i = 0; i < names.Count() && i < 4; ++i)
        {
            frob->SweepPrimitive = names[i];
            frob->Target = frob->FindTarget();
            frob->FrobTarget();
            if (!Alive(handle, subject) || !AliveComponent(frobHandle, frob))
                return;
            f32 x, y;
            frob->GetPromptCentre(x, y);
            frob->UpdateInteractInput();
        }
    }
    if (ZShadowComponent* shadow = subject->GetComponent<ZShadowComponent>())
    {
        shadow->ComputeTransform();
        shadow->SetFrozen(true);
        shadow->SetFrozen(false);
    }
    if (ZMeleeComponent* melee = subject->GetComponent<ZMeleeComponent>())
    {
        melee->SwingState = 2;
        melee->SwingDuration = 0.3f;
        melee->SwingElapsed = 0.1f;
        melee->ComputeSwingTransform();
    }
    if (ZPopupComponent* popup = subject->GetComponent<ZPopupComponent>())
    {
        popup->AddMessage(ZString("popup"));
        popup->Update(4.9f);
        popup->Update(0.2f);
    }
    if (ZManaComponent* mana = subject->GetComponent<ZManaComponent>())
        mana->Tick(0.1f, ZTickable::kPhaseFixed);
    const ZHandle context = ZHandle::FromObject(subject);
    if (ZPickupComponent* pickup = subject->GetComponent<ZPickupComponent>())
    {
        pickup->PickUp(carrier);
        pickup->PickUp(subject);
    }
    if (!Alive(handle, subject))
        return;
    ZCollectComponent::TryCollect(context, ZHandle::FromObject(carrier));
    if (!Alive(handle, subject))
        return;
    ZCollectComponent::TryCollect(ZHandle::FromObject(carrier), context);
    if (!Alive(handle, subject))
        return;
    if (ZCheckpointComponent* checkpoint = subject->GetComponent<ZCheckpointComponent>())
        checkpoint->Activate(context);
    if (ZRespawnComponent* respawn = subject->GetComponent<ZRespawnComponent>())
    {
        respawn->Definition = ZHashedString("fuzz.zdd");
        respawn->Respawn(context);
        respawn->Respawn(context);
    }
}

// The gameplay components under attack: hits, knockback, healing, the
// AI's choices and wall turns, the spawner's adoptions, the controllers'
// queries and each component's state read back.
void ExerciseCombat(ZEntity* subject, ZHandle handle, ZEntity* attacker)
{
    const ZHandle attackerHandle = ZHandle::FromObject(attacker);
    ZTickManager* ticks = ZTickManager::GetInstance();
    for (u32 round = 0; round < 3; ++round)
    {
        if (!Alive(handle, subject))
            return;
        if (ZHealthComponent* health = subject->GetComponent<ZHealthComponent>())
        {
            bool applied = false;
            health->ApplyDamage(static_cast<i32>(round) + 1, 30.0f, 2.0f, ZVector3(-1.0f, 0.5f, 0.0f), attackerHandle,
                                round == 1, &applied);
            if (!Alive(handle, subject) || !(health = subject->GetComponent<ZHealthComponent>()))
                return;
            health->ResolveWeakPoint(nullptr)->UpdateKnockback(1.0f / 60.0f);
            ZCollisionContact wall;
            wall.ResponseNormal = ZVector3(round == 2 ? 1.0f : -1.0f, 0.0f, 0.0f);
            health->StopKnockbackOnWall(wall);
            health->Heal(static_cast<i32>(round) - 1);
            if (round == 2)
                health->Kill(attackerHandle);
            if (!Alive(handle, subject) || !(health = subject->GetComponent<ZHealthComponent>()))
                return;
            EZNode saved;
            health->SerializeState(saved);
            health->Define(saved, true);
        }
        if (ZAIComponent* ai = subject->GetComponent<ZAIComponent>())
        {
            ai->ChooseBehavior();
            ZCollisionContact wall;
            wall.ResponseNormal = ZVector3(round == 1 ? -1.0f : 1.0f, 0.0f, 0.0f);
            ZAIComponent::HitWallCallback(subject, &wall, nullptr, nullptr, nullptr);
            ZAIComponent::LeftGroundCallback(subject, nullptr, nullptr, nullptr, nullptr);
            EZNode saved;
            ai->SerializeState(saved);
            ai->Define(saved, true);
        }
        if (ZSpawnComponent* spawn = subject->GetComponent<ZSpawnComponent>())
        {
            spawn->CanSpawn();
            for (const ZHashedString& trap : spawn->trapNames)
                spawn->AdoptTrap(trap, nullptr);
            EZNode saved;
            spawn->SerializeState(saved);
            spawn->Define(saved, true);
        }
        if (ZControllerComponent* controller = subject->GetComponent<ZControllerComponent>())
        {
            const ZHashedString group("Gameplay"), action("Jump");
            controller->GetValue(group, action);
            controller->WasPressed(group, action);
            controller->IsPressedRepeating(group, action);
        }
        ticks->RunPhase(ZTickable::kPhaseFixed, 0.25f);
        RunDeferredActions();
    }
}

const char* const kWorld[] = {
    R"(<E><Spatial/><Allegiance Name="Environmental"/><Collision Blocker="True">
        <Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="4" Y="16"/></Extents></Primitive>
        </Collision></E>)",
    R"(<E><Spatial/><Collision Blocker="True" ShallowLedge="True"><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="12" Y="0.5"/></Extents></Primitive></Collision></E>)",
    R"(<E><Spatial/><Collision><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="3" Y="3"/></Extents></Primitive></Collision></E>)",
    R"(<E><Spatial/><Pusher CanBePushed="true" CanPush="true"/><Basing Role="both"/>
        <Collision Blocker="True"><Primitive Name="Body" Type="Box" Default="true" Response="stop">
        <Extents><Vector X="2" Y="2"/></Extents></Primitive></Collision></E>)",
    R"(<E><Spatial/><Basing Role="parent"/><Pusher CanPush="true"/><Collision Blocker="True">
        <Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="10" Y="2"/></Extents></Primitive>
        </Collision></E>)",
};
const ZVector3 kPlaces[] = {{40, 0, 0}, {0, 20, 0}, {12, 4, 0}, {-14, 6, 0}, {0, 30, 0}};

// One fixed step of a character in the order the game's entities call its
// physics component; the inputs change with the step. The component may be
// taken away by the scripts its events run.
void StepCharacter(ZPhysicsComponent* physics, u32 step, f32 dt)
{
    const ZHandle handle = ZHandle::FromObject(physics);
    auto alive = [&]() { return ZHandleTable::GetInstance()->Resolve(handle) == physics; };
    if (step == 4)
    {
        physics->WallJumpEnabled = true;
        physics->MaxJumps = 2;
    }
    f32 x = static_cast<f32>(static_cast<i32>(step % 3) - 1);
    const bool jump = step % 4 == 1;
    physics->ApplyTurnaroundDelay(&x, dt);
    const ZVector3 move(x, step == 6 ? -0.5f : 0.0f, 0.0f);
    physics->UpdateJumpHold(step % 2 == 0);
    if (step % 5 == 3)
        physics->UpdateBounceResponse();
    else
        physics->ApplyMoveInput(&move, jump, step == 7, step == 5, dt, step == 2);
    physics->UpdateJump(move, jump, false);
    physics->UpdateWallJumpBlend(dt);
    physics->StepMovement(dt);
    if (!alive())
        return;
    physics->ClampFallSpeed();
    physics->UpdateTimers(dt);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    EZNode root;
    if (!root.LoadFromMemory(data, size, "fuzz.zdd"))
    {
        ZTempString::FreeAll();
        return 0;
    }

    ZEntity* world[5];
    for (u32 i = 0; i < 5; ++i)
        world[i] = MakeFromText(kWorld[i], kPlaces[i]);
    ZEntity* platform = world[4];

    ZEntity* subject = new ZEntity();
    DefineComponents(subject, root);
    const ZHandle subjectHandle = ZHandle::FromObject(subject);
    ZSpatialComponent* spatial = GetOrAddComponent<ZSpatialComponent>(subject);
    if (spatial->Current.Velocity.LengthSquared() == 0.0f)
        spatial->Current.Velocity = ZVector3(30.0f, 45.0f, 0.0f);
    if (ZBasingComponent* basing = subject->GetComponent<ZBasingComponent>())
    {
        basing->BaseOn(ZHandle::FromObject(platform));
        if (basing->HardAttach)
            basing->StoreBaseOffset();
    }

    if (ZPhysicsComponent* physics = subject->GetComponent<ZPhysicsComponent>())
        physics->OnEntityLoaded();

    ZTickManager* ticks = ZTickManager::GetInstance();
    const f32 dt = 1.0f / 60.0f;
    for (u32 step = 0; step < 8; ++step)
    {
        ticks->RunPhase(ZTickable::kPhaseFixed, dt);
        if (ZPhysicsComponent* physics = subject->GetComponent<ZPhysicsComponent>())
            StepCharacter(physics, step, dt);
        else if (ZSpatialComponent* s = subject->GetComponent<ZSpatialComponent>())
            s->Move(dt);
        ZSpatialComponent* platformSpatial = platform->GetComponent<ZSpatialComponent>();
        platformSpatial->Current.Velocity = ZVector3(step % 2 ? 20.0f : -20.0f, -30.0f, 0.0f);
        platformSpatial->Move(dt);
        ticks->RunPhase(ZTickable::kPhaseLate, dt);
        RunDeferredActions();

        if (ZCollisionComponent* collision = subject->GetComponent<ZCollisionComponent>())
        {
            // Every primitive in turn, enabled and disabled.
            ZArray<ZHashedString> names;
            for (const auto& entry : collision->GetPrimitives())
                names.Add(entry.key);
            if (names.Count() > 0)
                collision->ActivatePrimitive(names[step % names.Count()]);
            collision->SetEnabled(step % 3 != 1);
            collision->SetActiveResponseOnAll(static_cast<i32>(step % 6));
        }
    }

    // The saved state reads back.
    if (ZSpatialComponent* s = subject->GetComponent<ZSpatialComponent>())
    {
        EZNode saved;
        s->SerializeState(saved);
        s->Define(saved, true);
        s->GetSpriteMatrix(0.25f, -0.5f, 0.0f);
    }
    if (ZFacingComponent* facing = subject->GetComponent<ZFacingComponent>())
    {
        EZNode saved;
        facing->SerializeState(saved);
        facing->Define(saved, true);
    }

    if (Alive(subjectHandle, subject))
        ExerciseAnimation(subject, subjectHandle, root);
    if (Alive(subjectHandle, subject))
        ExerciseCombat(subject, subjectHandle, world[0]);
    if (Alive(subjectHandle, subject))
        ExerciseGameplay(subject, subjectHandle, root, platform);
    // A queued respawn runs while the entity still lives.
    RunDeferredActions();
    if (ZHandleTable::GetInstance()->Resolve(subjectHandle) == subject)
        delete subject;
    // What spawners and frames made.
    while (ZEntity::LiveEntities.Count() > 0)
        ZEntity::Destroy(ZEntity::LiveEntities.Begin().Key());
    for (ZEntity* entity : world)
        delete entity;
    RunDeferredActions();
    ZSpriteSheets::Clear();
    ZTempString::FreeAll();
    return 0;
}
