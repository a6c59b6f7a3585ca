/*
 * Runs a menu's input, selection and colours, and the panels drawn behind its elements. Events
 * reach HandleEvent; keys move the selection or adjust the selected element, while HandlePointer
 * selects what lies under the pointer and posts the matching key event, so both kinds of input end
 * in the same code. The state they share is selected and pressedIndex, indices into elements that
 * are checked before use, and dragging. Each frame the colours are worked out anew from that
 * state. A menu owns its elements and underlays, and all underlays share one quad that lives as
 * long as any of them does.
 */
#include "ui/ZMenu.h"

#include <algorithm>

#include "audio/ZAudioMgr.h"
#include "game/ZBaseGame.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "ui/ZMenuMgr.h"

namespace
{
// Exists exactly while gLiveUnderlays is above zero. The first underlay creates it and the last
// one to go deletes it.
ZDrawable* gUnderlayQuad = nullptr;
i32 gLiveUnderlays = 0;

// Without a game the quad gets no shader from here.
void CreateUnderlayQuad()
{
    gUnderlayQuad = ZCreateMenuUnitQuad();
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        gUnderlayQuad->shader = game->CreateMenuUnderlayShader();
}

void DestroyUnderlayQuad()
{
    // The shader is deleted here, by hand, before the quad that points to it; after that it would
    // be out of reach.
    delete gUnderlayQuad->shader;
    gUnderlayQuad->shader = nullptr;
    delete gUnderlayQuad;
    gUnderlayQuad = nullptr;
}

constexpr ZColor32 kDisabled(64, 64, 64, 255);
constexpr ZColor32 kPlain(192, 192, 192, 255);
constexpr ZColor32 kPressedSelected(0, 255, 255, 255);
constexpr ZColor32 kPressedOnly(0, 255, 0, 255);
constexpr ZColor32 kActivationSelected(255, 0, 255, 255);
constexpr ZColor32 kActivationIdle(255, 0, 0, 255);
constexpr ZColor32 kSelected(255, 255, 255, 255);
constexpr ZColor32 kIdle(128, 128, 128, 255);
constexpr ZColor32 kWhite(255, 255, 255, 255);

void Post(i32 id)
{
    ZMenuMgr::GetInstance()->PostEvent(id);
}
}  // namespace

// --- ZMenuUnderlay ---------------------------------------------------------------

ZMenuUnderlay::ZMenuUnderlay()
{
    // The quad must exist before the reference below is made from it.
    if (gLiveUnderlays++ == 0)
        CreateUnderlayQuad();
    renderInstance = new ZRenderObjectRef(gUnderlayQuad);
    renderInstance->SetParent(this);
    // A new underlay starts hidden. It appears through SetQuadVisible, usually when its menu
    // becomes the top one.
    renderInstance->enabled = false;
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    ZRenderer* renderer = ZRenderer::GetExisting();
    // Without a game or a renderer the reference joins no render group, but the underlay can still
    // be laid out and deleted.
    if (game && renderer)
    {
        ZHashedString group;
        game->GetMenuUnderlayGroupName(group);
        if (ZRenderGroup* found = renderer->FindGroup(group))
            found->AddDrawable(renderInstance);
    }
}

ZMenuUnderlay::~ZMenuUnderlay()
{
    // The reference goes before the count drops, so it never outlives the quad it points to.
    delete renderInstance;
    renderInstance = nullptr;
    if (--gLiveUnderlays == 0)
        DestroyUnderlayQuad();
}

ZDrawable* ZMenuUnderlay::GetSharedQuad()
{
    return gUnderlayQuad;
}

i32 ZMenuUnderlay::GetLiveCount()
{
    return gLiveUnderlays;
}

