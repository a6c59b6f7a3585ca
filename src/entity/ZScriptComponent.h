// The script component: scripted behaviour not tied to another component.
//
// It keeps a copy of every child and attribute of every node it is defined
// from, and delivers the messages of its children (to its HandleMessage):
//   "OnLoad"         at every Define (context: the component, other: none)
//   "OnFullyLoaded"  when the entity has finished loading; with a
//                    "WithSerial" attribute only when that matches whether
//                    saved state was found
//   "Function"       by name ("Name", any case) through the "run" command.
// Data names "Script", "Scripts", "Scripted", "Scripting"; no saved state.
#pragma once

#include "core/EZNode.h"
#include "core/ZHandle.h"
#include "core/ZString.h"
#include "entity/ZSerialComponent.h"

class ZScriptComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZScriptComponent, ZSerialComponent)

public:
    ZScriptComponent() = default;
    ~ZScriptComponent() override;

    // Events; appends the node's children and copies its attributes into
    // the script node; runs every "OnLoad" of the script node.
    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    void RunOnLoad(ZHandle context, ZHandle other);
    void RunOnFullyLoaded(ZHandle context, ZHandle other, bool withSerial);
    // Every "Function" whose "Name" equals the name (any case), in order.
    void RunFunction(const ZString& name, ZHandle context, ZHandle other);
    // The node's children, in order, to this component.
    void RunWorldScript(const EZNode& node, ZHandle context, ZHandle other);

    const EZNode& GetScript() const { return script; }

private:
    // Copies of the script node's children of one name, in order.
    void CopyChildren(ZHashedString name, ZArray<EZNode>& out) const;

    EZNode script;
};
