// The AI component: drives a computer-controlled entity by data.
//
// Its definition holds a behaviour set: weighted behaviours, each a list of
// steps. Once per fixed step the component runs the steps of the running
// behaviour until one makes it wait ("Wait" with "Time"; a negative time
// halts the behaviour until something chooses again); the other steps are
// messages for the component ("Action", "Query") or a "BehaviorSet", which
// takes over with one behaviour drawn from it and gives way to the default
// set again when that behaviour ends. When a behaviour runs out of steps,
// the next one is drawn by weight from the shared generator (ZRand).
// Nothing runs while the entity's health is stunned.
//
// The component keeps a move attempt and a jump attempt, which the owning
// entity hands to its physics component each step; a wall met on the
// ground turns the entity (keeping the walking speed) and leaving the
// ground drops the jump attempt (the physics callbacks it installs).
//
// Data name "AI". Definition:
//   <AI><BehaviorSet>
//     <Behavior Weight=> steps: <Action Text=/> <Query .../> <Wait Time=/>
//                        <BehaviorSet>...</BehaviorSet> </Behavior>
//   </BehaviorSet></AI>
// Saved: "ActiveSet.MyBehaviorIndex", "ActiveSet.MyBehaviorTagIndex",
// "ActiveSet.WaitTime", "MoveAttempt", "bJumpAttempt".
#pragma once

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZMath.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"

struct ZAIBehavior
{
    f32 weight = 0.0f;
    // Cumulative share of the weights up to this one; -1 before a choice.
    f32 threshold = -1.0f;
    // The "Behavior" node: its children are the steps.
    EZNode node;
};

struct ZAIBehaviorSet
{
    ZArray<ZAIBehavior> behaviors;
    // The running behaviour (-1: none), its next step and the time before
    // that step runs.
    i32 MyBehaviorIndex = 0;
    i32 MyBehaviorTagIndex = 0;
    f32 WaitTime = 0.0f;
};

class ZAIComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZAIComponent, ZSerialComponent)

public:
    // Ticks on the fixed step at priority -50.
    ZAIComponent();
    ~ZAIComponent() override = default;

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override;
    // Installs the physics component's left-ground and hit-wall callbacks.
    void OnEntityLoaded() override;
    // "Action" and "Query" as every component; "Wait" sets the wait time;
    // "BehaviorSet" waits to take over at the end of the step's run.
    bool HandleMessage(const EZNode& message, ZHandle context, ZHandle other) override;

    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}

    // Empties the set and fills it from the node's "Behavior" children; the
    // set starts with behaviour 0.
    static void ParseBehaviorSet(ZAIBehaviorSet& set, const EZNode& node);
    // Draws the next behaviour from the shared generator.
    void ChooseBehavior();
    // The choice with a given draw r in 0..1: the first behaviour whose
    // threshold is not below r. An empty set or a total weight of 0 (or
    // one that is not a number) chooses none.
    void ChooseBehaviorWithDraw(f32 r);
    void SetMoveAttempt(const ZVector3& move, bool jump)
    {
        moveAttempt = move;
        jumpAttempt = jump;
    }

    // The physics callbacks (owner entity, contact).
    static bool LeftGroundCallback(void* owner, void*, void*, void*, void*);
    static bool HitWallCallback(void* owner, void* contact, void*, void*, void*);

    ZAIBehaviorSet activeSet;
    EZNode defaultSet;
    bool pending = false;
    EZNode pendingSet;
    bool temporary = false;
    bool finished = false;
    ZVector3 moveAttempt;
    bool jumpAttempt = false;

private:
    // Runs steps of the active behaviour for dt seconds.
    void RunBehavior(f32 dt);
};