// Answers the shader's parameters from the visible part of the panel, so each underlay can draw
// the shared quad at its own place and size. Names it does not know go to the base class.
bool ZMenuUnderlay::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* requester)
{
    static const ZHashedString kWvpMat("wvpMat"), kElemTex("elemTex"), kAspect("AspectRatio"),
        kCorner("CornerScale"), kTexture("MENU_UNDERLAY_TEXTURE");
    const ZHashedString n = param->name;
    ZVector2 min, max;
    GetShownRect(min, max);
    // A panel wholly outside the safe area gets a max below its min. The clamp turns that into
    // size zero instead of a mirrored quad.
    const ZVector2 shown(std::max(max.x - min.x, 0.0f), std::max(max.y - min.y, 0.0f));
    if (n == kWvpMat)
    {
        // Scales by the shown size and moves by min, which sits in the last row: a point (u, v)
        // lands at min + (u * shown.x, v * shown.y).
        const f32 world[16] = {shown.x, 0, 0, 0, 0, shown.y, 0, 0, 0, 0, 0, 0, min.x, min.y, 0, 1};
        param->SetMatrix(world);
    }
    else if (n == kElemTex)
        param->SetTexture(kTexture);
    else if (n == kAspect)
        param->SetFloat(shown.y != 0.0f ? shown.x / shown.y : 0.0f);
    else if (n == kCorner)
        param->SetFloat(shown.y != 0.0f ? 32.0f / shown.y : 0.0f);
    else
        return ZRenderObject::SetShaderParam(param, passName, requester);
    return true;
}

// Cuts the panel to the 1024 by 768 canvas less the safe margin. topLeft and size stay uncut, so
// max can come out smaller than min.
void ZMenuUnderlay::GetShownRect(ZVector2& min, ZVector2& max) const
{
    min = ZVector2(std::max(topLeft.x, kMenuSafeMargin), std::max(topLeft.y, kMenuSafeMargin));
    max = ZVector2(std::min(topLeft.x + size.x, 1024.0f - kMenuSafeMargin),
                   std::min(topLeft.y + size.y, 768.0f - kMenuSafeMargin));
}

// topLeft is derived from anchor, size and alignment, so code that writes one of these directly
// has to call this afterwards.
void ZMenuUnderlay::RefreshLayout()
{
    topLeft = ZMenuAlign(anchor, size, alignment);
}

// Also resets the alignment, so x and y always mean the centre of the panel.
void ZMenuUnderlay::SetPosition(f32 x, f32 y)
{
    anchor = ZVector2(x, y);
    alignment = kMenuAlignCentre;
    RefreshLayout();
}

void ZMenuUnderlay::SetSize(f32 w, f32 h)
{
    size = ZVector2(w, h);
    RefreshLayout();
}

void ZMenuUnderlay::SetQuadVisible(bool visible)
{
    if (renderInstance)
        renderInstance->enabled = visible;
}

// --- ZMenu -------------------------------------------------------------------------

ZMenu::~ZMenu()
{
    ClearElements();
    ClearUnderlays();
}

// Uses GetExisting for both managers, so playing a sound never creates one. If either is missing,
// the call is silent.
void ZMenu::PlayMenuSound()
{
    const ZMenuMgr* menus = ZMenuMgr::GetExisting();
    ZAudioMgr* audio = ZAudioMgr::GetExisting();
    if (menus && audio)
        audio->PlaySound(menus->soundName.GetValue());
}

ZMenuElement* ZMenu::GetSelectedElement() const
{
    return IsValidIndex(selected) ? elements[static_cast<u32>(selected)] : nullptr;
}

// Takes ownership. A null pointer is stored as well and takes up an index, which is why the loops
// over elements test each entry.
void ZMenu::AddElement(ZMenuElement* element)
{
    if (element)
        element->owner = this;
    elements.Add(element);
}

void ZMenu::ClearElements()
{
    for (ZMenuElement* element : elements)
        delete element;
    elements.Clear();
}

void ZMenu::ClearUnderlays()
{
    for (ZMenuUnderlay* underlay : underlays)
        delete underlay;
    underlays.Clear();
}

void ZMenu::RefreshSelectedElement()
{
    if (ZMenuElement* element = GetSelectedElement())
        element->OnSelected();
}

void ZMenu::SetElementsVisible(bool visible)
{
    for (ZMenuElement* element : elements)
        if (element)
            element->SetQuadVisible(visible);
    // When the game does not use underlays, they are left as they are, hidden since their
    // constructor. Without a game they are switched along with the elements.
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (game && !game->UseMenuUnderlays())
        return;
    for (ZMenuUnderlay* underlay : underlays)
        if (underlay)
            underlay->SetQuadVisible(visible);
}

