/*
 * Keeps a component's events as lists of messages and runs them. FireEvent finds the list,
 * DeliverMessages hands each message to the virtual HandleMessage, and a query leads back into
 * DeliverMessages with the branch it chose, so deliveries nest. A message can destroy the
 * component, so the code takes a handle beforehand and checks it before touching the component
 * again. A count per entity, shared by all components, records which entities have a delivery
 * running.
 */
#include "entity/ZDefinedComponent.h"

#include "core/ZRTTIBase.h"
#include "entity/ZEntity.h"
#include "entity/ZScriptLogic.h"

namespace
{
struct DefinedNames
{
    ZHashedString event{"Event"};
    ZHashedString name{"Name"};
    ZHashedString action{"Action"};
    ZHashedString query{"Query"};
    ZHashedString text{"Text"};
    ZHashedString defer{"Defer"};
    ZHashedString trueBranch{"True"};
    ZHashedString falseBranch{"False"};
    ZHashedString x{"X"};
    ZHashedString y{"Y"};
    ZHashedString z{"Z"};
    ZHashedString axis{"Axis"};
    ZHashedString angle{"Angle"};
};

const DefinedNames& Names()
{
    // Built on the first call and kept, so the names are not hashed again for each message.
    static const DefinedNames names;
    return names;
}

bool IsAlive(const ZHandle& handle, const ZDefinedComponent* component)
{
    // Compares the pointer without reading through it, so it may be asked about a component that
    // has already been freed.
    return ResolveHandle(handle) == component;
}

// Deliveries running per entity, by the entity's handle (a handle, so an
// entry never points at a freed entity).
ZMap<u32, u32>& RunningDeliveries()
{
    static ZMap<u32, u32> running;
    return running;
}

// Counts one delivery to the entity for as long as it lives.
class DeliveryScope
{
public:
    // The id is stored because the entity may be gone when the destructor runs. A component
    // without an owner gets id 0, which is not counted.
    explicit DeliveryScope(const ZEntity* entity) : id(entity ? entity->GetHandleId() : 0u)
    {
        if (id)
            ++RunningDeliveries().FindOrInsert(id);
    }
    ~DeliveryScope()
    {
        if (!id)
            return;
        // Looked up again, since nested deliveries may have changed the map in between. An event
        // fired from within a message of the same entity takes the count 1, 2, 1, 0; the entry is
        // erased at 0 because IsDeliveringTo tests only whether it is present.
        u32& count = RunningDeliveries().FindOrInsert(id);
        if (--count == 0)
            RunningDeliveries().Erase(id);
    }
    // A copy would count down a second time for a single count up.
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

private:
    u32 id;
};
} // namespace

void ZDefinedComponent::Define(const EZNode& definition, bool fromSavedState)
{
    const DefinedNames& names = Names();
    // The definition may be a node of this component's own table (a
    // component defined again from one of its messages), which grows while
    // it is read: the count is taken first and each event is copied.
    const u32 count = definition.GetChildren().Count();
    // The first bound keeps events added during the loop from being read as input; the second
    // keeps the index valid if the list has become shorter.
    for (u32 i = 0; i < count && i < definition.GetChildren().Count(); ++i)
    {
        if (definition.GetChildren()[i].GetName() != names.event)
            continue;
        const EZNode child(definition.GetChildren()[i]);
        const ZString* eventName = child.FindValue(names.name);
        // An event without a name cannot be fired, so it is left out.
        if (!eventName)
            continue;
        EZNode& entry = events.FindOrInsert(ZHashedString(eventName->GetText()));
        // Refers to the copy, so adding to the entry cannot disturb this list even when the
        // definition is that same entry.
        const ZArray<EZNode>& messages = child.GetChildren();
        for (u32 m = 0; m < messages.Count(); ++m)
            entry.GetChildren().Add(messages[m]);
    }
}

void ZDefinedComponent::FireEvent(const ZHashedString& name, ZHandle context, ZHandle other)
{
    // Tested first because FindOrInsert would add an empty event for an unknown name.
    if (!events.Contains(name))
        return;
    DeliverMessages(this, events.FindOrInsert(name), context, other);
}

