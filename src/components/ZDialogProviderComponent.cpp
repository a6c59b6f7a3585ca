#include "components/ZDialogProviderComponent.h"

#include "components/ZDialogConsumerComponent.h"
#include "components/ZDialogElements.h"
#include "components/ZDialogText.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"

namespace
{
struct Keys
{
    ZHashedString dialogProvider{"DialogProvider"};
    ZHashedString dialog{"Dialog"};
    ZHashedString option{"Option"};
    ZHashedString action{"Action"};
    ZHashedString query{"Query"};
    ZHashedString tempSrc{"TempSrc"};
    ZHashedString tempDest{"TempDest"};
    ZHashedString callback{"Callback"};
    ZHashedString isTrue{"True"};
    ZHashedString isFalse{"False"};
    ZHashedString name{"Name"};
    ZHashedString text{"Text"};
    ZHashedString section{"Section"};
    ZHashedString file{"File"};
    ZHashedString noClose{"NoClose"};
    ZHashedString noStop{"NoStop"};
    ZHashedString noBreak{"NoBreak"};
    ZHashedString noLoc{"NoLoc"};
    ZHashedString isDefault{"Default"};
    ZHashedString defer{"Defer"};
};

const Keys& K()
{
    static const Keys keys;
    return keys;
}

// A flag is set when its key is there and reads "True" in any case.
bool Flag(const EZNode& node, ZHashedString key)
{
    const ZString* value = node.FindValue(key);
    return value && ZHashedString(value->GetText()) == K().isTrue;
}

void CopyValue(const EZNode& node, ZHashedString key, ZString& out)
{
    if (const ZString* value = node.FindValue(key))
        out = *value;
}

// Parses each child of the node and appends what it makes.
void ParseChildren(ZDialogProviderComponent* provider, const EZNode& node, ZDialogElementGroup* element,
                   ZArray<ZDialogElementGroup*>& into)
{
    for (const EZNode& child : node.GetChildren())
        if (ZDialogElementGroup* made = provider->ParseDialog(child, element))
            into.Add(made);
}
} // namespace

ZDialogProviderComponent::~ZDialogProviderComponent()
{
    ClearDialog();
}

void ZDialogProviderComponent::GetDataName(ZHashedString& out) const
{
    out = K().dialogProvider;
}

void ZDialogProviderComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    if (definition.GetName() != K().dialogProvider)
        return;
    if (!parsedRoot)
    {
        parsedRoot = static_cast<ZDialogRootElement*>(ParseDialog(definition, nullptr));
        return;
    }
    CopyValue(definition, K().name, parsedRoot->name);
    ParseChildren(this, definition, parsedRoot, parsedRoot->children);
}

ZDialogElementGroup* ZDialogProviderComponent::ParseDialog(const EZNode& node, ZDialogElementGroup* parent)
{
    const Keys& k = K();
    const ZHashedString kind = node.GetName();
    ZDialogElementGroup* made = nullptr;
    if (kind == k.dialogProvider)
    {
        // Only the definition's own node makes a root: a dialog inside a
        // dialog would make a second root that knows no provider.
        if (parent)
            return nullptr;
        ZDialogRootElement* root = new ZDialogRootElement();
        CopyValue(node, k.name, root->name);
        ParseChildren(this, node, root, root->children);
        made = root;
    }
    else if (kind == k.dialog)
    {
        ZDialogTextElement* element = new ZDialogTextElement();
        CopyValue(node, k.text, element->textKey);
        CopyValue(node, k.section, element->section);
        CopyValue(node, k.file, element->file);
        element->noClose = Flag(node, k.noClose);
        element->noStop = Flag(node, k.noStop);
        element->noBreak = Flag(node, k.noBreak);
        element->noLoc = Flag(node, k.noLoc);
        ParseChildren(this, node, element, element->children);
        made = element;
    }
    else if (kind == k.option)
    {
        ZDialogOptionElement* element = new ZDialogOptionElement();
        CopyValue(node, k.text, element->textKey);
        CopyValue(node, k.section, element->section);
        CopyValue(node, k.file, element->file);
        element->isDefault = Flag(node, k.isDefault);
        element->noLoc = Flag(node, k.noLoc);
        ParseChildren(this, node, element, element->children);
        made = element;
    }
    else if (kind == k.action)
    {
        ZDialogActionElement* element = new ZDialogActionElement();
        CopyValue(node, k.text, element->command);
        element->defer = Flag(node, k.defer);
        made = element;
    }
    else if (kind == k.query)
    {
        ZDialogQueryElement* element = new ZDialogQueryElement();
        element->condition = node;
        for (const EZNode& child : node.GetChildren())
        {
            if (child.GetName() == k.isTrue)
                ParseChildren(this, child, element, element->trueBranch);
            else if (child.GetName() == k.isFalse)
                ParseChildren(this, child, element, element->falseBranch);
        }
        made = element;
    }
    else if (kind == k.tempSrc)
    {
        ZDialogTempSrcElement* element = new ZDialogTempSrcElement();
        CopyValue(node, k.name, element->name);
        FormatDialogText(this, element->name);
        ParseChildren(this, node, element, element->children);
        made = element;
    }
    else if (kind == k.tempDest)
    {
        ZDialogTempDestElement* element = new ZDialogTempDestElement();
        CopyValue(node, k.name, element->name);
        made = element;
    }
    else if (kind == k.callback)
    {
        const ZString* name = node.FindValue(k.name);
        const auto* entry = name ? callbacks.Find(ZHashedString(name->GetText())) : nullptr;
        if (!entry)
            return nullptr;
        if (entry->value.factory)
            made = entry->value.factory(this, consumer, node, parent, false);
        else if (entry->value.fallback)
            // A copy: the registered element stays the registering code's,
            // whatever becomes of the trees this one lands in.
            made = entry->value.fallback->Clone(parent);
    }
    if (made)
        made->parent = parent;
    return made;
}

