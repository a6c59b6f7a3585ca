/*
 * Runs, clones and deletes the elements of a dialog tree. Elements that replace themselves
 * (action, query, template reference) share one order of steps: they leave their parent's child
 * list, do their work, then pass the replacements to SpliceInPlace, which returns the element to
 * go on with. Their parent pointer outlives the removal, so the provider, the root and the splice
 * target can still be found. A command or condition can end the running dialog, so a RunCheck
 * taken beforehand decides whether the tree may still be touched. Options, texts, templates and
 * the root stay in place and return themselves.
 */
#include "components/ZDialogElements.h"

#include <cstring>

#include "components/ZDialogConsumerComponent.h"
#include "components/ZDialogProviderComponent.h"
#include "components/ZDialogText.h"
#include "core/ZLog.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"

namespace
{
// The two parties of a dialog's commands: the provider as context, its
// consumer as the other party.
struct Parties
{
    ZHandle context;
    ZHandle other;
};

// Without a provider both handles keep their default value, and the command or condition still
// runs with them.
Parties PartiesOf(ZDialogProviderComponent* provider)
{
    Parties parties;
    if (provider)
    {
        parties.context = ZHandle::FromObject(provider);
        parties.other = provider->consumer;
    }
    return parties;
}

// Taken before a command runs: afterwards, whether the dialog it ran in is
// still the provider's running dialog.
class RunCheck
{
public:
    explicit RunCheck(ZDialogProviderComponent* provider)
        : handle(ZHandle::FromObject(provider)), generation(provider ? provider->GetRunGeneration() : 0),
          hadProvider(provider != nullptr)
    {
    }

    // The provider is looked up again through its handle because the command may have destroyed
    // it. The generation catches a restart on a living provider: 7 taken before and 8 found
    // afterwards gives false. Without a provider there is no dialog to lose, so the answer is true
    // and the caller goes on with its splice.
    bool StillRunning() const
    {
        if (!hadProvider)
            return true;
        const ZDialogProviderComponent* provider = DynamicCast<ZDialogProviderComponent>(ResolveHandle(handle));
        return provider && provider->GetRunGeneration() == generation;
    }

private:
    ZHandle handle;
    u32 generation;
    bool hadProvider;
};

// Creates the element and sets its parent only; each Clone override copies its own fields
// afterwards. The clone is not yet in newParent's child list, so the caller has to add it.
template <class T>
T* CloneFields(const T& source, ZDialogElementGroup* newParent)
{
    T* clone = new T();
    clone->parent = newParent;
    return clone;
}
} // namespace

// --- the base --------------------------------------------------------------------

ZDialogElementGroup::~ZDialogElementGroup()
{
    // Each element's lists are emptied before it is deleted, so no
    // destructor below this one has anything left to delete.
    ZArray<ZDialogElementGroup*> doomed;
    doomed.Append(children);
    children.Clear();
    while (doomed.Count() > 0)
    {
        // Taking from the end keeps the work in one flat list. With children A and B, where B
        // holds C, the order of deletion is B, C, A.
        ZDialogElementGroup* element = doomed[doomed.Count() - 1];
        doomed.Resize(doomed.Count() - 1);
        if (!element)
            continue;
        doomed.Append(element->children);
        element->children.Clear();
        // Must come before the delete, or a query's destructor would move its branches into its
        // children and start a nested deletion. The call goes through the element because a
        // virtual call on this inside the base destructor would reach only the base version.
        element->ReleaseOwnedElements(doomed);
        delete element;
    }
}

ZDialogProviderComponent* ZDialogElementGroup::GetProvider()
{
    // The chain is walked here rather than by recursion: trees can be deep.
    for (ZDialogElementGroup* up = parent; up; up = up->parent)
        if (up->GetKind() == kRoot)
            return up->GetProvider();
    return nullptr;
}

ZDialogRootElement* ZDialogElementGroup::GetRoot()
{
    for (ZDialogElementGroup* up = parent; up; up = up->parent)
        if (up->GetKind() == kRoot)
            return up->GetRoot();
    return nullptr;
}

