/*
 * Builds the named collision boxes of an entity from its definition and owns them in a map from
 * name to primitive, one of them being current. Hooks set on each box lead touches and blocking
 * questions from the collision queries back to the component's settings, events and callbacks.
 * Enabling the component also delivers touches for whatever the primitives already overlap. A
 * change of the current primitive waits in a queue while the new one would overlap something, and
 * each tick tries it again. Events and callbacks may destroy objects, so handles are checked
 * between the calls.
 */
#include "physics/ZCollisionComponent.h"

#include <cmath>

#include "core/ZArray.h"
#include "core/ZStringUtil.h"
#include "core/ZWorldUp.h"
#include "entity/ZEntity.h"
#include "physics/ZAttachmentComponent.h"
#include "physics/ZCollision.h"
#include "physics/ZCollisionInstance.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZSpatialComponent.h"

namespace
{
struct Names
{
    ZHashedString sweep{"Sweep"};
    ZHashedString blocker{"Blocker"};
    ZHashedString shallowLedge{"ShallowLedge"};
    ZHashedString primitive{"Primitive"};
    ZHashedString name{"Name"};
    ZHashedString type{"Type"};
    ZHashedString extents{"Extents"};
    ZHashedString offset{"Offset"};
    ZHashedString vector{"Vector"};
    ZHashedString filter{"Filter"};
    ZHashedString defaultKey{"Default"};
    ZHashedString response{"Response"};
    ZHashedString emptyText{""};
    ZHashedString onTouchedOther{"OnTouchedOther"};
    ZHashedString onTouchedByOther{"OnTouchedByOther"};
    ZHashedString onTouch{"OnTouch"};
};

// The names are built on the first call, not during static initialisation, so their construction
// doesn't depend on the order in which source files are initialised.
const Names& N()
{
    static const Names names;
    return names;
}

// The index of the matching word is the code itself, so the order of the words must agree with the
// kResponse values. Unknown text gives slide.
i32 ResponseCode(const ZString& text)
{
    const char* words[] = {"stop", "slide", "redirect", "bounce", "penetrate"};
    for (i32 i = 0; i < 5; ++i)
        if (text.EqualsNoCase(words[i]))
            return i;
    return kResponseSlide;
}

// Whether twice the half extent, cut to a whole number, is odd and
// positive.
bool OddWholeSize(f32 halfExtent)
{
    // A half extent of 1.5 gives 3, which is odd; 1.4 gives 2.8, cut to 2, which is even.
    const f32 size = std::trunc(2.0f * halfExtent);
    return size > 0.0f && std::fmod(size, 2.0f) == 1.0f;
}

// The pointer is only compared, not followed, so it may already be dangling when this is asked.
bool Alive(const ZHandle& handle, const void* object)
{
    return ZHandleTable::GetInstance()->Resolve(handle) == object;
}

// Fires the event and calls the callback, then the common touch; stops when
// the component goes away on the way.
void Touch(ZCollisionInterface* primitive, ZCollisionInterface* other, ZCollisionContact* contact,
           const ZHashedString& event, bool touchedOther)
{
    ZCollisionComponent* component = ComponentCast<ZCollisionComponent>(primitive);
    if (!component)
        return;
    // Both handles are taken before the first event, while the objects are still known to exist.
    const ZHandle self = ZHandle::FromObject(component);
    const ZHandle otherHandle = ZHandle::FromObject(other);
    component->FireEvent(event, self, otherHandle);
    if (!Alive(self, component))
        return;
    // Safe to read from the component only because of the check just above. The order is the
    // specific event, its callback, the common event, then its callback.
    const ZCallback& callback = touchedOther ? component->OnTouchedOtherCallback : component->OnTouchedByOtherCallback;
    if (callback.IsSet())
        callback.Call(component->GetOwner(), primitive, other, contact);
    if (!Alive(self, component))
        return;
    component->FireEvent(N().onTouch, self, otherHandle);
    if (!Alive(self, component))
        return;
    if (component->OnTouchCallback.IsSet())
        component->OnTouchCallback.Call(component->GetOwner(), primitive, other, contact);
}

// The void pointers are cast straight back, so the caller must pass exactly a ZCollisionInterface,
// another one and a ZCollisionContact, in that order.
bool TouchedOtherHook(void* primitive, void* other, void* contact, void*, void*)
{
    Touch(static_cast<ZCollisionInterface*>(primitive), static_cast<ZCollisionInterface*>(other),
          static_cast<ZCollisionContact*>(contact), N().onTouchedOther, true);
    return true;
}

bool TouchedByHook(void* primitive, void* other, void* contact, void*, void*)
{
    Touch(static_cast<ZCollisionInterface*>(primitive), static_cast<ZCollisionInterface*>(other),
          static_cast<ZCollisionContact*>(contact), N().onTouchedByOther, false);
    return true;
}

// Answers without looking at the contact, so a shallow ledge counts as blocking here even where
// ShallowLedgeHook lets a contact through. In a sweep such a contact is then neither a touch nor a
// block and is dropped.
bool BlockerHook(void* primitive, void*, void*, void*, void*)
{
    ZCollisionComponent* component = ComponentCast<ZCollisionComponent>(static_cast<ZCollisionInterface*>(primitive));
    return component && component->Blocker;
}

// A shallow ledge blocks only what comes from above and is not dropping
// through.
bool ShallowLedgeHook(void* primitive, void* other, void* contact, void*, void*)
{
    ZCollisionComponent* component = ComponentCast<ZCollisionComponent>(static_cast<ZCollisionInterface*>(primitive));
    if (!component || !component->Blocker)
        return false;
    if (!component->ShallowLedge)
        return true;
    // Without a contact there is no direction to judge, so a ledge doesn't block. Otherwise the
    // normal must lean less than about 45 degrees from WorldUp: a floor gives 1 and blocks, a wall
    // gives 0 and doesn't.
    const ZCollisionContact* c = static_cast<const ZCollisionContact*>(contact);
    if (!c || !(ZVector3::Dot(c->ResponseNormal, WorldUp) > 0.707107f))
        return false;
    // Anything without a physics component can't be dropping through, so the ledge holds it.
    ZPhysicsComponent* physics = ComponentCast<ZPhysicsComponent>(static_cast<ZCollisionInterface*>(other));
    return !(physics && physics->IsDroppingThrough());
}

bool AlwaysTrue(void*, void*, void*, void*, void*)
{
    return true;
}
} // namespace

