// The room's small inhabitants: bullet emitters, the bounding that removes
// what has flown off the room, the sine-wave flyer, the hidden block that
// pops out when hit from below, the prizes the player takes by touching
// them, the hidden and thumbnail markers, the title that names an enemy and
// the lettering on a wall.
#pragma once

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"
#include "render/ZBitmap.h"

class ZEntity;
class ZSpatialComponent;
class ZDataComponent;

// The entity's spatial and data components, made and attached when it has
// none.
ZSpatialComponent* AddSpatialComponent(ZEntity* entity);
ZDataComponent* AddDataComponent(ZEntity* entity);

// Fires streams of bullets made from "Bullet.zdd". Definition: children
// "Stream" with "Rate" (seconds between shots, must be positive), "Phase"
// (delay of the first shot), "Speed" (pixels per second), "Angle" (degrees
// counter-clockwise from +x, y down the screen), "Gravity" (pixels per
// second squared, positive pulls down) and "Bounces" (handed to the bullet
// as its "Bounces" value). Each definition appends its streams. Saves
// nothing.
class BulletComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(BulletComponent, ZSerialComponent)

public:
    struct Stream
    {
        f32 countdown = 0.0f;
        f32 rate = 0.0f;
        f32 phase = 0.0f;
        f32 speed = 0.0f;
        f32 angle = 0.0f;
        f32 gravity = 0.0f;
        i32 bounces = 0;
    };

    // At most this many shots of one stream in one step.
    static constexpr i32 kMaxShotsPerStep = 64;

    BulletComponent();
    ~BulletComponent() override = default;

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}

    ZArray<Stream> streams;

private:
    void Fire(const Stream& stream, const ZSpatialComponent& emitter);
};

// Turns streams of its entity's bullet emitter towards the player: each
// fixed step, the listed streams' angle becomes the direction from the
// entity to the middle of the player's body (its current collision box;
// its position without one). The emitter itself fires where its angles
// point. Definition: "Streams", the streams' indices from 0 separated by
// spaces or commas (every stream when absent). Indices the emitter does not
// have are skipped; without a player the angles stay as they are. Saves
// nothing.
class AimComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(AimComponent, ZSerialComponent)

public:
    AimComponent();

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}

    // Where the streams point: the middle of the player's body; false
    // without a player (or when the entity is the player).
    bool AimPoint(ZVector3& out);

    // Empty: every stream.
    ZArray<i32> streams;
};

// Deletes its entity once both its collision box and its sprite lie wholly
// outside the current area (the room map's area bounds; nothing happens
// without a room map). Definition: "IgnoreTop", "IgnoreBottom",
// "IgnoreSides" (those edges do not count) and "MayStartOutside" (deleted
// only after having been inside once). Data names "Bounding", "Bound",
// "Bounds". Saves nothing.
class BoundingComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(BoundingComponent, ZSerialComponent)

public:
    BoundingComponent();
    ~BoundingComponent() override = default;

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}

    // Whether a box (left, top, right, bottom) lies wholly beyond one of
    // the counted edges of the room box (left, top, right, bottom).
    bool IsOut(const f32 box[4], const f32 room[4]) const;

    bool mayStartOutside = false;
    bool hasBeenInside = false;
    bool ignoreTop = false;
    bool ignoreBottom = false;
    bool ignoreSides = false;
};

// A flyer that enters the current area from a random side and crosses it
// at 64 pixels per second on a sine wave of amplitude 40 and wavelength 96
// pixels; it hangs still while its health is stunned or dying. Reads no
// keys and saves nothing; ticks at priority -50.
class SineWaveComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(SineWaveComponent, ZSerialComponent)

public:
    SineWaveComponent();
    ~SineWaveComponent() override = default;

    void OnEntityLoaded() override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}

    // Places the flyer just outside the given side of the current area.
    void Place(bool leftward);

    f32 time = 0.0f;
    f32 startX = 0.0f;
    f32 startY = 0.0f;
};

