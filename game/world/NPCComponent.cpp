/*
 * Gives a character a palette picked by its GUID and lets it stroll at random until someone talks
 * to it. The constructor makes a palette shader from a shader shared by the live instances, and
 * Init, through ApplyPalette, puts it on the sprite and seeds the random generator. Tick then uses
 * that generator to alternate walking and standing, or hands over to StandFor while a dialog runs.
 * The destructor gives the sprite its former shader back before deleting the palette.
 */
#include "game/world/NPCComponent.h"

#include "components/ZAnimComponent.h"
#include "components/ZDialogConsumerComponent.h"
#include "components/ZDialogProviderComponent.h"
#include "components/ZFacingComponent.h"
#include "components/ZRenderableComponent.h"
#include "components/ZSpriteComponent.h"
#include "core/ZColor.h"
#include "entity/ZEntity.h"
#include "entity/ZGUIDComponent.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZBitmap.h"
#include "render/ZSpriteDrawable.h"

#include <cmath>

namespace
{
i32 liveCount = 0;
ZSharedShader* sharedShader = nullptr;

// One bitmap for all instances, built on first use and kept after the last of them is gone.
ZBitmap& Palettes()
{
    static ZBitmap bitmap;
    return bitmap;
}
} // namespace

NPCDisplayHooks& GetNPCDisplayHooks()
{
    static NPCDisplayHooks hooks;
    return hooks;
}

NPCComponent::NPCComponent() : ZTickable(kPhaseFixed | kPhaseLate)
{
    const NPCDisplayHooks& hooks = GetNPCDisplayHooks();
    // Only the first live instance makes the shared shader. The bitmap outlives the count, so it
    // is loaded again only if it is still empty.
    if (liveCount == 0)
    {
        sharedShader = hooks.makeSharedShader ? hooks.makeSharedShader() : nullptr;
        if (Palettes().width == 0)
            Palettes().LoadFromFile(kPalettesFile);
    }
    ++liveCount;
    // Without a shared shader or the hook no palette is made, and ApplyPalette then leaves the
    // sprite's shader alone.
    if (sharedShader && hooks.makePalette)
        palette = hooks.makePalette(sharedShader);
}

NPCComponent::~NPCComponent()
{
    // Must run before the delete, or the drawable would keep a dangling shader. The sprite is
    // resolved through its handle because it may already be gone, and a shader set by someone else
    // in the meantime is left in place.
    if (ZSpriteComponent* sprite = DynamicCast<ZSpriteComponent>(ZHandleTable::GetInstance()->Resolve(paletteSprite)))
        if (ZSpriteDrawable* drawable = sprite->GetDrawable())
            if (drawable->shader == palette)
                drawable->shader = spriteShaderBefore;
    // The last block takes the shared shader with it.
    delete palette;
    palette = nullptr;
    if (--liveCount == 0)
        sharedShader = nullptr;
}

i32 NPCComponent::GetLiveCount()
{
    return liveCount;
}

const ZBitmap& NPCComponent::GetPalettes()
{
    return Palettes();
}

void NPCComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    // Can only switch the flag on: any text other than "true" leaves it as it was.
    if (const ZString* text = definition.FindValue(ZHashedString("Stationary")))
        if (text->EqualsNoCase("true"))
            stationary = true;
    if (const ZString* text = definition.FindValue(ZHashedString("WalkSpeed")))
        walkSpeed = text->ToFloat();
}

void NPCComponent::Init(NPCComponent* npc)
{
    if (npc)
        npc->ApplyPalette();
}

