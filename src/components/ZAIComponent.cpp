/*
 * Plays a weighted set of behaviours, one step after another, on the fixed tick. Define loads the
 * default set and then any saved position in it; Tick passes its time to RunBehavior, which uses
 * it up on waits and feeds each step back through HandleMessage. A "BehaviorSet" step is only
 * parked in pendingSet, and Tick swaps it in once RunBehavior has returned. When the steps run
 * out, ChooseBehavior draws again, going back to defaultSet first if a temporary set was active.
 */
#include "components/ZAIComponent.h"

#include <cmath>

#include "components/ZFacingComponent.h"
#include "components/ZHealthComponent.h"
#include "core/ZRandom.h"
#include "entity/ZEntity.h"
#include "physics/ZPhysicsComponents.h"

namespace
{
struct Keys
{
    ZHashedString behaviorSet{"BehaviorSet"}, behavior{"Behavior"}, weight{"Weight"}, wait{"Wait"}, time{"Time"};
    ZHashedString index{"ActiveSet.MyBehaviorIndex"}, tagIndex{"ActiveSet.MyBehaviorTagIndex"},
        waitTime{"ActiveSet.WaitTime"}, moveAttempt{"MoveAttempt"}, jumpAttempt{"bJumpAttempt"};
};

// Built on first use, so the names are hashed once and shared by all components.
const Keys& K()
{
    static const Keys keys;
    return keys;
}

// Only compares the address and never dereferences it, so it can be asked about a component that a
// step may just have destroyed.
bool Alive(ZHandle self, const void* object)
{
    return ZHandleTable::GetInstance()->Resolve(self) == object;
}
} // namespace

ZAIComponent::ZAIComponent() : ZTickable(kPhaseFixed | kPhaseLate)
{
    SetTickPriority(-50);
}

void ZAIComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("AI");
    out = name;
}

void ZAIComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const Keys& k = K();
    const EZNode& set = definition.FindChild(0, k.behaviorSet);
    if (!set.IsNull() && set.GetChildren().Count() > 0)
    {
        for (const EZNode& child : set.GetChildren())
            defaultSet.GetChildren().Add(child);
        ParseBehaviorSet(activeSet, defaultSet);
    }
    // Read after the parse, which resets index, step and wait to 0; in the other order the saved
    // position would be lost.
    ZStateValues::GetInt(definition, k.index, activeSet.MyBehaviorIndex);
    ZStateValues::GetInt(definition, k.tagIndex, activeSet.MyBehaviorTagIndex);
    ZStateValues::GetFloat(definition, k.waitTime, activeSet.WaitTime);
    ZStateValues::GetVec3(definition, k.moveAttempt, moveAttempt);
    ZStateValues::GetBool(definition, k.jumpAttempt, jumpAttempt);
}

// Uses the same keys that Define reads. Only the position within a set is written, not the
// behaviours themselves.
void ZAIComponent::SerializeState(EZNode& out)
{
    const Keys& k = K();
    ZStateValues::SetInt(out, k.index, activeSet.MyBehaviorIndex);
    ZStateValues::SetInt(out, k.tagIndex, activeSet.MyBehaviorTagIndex);
    ZStateValues::SetFloat(out, k.waitTime, activeSet.WaitTime);
    ZStateValues::SetVec3(out, k.moveAttempt, moveAttempt);
    ZStateValues::SetBool(out, k.jumpAttempt, jumpAttempt);
}

void ZAIComponent::OnEntityLoaded()
{
    ZEntity* owner = GetOwner();
    ZPhysicsComponent* physics = owner ? owner->GetComponent<ZPhysicsComponent>() : nullptr;
    if (!physics)
        return;
    // The callbacks are static and find the AI component again through the owner entity, so no
    // pointer to this component is stored here.
    physics->LeftGroundCallback.function = &LeftGroundCallback;
    physics->LeftGroundCallback.defaultResult = false;
    physics->HitWallCallback.function = &HitWallCallback;
    physics->HitWallCallback.defaultResult = false;
}

