// The player's heads-up display: hearts for its health, counters of coins,
// keys, ammunition and bombs, the item it carries as its "Secondary", and
// the name and health bar of the last enemy its weapon struck. Everything
// is text with inline "hud:" glyphs queued on the game's dialog font in the
// late frame phase. Reads no keys and saves nothing.
#pragma once

#include "core/EZNode.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"

class ZEntity;
class CombatComponent;

class HUDComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(HUDComponent, ZSerialComponent)

public:
    HUDComponent();
    ~HUDComponent() override = default;

    // Builds the heart and bar glyph texts.
    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    void Tick(f32 dt, u8 phase) override {}
    // Draws the HUD in the late frame phase.
    void PostTick(f32 dt, u8 phase) override;

    // The health bar's fill, 0 to 64 pixels; 0 for a maximum of 0 or below.
    static i32 BarFill(i32 health, i32 maxHealth);

    // Where the HUD learns the items the entity carries at an equipment
    // location (the first item's name, false when there is none). By
    // default the item is the first of the entity's equipment at that
    // location. The last target is the one the entity's combat component
    // keeps.
    typedef bool (*ItemSource)(ZEntity* entity, ZHashedString location, ZString& firstItem);
    static void SetItemSource(ItemSource source);

    ZString fullHeart;
    ZString halfHeart;
    ZString emptyHeart;
    ZString barSegments[9];
    ZString barLeft;
    ZString barRight;

private:
    void Draw();
};
