/*
 * Lets an actor pick the entity it can interact with, frob it, and show the bound key above it.
 * The same component type sits on both sides: FindTarget and the prompt code run on the actor,
 * while OnFrobbed and PromptOffset are used on the entity met. FindTarget returns a handle without
 * storing it; FrobTarget and the prompt methods work on the Target field, so that must be set
 * first. Entities are kept and passed as handles and resolved again at each use, because a target
 * can disappear between two calls.
 */
#include "components/ZFrobComponent.h"

#include <cstdint>

#include "components/ZFacingComponent.h"
#include "core/ZArray.h"
#include "core/ZMath.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"
#include "input/ZControlMap.h"
#include "physics/ZCollision.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZCamera.h"
#include "render/ZFont.h"

namespace
{
// Packs the handle's id into the pointer-sized callback argument. The result is a number in
// pointer form and must not be dereferenced; the receiver turns it back into an id.
void* HandleArgument(ZHandle handle)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(handle.GetId()));
}

ZEntity* EntityOf(ZHandle handle)
{
    return ComponentCast<ZEntity>(ResolveHandle(handle));
}
} // namespace

void ZFrobComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Frob");
    out = name;
}

void ZFrobComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString offset("Offset");
    if (const ZString* text = definition.FindValue(offset))
        PromptOffset = text->ToFloat();
}

ZHandle ZFrobComponent::FindTarget()
{
    ZEntity* actor = GetOwner();
    if (!actor)
        return ZHandle();
    ZCollisionComponent* collision = actor->GetComponent<ZCollisionComponent>();
    ZSpatialComponent* spatial = actor->GetComponent<ZSpatialComponent>();
    ZFacingComponent* facing = actor->GetComponent<ZFacingComponent>();
    ZCollisionInstance* primitive = collision ? collision->FindPrimitive(SweepPrimitive) : nullptr;
    if (!spatial || !facing || !primitive)
        return ZHandle();

    // Stays zero when the actor faces up, down or nowhere, so start and end of the sweep are then
    // the same point.
    ZVector3 direction;
    if (facing->facing == ZFacingComponent::kLeft)
        direction = ZVector3(-1.0f, 0.0f, 0.0f);
    else if (facing->facing == ZFacingComponent::kRight)
        direction = ZVector3(1.0f, 0.0f, 0.0f);

    // What the actor stands at comes first: a sweep starting inside a
    // frobbable meets only what lies beyond it, so a sign under the figure
    // would give way to the next one ahead.
    const ZVector3 start = spatial->Current.Position;
    const ZVector3 end(start.x + direction.x * Reach, start.y + direction.y * Reach, start.z + direction.z * Reach);
    const ZArray<ZCollisionInterface*>& candidates = ZCollisionWorld::GetInstance()->Instances;
    ZArray<ZCollisionContact> contacts;
    if (!ZCollision::QueryOverlaps(primitive, start, candidates, contacts, 0, SearchFilter))
    {
        // The contacts are emptied before the sweep, so that contacts[0] below can come from one
        // query alone.
        contacts.Reset();
        // A true result ends the search with no target; contacts are looked at only after a false
        // one.
        if (ZCollision::SweepInstance(primitive, start, end, candidates, contacts, 0, SearchFilter))
            return ZHandle();
    }
    if (contacts.Count() == 0)
        return ZHandle();

    // Only the first thing met counts.
    ZEntity* candidate = EntityOf(contacts[0].Other);
    // If the first thing met has no frob component the search ends here, even when a frobbable
    // entity comes later in the list: a wall in front hides what is behind it.
    ZFrobComponent* candidateFrob = candidate ? candidate->GetComponent<ZFrobComponent>() : nullptr;
    if (!candidateFrob)
        return ZHandle();
    const ZHandle candidateHandle = ZHandle::FromObject(candidate);
    const ZHandle actorHandle = ZHandle::FromObject(actor);
    // Both sides can refuse, the actor first. A callback that is not set counts as consent, and
    // the candidate's is not asked once the actor's has refused.
    if (CanFrobCallback.IsSet() && !CanFrobCallback.Call(actor, HandleArgument(candidateHandle)))
        return ZHandle();
    if (candidateFrob->CanBeFrobbedCallback.IsSet() &&
        !candidateFrob->CanBeFrobbedCallback.Call(candidate, HandleArgument(actorHandle)))
        return ZHandle();
    return candidateHandle;
}

