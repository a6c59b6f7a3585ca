// Popup messages: short texts shown one at a time at the bottom of the
// window, each fading in over half a second, staying, and fading out over
// its last half second (a message starts with 5 seconds), on a panel sized
// to the text.
//
// The panel is its own entity, a ZPopupBackdrop registered by the game as
// "Popup Backdrop": a quad (disabled until a popup shows a message) drawn
// with "popupbackdrop.fxo" and the picture "dialog_backdrop.dds". Its
// shader asks the popup component, its parent, for "BackdropOpacity". The
// component looks the backdrop up by name whenever it needs it, so either
// may go first. Data name "Popup"; no keys and no state.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "entity/ZEntity.h"
#include "entity/ZSerialComponent.h"
#include "render/ZShader.h"

class ZPopupBackdropShader;
class ZQuadDrawable;

struct ZPopupMessage
{
    ZString Text;
    // Seconds left, counting down.
    f32 Remaining = 0.0f;
};

class ZPopupComponent : public ZSerialComponent, public ZRenderObject
{
    Z_DECLARE_TYPE(ZPopupComponent, ZSerialComponent)

public:
    // How long a message is shown.
    static constexpr f32 kMessageTime = 5.0f;

    // Enables the backdrop's quad and becomes its shader's parent.
    ZPopupComponent();
    // Disables the backdrop's quad and clears its shader's parent.
    ~ZPopupComponent() override;

    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // "BackdropOpacity": the front message's opacity (true); others up the
    // parent chain, false at its top.
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // Queues a message shown for the time given.
    void AddMessage(const ZString& text, f32 seconds = kMessageTime);
    // Removes the front message.
    void PopMessage();
    // The opacity of the front message (0 with none), from its time left.
    f32 GetOpacity() const;
    static f32 OpacityAt(f32 remaining);

    // Lays out and queues the front message in the HUD font at the bottom
    // of the window, and sizes and shows (or hides) the backdrop.
    void Draw();
    // Once per frame: counts the front message down (popping it below 0),
    // then draws.
    void Update(f32 dt);

    // The box of the last Draw in window pixels: width, and height of the
    // text laid out (0 when none was).
    f32 BoxWidth = 0.0f;
    f32 TextHeight = 0.0f;

    ZArray<ZPopupMessage> Messages;

    // The backdrop entity registered as "Popup Backdrop", when it is one.
    static class ZPopupBackdrop* FindBackdrop();
};

class ZPopupBackdrop : public ZEntity
{
    Z_DECLARE_TYPE(ZPopupBackdrop, ZEntity)

public:
    // A renderable component holding the quad (disabled) under the empty
    // name.
    ZPopupBackdrop();
    // Clears the shader's parent, then deletes the drawables.
    ~ZPopupBackdrop() override;

    // The quad and its shader (null when they have gone).
    ZQuadDrawable* GetQuad();
    ZPopupBackdropShader* GetShader();
};

class ZPopupBackdropShader : public ZShaderBase
{
public:
    // Acquires "popupbackdrop.fxo" (technique "BackdropTech") and
    // "dialog_backdrop.dds".
    ZPopupBackdropShader();
    // Releases both.
    ~ZPopupBackdropShader() override;

    // "wvpMat": scale (XScale, YScale, 1), then down so the quad rests on
    // the bottom edge, centred; "BackdropTexture"; others to the parent.
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // Fractions of the screen's width and height the quad covers.
    f32 XScale = 0.0f;
    f32 YScale = 0.0f;
};