ZCollisionComponent::ZCollisionComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}

ZCollisionComponent::~ZCollisionComponent()
{
    DeletePrimitives();
}

// Values absent from the definition leave their fields as they were. Primitive nodes are handled
// in order, so a later one can adjust or replace an earlier one of the same name.
void ZCollisionComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const Names& n = N();
    if (const ZString* text = definition.FindValue(n.sweep))
        SweepMask = ZStringUtil::ParseHex(text->GetText());
    if (const ZString* text = definition.FindValue(n.blocker))
        Blocker = text->EqualsNoCase("True");
    if (const ZString* text = definition.FindValue(n.shallowLedge))
        ShallowLedge = text->EqualsNoCase("True");
    const ZArray<EZNode>& children = definition.GetChildren();
    for (u32 i = 0; i < children.Count(); ++i)
    {
        if (children[i].GetName() == n.primitive)
            DefinePrimitive(children[i]);
    }
}

// A node of type Box makes a new box and files it under the name. Any other node only changes the
// filter, enabled state and response of a primitive already found by that name, and does nothing
// if there is none.
void ZCollisionComponent::DefinePrimitive(const EZNode& node)
{
    const Names& n = N();
    const ZString* nameText = node.FindValue(n.name);
    const ZHashedString name = nameText ? ZHashedString(nameText->GetText()) : ZHashedString();
    ZCollisionInstance* primitive = FindPrimitive(name);

    const ZString* type = node.FindValue(n.type);
    if (type && type->EqualsNoCase("Box"))
    {
        ZVector3 extents = ReadVector(node.FindChild(0, n.extents).FindChild(0, n.vector));
        ZVector3 offset = ReadVector(node.FindChild(0, n.offset).FindChild(0, n.vector));
        // Written as a negated test so that a value that is not a number is replaced too, along
        // with zero and negative ones.
        if (!(extents.z > 0.0f))
            extents.z = 1.0f;
        // Keeps the edges of odd sizes on whole units: a half extent of 1.5 at offset 0 would span
        // -1.5 to 1.5, and the shift makes it -1 to 2.
        if (OddWholeSize(extents.x))
            offset.x += 0.5f;
        if (OddWholeSize(extents.y))
            offset.y += 0.5f;
        ZCollisionBox* box = new ZCollisionBox();
        box->HalfExtents = extents;
        box->SetOffset(offset);
        ZEntity* entity = GetOwner();
        // The owner is looked up once, here. If the entity has no spatial component yet, the box
        // gets a null owner, and the skip rule passes over candidates without one.
        ZSpatialComponent* spatial = entity ? entity->GetComponent<ZSpatialComponent>() : nullptr;
        box->SetOwner(spatial);
        // Exclusive primitives are the ones SetEnabled turns on only while they are current.
        box->SetExclusive(true);
        box->TouchOtherHook.function = &TouchedOtherHook;
        box->TouchedByHook.function = &TouchedByHook;
        box->IsBlockingHook.function = &BlockerHook;
        box->BlocksContactHook.function = &ShallowLedgeHook;
        box->CanTouchHook.function = &AlwaysTrue;
        FilePrimitive(name, box);
        // Filing may have deleted the primitive found at the top, so the old pointer must not be
        // used below.
        primitive = box;
    }
    if (!primitive)
        return;
    if (const ZString* text = node.FindValue(n.filter))
        primitive->SetFilter(ZStringUtil::ParseHex(text->GetText()));
    if (const ZString* text = node.FindValue(n.defaultKey))
    {
        const bool on = text->ToBool();
        primitive->SetEnabled(on);
        // Only a primitive that is switched on becomes the default; with several, the last one
        // defined wins.
        if (on)
            DefaultPrimitive = name;
    }
    if (const ZString* text = node.FindValue(n.response))
        primitive->SetResponse(ResponseCode(*text));
}

