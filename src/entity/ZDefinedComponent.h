// Components defined from data: the events of a component's definition.
//
// A definition node names events with "Event" children ("Name" attribute);
// the children of an "Event" are its messages. Two "Event" children of one
// name make one event with the messages of both, in definition order, and a
// later Define (saved state) appends to the table rather than replacing it.
//
// FireEvent hands each message of an event, in order, to the virtual
// HandleMessage. The base understands two messages:
//   "Action"  its "Text" is a command line, run at once, or at the next
//             fixed step when its "Defer" attribute is "true" (any case);
//   "Query"   its condition ("Text" attribute or "Condition" child) is
//             evaluated and the messages of every "True" (or "False")
//             child are delivered in turn.
// A class that understands more message names overrides HandleMessage,
// calls the base first and looks at its own names only when the base
// answered false.
//
// Delivery stops at once when a message destroys the delivering component,
// so nothing reads the freed component or its table. While messages are
// delivered to a component, its entity counts as running (IsDeliveringTo):
// a respawn asked meanwhile waits for the deferred pass.
#pragma once

#include "core/EZNode.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "entity/ZComponent.h"

class ZEntity;

// Event name -> the event's node, whose children are its messages.
class ZEventTable : public ZMap<ZHashedString, EZNode>
{
public:
    // The key's entry, inserted as an empty node when absent.
    EZNode& FindOrInsert(const ZHashedString& key) { return ZMap<ZHashedString, EZNode>::FindOrInsert(key); }
    bool Contains(const ZHashedString& key) const { return ZMap<ZHashedString, EZNode>::Contains(key); }
};

class ZDefinedComponent : public ZComponent
{
    Z_DECLARE_TYPE(ZDefinedComponent, ZComponent)

public:
    ZDefinedComponent() = default;
    ~ZDefinedComponent() override = default;

    // Answers "Action" and "Query" (true); false for any other message.
    virtual bool HandleMessage(const EZNode& message, ZHandle context, ZHandle other);

    // Reads the "Event" children into the event table. Concrete components
    // call this first and then read their own keys. fromSavedState is not
    // looked at here.
    virtual void Define(const EZNode& definition, bool fromSavedState);

    // Delivers the messages of the named event, in order; nothing when the
    // component has no such event (and nothing is inserted).
    void FireEvent(const ZHashedString& name, ZHandle context, ZHandle other);

    // Each child of the node, in order, to the component's HandleMessage.
    // The child count is read again before each message; the walk ends when
    // the component is destroyed by one of them.
    static void DeliverMessages(ZDefinedComponent* component, const EZNode& node, ZHandle context,
                                ZHandle other);

    // Whether messages are being delivered to a component of the entity
    // (deliveries nest: an action may fire another event); code that would
    // delete the entity's components waits while this is true.
    static bool IsDeliveringTo(const ZEntity* entity);

    // One "Action" message: its "Text" run now, or deferred by "Defer".
    static void RunAction(const EZNode& message, ZHandle context, ZHandle other);

    // One "Query" message: the condition's "True" or "False" branches
    // delivered to the component.
    static void RunQuery(const EZNode& message, ZDefinedComponent* component, ZHandle context, ZHandle other);

    // "X", "Y", "Z" attributes as floats; absent ones give 0.
    static ZVector3 ReadVector(const EZNode& node);
    // The same attributes written into vector; absent ones keep its value.
    static void ReadVectorInto(ZVector3& vector, const EZNode& node);
    // Rotation by "Angle" (radians) about the first "Axis" child's vector.
    static ZQuaternion ReadRotation(const EZNode& node);

    const ZEventTable& GetEvents() const { return events; }

private:
    ZEventTable events;
};
