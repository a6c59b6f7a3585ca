/*
 * Reads definitions, runs down a cooldown and gives back items and sounds for small components
 * that do not call one another. The Define methods run the base class first and change a field
 * only when its key is present, so earlier values stay otherwise. The destructors release what
 * their list holds and then empty it.
 */
#include "components/ZSmallComponents.h"

#include "audio/ZAudioMgr.h"
#include "entity/ZEntity.h"

namespace
{
void SetName(ZHashedString& out, const char* text)
{
    out = ZHashedString(text);
}
} // namespace

void ZNameComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString key("Name");
    // An empty text clears the name; a missing key keeps it.
    if (const ZString* text = definition.FindValue(key))
        Name = text->IsEmpty() ? ZHashedString() : ZHashedString(text->GetText());
}

void ZNameComponent::GetDataName(ZHashedString& out) const { SetName(out, "Name"); }

void ZManaComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString maxKey("Max");
    static const ZHashedString defaultKey("Default");
    if (const ZString* text = definition.FindValue(maxKey))
    {
        // Read before Default so that the new maximum caps it: Max 2 brings the initial 3 down to
        // 2, and a Default of 5 then also ends at 2.
        MaxMana = text->ToInt();
        if (Mana < 0)
            Mana = 0;
        if (Mana > MaxMana)
            Mana = MaxMana;
    }
    if (const ZString* text = definition.FindValue(defaultKey))
    {
        const i32 value = text->ToInt();
        Mana = value < 1 ? 0 : value;
        if (Mana > MaxMana)
            Mana = MaxMana;
    }
}

void ZManaComponent::GetDataName(ZHashedString& out) const { SetName(out, "Mana"); }

void ZManaComponent::Tick(f32 dt, u8 phase)
{
    // The late phase leaves the cooldown alone.
    if (phase & kPhaseFixed)
        Cooldown -= dt;
}

ZInventoryComponent::~ZInventoryComponent()
{
    for (u32 i = 0; i < Items.Count(); ++i)
    {
        ZEntity* item = Items[i];
        // Cleared before Destroy, so the list does not show an item that is being torn down.
        Items[i] = nullptr;
        if (item)
            ZEntity::Destroy(item);
    }
    Items.Clear();
}

void ZInventoryComponent::GetDataName(ZHashedString& out) const { SetName(out, "Inventory"); }

ZAudioComponent::~ZAudioComponent()
{
    // A sound listed twice is released twice; with the manager already gone, the releases are
    // skipped.
    if (ZAudioMgr* audio = ZAudioMgr::GetExisting())
        for (const ZHashedString& sound : Sounds)
            audio->ReleaseSound(sound.GetValue());
    Sounds.Clear();
}

void ZAudioComponent::GetDataName(ZHashedString& out) const { SetName(out, "Audio"); }

void ZSPIComponent::GetDataName(ZHashedString& out) const { SetName(out, "SPI"); }

bool ZSPIComponent::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    // A false from the callback is final; the parent is not asked.
    if (ParamCallback)
        return ParamCallback(GetOwner(), param, passName, owner, false);
    return parent ? parent->SetShaderParam(param, passName, owner) : false;
}

void ZShieldComponent::GetDataName(ZHashedString& out) const { SetName(out, "Shield"); }

void ZWalkComponent::GetDataName(ZHashedString& out) const { SetName(out, "Walk"); }
