/*
 * Redraws the whole display every late phase from the owner's health, combat and data components,
 * queuing each piece as text on the dialog font. Define must have parsed the heart and bar glyphs
 * before Draw uses them. The function that finds the secondary item is one pointer shared by all
 * HUDs. Draw works from the owner's own state to its target's, and the early return for a missing
 * target therefore skips only the target's bar and name.
 */
#include "game/world/HUDComponent.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "components/ZHealthComponent.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "entity/ZDataComponent.h"
#include "entity/ZDatum.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"
#include "game/world/EquipmentComponent.h"
#include "game/world/CombatComponent.h"
#include "game/world/GameComponents.h"
#include "game/world/InhabitantComponents.h"
#include "game/world/WorldServices.h"
#include "render/ZFont.h"

namespace
{
// The first item of the entity's equipment at the location.
bool EquippedItem(ZEntity* entity, ZHashedString location, ZString& firstItem)
{
    EquipmentComponent* equipment = entity ? entity->GetComponent<EquipmentComponent>() : nullptr;
    if (!equipment)
        return false;
    const EquipmentLocation& held = equipment->GetLocation(location);
    if (held.names.Count() == 0)
        return false;
    firstItem = held.names[0];
    return true;
}

HUDComponent::ItemSource itemSource = &EquippedItem;

constexpr u32 kHudColor = 0xFFFCFCFCu;

void Queue(ZFont* font, const ZString& text, f32 x, f32 y)
{
    font->QueueText(text.GetText(), text.Length(), x, y, 1.0f, 1.0f, kHudColor, kHudColor, false, 0.0f, 0.0f, false);
}
} // namespace

HUDComponent::HUDComponent() : ZTickable(kPhaseFixed | kPhaseLate)
{
}

void HUDComponent::SetItemSource(ItemSource source)
{
    // Null puts the equipment lookup back, so Draw can call the pointer without testing it.
    itemSource = source ? source : &EquippedItem;
}

void HUDComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("HUD");
    out = name;
}

void HUDComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    fullHeart = ZString::ParseMarkup(ZString("<img>hud:heart_full<img>"));
    halfHeart = ZString::ParseMarkup(ZString("<img>hud:heart_half<img>"));
    emptyHeart = ZString::ParseMarkup(ZString("<img>hud:heart_empty<img>"));
    for (i32 k = 0; k < 9; ++k)
    {
        // The index is the number of filled pixels in an eight-pixel segment, which is why there
        // are nine glyphs, 0 to 8.
        char* markup = ZTempString::Format("<img>hud:bar_%d<img>", k);
        barSegments[k] = ZString::ParseMarkup(ZString(markup));
    }
    barLeft = ZString::ParseMarkup(ZString("<img>hud:bar_left<img>"));
    barRight = ZString::ParseMarkup(ZString("<img>hud:bar_right<img>"));
}

// Scales health to 64 pixels and drops the fraction: 3 of 10 gives 19.2, so 19. Health below zero
// gives 0 and health above the maximum gives 64, so Draw can index its segments from the result.
i32 HUDComponent::BarFill(i32 health, i32 maxHealth)
{
    if (maxHealth <= 0)
        return 0;
    const f64 fill = static_cast<f64>(health) / static_cast<f64>(maxHealth) * 64.0;
    if (!(fill > 0.0))
        return 0;
    if (fill >= 64.0)
        return 64;
    return static_cast<i32>(fill);
}

void HUDComponent::PostTick(f32 dt, u8 phase)
{
    // The component is registered for the fixed phase too; this test keeps it from queuing the
    // text twice.
    if (phase & kPhaseLate)
        Draw();
}