bool ZFrobComponent::FrobTarget()
{
    // True means that the target still resolves to an entity. One without a frob component also
    // gives true, though nothing is fired on it.
    ZEntity* target = EntityOf(Target);
    if (!target)
        return false;
    if (ZFrobComponent* targetFrob = target->GetComponent<ZFrobComponent>())
        targetFrob->OnFrobbed(ZHandle::FromObject(GetOwner()));
    return true;
}

void ZFrobComponent::OnFrobbed(ZHandle actor)
{
    // The handle is taken before the callback runs, since afterwards this object may be gone and
    // its members must not be touched until the handle has been checked.
    const ZHandle self = ZHandle::FromObject(this);
    if (FrobbedCallback.IsSet())
    {
        FrobbedCallback.Call(GetOwner(), HandleArgument(actor));
        // The callback may have taken this component away.
        if (ResolveHandle(self) != this)
            return;
    }
    static const ZHashedString frobbed("OnFrobbed");
    FireEvent(frobbed, self, actor);
}

bool ZFrobComponent::GetPromptCentre(f32& x, f32& y)
{
    ZEntity* target = EntityOf(Target);
    ZFrobComponent* targetFrob = target ? target->GetComponent<ZFrobComponent>() : nullptr;
    ZSpatialComponent* targetSpatial = target ? target->GetComponent<ZSpatialComponent>() : nullptr;
    ZEntity* actor = GetOwner();
    ZCameraComponent* cameraComponent = actor ? actor->GetComponent<ZCameraComponent>() : nullptr;
    ZCamera* camera = cameraComponent ? cameraComponent->GetCamera() : nullptr;
    if (!targetFrob || !targetSpatial || !camera)
        return false;
    const ZVector3& p = targetSpatial->Drawn.Position;
    const ZVector3& c = camera->GetPosition();
    // 128 and 104: the centre of the 256 x 208 play area.
    x = ZMath::Floor(p.x - c.x + 128.0f + 0.5f);
    // Adding 0.5 before the floor rounds to the nearest pixel. A target level with the camera and
    // a PromptOffset of 0 give 104 - 16 = 88, thus 16 pixels above its position; y grows downward,
    // so an offset of 4 gives 92.
    y = ZMath::Floor(p.y - c.y + 104.0f + (targetFrob->PromptOffset - 16.0f) + 0.5f);
    return true;
}

void ZFrobComponent::UpdateInteractInput(f32 dt)
{
    // The count stops at the field's starting value, which is large enough that the first prompt
    // does not wait for any ordinary gap.
    if (PromptQuiet < 1.0e30f)
        PromptQuiet += dt;
    // The target drawn last passes at once. With a gap of 0.5, another target waits until 0.5
    // seconds have been added up since the last draw; with a gap of 0 it does not wait.
    if (Target.GetId() != PromptShown.GetId() && PromptQuiet < PromptGap)
        return;
    f32 x = 0.0f;
    f32 y = 0.0f;
    ZFont* font = ZEntityHost::Get()->GetDialogFont();
    if (!font || !GetPromptCentre(x, y))
        return;
    InteractPrompt.group = ZHashedString("Gameplay");
    InteractPrompt.control = ZHashedString("Interact");
    const ZString& text = ZControlMap::GetInstance()->GetBindingText(InteractPrompt, nullptr);
    if (text.IsEmpty())
        return;
    QueuePromptText(font, text, x, y);
    // Recorded only once text has been queued, so a frame that returned earlier for want of a
    // font, camera or binding does not restart the gap.
    PromptShown = Target;
    PromptQuiet = 0.0f;
}

void ZFrobComponent::QueuePromptText(ZFont* font, const ZString& text, f32 x, f32 y)
{
    f32 w = 0.0f;
    f32 h = 0.0f;
    font->MeasureWhole(text, &w, &h);
    // 32: the status bar above the play area.
    const f32 left = ZMath::Floor(x - w / 2.0f);
    // The bar's height is added after the floor and is whole, so the text stays on whole pixels: y
    // = 88 and h = 9 give floor(83.5) + 32 = 115.
    const f32 top = ZMath::Floor(y - h / 2.0f) + 32.0f;
    // A black edge a pixel wide all round, under the white text: the
    // prompt reads over the room's light stone as over its dark back.
    static const f32 kEdge[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (u32 i = 0; i < 8; ++i)
        font->QueueText(text.GetText(), text.Length(), left + kEdge[i][0], top + kEdge[i][1], 1.0f, 1.0f,
                        0xFF000000u, 0xFF000000u, false, 0.0f, 0.0f, i > 0);
    font->QueueText(text.GetText(), text.Length(), left, top, 1.0f, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, false, 0.0f, 0.0f,
                    true);
}
