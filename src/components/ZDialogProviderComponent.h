// The dialog provider: the component of an entity that has something to
// say (a character, a sign, a status screen).
//
// Its "DialogProvider" definition is parsed into a tree of dialog elements
// (ZDialogElements.h); the node format is in docs/formats.md. Starting a
// dialog runs a copy of the tree: each step walks to the next text element,
// looks its text up in the string tables, fills in its placeholders
// (ZDialogText.h), collects the options met on the way and, on the next
// step, applies the option chosen. The bound consumer
// (ZDialogConsumerComponent.h) shows the text and options.
//
// Opening a dialog: set the consumer handle, StartDialog, then Bind (the
// "initdialog" command does this). Data name "DialogProvider"; events
// "OnClosed" (the provider is the context, the consumer the other party);
// nothing is saved; does not tick.
//
// Bounds: one step expands at most kMaxTemplateExpansions template
// references (a template that names itself would grow the dialog without
// end); past that a reference inserts nothing and the log says so once.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"

class ZDialogConsumerComponent;
class ZDialogElementGroup;
class ZDialogOptionElement;
class ZDialogProviderComponent;
class ZDialogRootElement;
class ZDialogTextElement;

// One option offered: its display text and the element that offered it
// (which belongs to the running tree).
struct ZDialogOptionEntry
{
    ZString text;
    ZDialogOptionElement* option = nullptr;
};

// A factory for "Callback" nodes: (provider, consumer handle, the node,
// the parent element, a flag that is always false) -> a new element or
// null. Without a factory the fallback element is copied in instead.
typedef ZDialogElementGroup* (*ZDialogCallbackFactory)(ZDialogProviderComponent* provider, ZHandle consumer,
                                                         const EZNode& node, ZDialogElementGroup* parent, bool flag);
struct ZDialogCallback
{
    ZDialogCallbackFactory factory = nullptr;
    // Owned by the registering code; never handed out itself.
    ZDialogElementGroup* fallback = nullptr;
};

class ZDialogProviderComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZDialogProviderComponent, ZSerialComponent)

public:
    static constexpr u32 kMaxTemplateExpansions = 1000;

    ZDialogProviderComponent() = default;
    ~ZDialogProviderComponent() override;
    ZDialogProviderComponent(const ZDialogProviderComponent&) = delete;
    ZDialogProviderComponent& operator=(const ZDialogProviderComponent&) = delete;

    // The first definition builds the tree; a later one (an inherited
    // definition) renames the root when it has "Name" and appends its
    // elements. The running dialog is not touched.
    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // The element of one node (and its subtree) with the given parent, or
    // null for a node that makes none.
    ZDialogElementGroup* ParseDialog(const EZNode& node, ZDialogElementGroup* parent);

    // Starts (or restarts) the dialog from a copy of the parsed tree and
    // takes its first step. Nothing runs without a parsed tree.
    void StartDialog();
    // One step: applies the chosen option (a negative index chooses none),
    // walks to the next text and makes it the text to show (appended to
    // the text shown, after a line break unless noBreak, when append is
    // set); texts marked "NoStop" pull the next one in. False when the
    // dialog has no more text.
    bool ShowNext(i32 chosen, bool append, bool noBreak);
    // Offers an option (options call this as they run).
    void AddOption(const ZString& text, ZDialogOptionElement* option);
    // Forgets both trees (a redefinition from scratch calls this first).
    void ClearDialog();

    // Registers a "Callback" factory under the name (replacing one).
    void RegisterCallback(ZHashedString name, const ZDialogCallback& callback);

    // Binds the consumer to the provider: the consumer shows the
    // provider's text from its start, and the provider knows its consumer.
    static void Bind(ZDialogProviderComponent* provider, ZDialogConsumerComponent* consumer);

    // The consumer the handle resolves to, or null.
    ZDialogConsumerComponent* GetConsumer() const;
    // Counts one template expansion of the current step; false once the
    // step's allowance is spent (logged once per step).
    bool TakeTemplateExpansion();
    // Changes whenever the running tree is replaced or forgotten, so that
    // a step can tell that a command it ran restarted the dialog.
    u32 GetRunGeneration() const { return runGeneration; }

    const ZDialogRootElement* GetParsedRoot() const { return parsedRoot; }
    const ZDialogRootElement* GetRunningRoot() const { return runningRoot; }

    ZHandle consumer;
    ZMap<ZHashedString, ZDialogCallback> callbacks;
    ZString dialogName;
    ZString text;
    ZArray<ZDialogOptionEntry> options;
    i32 defaultOption = 0;
    ZDialogTextElement* current = nullptr;
    // Display settings, written by the code that opens a dialog; not above
    // 0 means the consumer's default (64 characters a second, 5 lines a
    // page, no minimum, 26 characters of 8 pixels across).
    f32 typingRate = -1.0f;
    i32 linesPerPage = -1;
    i32 minimumLines = -1;
    i32 width = -1;

private:
    enum class Walk
    {
        Found,
        Ended,
        Aborted,
    };
    Walk Step(i32 chosen, bool append, bool noBreak);
    void ApplyChoice(i32 chosen);
    Walk WalkToText(ZDialogElementGroup*& element);
    void DeleteRunningTree();

    ZDialogRootElement* parsedRoot = nullptr;
    ZDialogRootElement* runningRoot = nullptr;
    u32 runGeneration = 0;
    u32 expansionsLeft = kMaxTemplateExpansions;
    bool expansionLimitLogged = false;
};