bool ZAIComponent::HandleMessage(const EZNode& message, ZHandle context, ZHandle other)
{
    if (ZSerialComponent::HandleMessage(message, context, other))
        return true;
    const Keys& k = K();
    if (message.GetName() == k.wait)
    {
        const ZString* text = message.FindValue(k.time);
        // A "Wait" without "Time" waits 0 seconds, so the next step can run within the same tick.
        activeSet.WaitTime = text ? text->ToFloat() : 0.0f;
        return true;
    }
    if (message.GetName() == k.behaviorSet)
    {
        // Only parked here, because RunBehavior may be in the middle of the active set. A second
        // set arriving before the swap replaces the first.
        pendingSet = message;
        pending = true;
        return true;
    }
    return false;
}

void ZAIComponent::ParseBehaviorSet(ZAIBehaviorSet& set, const EZNode& node)
{
    const Keys& k = K();
    set.behaviors.Clear();
    set.MyBehaviorIndex = 0;
    set.MyBehaviorTagIndex = 0;
    set.WaitTime = 0.0f;
    for (const EZNode& child : node.GetChildren())
    {
        // A null child ends the list, while a child with another name is merely skipped.
        if (child.IsNull())
            break;
        if (child.GetName() != k.behavior)
            continue;
        ZAIBehavior behavior;
        const ZString* weight = child.FindValue(k.weight);
        behavior.weight = weight ? weight->ToFloat() : 0.0f;
        behavior.node = child;
        set.behaviors.Add(behavior);
    }
}

void ZAIComponent::ChooseBehavior()
{
    ChooseBehaviorWithDraw(static_cast<f32>(ZRand()) / static_cast<f32>(kZRandMax));
}

void ZAIComponent::ChooseBehaviorWithDraw(f32 r)
{
    // A temporary set gives way only after one of its behaviours has run to the end. When Tick has
    // just installed a set, finished is still false, so the new set survives this test.
    if (finished && temporary)
    {
        temporary = false;
        ParseBehaviorSet(activeSet, defaultSet);
    }
    finished = false;
    activeSet.MyBehaviorTagIndex = 0;
    activeSet.WaitTime = 0.0f;

    ZArray<ZAIBehavior>& behaviors = activeSet.behaviors;
    f32 total = 0.0f;
    for (const ZAIBehavior& behavior : behaviors)
        total += behavior.weight;
    // Nothing to divide by: no choice (the thresholds stay as they were).
    if (behaviors.Count() == 0 || total == 0.0f || !std::isfinite(total))
    {
        activeSet.MyBehaviorIndex = -1;
        return;
    }
    f32 sum = 0.0f;
    for (ZAIBehavior& behavior : behaviors)
    {
        sum += behavior.weight;
        // Weights 1 and 3 give thresholds 0.25 and 1.0: a draw of 0.2 picks behaviour 0 and a draw
        // of 0.5 picks behaviour 1. The last threshold is the total divided by itself, so a draw
        // up to 1 finds a behaviour.
        behavior.threshold = sum / total;
    }
    activeSet.MyBehaviorIndex = -1;
    for (u32 i = 0; i < behaviors.Count(); ++i)
    {
        if (!(behaviors[i].threshold < r))
        {
            activeSet.MyBehaviorIndex = static_cast<i32>(i);
            break;
        }
    }
}

