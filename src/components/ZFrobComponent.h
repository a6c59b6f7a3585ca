// The frob component: interacting with what is in front of an actor.
//
// On the actor it finds the frobbable entity it stands at (an overlap of a
// named collision primitive where it stands), else the one in front of it
// by sweeping that primitive Reach units the way it faces (no sweep when
// it faces up or down), keeps it as its target, draws the "Interact" prompt above the
// target and frobs it. On the frobbable entity it can refuse through its
// callback and fires "OnFrobbed" (context: its own component; other: the
// actor). Data name "Frob"; definition "Offset" (the prompt's height above
// this entity when it is the target); no state.
#pragma once

#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "entity/ZCallback.h"
#include "entity/ZSerialComponent.h"
#include "input/ZBindingPrompt.h"

class ZFont;
class ZString;

class ZFrobComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZFrobComponent, ZSerialComponent)

public:
    // Every collision filter bit except 1, 4 and 11.
    static constexpr u32 kDefaultSearchFilter = ~((1u << 1) | (1u << 4) | (1u << 11));

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // The frobbable entity the actor stands at, else the one in front of it
    // (null when there is none, or either side's callback refuses); see
    // above. The actor needs a
    // collision component holding the sweep primitive, a spatial component
    // and a facing component.
    ZHandle FindTarget();
    ZHandle GetTarget() const { return Target; }
    // Frobs the target: true when it is still an entity.
    bool FrobTarget();
    // On the target: the frobbed callback (target entity, actor handle
    // value), then "OnFrobbed".
    void OnFrobbed(ZHandle actor);
    // Draws the prompt above the target in the dialog font (once per
    // frame, dt the frame's game time): centred at the target's drawn
    // position relative to the camera of the actor's camera component, in
    // pixels of the 256 x 240 picture. Nothing without a target, its
    // spatial and frob components, a camera or a font. One prompt at a
    // time: a prompt over another target than the last one drawn waits
    // until PromptGap seconds have passed since that one was last drawn,
    // so the old one is gone (a picture that fades slowly, as a
    // television's does, no longer shows it) before the new one shows.
    void UpdateInteractInput(f32 dt = 0.0f);

    // Where the prompt of the current target is centred, as
    // UpdateInteractInput places it (before the text's half size); false
    // when nothing would be drawn.
    bool GetPromptCentre(f32& x, f32& y);
    // Queues a prompt's text in white edged in black all round, centred
    // on (x, y) of the play area, below the status bar.
    static void QueuePromptText(ZFont* font, const ZString& text, f32 x, f32 y);

    f32 Reach = 1.0f;
    ZHashedString SweepPrimitive;
    f32 PromptOffset = 0.0f;
    // The pause between two targets' prompts (0: none), the target whose
    // prompt was drawn last and the game time since it was.
    f32 PromptGap = 0.0f;
    ZHandle PromptShown;
    f32 PromptQuiet = 1.0e30f;
    // Actor side: asked (actor entity, candidate handle value).
    ZCallback CanFrobCallback;
    // Target side: asked / told (target entity, actor handle value).
    ZCallback CanBeFrobbedCallback;
    ZCallback FrobbedCallback;
    ZHandle Target;
    ZBindingPrompt InteractPrompt;
    u32 SearchFilter = kDefaultSearchFilter;
};
