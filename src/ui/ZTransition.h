// The base of cinematics and screen transitions: a timed object that the
// cinematic manager begins, updates every frame or every fixed step, and
// ends and deletes once it is finished.
//
// The base gives every transition its clock (elapsed time against an
// optional duration) and an optional skip by a press of "Accept", "Cancel"
// or "Click" after a delay; with a prompt time the first press only
// remembers the action for the skip prompt and a second press within that
// time skips, and the prompt ("Confirm" of the engine's general texts, in
// the menu font) shows meanwhile. The transitions themselves draw what they
// show.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "input/ZBindingPrompt.h"

class ZTransition
{
public:
    ZTransition() = default;
    virtual ~ZTransition() = default;
    ZTransition(const ZTransition&) = delete;
    ZTransition& operator=(const ZTransition&) = delete;

    // Elapsed time back to 0.
    virtual void Begin();
    // Nothing in the base.
    virtual void End();
    // One update with the clock's time and the time step: counts the prompt
    // down, tests for a skip, draws the prompt while it shows, advances the
    // elapsed time and finishes at the duration. True while the transition runs.
    virtual bool Update(f32 time, f32 dt);
    virtual f32 GetElapsed();
    // True when the duration's magnitude exceeds 0.0001: a transition
    // without one begins and ends at once.
    virtual bool HasDuration();

    // Set when the transition is done; the manager then ends and deletes it.
    bool finished = false;
    // Read by the manager's blocking test.
    bool blocksInput = false;
    // Seconds after which a press may skip; below 0 no skip.
    f32 skipDelay = -1.0f;
    // Updated in the fixed step with the game clock; false: every frame
    // with the real clock.
    bool fixedStep = true;
    // How long the skip prompt shows after a first press; 0 or less: the
    // first press skips.
    f32 promptTime = -1.0f;
    // Time left for the prompt; the prompt shows while above 0.
    f32 promptCountdown = -1.0f;
    // The name and sort key used when the pusher gives none.
    ZHashedString name;
    i32 order = -1;
    // The binding the prompt names, and the prompt as last composed.
    ZBindingPrompt promptBinding;
    ZString promptText;
    f32 elapsed = 0.0f;
    // Seconds; below 0 no duration.
    f32 duration = -1.0f;
};

// A transition that counts its elapsed time from its begin and skips on the
// menu controls as the base does.
class ZSkippableTransition : public ZTransition
{
public:
    void Begin() override { elapsed = 0.0f; }
    bool Update(f32 time, f32 dt) override { return ZTransition::Update(time, dt); }
};