ZDialogElementGroup* ZDialogElementGroup::Clone(ZDialogElementGroup* newParent) const
{
    ZDialogElementGroup* clone = new ZDialogElementGroup();
    clone->parent = newParent;
    CloneChildrenInto(clone);
    return clone;
}

void ZDialogElementGroup::CloneChildrenInto(ZDialogElementGroup* clone) const
{
    for (const ZDialogElementGroup* child : children)
        if (child)
            clone->children.Add(child->Clone(clone));
}

i32 ZDialogElementGroup::IndexOf(const ZDialogElementGroup* child) const
{
    for (u32 i = 0; i < children.Count(); ++i)
        if (children[i] == child)
            return static_cast<i32>(i);
    return -1;
}

void ZDialogElementGroup::InsertChild(i32 index, ZDialogElementGroup* child)
{
    if (!child)
        return;
    child->parent = this;
    const u32 count = children.Count();
    if (index < 0 || static_cast<u32>(index) >= count)
    {
        children.Add(child);
        return;
    }
    // The last child is doubled to make room, then the others move up from the back so none is
    // overwritten early. Inserting X at 1 into A, B, C gives A, B, C, C, then A, B, B, C, then A,
    // X, B, C.
    children.Add(children[count - 1]);
    for (u32 i = count - 1; i > static_cast<u32>(index); --i)
        children[i] = children[i - 1];
    children[static_cast<u32>(index)] = child;
}

i32 ZDialogElementGroup::RemoveFromParent()
{
    // The result -1 can be passed on to SpliceInPlace, which then appends the replacements and
    // returns the parent.
    if (!parent)
        return -1;
    const i32 index = parent->IndexOf(this);
    if (index >= 0)
        parent->children.RemoveAt(static_cast<u32>(index));
    return index;
}

ZDialogElementGroup* ZDialogElementGroup::SpliceInPlace(i32 index, ZArray<ZDialogElementGroup*>& replacements,
                                                        bool& replaced)
{
    replaced = true;
    ZDialogElementGroup* home = parent;
    if (!home)
    {
        // A root has nowhere to put anything: the replacements go.
        for (ZDialogElementGroup* element : replacements)
            delete element;
        replacements.Clear();
        return nullptr;
    }
    i32 at = index;
    for (ZDialogElementGroup* element : replacements)
    {
        // Stepping the position keeps the replacements in order; a negative index stays as it is,
        // since each append already does that.
        home->InsertChild(at, element);
        if (at >= 0)
            ++at;
    }
    replacements.Clear();
    // With A, Q, B and Q removed from index 1, replacements X and Y give A, X, Y, B and X is
    // returned. With no replacements B is returned, and had Q been last, the parent.
    if (index >= 0 && static_cast<u32>(index) < home->children.Count())
        return home->children[static_cast<u32>(index)];
    return home;
}

// --- action ----------------------------------------------------------------------

ZDialogElementGroup* ZDialogActionElement::Run(bool& replaced)
{
    ZDialogProviderComponent* provider = GetProvider();
    // Formatted at this step of the walk even when deferred, so the consumer is handed the
    // finished line.
    FormatDialogText(provider, command);
    // The action leaves the tree before its command runs. If the command destroys the tree, this
    // element and its command string are not deleted with it.
    const i32 index = RemoveFromParent();
    const Parties parties = PartiesOf(provider);
    if (!defer)
    {
        const RunCheck check(provider);
        RunActionNow(command, parties.context, parties.other);
        if (!check.StillRunning())
        {
            // The command restarted this dialog or destroyed its provider:
            // the tree this action came from is gone. The action itself was
            // already out of it and is deleted by the walk, which stops.
            replaced = true;
            return nullptr;
        }
    }
    else if (ZDialogConsumerComponent* consumer = provider ? provider->GetConsumer() : nullptr)
    {
        consumer->DeferAction(command);
    }
    else
    {
        ZLog::LogLine((ZString("Dialog: the deferred action \"") + command +
                       "\" is dropped: no listener is bound to keep it.")
                          .GetText());
    }
    // The children are moved out of the action so that the walk, which deletes the action, does
    // not delete them too. This applies to deferred actions as well: only the command waits for
    // the close, the children come next.
    ZArray<ZDialogElementGroup*> moved;
    moved.Append(children);
    children.Clear();
    return SpliceInPlace(index, moved, replaced);
}