void ZDialogProviderComponent::RegisterCallback(ZHashedString name, const ZDialogCallback& callback)
{
    callbacks.FindOrInsert(name) = callback;
}

ZDialogConsumerComponent* ZDialogProviderComponent::GetConsumer() const
{
    return DynamicCast<ZDialogConsumerComponent>(ResolveHandle(consumer));
}

void ZDialogProviderComponent::DeleteRunningTree()
{
    // The offered options belong to the running tree.
    options.Clear();
    current = nullptr;
    ZDialogRootElement* doomed = runningRoot;
    runningRoot = nullptr;
    ++runGeneration;
    delete doomed;
}

void ZDialogProviderComponent::ClearDialog()
{
    DeleteRunningTree();
    delete parsedRoot;
    parsedRoot = nullptr;
}

void ZDialogProviderComponent::StartDialog()
{
    DeleteRunningTree();
    if (!parsedRoot)
        return;
    runningRoot = static_cast<ZDialogRootElement*>(parsedRoot->Clone(nullptr));
    runningRoot->provider = this;
    ShowNext(-1, false, false);
}

bool ZDialogProviderComponent::TakeTemplateExpansion()
{
    if (expansionsLeft > 0)
    {
        --expansionsLeft;
        return true;
    }
    if (!expansionLimitLogged)
    {
        expansionLimitLogged = true;
        ZLog::LogLine(ZTempString::Format("Dialog \"%s\": more than %u template references in one step; the rest "
                                          "insert nothing.",
                                          runningRoot ? runningRoot->name.GetText() : "",
                                          static_cast<u32>(kMaxTemplateExpansions)));
    }
    return false;
}

void ZDialogProviderComponent::AddOption(const ZString& optionText, ZDialogOptionElement* option)
{
    ZDialogOptionEntry entry;
    entry.text = optionText;
    entry.option = option;
    options.Add(entry);
}

bool ZDialogProviderComponent::ShowNext(i32 chosen, bool append, bool noBreak)
{
    const ZHandle self = ZHandle::FromObject(this);
    expansionsLeft = kMaxTemplateExpansions;
    expansionLimitLogged = false;
    Walk result = Step(chosen, append, noBreak);
    // A run of no-stop texts shows as one text: each pulls in the next.
    while (result == Walk::Found && current && current->noStop)
        result = Step(-1, true, current->noBreak);
    if (result != Walk::Aborted)
        return result == Walk::Found;
    // A command of the dialog restarted it (its step has run) or destroyed
    // this provider.
    const ZDialogProviderComponent* alive = DynamicCast<ZDialogProviderComponent>(ResolveHandle(self));
    return alive && alive->current != nullptr;
}