// The order of the tests decides. Say element 2 is pressed and selected: it gets kPressedSelected,
// every other activation or selectable element gets kDisabled, and plain labels keep kPlain. After
// the release it shows kActivationSelected and the other activation elements kActivationIdle. The
// element must not be null.
ZColor32 ZMenu::GetElementColor(ZMenuElement* element)
{
    const bool activation = element->TakesActivation();
    const bool selectable = element->IsSelectable();
    if (!activation && !selectable)
        return element->IsDisabled() ? kDisabled : kPlain;
    const bool isSelected = IsValidIndex(selected) && elements[static_cast<u32>(selected)] == element;
    const bool anyPressed = IsValidIndex(pressedIndex);
    const bool isPressed = anyPressed && elements[static_cast<u32>(pressedIndex)] == element;
    if (anyPressed && !isPressed)
        return kDisabled;
    if (activation)
    {
        if (isPressed)
            return isSelected ? kPressedSelected : kPressedOnly;
        return isSelected ? kActivationSelected : kActivationIdle;
    }
    return isSelected ? kSelected : kIdle;
}

// Keeps the cursor near the middle of the window and stops at both ends of the list. With count 10
// and visible 5, cursor 5 gives 5 - 2 = 3, cursor 1 gives -1 and so 0, and cursor 9 gives 7, cut
// to 5. A list shorter than the window starts at 0.
i32 ZMenuFirstVisibleRow(i32 cursor, i32 count, i32 visible)
{
    if (visible < 1)
        return 0;
    const i32 first = cursor - (visible - 1) / 2;
    const i32 last = count - visible > 0 ? count - visible : 0;
    return first < 0 ? 0 : (first > last ? last : first);
}

// Finds the smallest underlay that contains the element's centre and returns its shown part, so a
// panel lying on a larger one wins. If none contains it, the result is the whole safe area.
void ZMenu::GetGlowBounds(const ZMenuElement* element, ZVector2& min, ZVector2& max) const
{
    min = ZVector2(kMenuSafeMargin, kMenuSafeMargin);
    max = ZVector2(1024.0f - kMenuSafeMargin, 768.0f - kMenuSafeMargin);
    const f32 x = element->topLeft.x + element->size.x * 0.5f;
    const f32 y = element->topLeft.y + element->size.y * 0.5f;
    f32 smallest = 0.0f;
    bool found = false;
    for (const ZMenuUnderlay* panel : underlays)
    {
        // The test uses the uncut rectangle with its edges included.
        if (!panel || x < panel->topLeft.x || x > panel->topLeft.x + panel->size.x || y < panel->topLeft.y ||
            y > panel->topLeft.y + panel->size.y)
            continue;
        const f32 area = panel->size.x * panel->size.y;
        // At equal areas the underlay added first is kept.
        if (found && area >= smallest)
            continue;
        found = true;
        smallest = area;
        panel->GetShownRect(min, max);
    }
}

ZMenuUnderlay* ZMenu::AddUnderlayTo(const ZArray<ZMenuElement*>& list, f32 marginX, f32 marginY)
{
    // The start values lie far outside the canvas on the wrong sides, so the first bounds replace
    // them. The list needs at least one element that is not null, as these values alone would give
    // a negative size.
    ZVector2 min(10000.0f, 10000.0f);
    ZVector2 max(-10000.0f, -10000.0f);
    for (ZMenuElement* element : list)
        if (element)
            element->GetBounds(&min, &max);
    ZMenuUnderlay* underlay = new ZMenuUnderlay();
    underlay->anchor = ZVector2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    underlay->alignment = kMenuAlignCentre;
    underlay->RefreshLayout();
    // Bounds from (400, 100) to (624, 140) with margins 60 and 48 give a centre of (512, 120) and
    // a size of 344 by 136. The layout has to be refreshed again, since topLeft depends on the
    // size.
    underlay->size = ZVector2(max.x - min.x + 2.0f * marginX, max.y - min.y + 2.0f * marginY);
    underlay->RefreshLayout();
    underlays.Add(underlay);
    return underlay;
}

ZMenuUnderlay* ZMenu::AddUnderlay(f32 marginX, f32 marginY)
{
    // Covers the elements added so far; the panel does not grow with later ones.
    return AddUnderlayTo(elements, marginX, marginY);
}

void ZMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    if (!event)
        return;
    switch (event->id)
    {
    case kMenuEventUp:
    case kMenuEventDown:
    {
        const i32 direction = event->id == kMenuEventUp ? kUp : kDown;
        // An element that uses this axis itself, such as a slider, keeps the key; otherwise the
        // key moves the selection.
        ZMenuElement* element = GetSelectedElement();
        if (element && element->TakesVerticalInput())
            AdjustSelected(direction);
        else
            MoveSelection(direction);
        break;
    }
    case kMenuEventLeft:
    case kMenuEventRight:
    {
        const i32 direction = event->id == kMenuEventLeft ? kLeft : kRight;
        ZMenuElement* element = GetSelectedElement();
        if (element && element->TakesHorizontalInput())
            AdjustSelected(direction);
        else
            MoveSelection(direction);
        break;
    }
    case kMenuEventNext: MoveSelection(kNext); break;
    case kMenuEventAccept:
    {
        // Each count in silentAccepts mutes the sound of one accept event; the accept itself still
        // takes effect.
        if (silentAccepts > 0)
            --silentAccepts;
        else
            PlayMenuSound();
        ZMenuElement* element = GetSelectedElement();
        if (element && element->TakesActivation())
        {
            // The element stays pressed, and the other interactive ones dimmed, until
            // kMenuEventRelease resets the index.
            pressedIndex = selected;
            element->SetPressed(true);
            Post(kMenuEventActivated);
        }
        break;
    }
    case kMenuEventBack:
        // With handlesBack set, closing is left to other code, and the event does nothing here.
        if (!handlesBack)
            ZMenuMgr::GetInstance()->CloseMenu();
        break;
    case kMenuEventPointer: HandlePointer(data); break;
    case kMenuEventBecameTop:
        // A valid selection is kept, so a menu can choose its starting element before it is
        // opened.
        if (!IsValidIndex(selected))
        {
            selected = 0;
            RefreshSelectedElement();
        }
        SetElementsVisible(true);
        break;
    case kMenuEventClosing:
    case kMenuEventCovered: SetElementsVisible(false); break;
    case kMenuEventRevealed: SetElementsVisible(true); break;
    case kMenuEventFrame:
    {
        const ZMenuMgr* menus = ZMenuMgr::GetExisting();
        // White leaves the colours unchanged when multiplied, so a missing manager means no fade.
        const ZColor32 fadeColour = menus ? menus->fadeColour : kWhite;
        for (ZMenuElement* element : elements)
            if (element)
                element->Update(ZColor32::Modulate(GetElementColor(element), fadeColour), kWhite, false);
        break;
    }
    case kMenuEventRelease:
        if (IsValidIndex(pressedIndex))
        {
            PlayMenuSound();
            if (ZMenuElement* element = elements[static_cast<u32>(pressedIndex)])
                element->SetPressed(false);
            // Reset so that a second release event does nothing and GetElementColor stops dimming
            // the others.
            pressedIndex = -1;
        }
        break;
    default: break;
    }
}

void ZMenu::HandlePointer(ZMenuPointerData* data)
{
    if (!data)
        return;
    // Game units to the canvas.
    f32 offsetX = 0.0f, offsetY = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
    if (const ZBaseGame* game = ZBaseGame::GetExistingGame())
    {
        offsetX = game->CanvasOffsetX;
        offsetY = game->CanvasOffsetY;
        scaleX = game->CanvasScaleX;
        scaleY = game->CanvasScaleY;
    }
    // The offset is added before scaling: with offset -160 and scale 0.8, x = 800 becomes 512.
    // Movements are only scaled, since an offset cancels out in a difference; 10 units become 8.
    const f32 x = (data->x + offsetX) * scaleX;
    const f32 y = (data->y + offsetY) * scaleY;
    const f32 dx = data->dx * scaleX;
    const f32 dy = data->dy * scaleY;
    const f32 dz = data->dz;
    const bool released = data->released;

    if (!data->held)
    {
        // The first match ends the search, so of two overlapping elements the one added earlier
        // gets the pointer.
        for (u32 i = 0; i < elements.Count(); ++i)
        {
            ZMenuElement* element = elements[i];
            if (!element || !element->IsSelectable() || !element->Contains(x, y))
                continue;
            // The selection has to change before anything is posted, because the posted event acts
            // on the selected element, not on a position.
            selected = static_cast<i32>(i);
            RefreshSelectedElement();
            if (data->pressed)
            {
                switch (element->kind)
                {
                case ZMenuElement::kButton: Post(kMenuEventAccept); break;
                case ZMenuElement::kHorizontalChoice:
                    // A click on the right half steps forward and one on the left half back; an
                    // element from x = 400 with width 200 divides at 500, which counts as right.
                    Post(x >= element->topLeft.x + element->size.x * 0.5f ? kMenuEventRight : kMenuEventLeft);
                    break;
                case ZMenuElement::kVerticalChoice:
                    Post(y >= element->topLeft.y + element->size.y * 0.5f ? kMenuEventDown : kMenuEventUp);
                    break;
                case ZMenuElement::kSlider:
                    // A slider takes its value from the pointer at once and is the only kind that
                    // starts a drag.
                    element->SetFromPointer(x);
                    dragging = true;
                    break;
                default: break;
                }
            }
            break;
        }
    }
    else if (dx * dx + dy * dy + dz * dz > 0.000001f)
    {
        // The drag follows the selected element, not the one under the pointer, so the pointer may
        // leave the slider while held. The selection does not change on this path.
        ZMenuElement* element = GetSelectedElement();
        if (element && dragging)
        {
            const bool horizontal = element->TakesHorizontalInput();
            if (horizontal || element->TakesVerticalInput())
                element->AdjustBy(horizontal ? dx : dy);
        }
    }

    // Comes last, so a press and a release arriving in one event still end the adjustment and the
    // drag.
    if (released)
    {
        ZMenuElement* element = GetSelectedElement();
        if (element && (element->TakesHorizontalInput() || element->TakesVerticalInput()))
            element->EndAdjust();
        dragging = false;
    }
}

