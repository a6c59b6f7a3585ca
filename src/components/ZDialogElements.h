// Dialog elements: the tree a dialog is made of.
//
// A dialog provider (ZDialogProviderComponent.h) parses its "DialogProvider"
// definition into a tree of these elements and, when a dialog starts, runs
// a copy of it. Running walks the copy in document order; each element the
// walk steps on runs once:
//   action          runs its command (or hands it to the listener's list of
//                   actions for the close) and puts its children in its
//                   own place, so they come next;
//   query           puts its "True" or "False" branch in its place;
//   template ref    puts fresh copies of the named template's children in
//                   its place (templates are never run themselves);
//   option          offers itself with the next text; its children run only
//                   once it is chosen;
//   text, root      format their text key or name and stay.
// Elements that put something in their place report it through the
// replaced flag and are deleted by the walk.
//
// Every element is owned by its parent (a query also owns both branch
// lists); deleting an element deletes its whole subtree. Each element
// reaches the provider and the root through its parent chain; only the
// running copy's root knows its provider.
//
// Main thread only.
#pragma once

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "entity/ZDatum.h"

class ZDialogProviderComponent;
class ZDialogRootElement;

class ZDialogElementGroup
{
public:
    enum Kind : i32
    {
        kGroup = 0,
        kAction = 1,
        kOption = 2,
        kQuery = 3,
        kText = 4,
        kRoot = 5,
        kTemplate = 6,
        kTemplateRef = 7,
    };

    ZDialogElementGroup() = default;
    // Deletes the subtree (without recursion, so a deep tree cannot exhaust
    // the stack).
    virtual ~ZDialogElementGroup();
    ZDialogElementGroup(const ZDialogElementGroup&) = delete;
    ZDialogElementGroup& operator=(const ZDialogElementGroup&) = delete;

    // The provider and the root, asked of the parent (null without one).
    virtual ZDialogProviderComponent* GetProvider();
    virtual ZDialogRootElement* GetRoot();
    virtual i32 GetKind() const { return kGroup; }
    // Runs the element: returns the element the walk goes on with. An
    // element that put others in its place sets replaced (the walk deletes
    // it). Null means the walk must end at once: the command just run
    // replaced the running dialog or destroyed its provider.
    virtual ZDialogElementGroup* Run(bool& replaced) { return this; }
    // Whether the walk may step on the element, and into its children.
    virtual bool IsVisitable() const { return true; }
    virtual bool CanDescend() const { return true; }
    // A new element of the same class with the same fields whose children
    // are clones of this one's (with the new element as their parent).
    virtual ZDialogElementGroup* Clone(ZDialogElementGroup* newParent) const;

    // The child's index (first match), or -1.
    i32 IndexOf(const ZDialogElementGroup* child) const;
    // Inserts at the index (an index beyond the count, or negative,
    // appends) and makes this element the child's parent.
    void InsertChild(i32 index, ZDialogElementGroup* child);
    // Appends and makes this element the child's parent.
    void AddChild(ZDialogElementGroup* child) { InsertChild(-1, child); }
    // Takes the element out of its parent's child list (first match); its
    // parent pointer stays. Returns the index it had, or -1.
    i32 RemoveFromParent();

    ZDialogElementGroup* parent = nullptr;
    ZArray<ZDialogElementGroup*> children;

protected:
    // The clone's children: clones of this element's children.
    void CloneChildrenInto(ZDialogElementGroup* clone) const;
    // The rest of a splice once this element left its parent's list at
    // index: the replacements go in at index, index + 1, ... (their parent
    // becomes this element's parent), this element's own child list is
    // emptied without deleting, replaced is set, and the element now at
    // index is returned, or the parent when the index is past the end.
    ZDialogElementGroup* SpliceInPlace(i32 index, ZArray<ZDialogElementGroup*>& replacements, bool& replaced);
    // Hands the elements this one owns besides its children (a query's
    // branches) to the deletion, forgetting them.
    virtual void ReleaseOwnedElements(ZArray<ZDialogElementGroup*>& out) {}
};

// "Action": a command line, run when the walk reaches it, or at the close
// of the dialog when deferred.
class ZDialogActionElement : public ZDialogElementGroup
{
public:
    i32 GetKind() const override { return kAction; }
    ZDialogElementGroup* Run(bool& replaced) override;
    ZDialogElementGroup* Clone(ZDialogElementGroup* newParent) const override;

    ZString command;
    bool defer = false;
};

// "Option": one answer the listener can choose. Running it offers it (its
// text looked up and formatted) and snapshots the speaker's data values,
// which choosing it restores.
class ZDialogOptionElement : public ZDialogElementGroup
{
public:
    i32 GetKind() const override { return kOption; }
    ZDialogElementGroup* Run(bool& replaced) override;
    bool CanDescend() const override { return false; }
    // The snapshot is not copied.
    ZDialogElementGroup* Clone(ZDialogElementGroup* newParent) const override;

    ZString textKey;
    ZString section;
    ZString file;
    bool isDefault = false;
    bool noLoc = false;
    ZMap<ZHashedString, ZDatum> snapshot;
};

// "Query": a condition that picks one of two branches.
class ZDialogQueryElement : public ZDialogElementGroup
{
public:
    i32 GetKind() const override { return kQuery; }
    ZDialogElementGroup* Run(bool& replaced) override;
    // Both branches are cloned too.
    ZDialogElementGroup* Clone(ZDialogElementGroup* newParent) const override;

    ~ZDialogQueryElement() override;

    EZNode condition;
    ZArray<ZDialogElementGroup*> trueBranch;
    ZArray<ZDialogElementGroup*> falseBranch;

protected:
    void ReleaseOwnedElements(ZArray<ZDialogElementGroup*>& out) override;
};

// "Dialog": one text to show; the walk stops at it.
class ZDialogTextElement : public ZDialogElementGroup
{
public:
    i32 GetKind() const override { return kText; }
    ZDialogElementGroup* Run(bool& replaced) override;
    ZDialogElementGroup* Clone(ZDialogElementGroup* newParent) const override;

    ZString textKey;
    ZString section;
    ZString file;
    bool noClose = false;
    bool noStop = false;
    bool noBreak = false;
    bool noLoc = false;
};

// "DialogProvider": the root. On the running copy it knows its provider.
class ZDialogRootElement : public ZDialogElementGroup
{
public:
    ZDialogProviderComponent* GetProvider() override { return provider; }
    ZDialogRootElement* GetRoot() override { return this; }
    i32 GetKind() const override { return kRoot; }
    ZDialogElementGroup* Run(bool& replaced) override;
    // The provider is not copied.
    ZDialogElementGroup* Clone(ZDialogElementGroup* newParent) const override;

    ZString name;
    ZDialogProviderComponent* provider = nullptr;
};

// "TempSrc": a named template; never walked.
class ZDialogTempSrcElement : public ZDialogElementGroup
{
public:
    i32 GetKind() const override { return kTemplate; }
    ZDialogElementGroup* Run(bool& replaced) override;
    bool IsVisitable() const override { return false; }
    bool CanDescend() const override { return false; }
    ZDialogElementGroup* Clone(ZDialogElementGroup* newParent) const override;

    ZString name;
};

// "TempDest": puts copies of the root's first template of its name in its
// place (nothing when there is none).
class ZDialogTempDestElement : public ZDialogElementGroup
{
public:
    i32 GetKind() const override { return kTemplateRef; }
    ZDialogElementGroup* Run(bool& replaced) override;
    ZDialogElementGroup* Clone(ZDialogElementGroup* newParent) const override;

    ZString name;
};