void ZDialogProviderComponent::ApplyChoice(i32 chosen)
{
    // The same option can be offered twice in one step (the walk enters the
    // current text again after an action that was its last child): each
    // element is removed and deleted once.
    ZDialogOptionElement* picked =
        (chosen >= 0 && static_cast<u32>(chosen) < options.Count()) ? options[static_cast<u32>(chosen)].option : nullptr;
    if (picked)
    {
        ZEntity* owner = GetOwner();
        if (ZDataComponent* data = owner ? owner->GetComponent<ZDataComponent>() : nullptr)
        {
            data->ClearData();
            for (auto it = picked->snapshot.Begin(); it.IsValid(); it.Next())
            {
                data->InitDatum(it.Key());
                data->SetDatum(it.Key(), it.Value());
            }
        }
        picked->RemoveFromParent();
        for (ZDialogElementGroup* child : picked->children)
            current->AddChild(child);
        picked->children.Clear();
        delete picked;
    }
    ZArray<ZDialogOptionElement*> deleted;
    for (const ZDialogOptionEntry& entry : options)
    {
        ZDialogOptionElement* option = entry.option;
        if (!option || option == picked)
            continue;
        bool seen = false;
        for (ZDialogOptionElement* gone : deleted)
            seen = seen || gone == option;
        if (seen)
            continue;
        deleted.Add(option);
        option->RemoveFromParent();
        delete option;
    }
}

ZDialogProviderComponent::Walk ZDialogProviderComponent::Step(i32 chosen, bool append, bool noBreak)
{
    ZDialogElementGroup* start = current ? static_cast<ZDialogElementGroup*>(current) : runningRoot;
    if (!start)
        return Walk::Ended;
    if (current && chosen >= 0 && options.Count() > 0)
        ApplyChoice(chosen);
    options.Clear();
    defaultOption = 0;

    ZDialogElementGroup* element = start;
    const Walk result = WalkToText(element);
    if (result == Walk::Aborted)
        return result;
    if (result != Walk::Found)
    {
        current = nullptr;
        return result;
    }
    current = static_cast<ZDialogTextElement*>(element);
    dialogName = runningRoot->name;
    ZString shown = LookUpDialogString(current->textKey, current->section, current->file, current->noLoc);
    FormatDialogText(this, shown);
    shown = UnescapeDialogNewlines(shown);
    if (HasImageTags(shown))
        shown = ParseDialogMarkup(shown);
    if (!append)
        text = shown;
    else if (!shown.IsEmpty())
    {
        if (!noBreak)
            text += "\n";
        text += shown;
    }
    return Walk::Found;
}

ZDialogProviderComponent::Walk ZDialogProviderComponent::WalkToText(ZDialogElementGroup*& e)
{
    // The walk of the running tree in document order, as a loop: each
    // element stepped on runs; spliced ones are deleted; the walk enters
    // what may be entered and otherwise goes on after the element, climbing
    // as far as needed.
    for (;;)
    {
        for (;;)
        {
            bool replaced = false;
            ZDialogElementGroup* next = e->Run(replaced);
            if (replaced)
                delete e;
            if (!next)
            {
                e = nullptr;
                return Walk::Aborted;
            }
            if (next == e && !replaced)
                break;
            e = next;
        }
        if (e->GetKind() == ZDialogElementGroup::kText && e != current)
            return Walk::Found;
        ZDialogElementGroup* next = nullptr;
        if (e->CanDescend())
            for (ZDialogElementGroup* child : e->children)
                if (child && child->IsVisitable())
                {
                    next = child;
                    break;
                }
        // Otherwise on after e: its next visitable sibling, or after its
        // parent.
        while (!next)
        {
            ZDialogElementGroup* p = e->parent;
            if (!p)
            {
                e = nullptr;
                return Walk::Ended;
            }
            if (p->CanDescend())
            {
                const i32 index = p->IndexOf(e);
                for (u32 i = static_cast<u32>(index + 1); i < p->children.Count(); ++i)
                    if (p->children[i] && p->children[i]->IsVisitable())
                    {
                        next = p->children[i];
                        break;
                    }
            }
            if (!next)
                e = p;
        }
        e = next;
    }
}

void ZDialogProviderComponent::Bind(ZDialogProviderComponent* provider, ZDialogConsumerComponent* consumer)
{
    if (!consumer)
        return;
    consumer->BindTo(provider);
}