ZDialogElementGroup* ZDialogActionElement::Clone(ZDialogElementGroup* newParent) const
{
    ZDialogActionElement* clone = CloneFields(*this, newParent);
    clone->command = command;
    clone->defer = defer;
    CloneChildrenInto(clone);
    return clone;
}

// --- option ----------------------------------------------------------------------

ZDialogElementGroup* ZDialogOptionElement::Run(bool& replaced)
{
    ZDialogProviderComponent* provider = GetProvider();
    FormatDialogText(provider, textKey);
    // Formatting happens twice: first on the key, so the lookup uses the finished key, then on the
    // text that was found.
    ZString display = LookUpDialogString(textKey, section, file, noLoc);
    FormatDialogText(provider, display);
    if (!provider)
        return this;
    provider->AddOption(display, this);
    // The option just added is the last one, so a default offered third gets index 2. If several
    // options are marked as default, the last one run wins.
    if (isDefault)
        provider->defaultOption = static_cast<i32>(provider->options.Count()) - 1;
    // Cleared first so that an owner without a data component leaves an empty snapshot instead of
    // values from an earlier run.
    snapshot.Clear();
    ZEntity* owner = provider->GetOwner();
    if (ZDataComponent* data = owner ? owner->GetComponent<ZDataComponent>() : nullptr)
        snapshot = data->GetData();
    return this;
}

ZDialogElementGroup* ZDialogOptionElement::Clone(ZDialogElementGroup* newParent) const
{
    ZDialogOptionElement* clone = CloneFields(*this, newParent);
    clone->textKey = textKey;
    clone->section = section;
    clone->file = file;
    clone->isDefault = isDefault;
    clone->noLoc = noLoc;
    CloneChildrenInto(clone);
    return clone;
}

// --- query -----------------------------------------------------------------------

ZDialogQueryElement::~ZDialogQueryElement()
{
    // The base destructor deletes the branches with the children.
    children.Append(trueBranch);
    children.Append(falseBranch);
    trueBranch.Clear();
    falseBranch.Clear();
}

// Called from the base destructor's loop before the query is deleted. The query's own destructor
// then finds both lists empty and has nothing to hand over.
void ZDialogQueryElement::ReleaseOwnedElements(ZArray<ZDialogElementGroup*>& out)
{
    out.Append(trueBranch);
    out.Append(falseBranch);
    trueBranch.Clear();
    falseBranch.Clear();
}

ZDialogElementGroup* ZDialogQueryElement::Run(bool& replaced)
{
    ZDialogProviderComponent* provider = GetProvider();
    EZNode formatted(condition);
    static const ZHashedString textKey("Text");
    FormatTextAttributes(provider, formatted, textKey);
    // Evaluating the condition may end the dialog, so the query is taken out of the tree first. If
    // that happens, both branches are still in its lists and are deleted together with it.
    const i32 index = RemoveFromParent();
    const Parties parties = PartiesOf(provider);
    const RunCheck check(provider);
    const bool holds = EvaluateCondition(formatted, parties.context, parties.other);
    if (!check.StillRunning())
    {
        replaced = true;
        return nullptr;
    }
    // Each branch must end up with exactly one owner: the chosen elements go to the parent and the
    // others are deleted here. Both lists are then cleared, so deleting the query cannot reach
    // either branch again.
    ZArray<ZDialogElementGroup*> chosen;
    chosen.Append(holds ? trueBranch : falseBranch);
    ZArray<ZDialogElementGroup*>& dropped = holds ? falseBranch : trueBranch;
    for (ZDialogElementGroup* element : dropped)
        delete element;
    trueBranch.Clear();
    falseBranch.Clear();
    return SpliceInPlace(index, chosen, replaced);
}

