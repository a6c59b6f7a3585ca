/*
 * Gathers script nodes from its definitions and sends out their messages when an event calls for
 * them. Each Run method but RunWorldScript first copies the matching children, then delivers them
 * in order. A delivered message may change or destroy this component, which is why the loops walk
 * copies and check a handle.
 */
#include "entity/ZScriptComponent.h"

ZScriptComponent::~ZScriptComponent()
{
    script.Clear();
}

void ZScriptComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Script");
    out = name;
}

void ZScriptComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    // Children pile up over repeated Defines, so the OnLoad nodes of an earlier definition run
    // again: two Defines with one OnLoad each deliver three times in all.
    for (const EZNode& child : definition.GetChildren())
        script.GetChildren().Add(child);
    for (const auto& value : definition.GetValues())
        script.GetValues().Insert(value.key, value.value);
    RunOnLoad(ZHandle::FromObject(this), ZHandle());
}

void ZScriptComponent::CopyChildren(ZHashedString name, ZArray<EZNode>& out) const
{
    for (const EZNode& child : script.GetChildren())
        if (child.GetName() == name)
            out.Add(child);
}

void ZScriptComponent::RunOnLoad(ZHandle context, ZHandle other)
{
    static const ZHashedString onLoad("OnLoad");
    // Copies: a message may define this component again and grow the
    // script node while its children are walked.
    ZArray<EZNode> nodes;
    CopyChildren(onLoad, nodes);
    const ZHandle self = ZHandle::FromObject(this);
    for (const EZNode& node : nodes)
    {
        // Checked before each node, because the messages of the one before may have destroyed this
        // component.
        if (!ZHandleTable::GetInstance()->Resolve(self))
            return;
        DeliverMessages(this, node, context, other);
    }
}

void ZScriptComponent::RunOnFullyLoaded(ZHandle context, ZHandle other, bool withSerial)
{
    static const ZHashedString onFullyLoaded("OnFullyLoaded");
    static const ZHashedString withSerialKey("WithSerial");
    ZArray<EZNode> nodes;
    CopyChildren(onFullyLoaded, nodes);
    const ZHandle self = ZHandle::FromObject(this);
    for (const EZNode& node : nodes)
    {
        if (!ZHandleTable::GetInstance()->Resolve(self))
            return;
        const ZString* flag = node.FindValue(withSerialKey);
        if (flag && flag->ToBool() != withSerial)
            continue;
        DeliverMessages(this, node, context, other);
    }
}

void ZScriptComponent::RunFunction(const ZString& name, ZHandle context, ZHandle other)
{
    static const ZHashedString function("Function");
    static const ZHashedString nameKey("Name");
    ZArray<EZNode> nodes;
    CopyChildren(function, nodes);
    // Copied because a message may free or change the caller's string while the loop still
    // compares against it.
    const ZString requested = name;
    const ZHandle self = ZHandle::FromObject(this);
    for (const EZNode& node : nodes)
    {
        if (!ZHandleTable::GetInstance()->Resolve(self))
            return;
        const ZString* text = node.FindValue(nameKey);
        // A missing "Name" compares as empty text, so only an empty request runs that node.
        const char* functionName = text ? text->GetText() : "";
        if (requested.EqualsNoCase(functionName ? functionName : ""))
            DeliverMessages(this, node, context, other);
    }
}

void ZScriptComponent::RunWorldScript(const EZNode& node, ZHandle context, ZHandle other)
{
    DeliverMessages(this, node, context, other);
}
