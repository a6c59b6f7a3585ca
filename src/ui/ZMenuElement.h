// Menu elements: the items of a menu screen.
//
// An element is a line of text in a bitmap font, a rectangle of the menu
// canvas, a selectable flag, five neighbour links for keyboard and pad
// navigation, and a quad drawn behind the text whose colour shows the
// element's state (idle, selected, pressed, disabled). All elements draw one
// shared quad through render instances of their own; the quad exists while
// any element does. Labels are text that is never selected; an image covers
// the whole canvas with the quad's picture.
#pragma once

#include "core/ZColor.h"
#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "render/ZShader.h"
#include "ui/ZMenuEvent.h"

class ZFont;
class ZShader;

// Which point of a rectangle sits on its anchor; any other value centres.
enum ZMenuAlignment : i32
{
    kMenuAlignCentre = 0,
    kMenuAlignTopLeft = 1,
    kMenuAlignTopCentre = 2,
    kMenuAlignTopRight = 3,
    kMenuAlignMiddleLeft = 4,
    kMenuAlignMiddleRight = 5,
    kMenuAlignBottomLeft = 6,
    kMenuAlignBottomCentre = 7,
    kMenuAlignBottomRight = 8,
};

// The top-left corner of a rectangle of the size whose aligned point sits on
// the anchor, both coordinates rounded down.
ZVector2 ZMenuAlign(const ZVector2& anchor, const ZVector2& size, i32 alignment);

// The quad geometry shared by elements and underlays: the unit square
// (0,0) (1,0) (0,1) (1,1) with matching texture coordinates and the
// indices 0 2 1 1 2 3, as a drawable owning its geometry and no shader.
ZDrawable* ZCreateMenuUnitQuad();

// The element quad's shader: the menu quad effect with "menu_quad.dds" and
// the plain modulation texture, acquired.
ZShader* CreateMenuQuadShader();

class ZMenuElement : public ZMenuEventHandler, public ZRenderObject
{
public:
    // How a click and the left and right keys treat the element.
    enum Kind : i32
    {
        kButton = 0,
        kHorizontalChoice = 1,
        kVerticalChoice = 2,
        kSlider = 3,
    };
    // Link slots, in the order of the menu's move directions.
    enum Link : i32
    {
        kLinkUp = 0,
        kLinkDown = 1,
        kLinkLeft = 2,
        kLinkRight = 3,
        kLinkNext = 4,
        kLinkCount = 5,
    };

    // Builds the shared quad when no element is alive; makes the element's
    // render instance (hidden) in the title-screen render group.
    ZMenuElement();
    // Deletes the render instance; the last element alive destroys the
    // shared quad.
    ~ZMenuElement() override;
    ZMenuElement(const ZMenuElement&) = delete;
    ZMenuElement& operator=(const ZMenuElement&) = delete;

    // Events numbered 12 and above go on to the owner; the rest are dropped.
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    virtual void SetText(const ZString& value);
    // Widens the box (min, max) by the element's rectangle.
    virtual void GetBounds(ZVector2* min, ZVector2* max);
    virtual bool IsDisabled();
    virtual bool IsSelectable();
    // True: accepting the element presses it and it captures the input.
    virtual bool TakesActivation();
    // True: left/right (up/down) change the element's value instead of
    // moving the selection.
    virtual bool TakesHorizontalInput();
    virtual bool TakesVerticalInput();
    virtual void Step(i32 direction);
    virtual void AdjustBy(f32 delta);
    virtual void SetFromPointer(f32 pointerX);
    virtual void EndAdjust();
    // Every frame: queues the text with its shadow at the top-left.
    virtual void Update(ZColor32 colour, ZColor32 secondColour, bool flag);
    virtual void SetPressed(bool value);
    virtual void OnSelected();
    // The size from the text, then the top-left from anchor and alignment.
    virtual void RefreshLayout();
    virtual void UpdateSize();
    // The text's size at the scale; nothing without a font.
    virtual void MeasureText(f32* width, f32* height, f32 scale);

    // "wvpMat" (the rectangle grown to 150 % about its centre, and kept
    // within the panel the element stands on, or the canvas's margin when
    // it stands on none: ZMenu::GetGlowBounds), "elemTex" and
    // "SelectionColor" (the owner's state colour); others to the parent.
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* requester) override;

    // Inclusive on all four edges.
    bool Contains(f32 x, f32 y) const;
    ZHashedString GetName() const { return name; }
    // Shows or hides the element's quad (an element that draws none keeps
    // it hidden until it does).
    void SetQuadVisible(bool visible);
    // Whether the element draws its quad behind its text: true.
    virtual bool DrawsQuad() const { return true; }
    // Whether the quad is a glow kept within the element's panel: true.
    virtual bool KeepsQuadOnPanel() const { return true; }

    // The shared quad and the number of live elements.
    static ZDrawable* GetSharedQuad();
    static i32 GetLiveCount();

    i32 kind = kButton;
    i32 links[kLinkCount] = {-1, -1, -1, -1, -1};
    bool selectable = true;
    ZString text;
    ZVector2 anchor;
    ZVector2 topLeft;
    ZVector2 size;
    i32 alignment = kMenuAlignCentre;
    ZFont* font = nullptr;
    f32 textScale = 1.0f;
    ZHashedString name;
    bool pressed = false;
    ZRenderObjectRef* renderInstance = nullptr;
    // The quad's visibility as last set (SetQuadVisible).
    bool quadShown = false;
};

// Text that is never selected, never hit by the pointer and drawn in the
// plain colour.
class ZMenuLabel : public ZMenuElement
{
public:
    bool IsDisabled() override { return false; }
    bool IsSelectable() override { return false; }
    // A label with nothing to read (blank, a placeholder's spaces) draws no
    // quad: the glow would stand alone as a bar.
    bool DrawsQuad() const override;
};

// A picture over the whole canvas: anchored at the canvas centre and
// measured as 10000 x 10000, without text.
class ZMenuImage : public ZMenuElement
{
public:
    ZMenuImage();
    void SetText(const ZString& value) override {}
    void Update(ZColor32 colour, ZColor32 secondColour, bool flag) override {}
    void MeasureText(f32* width, f32* height, f32 scale) override;
    // The picture is the quad itself, over the whole canvas.
    bool KeepsQuadOnPanel() const override { return false; }
};