// A hidden block: invisible and passable until something meets it from
// below, then visible and solid for good, firing "OnPop". The state is the
// data component's boolean "POPCOMPVIS".
class PopComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(PopComponent, ZSerialComponent)

public:
    void OnEntityLoaded() override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    bool IsPopped();
    void Pop();

    // The contact hook of the block's collision primitive: (own collision
    // object, other object, contact).
    static bool BlocksContact(void* self, void* other, void* contact, void*, void*);
};

// Something the player takes by touching it: a coin, a heart. After the
// moves of every fixed step (priority 60, after the player's) it looks
// whether its collision box overlaps the player's body, however the two
// came together: walked into, landed on, knocked onto, or lying under a
// player who stands still, blinking after a hit or not. (A touch from the
// player's sweep alone misses every overlap that begins without the player
// moving in from outside.) Only the player takes it, and only while the
// player's body and the prize's box are switched on (a beaten player takes
// nothing); other movers never do. When an overlap begins, "OnTaken" runs
// (context this component, other the player's entity); it runs again only
// after the two have parted. Reads only events; saves nothing.
class PrizeComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(PrizeComponent, ZSerialComponent)

public:
    static constexpr i32 kTickPriority = 60;

    PrizeComponent();
    ~PrizeComponent() override = default;

    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    void Tick(f32 dt, u8 phase) override {}
    // The fixed step's look at the player.
    void PostTick(f32 dt, u8 phase) override;

    // Whether the prize's box and the player's body overlap now (touching
    // edges count); false when either is missing or switched off.
    bool TouchesPlayer() const;

    // Set while the player's body overlaps the prize.
    bool touching = false;
};

// Keeps its entity from being drawn; with "Fully" "true" (any case) it also
// marks the entity dead once loaded, which is not saved. Saves nothing.
class HiddenComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(HiddenComponent, ZSerialComponent)

public:
    void Define(const EZNode& definition, bool fromSavedState) override;
    void OnEntityLoaded() override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    bool fully = false;
};

// Holds a screen-sized picture (256 x 240, 24 bits) for as long as its
// entity lives. Data names "Thumbnail" and "Thumb". Saves nothing.
class ThumbnailComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ThumbnailComponent, ZSerialComponent)

public:
    ThumbnailComponent();
    ~ThumbnailComponent() override;

    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    ZBitmap bitmap;
};

// An entity's localized name, which the HUD shows for the last enemy
// struck. Definition: "Section" and "Text", the section and key of its
// string in the game's "Strings" file. Saves nothing.
class TitleComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(TitleComponent, ZSerialComponent)

public:
    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // The game's text for ("Strings", section, text), or its text for a
    // string it cannot resolve.
    ZString GetText() const;

    ZHashedString section;
    ZHashedString text;
};

// Words on the room's wall, in the player's language: a string of the
// game's "Strings" file drawn in the dialog font, centred on the entity's
// position in the room, every frame in the late phase (in front of the
// room and its figures, as the HUD is; not while a room transition runs,
// whose wipe would show it early). Definition: "Section" and "Text", the
// section and key of the string, and "Colour", the text's colour as
// RRGGBB (white when missing or not six hexadecimal digits; one log line).
// Needs "Spatial". Saves nothing.
class LetteringComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(LetteringComponent, ZSerialComponent)

public:
    LetteringComponent();

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    void Tick(f32 dt, u8 phase) override {}
    void PostTick(f32 dt, u8 phase) override;

    // The game's text for ("Strings", section, text), or its text for a
    // string it cannot resolve.
    ZString GetText() const;
    // Where the text's top-left corner is drawn in the screen's pixels (the
    // status bar's 32 rows above the play area), for the current view;
    // false when there is nothing to draw it with.
    bool GetTextCorner(f32& x, f32& y);

    ZHashedString section;
    ZHashedString text;
    u32 colour = 0xFFFCFCFCu;
};
