// The dialog consumer: the component of the entity that listens (the
// player). Bound to one dialog provider at a time, it shows that
// provider's dialog: it reveals the text character by character with the
// "Talky" sound, splits text that does not fit into pages, offers the
// options of the dialog's last page under a cursor, advances the dialog on
// the player's accept and lays out the text, the options and the prompt of
// the "Menus"/"Accept" binding inside the dialog backdrop's box. While a
// page shows the world stands still (the game's dialog time scale is 0).
//
// It neither ticks nor reads input: its owner calls UpdateTyping and Draw
// once per frame, and StepCursor, CanClose/CloseDialog and Advance on input
// (Advance only while the input delay is below 0, so a second press within
// 0.1 s of completing a page is not taken). Data name "DialogConsumer"; no
// keys of its own; nothing saved.
//
// Layout units are the pixels of the game's 256 x 240 picture (the play
// area of 256 x 208 lies below a 32-line status bar); character counts
// count an inline glyph as one character.
#pragma once

#include "components/ZDialogProviderComponent.h"
#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"
#include "input/ZBindingPrompt.h"

class ZEntity;

class ZDialogConsumerComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZDialogConsumerComponent, ZSerialComponent)

public:
    static constexpr f32 kDefaultTypingRate = 64.0f;
    static constexpr i32 kDefaultLinesPerPage = 5;
    static constexpr i32 kDefaultWidth = 26;
    static constexpr i32 kVisibleOptions = 5;
    // Each text queued in one frame is cut to this many bytes (the font
    // draws at most 8192 a frame).
    static constexpr i32 kMaxQueuedPageBytes = 2048;
    static constexpr i32 kMaxQueuedLineBytes = 512;

    // Called with the owner entity after a dialog closed (when it had a
    // provider); none by default.
    typedef void (*ClosedHandler)(ZEntity* owner);

    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // Binds to the provider (see ZDialogProviderComponent::Bind): the page
    // becomes the provider's text, typing starts over, and the cursor goes
    // to the default option when options are offered. A null provider
    // unbinds.
    void BindTo(ZDialogProviderComponent* provider);

    // The frame's typing step.
    void UpdateTyping();
    // The player's advance: completes the page, then shows the next page,
    // then the dialog's next text; false when the dialog closed.
    bool Advance();
    // The frame's layout: placement 0 puts the box at the top, 1 at the
    // bottom.
    void Draw(i32 placement);
    // Moves the cursor by step through the options (wrapping), once the
    // page is fully shown; false (nothing moved) before, or without
    // options.
    bool StepCursor(i32 step);
    // The first option row shown keeps the cursor on the third row where
    // the list allows.
    void ClampScroll();
    // False while the provider's current text has "NoClose".
    bool CanClose();
    // Ends the dialog: forgets the provider and the page, fires "OnClosed"
    // on the provider, runs the deferred actions in order, then calls the
    // closed handler.
    void CloseDialog();

    // Keeps a deferred action's command line for the close.
    void DeferAction(const ZString& command);
    void SetPendingPage(const ZString& text) { pending = text; }

    ZHandle GetProviderHandle() const { return provider; }
    ZDialogProviderComponent* GetProvider() const;
    // The provider's options when one is bound and no page is pending,
    // else the own list, which stays empty: options show with the last page.
    const ZArray<ZDialogOptionEntry>& GetOptionList() const;
    i32 GetDefaultOption() const;
    ZString GetDialogName() const;

    ZHandle provider;
    ZString page;
    f32 typed = 0.0f;
    i32 revealed = 0;
    ZString pending;
    i32 cursor = -1;
    i32 top = 0;
    ZString ownName;
    ZArray<ZDialogOptionEntry> ownOptions;
    ZArray<ZString> deferred;
    ZBindingPrompt prompt;
    f32 delay = -1.0f;
    // How long the bound dialog has shown, in the unscaled frame time
    // UpdateTyping counts (the world's time stands still meanwhile); from
    // 0 at BindTo and at the close.
    f32 shownFor = 0.0f;
    ClosedHandler closedHandler = nullptr;

private:
    // Characters of the page that are not pending.
    i32 PageLimit() const;
    // Cursor on the default option when options are offered, else none.
    void PlaceCursor(bool clearWithoutOptions);
};
