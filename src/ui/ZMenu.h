// The menu base: a list of elements with a selection, an optional pressed
// element, background underlays, fade times and the standard reaction to
// the events the menu manager delivers.
//
// Concrete menus build their elements in their constructors and override
// HandleEvent, usually calling the base first and then reacting to
// "accept" by the selected element's name. By convention an element's text
// is the key of its name in the section of the menu's name of the string
// file "Menus". A menu handed to the menu manager belongs to it.
#pragma once

#include "core/ZArray.h"
#include "core/ZColor.h"
#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "render/ZShader.h"
#include "ui/ZMenuElement.h"
#include "ui/ZMenuEvent.h"

class ZMenuSpinner;

// The part of the 1024 x 768 menu canvas that panels and glows are drawn
// within: the canvas less this margin on every side, so that none meets
// the edge of any window (a 4:3 window shows the canvas edge to edge).
constexpr f32 kMenuSafeMargin = 32.0f;

// A background panel behind a group of elements: one shared quad (made by
// the first underlay, with the game's underlay shader, destroyed with the
// last) and a render instance of its own in the underlay render group.
class ZMenuUnderlay : public ZRenderObject
{
public:
    ZMenuUnderlay();
    ~ZMenuUnderlay() override;
    ZMenuUnderlay(const ZMenuUnderlay&) = delete;
    ZMenuUnderlay& operator=(const ZMenuUnderlay&) = delete;

    // "wvpMat" (the panel's rectangle as shown: its part within the
    // canvas's margin), "elemTex", "AspectRatio" (width / height of that
    // part) and "CornerScale" (32 / its height); others to the parent.
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* requester) override;
    // The top-left from anchor, size and alignment, rounded down.
    virtual void RefreshLayout();

    // Sets the anchor, centres the panel on it and lays it out.
    void SetPosition(f32 x, f32 y);
    void SetSize(f32 w, f32 h);
    void SetQuadVisible(bool visible);
    // The rectangle the panel is drawn in: its own, cut to the canvas less
    // kMenuSafeMargin (empty, min above max, when nothing of it is left).
    void GetShownRect(ZVector2& min, ZVector2& max) const;

    static ZDrawable* GetSharedQuad();
    static i32 GetLiveCount();

    ZVector2 anchor;
    ZVector2 topLeft;
    ZVector2 size;
    i32 alignment = kMenuAlignCentre;
    ZRenderObjectRef* renderInstance = nullptr;
};

// The first row a list of count rows shows when only `visible` rows fit:
// the cursor's row sits in the middle of the window (the third of five)
// whenever the list allows, and the window never runs past either end.
i32 ZMenuFirstVisibleRow(i32 cursor, i32 count, i32 visible);

class ZMenu : public ZMenuEventHandler
{
public:
    // Directions of MoveSelection and AdjustSelected (the link slots).
    enum Direction : i32
    {
        kUp = 0,
        kDown = 1,
        kLeft = 2,
        kRight = 3,
        kNext = 4,
    };

    ZMenu() = default;
    // Deletes the elements and the underlays.
    ~ZMenu() override;
    ZMenu(const ZMenu&) = delete;
    ZMenu& operator=(const ZMenu&) = delete;

    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    virtual void MoveSelection(i32 direction);
    virtual void AdjustSelected(i32 direction);
    // The game's idle timer keeps counting while the top menu answers true.
    virtual bool AllowsIdleTimer() { return false; }
    virtual bool IsTitleMenu() { return false; }
    // Whether the world behind darkens with this menu's fade-in (fade-out)
    // when it is the first (last) menu.
    virtual bool FadesOnOpen() { return false; }
    virtual bool FadesOnClose() { return false; }
    // True sets the manager's slide to 0.
    virtual bool SuppressesSlide(i32 direction, i32 managerState) { return false; }
    // Let the top menu change the game fade, the screen offsets of the
    // menu shaders, the title's vertical offset and its own fade value.
    virtual void AdjustFade(f32* value) {}
    virtual void AdjustSlideX(f32* value) {}
    virtual void AdjustSlideY(f32* value) {}
    virtual void AdjustTitleOffset(f32* value) {}
    virtual void AdjustOpacity(f32* value) {}

    // Makes the menu the element's owner and appends it.
    void AddElement(ZMenuElement* element);
    void ClearElements();
    void ClearUnderlays();
    // Tells the selected element (when the selection is valid) that it is.
    void RefreshSelectedElement();
    // The quads of every element and, when the game uses underlays, of
    // every underlay.
    void SetElementsVisible(bool visible);
    // The element's state colour (selected, pressed, disabled ...).
    ZColor32 GetElementColor(ZMenuElement* element);
    // A panel around the listed elements with the margins, appended to the
    // underlays; AddUnderlay surrounds all of the menu's elements.
    ZMenuUnderlay* AddUnderlayTo(const ZArray<ZMenuElement*>& list, f32 marginX, f32 marginY);
    ZMenuUnderlay* AddUnderlay(f32 marginX, f32 marginY);
    // The row of a setting (ZMenuSlider.cpp): a label ending 16 units left
    // of x, a spinner bound to the variable from x (bar scale x 448 units
    // long, snapping to the variable's default) and a value label from 16
    // units after it, all centred on y in the game's menu font and appended
    // to the menu in that order. The variable's record is marked as having
    // a range; its step, minimum and maximum become the spinner's.
    static ZMenuSpinner* AddSpinner(ZMenu* menu, f32 x, f32 y, f32 textScale, f32 barScale, ZHashedString section,
                                    ZHashedString name, const ZString& labelText, const ZString& descriptionText,
                                    ZMenuElement* descriptionElement, const char* valueFormat);

    // Where the element's glow may be drawn: the shown rectangle of the
    // smallest panel that holds the element's centre (the panel it stands
    // on), else the canvas less kMenuSafeMargin.
    void GetGlowBounds(const ZMenuElement* element, ZVector2& min, ZVector2& max) const;

    // The selected element, or null when the selection is not valid.
    ZMenuElement* GetSelectedElement() const;
    bool IsValidIndex(i32 index) const { return index >= 0 && static_cast<u32>(index) < elements.Count(); }

    ZArray<ZMenuElement*> elements;
    ZArray<ZMenuUnderlay*> underlays;
    i32 selected = -1;
    i32 pressedIndex = -1;
    bool dragging = false;
    f32 fadeInTime = 0.25f;
    f32 fadeOutTime = 0.25f;
    // The next this-many fades are skipped.
    i32 skipCount = 0;
    // The next this-many accepts play no sound.
    i32 silentAccepts = 0;
    // True: the back event does not close the menu.
    bool handlesBack = false;
    // Set together by the manager for menus waiting to open; read by
    // subclasses only.
    bool reopened = false;
    bool reopenedEntrance = false;

protected:
    // Plays the menu manager's sound.
    static void PlayMenuSound();

private:
    void HandlePointer(ZMenuPointerData* data);
};