void ZAIComponent::RunBehavior(f32 dt)
{
    const ZHandle self = ZHandle::FromObject(this);
    const ZHandle ownerHandle = ZHandle::FromObject(GetOwner());
    f32 remaining = dt;
    for (;;)
    {
        if (!(remaining > 0.0f) || activeSet.WaitTime < 0.0f)
            return;
        if (activeSet.WaitTime > remaining)
        {
            activeSet.WaitTime -= remaining;
            return;
        }
        remaining -= activeSet.WaitTime;
        activeSet.WaitTime = 0.0f;

        // Read afresh each round, since the step just run may have changed the choice.
        const i32 index = activeSet.MyBehaviorIndex;
        if (index < 0 || index >= static_cast<i32>(activeSet.behaviors.Count()))
            return;
        const ZArray<EZNode>& steps = activeSet.behaviors[index].node.GetChildren();
        const i32 tag = activeSet.MyBehaviorTagIndex;
        // A step index outside the steps (a damaged save) is the end.
        if (tag < 0 || tag >= static_cast<i32>(steps.Count()))
        {
            // Returning here drops the time left, so the new behaviour starts on the next tick. It
            // also keeps behaviours without waits from looping forever inside one call.
            finished = true;
            ChooseBehavior();
            return;
        }
        // The step is copied: what it runs may rebuild the set.
        const EZNode step = steps[tag];
        // Advanced before the step runs, so a position set by the step itself is not overwritten
        // afterwards.
        activeSet.MyBehaviorTagIndex = tag + 1;
        HandleMessage(step, ownerHandle, ZHandle());
        // The liveness test must come first, because pending is a member of the component that may
        // be gone.
        if (!Alive(self, this) || pending)
            return;
    }
}

void ZAIComponent::Tick(f32 dt, u8 phase)
{
    // The constructor also registers for the late phase; without this test, behaviour time would
    // be spent there too.
    if (phase != kPhaseFixed)
        return;
    ZEntity* owner = GetOwner();
    // A stun freezes the wait time as well, so the behaviour later resumes where it stopped.
    if (ZHealthComponent* health = owner ? owner->GetComponent<ZHealthComponent>() : nullptr)
        if (health->ResolveWeakPoint(nullptr)->IsStunned())
            return;
    const i32 index = activeSet.MyBehaviorIndex;
    if (index < 0 || index >= static_cast<i32>(activeSet.behaviors.Count()))
        return;
    const ZHandle self = ZHandle::FromObject(this);
    RunBehavior(dt);
    if (!Alive(self, this) || !pending)
        return;
    // The swap happens here, when no step is running. The parse leaves behaviour 0 selected, and
    // the draw then replaces that with a weighted choice.
    pending = false;
    temporary = true;
    ParseBehaviorSet(activeSet, pendingSet);
    pendingSet.Clear();
    ChooseBehavior();
}

bool ZAIComponent::LeftGroundCallback(void* owner, void*, void*, void*, void*)
{
    ZEntity* entity = static_cast<ZEntity*>(owner);
    if (ZAIComponent* ai = entity ? entity->GetComponent<ZAIComponent>() : nullptr)
        ai->jumpAttempt = false;
    return false;
}

bool ZAIComponent::HitWallCallback(void* owner, void* contact, void*, void*, void*)
{
    ZEntity* entity = static_cast<ZEntity*>(owner);
    const ZCollisionContact* wall = static_cast<const ZCollisionContact*>(contact);
    if (!entity || !wall)
        return false;
    ZFacingComponent* facing = entity->GetComponent<ZFacingComponent>();
    ZAIComponent* ai = entity->GetComponent<ZAIComponent>();
    ZPhysicsComponent* physics = entity->GetComponent<ZPhysicsComponent>();
    // Contact with the ground in either of the two flags is enough; a wall met in the air changes
    // nothing.
    if (!facing || !ai || !physics || !(physics->OnGround || physics->WasOnGround))
        return false;
    // The entity turns to the side the wall's normal points to. Between the two limits, for
    // example at 0.5, the facing stays, but the move attempt is still realigned with it below.
    const f32 nx = wall->ResponseNormal.x;
    if (nx >= 0.707107f)
        facing->facing = ZFacingComponent::kRight;
    else if (nx <= -0.707107f)
        facing->facing = ZFacingComponent::kLeft;
    // The length of the whole vector is kept as speed: a move of (3, 4, 0) becomes the facing
    // direction times 5.
    ai->moveAttempt = facing->GetDirection() * ai->moveAttempt.Length();
    return false;
}