void ZCollisionComponent::Tick(f32 dt, u8 phase)
{
    // The name is passed by value, so ActivatePrimitive can clear or rewrite the queue without
    // changing its own argument.
    if (!QueuedPrimitive.IsNull())
        ActivatePrimitive(QueuedPrimitive);
}

ZHashedString ZCollisionComponent::GetCurrentPrimitiveName() const
{
    return CurrentPrimitive == N().emptyText ? DefaultPrimitive : CurrentPrimitive;
}

// A name equal to emptyText stands for the default primitive. Returns null when nothing is filed
// under the key.
ZCollisionInstance* ZCollisionComponent::FindPrimitive(ZHashedString name) const
{
    const ZHashedString key = name == N().emptyText ? DefaultPrimitive : name;
    const auto* node = Primitives.FindNode(key);
    return node ? node->value : nullptr;
}

i32 ZCollisionComponent::GetCurrentResponse() const
{
    ZCollisionInstance* current = GetCurrentPrimitive();
    return current ? current->GetResponse() : kResponseSlide;
}

void ZCollisionComponent::SetActiveResponseOnAll(i32 code)
{
    for (auto& entry : Primitives)
        if (entry.value)
            entry.value->SetActiveResponse(code);
}

// Disabling turns off every primitive. Enabling turns on the current one and those not exclusive,
// then reports what each of them overlaps at its owner's position, both ways round.
void ZCollisionComponent::SetEnabled(bool enable)
{
    static ZArray<ZCollisionContact> contacts;
    contacts.SetNoShrink(true);
    const ZHandle self = ZHandle::FromObject(this);
    const ZHashedString current = GetCurrentPrimitiveName();

    // The names first: the touches below run scripts.
    ZArray<ZHashedString> names;
    for (auto& entry : Primitives)
        names.Add(entry.key);
    for (u32 i = 0; i < names.Count(); ++i)
    {
        // Looked up afresh by name, since scripts run for an earlier primitive may have removed or
        // replaced this one.
        const auto* node = Primitives.FindNode(names[i]);
        ZCollisionInstance* primitive = node ? node->value : nullptr;
        if (!primitive)
            continue;
        const bool flag = enable && !(primitive->IsExclusive() && names[i] != current);
        primitive->SetEnabled(flag);
        ZCollisionOwner* owner = primitive->GetOwner();
        // A touch script that enables this component again would otherwise
        // deliver the same touches again, without end.
        if (!flag || !owner || deliveringTouches)
            continue;

        ZVector3 position;
        owner->GetPosition(position);
        // QueryOverlaps appends, returns true for any entry in the list and uses the entries in
        // its skip rule, so leftovers would give wrong answers.
        contacts.Reset();
        if (!ZCollision::QueryOverlaps(primitive, position, ZCollisionWorld::GetInstance()->Instances, contacts, 0,
                                       SweepMask))
            continue;
        // The touches run scripts, which may enable collision again and so
        // reuse the query's list: deliver from a copy.
        const ZArray<ZCollisionContact> touched(contacts);
        contacts.Reset();
        const ZHandle primitiveHandle = ZHandle::FromObject(primitive);
        deliveringTouches = true;
        for (u32 c = 0; c < touched.Count(); ++c)
        {
            ZCollisionContact contact = touched[c];
            ZCollisionInterface* other =
                DynamicCast<ZCollisionInterface>(ZHandleTable::GetInstance()->Resolve(contact.Other));
            // An earlier touch may have destroyed the other object; its handle then no longer
            // resolves.
            if (!other)
                continue;
            const ZHandle otherHandle = ZHandle::FromObject(other);
            // Four calls make up one touch: both hooks on this primitive, then both on the other.
            // Each can destroy either side, hence the checks before every further call.
            primitive->OnTouchOther(primitive, other, &contact);
            if (Alive(primitiveHandle, primitive) && Alive(otherHandle, other))
                primitive->OnTouchedBy(primitive, other, &contact);
            if (Alive(primitiveHandle, primitive) && Alive(otherHandle, other))
                other->OnTouchOther(other, primitive, &contact);
            if (Alive(primitiveHandle, primitive) && Alive(otherHandle, other))
                other->OnTouchedBy(other, primitive, &contact);
            if (!Alive(self, this) || !Alive(primitiveHandle, primitive))
                break;
        }
        // The component may be gone, and then no member may be written. If only the primitive
        // died, the flag must still be cleared, or later calls would deliver no touches.
        if (!Alive(self, this))
            return;
        deliveringTouches = false;
    }
}