// Looks up the owner's other components, so it must run once they are attached. If one is missing
// it returns before seeding, and the generator keeps its earlier state.
void NPCComponent::ApplyPalette()
{
    ZEntity* owner = GetOwner();
    if (!owner)
        return;
    ZSpriteComponent* sprite = owner->GetComponent<ZSpriteComponent>();
    ZGUIDComponent* guid = owner->GetComponent<ZGUIDComponent>();
    if (!sprite || !owner->GetComponent<ZAnimComponent>() || !owner->GetComponent<ZRenderableComponent>() || !guid)
        return;
    // Seeding from the GUID gives the same character the same palette row, and the same sequence
    // of draws for its walks, each time.
    random.Seed(guid->GetGUID());
    const ZBitmap& palettes = Palettes();
    paletteRow = random.NextInt(palettes.height);
    // The last test keeps a repeated call from saving the palette itself as the shader to restore.
    if (ZSpriteDrawable* drawable = sprite->GetDrawable(); drawable && palette && drawable->shader != palette)
    {
        spriteShaderBefore = drawable->shader;
        drawable->shader = palette;
        paletteSprite = ZHandle::FromObject(sprite);
    }
    // The first three pixels of the chosen row are the colours handed to the shader.
    for (i32 i = 0; i < 3; ++i)
    {
        const ZColor c = ZColor::FromBytes(palettes.GetPixel(i, paletteRow));
        colors[i][0] = c.red;
        colors[i][1] = c.green;
        colors[i][2] = c.blue;
        colors[i][3] = c.alpha;
    }
    if (palette && GetNPCDisplayHooks().setColors)
        GetNPCDisplayHooks().setColors(palette, colors);
}

void NPCComponent::Tick(f32 dt, u8 phase)
{
    // The constructor also asks for the late phase, in which nothing is done here.
    if (phase != kPhaseFixed)
        return;
    ZEntity* owner = GetOwner();
    ZSpatialComponent* spatial = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr;
    ZAnimComponent* anim = owner ? owner->GetComponent<ZAnimComponent>() : nullptr;
    ZDialogProviderComponent* provider = owner ? owner->GetComponent<ZDialogProviderComponent>() : nullptr;
    if (!spatial || !anim || !provider)
        return;
    static const ZHashedString kIdle("Idle"), kWalk("Walk");
    ZDialogConsumerComponent* listener = provider->GetConsumer();
    // The consumer must name this provider in return; otherwise the character carries on
    // strolling. During a talk the timer does not run.
    if (listener && listener->GetProvider() == provider)
    {
        StandFor(listener->GetOwner());
        return;
    }
    stateTimer -= dt;
    if (!(stateTimer < 0.0f))
        return;
    // A draw of 0.5 gives 1 + 2 * 0.5 = 2 seconds until the next change.
    stateTimer = 1.0f + 2.0f * random.NextFloat();
    ZVector3& velocity = spatial->Current.Velocity;
    // Walking is read from the velocity, not from a stored state, so a character halted by
    // something else sets off again at the next change. A walk speed of 0.1 or less would count as
    // standing.
    if (std::fabs(velocity.x) > 0.1f)
    {
        anim->PlaySequence(kIdle, false, -1.0f);
        velocity = ZVector3(0.0f, 0.0f, 0.0f);
        // Stops on a whole pixel: 10.6 becomes 11 and 10.4 becomes 10.
        spatial->Current.Position.x = std::trunc(spatial->Current.Position.x + 0.5f);
    }
    else if (!stationary)
    {
        anim->PlaySequence(kWalk, false, -1.0f);
        velocity = ZVector3(random.NextInt(2) == 1 ? walkSpeed : -walkSpeed, 0.0f, 0.0f);
    }
}

// Runs on every fixed step of a talk: the first call halts a walking character, and later ones
// keep it turned towards a listener who moves around it.
void NPCComponent::StandFor(ZEntity* listener)
{
    ZEntity* owner = GetOwner();
    ZSpatialComponent* spatial = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr;
    ZAnimComponent* anim = owner ? owner->GetComponent<ZAnimComponent>() : nullptr;
    if (!spatial || !anim)
        return;
    static const ZHashedString kIdle("Idle");
    ZVector3& velocity = spatial->Current.Velocity;
    if (std::fabs(velocity.x) > 0.1f)
    {
        anim->PlaySequence(kIdle, false, -1.0f);
        velocity = ZVector3(0.0f, 0.0f, 0.0f);
        spatial->Current.Position.x = std::trunc(spatial->Current.Position.x + 0.5f);
    }
    ZSpatialComponent* other = listener ? listener->GetComponent<ZSpatialComponent>() : nullptr;
    ZFacingComponent* facing = owner->GetComponent<ZFacingComponent>();
    // With equal x there is no side to turn to, so the facing stays as it is.
    if (other && facing && other->Current.Position.x != spatial->Current.Position.x)
        facing->facing = other->Current.Position.x < spatial->Current.Position.x ? ZFacingComponent::kLeft
                                                                                 : ZFacingComponent::kRight;
    // A moment's pause once the talk is over, before it strolls on.
    if (stateTimer < 1.0f)
        stateTimer = 1.0f;
}