void ZDefinedComponent::DeliverMessages(ZDefinedComponent* component, const EZNode& node, ZHandle context,
                                        ZHandle other)
{
    if (!component)
        return;
    // Taken while the component is known to be alive; after a message has run, the pointer alone
    // could not show whether it still is.
    const ZHandle self = ZHandle::FromObject(component);
    // Covers the whole loop and is also released on the early return, where it needs only its
    // stored id and not the owner.
    const DeliveryScope scope(component->GetOwner());
    for (u32 i = 0; i < node.GetChildren().Count(); ++i)
    {
        component->HandleMessage(node.GetChildren()[i], context, other);
        // A message may destroy the component, and the node with it.
        if (!IsAlive(self, component))
            return;
    }
}

bool ZDefinedComponent::IsDeliveringTo(const ZEntity* entity)
{
    return entity && RunningDeliveries().Contains(entity->GetHandleId());
}

bool ZDefinedComponent::HandleMessage(const EZNode& message, ZHandle context, ZHandle other)
{
    const DefinedNames& names = Names();
    if (message.GetName() == names.action)
    {
        RunAction(message, context, other);
        return true;
    }
    if (message.GetName() == names.query)
    {
        // Passing this sends the branch messages through the virtual HandleMessage, so a derived
        // class's own messages work inside a query too.
        RunQuery(message, this, context, other);
        return true;
    }
    return false;
}

void ZDefinedComponent::RunAction(const EZNode& message, ZHandle context, ZHandle other)
{
    const DefinedNames& names = Names();
    // A missing text becomes an empty command line, which is still passed on.
    const ZString* found = message.FindValue(names.text);
    // A copy: the action may change or free the node it came from.
    const ZString text = found ? *found : ZString();
    const ZString* defer = message.FindValue(names.defer);
    if (defer && defer->EqualsNoCase("true"))
        DeferAction(text, context, other);
    else
        RunActionNow(text, context, other);
}

void ZDefinedComponent::RunQuery(const EZNode& message, ZDefinedComponent* component, ZHandle context,
                                 ZHandle other)
{
    const DefinedNames& names = Names();
    // Taken before the condition is evaluated, so that the check after it can tell whether the
    // evaluation destroyed the component. With a null component the condition is still evaluated,
    // but nothing is delivered.
    const ZHandle self = ZHandle::FromObject(component);
    const bool result = EvaluateCondition(message, context, other);
    if (component && !IsAlive(self, component))
        return;

    const ZHashedString wanted = result ? names.trueBranch : names.falseBranch;
    // The matching branches are copied before the first one runs, since its messages may change or
    // free the query node. With two "True" children, both are delivered in order.
    ZArray<EZNode> branches;
    const ZArray<EZNode>& children = message.GetChildren();
    for (u32 i = 0; i < children.Count(); ++i)
    {
        if (children[i].GetName() == wanted)
            branches.Add(children[i]);
    }
    for (u32 b = 0; b < branches.Count(); ++b)
    {
        DeliverMessages(component, branches[b], context, other);
        if (!component || !IsAlive(self, component))
            return;
    }
}

ZVector3 ZDefinedComponent::ReadVector(const EZNode& node)
{
    ZVector3 v;
    ReadVectorInto(v, node);
    return v;
}

void ZDefinedComponent::ReadVectorInto(ZVector3& vector, const EZNode& node)
{
    const DefinedNames& names = Names();
    // Each attribute is handled on its own: a node with only Y = 2 turns (1, 1, 1) into (1, 2, 1).
    if (const ZString* x = node.FindValue(names.x))
        vector.x = x->ToFloat();
    if (const ZString* y = node.FindValue(names.y))
        vector.y = y->ToFloat();
    if (const ZString* z = node.FindValue(names.z))
        vector.z = z->ToFloat();
}

ZQuaternion ZDefinedComponent::ReadRotation(const EZNode& node)
{
    const DefinedNames& names = Names();
    const ZVector3 axis = ReadVector(node.FindChild(0, names.axis));
    const ZString* angleText = node.FindValue(names.angle);
    // Without an "Angle" attribute the rotation is by 0 radians.
    const f32 angle = angleText ? angleText->ToFloat() : 0.0f;
    return ZQuaternion::FromAxisAngle(angle, axis);
}