// Tests the primitive at the entity's present position without enabling it. Any contact counts,
// and the answer is false when the name is unknown or there is no spatial component.
bool ZCollisionComponent::WouldOverlap(ZHashedString name)
{
    static ZArray<ZCollisionContact> contacts;
    contacts.SetNoShrink(true);
    ZCollisionInstance* primitive = FindPrimitive(name);
    ZEntity* entity = GetOwner();
    ZSpatialComponent* spatial = entity ? entity->GetComponent<ZSpatialComponent>() : nullptr;
    if (!primitive || !spatial)
        return false;
    contacts.Reset();
    const bool overlaps = ZCollision::QueryOverlaps(primitive, spatial->Current.Position,
                                                    ZCollisionWorld::GetInstance()->Instances, contacts, 1, SweepMask);
    contacts.Reset();
    return overlaps;
}

void ZCollisionComponent::ActivatePrimitive(ZHashedString name)
{
    // Asking for the primitive already in use also cancels a change still waiting.
    if (name == CurrentPrimitive)
    {
        QueuedPrimitive = ZHashedString();
        return;
    }
    ZEntity* entity = GetOwner();
    const bool attached = entity && entity->GetComponent<ZAttachmentComponent>();
    // Attached entities switch at once, overlapping or not. For others the latest request replaces
    // any queued before it.
    if (!attached && WouldOverlap(name))
    {
        QueuedPrimitive = name;
        return;
    }
    QueuedPrimitive = ZHashedString();
    ZCollisionInstance* old = GetCurrentPrimitive();
    // Read before the old primitive is switched off, so the new one takes over its state: a
    // disabled component stays disabled through the change.
    const bool wasEnabled = old && old->IsEnabled();
    if (old)
        old->SetEnabled(false);
    CurrentPrimitive = name;
    if (ZCollisionInstance* now = GetCurrentPrimitive())
        now->SetEnabled(wasEnabled);
}

// Takes ownership of the primitive. One already under the name is deleted, unless it is the same
// object being filed again.
void ZCollisionComponent::FilePrimitive(ZHashedString name, ZCollisionInstance* primitive)
{
    if (const auto* old = Primitives.FindNode(name))
        if (old->value != primitive)
            delete old->value;
    Primitives.Insert(name, primitive);
}

void ZCollisionComponent::DeletePrimitives()
{
    // Emptied first: a primitive's destructor must not find itself filed.
    ZArray<ZCollisionInstance*> owned;
    // A primitive filed under two names is collected once, so it isn't deleted twice.
    for (auto& entry : Primitives)
        owned.AddUnique(entry.value);
    Primitives.Clear();
    for (ZCollisionInstance* primitive : owned)
        delete primitive;
}