void ZMenu::MoveSelection(i32 direction)
{
    ZMenuElement* current = GetSelectedElement();
    // A horizontal choice keeps left and right for its own values, so these never move the
    // selection off it, even when it takes no input.
    if ((direction == kLeft || direction == kRight) && current && current->kind == ZMenuElement::kHorizontalChoice)
        return;
    // The range check must come before links is indexed with the direction.
    if (!current || direction < kUp || direction > kNext)
        return;

    i32 candidate = -1;
    // An explicit link replaces the search. Its target is not tested for being selectable, only
    // for being a valid index further down.
    if (current->links[direction] >= 0)
    {
        PlayMenuSound();
        candidate = current->links[direction];
    }
    else
    {
        // The nearest selectable element ahead in the direction, else the
        // farthest one behind (the selection wraps); elements within one
        // unit sideways of the line count as neither.
        i32 ahead = -1, behind = -1;
        f32 aheadDistance = 0.0f, behindDistance = 0.0f;
        for (u32 i = 0; i < elements.Count(); ++i)
        {
            if (static_cast<i32>(i) == selected)
                continue;
            ZMenuElement* element = elements[i];
            if (!element || !element->IsSelectable())
                continue;
            // Only the anchors along the direction count. With anchors at y = 100, 140 and 180,
            // moving down from 140 finds 180 at distance 40; from 180 the distances are -80 and
            // -40, and the farthest one behind, 100, is taken.
            f32 d = 0.0f;
            switch (direction)
            {
            case kUp: d = current->anchor.y - element->anchor.y; break;
            case kDown: d = element->anchor.y - current->anchor.y; break;
            case kLeft: d = current->anchor.x - element->anchor.x; break;
            case kRight: d = element->anchor.x - current->anchor.x; break;
            // For kNext the position in the list is the distance; the factor 100 keeps neighbours
            // clear of the one-unit limit. From index 3 of 4, index 0 has -300 and wins the wrap.
            default: d = static_cast<f32>(static_cast<i32>(i) - selected) * 100.0f; break;
            }
            // The strict comparison lets the lower index win when two elements are equally far
            // away.
            if (d > 1.0f && (ahead < 0 || d < aheadDistance))
            {
                ahead = static_cast<i32>(i);
                aheadDistance = d;
            }
            else if (d < -1.0f && (behind < 0 || -d > behindDistance))
            {
                behind = static_cast<i32>(i);
                behindDistance = -d;
            }
        }
        candidate = ahead >= 0 ? ahead : behind;
        PlayMenuSound();
    }
    // With no other element along this axis the candidate stays -1 and the selection does not
    // move, though the sound has been played.
    if (IsValidIndex(candidate))
    {
        selected = candidate;
        if (ZMenuElement* element = elements[static_cast<u32>(candidate)])
            element->OnSelected();
    }
}

// Up and left step back, down and right step forward. Either axis is accepted here, so the caller
// decides which keys belong to the element, as HandleEvent does.
void ZMenu::AdjustSelected(i32 direction)
{
    ZMenuElement* element = GetSelectedElement();
    if (!element || !(element->TakesHorizontalInput() || element->TakesVerticalInput()))
        return;
    if (direction == kUp || direction == kLeft)
        element->Step(-1);
    else if (direction == kDown || direction == kRight)
        element->Step(1);
}