void HUDComponent::Draw()
{
    static const ZHashedString coinsName("Coins");
    static const ZHashedString keysName("Keys");
    static const ZHashedString bombsName("Bombs");
    static const ZHashedString ammoName("Ammo");
    static const ZHashedString secondaryName("Secondary");
    static char counterText[256];
    static char itemMarkup[256];

    if (GameHooks().showHUD && !GameHooks().showHUD())
        return;
    ZEntityHost* host = ZEntityHost::Get();
    ZFont* font = host ? host->GetDialogFont() : nullptr;
    ZHealthComponent* health = ComponentCast<ZHealthComponent>(this);
    CombatComponent* combat = ComponentCast<CombatComponent>(this);
    if (!font || !health || !combat)
        return;
    // A weak point shows the health of what it is attached to.
    if (ZHealthComponent* resolved = health->ResolveWeakPoint(nullptr))
        health = resolved;

    // Hearts, one per two points, eight to a row from the bottom row up.
    const i32 count = health->maxHealth < 32 ? health->maxHealth : 32;
    const i32 shown = health->health < count ? health->health : count;
    // i counts health points, two to a heart. With a maximum of 6 and health of 3, i = 0 is full,
    // i = 2 is half since 3 == 2 + 1, and i = 4 is empty. An odd maximum of 5 still gets three
    // hearts, the last at most half.
    for (i32 i = 0; i < count; i += 2)
    {
        const f32 x = static_cast<f32>(8 + 8 * ((i / 2) % 8));
        // The first eight hearts sit at y 24 and the next eight at 16; the limit of 32 points
        // allows no third row.
        const f32 y = static_cast<f32>(8 * (3 - i / 16));
        const ZString& heart = shown >= i + 2 ? fullHeart : (shown == i + 1 ? halfHeart : emptyHeart);
        Queue(font, heart, x, y);
    }

    // Counters. One holder for the four reads: a missing value repeats
    // the one read before it.
    i32 coins = 0, keys = 0, bombs = 0, ammo = 0;
    if (ZDataComponent* data = ComponentCast<ZDataComponent>(this))
    {
        ZDatum value = ZDatum::MakeInt(0);
        data->GetDatum(coinsName, value);
        coins = value.intValue;
        data->GetDatum(keysName, value);
        keys = value.intValue;
        data->GetDatum(bombsName, value);
        bombs = value.intValue;
        data->GetDatum(ammoName, value);
        ammo = value.intValue;
    }
    // The arguments follow the layout, not the order of the reads: ammo comes before bombs. Two
    // digits are a minimum, so a count of 100 widens its line and moves what follows it.
    std::snprintf(counterText, sizeof(counterText),
                  " <img>hud:coin<img>%02d <img>hud:key<img>%02d <img>hud:brace_left<img>  "
                  "<img>hud:brace_right<img>\n <img>hud:ammo<img>%02d <img>hud:bomb<img>%02d     ",
                  coins, keys, ammo, bombs);
    Queue(font, ZString::ParseMarkup(ZString(counterText)), 72.0f, 16.0f);

    // The secondary item, between the braces.
    ZString item;
    ZEntity* owner = GetOwner();
    if (owner && itemSource(owner, secondaryName, item) && item.Length() > 0)
    {
        const ZString lower = ZString::ToLower(item);
        const i32 written = std::snprintf(itemMarkup, sizeof(itemMarkup), "<img>hud:%s<img>", lower.GetText());
        // snprintf returns the length it needed, not what it wrote. A result of 256 or more means
        // the markup was cut before its closing tag, so it is reported instead of drawn.
        if (written >= 0 && static_cast<size_t>(written) < sizeof(itemMarkup))
        {
            Queue(font, ZString::ParseMarkup(ZString(itemMarkup)), 152.0f, 16.0f);
        }
        else
        {
            // Said once for each name, not every frame.
            static std::set<std::string> reported;
            if (reported.insert(lower.GetText()).second)
            {
                char line[160];
                std::snprintf(line, sizeof(line), "HUD: no glyph for a secondary item named with %d characters",
                              lower.Length());
                ZLog::LogLine(line);
            }
        }
    }

    // The last target: its health bar and its name.
    ZRTTIBase* target = ResolveHandle(combat->GetTarget());
    if (!target)
        return;
    // The target needs both health and a title; with either missing, neither bar nor name is
    // drawn.
    ZHealthComponent* targetHealth = ComponentCast<ZHealthComponent>(target);
    TitleComponent* title = ComponentCast<TitleComponent>(target);
    if (!targetHealth || !title)
        return;
    const i32 fill = BarFill(targetHealth->health, targetHealth->maxHealth);
    for (i32 j = 0; j < 8; ++j)
    {
        // Each segment takes what is left of the fill after those before it, held to 0 to 8. A
        // fill of 19 gives 8, 8, 3 and then zeros.
        i32 k = fill - 8 * j;
        k = k < 0 ? 0 : (k > 8 ? 8 : k);
        Queue(font, barSegments[k], static_cast<f32>(184 + 8 * j), 24.0f);
    }
    // The end caps touch the eight segments, which span x 184 to 248.
    Queue(font, barLeft, 176.0f, 24.0f);
    Queue(font, barRight, 248.0f, 24.0f);
    Queue(font, title->GetText(), 184.0f, 16.0f);
}