ZDialogElementGroup* ZDialogQueryElement::Clone(ZDialogElementGroup* newParent) const
{
    ZDialogQueryElement* clone = CloneFields(*this, newParent);
    clone->condition = condition;
    // The branch clones name the new query as their parent without being in its child list.
    // InsertChild gives the chosen ones their final parent when they are spliced in.
    CloneChildrenInto(clone);
    for (const ZDialogElementGroup* element : trueBranch)
        if (element)
            clone->trueBranch.Add(element->Clone(clone));
    for (const ZDialogElementGroup* element : falseBranch)
        if (element)
            clone->falseBranch.Add(element->Clone(clone));
    return clone;
}

// --- text, root and template -----------------------------------------------------

ZDialogElementGroup* ZDialogTextElement::Run(bool& replaced)
{
    // Only the key is formatted; unlike for an option, no text is looked up in this step.
    FormatDialogText(GetProvider(), textKey);
    return this;
}

ZDialogElementGroup* ZDialogTextElement::Clone(ZDialogElementGroup* newParent) const
{
    ZDialogTextElement* clone = CloneFields(*this, newParent);
    clone->textKey = textKey;
    clone->section = section;
    clone->file = file;
    clone->noClose = noClose;
    clone->noStop = noStop;
    clone->noBreak = noBreak;
    clone->noLoc = noLoc;
    CloneChildrenInto(clone);
    return clone;
}

ZDialogElementGroup* ZDialogRootElement::Run(bool& replaced)
{
    FormatDialogText(GetProvider(), name);
    return this;
}

ZDialogElementGroup* ZDialogRootElement::Clone(ZDialogElementGroup* newParent) const
{
    // The clone's provider stays null, so GetProvider returns null for the elements below it until
    // one is set.
    ZDialogRootElement* clone = CloneFields(*this, newParent);
    clone->name = name;
    CloneChildrenInto(clone);
    return clone;
}

ZDialogElementGroup* ZDialogTempSrcElement::Run(bool& replaced)
{
    FormatDialogText(GetProvider(), name);
    return this;
}

ZDialogElementGroup* ZDialogTempSrcElement::Clone(ZDialogElementGroup* newParent) const
{
    ZDialogTempSrcElement* clone = CloneFields(*this, newParent);
    clone->name = name;
    CloneChildrenInto(clone);
    return clone;
}

// --- template reference ----------------------------------------------------------

ZDialogElementGroup* ZDialogTempDestElement::Run(bool& replaced)
{
    ZDialogProviderComponent* provider = GetProvider();
    FormatDialogText(provider, name);
    // GetRoot still works after this because it starts from the parent pointer, which the removal
    // leaves set.
    const i32 index = RemoveFromParent();
    const ZDialogElementGroup* found = nullptr;
    if (ZDialogRootElement* root = GetRoot())
    {
        for (const ZDialogElementGroup* child : root->children)
        {
            if (child && child->GetKind() == kTemplate)
            {
                const ZString& candidate = static_cast<const ZDialogTempSrcElement*>(child)->name;
                // Names match byte for byte after the reference's own name was formatted. Two
                // empty names match without a call to memcmp.
                if (candidate.Length() == name.Length() &&
                    (name.Length() == 0 || std::memcmp(candidate.GetText(), name.GetText(), name.Length()) == 0))
                {
                    found = child;
                    break;
                }
            }
        }
    }
    // The template's children are cloned, not moved, so further references can use them again. A
    // template that refers to itself brings in a new reference with each expansion; when
    // TakeTemplateExpansion refuses, nothing is copied and that chain ends.
    ZArray<ZDialogElementGroup*> copies;
    if (found && (!provider || provider->TakeTemplateExpansion()))
        for (const ZDialogElementGroup* child : found->children)
            if (child)
                copies.Add(child->Clone(parent));
    // With no copies the reference simply disappears and the walk goes on with the element that
    // followed it, or with the parent if it was last.
    return SpliceInPlace(index, copies, replaced);
}

ZDialogElementGroup* ZDialogTempDestElement::Clone(ZDialogElementGroup* newParent) const
{
    ZDialogTempDestElement* clone = CloneFields(*this, newParent);
    clone->name = name;
    CloneChildrenInto(clone);
    return clone;
}
