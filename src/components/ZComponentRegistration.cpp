/*
 * Binds the gameplay components to code that knows them through names and function pointers:
 * entity data makes them by name, script lines act on them by command word, and the entity and
 * physics code reach them through hooks. A command function gets the split line and two handles,
 * the context and the other; where it takes a target, that is word 1, looked up anew on each run.
 * Where a component is missing, the lookup gives null and the function returns without reporting
 * it. RegisterComponentsWithEntities fills the tables, so a new component, command or hook takes
 * effect once added there.
 */
#include "components/ZComponentRegistration.h"

#include "components/ZGameplayComponents.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZEngineComponentHooks.h"
#include "entity/ZEngineScriptCommands.h"
#include "entity/ZEntityFactories.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptHandlers.h"
#include "physics/ZPhysicsGameplayHooks.h"

namespace
{
// The health a command acts on: the target's, passed on by weak points.
ZHealthComponent* TargetHealth(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZHealthComponent* health = GetTargetComponent<ZHealthComponent>(ScriptWord(words, 1), context, other);
    return health ? health->ResolveWeakPoint(nullptr) : nullptr;
}

// Word 2 as an operand when the line has it; int 0 otherwise.
ZDatum AmountOperand(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZDatum amount = ZDatum::MakeInt(0);
    if (words.Count() > 2)
    {
        // The fallback int 0 is dropped before reading, so the type that the callers test comes
        // from the operand itself and not from the default.
        amount = ZDatum();
        ReadExpressionOperand(context, other, words[2], amount);
    }
    return amount;
}



// "damage Target amount": a hit on the target's own health (a weak point
// passes it on) from the context, without knockback; only an integer
// amount hits.
void Cmd_Damage(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZHealthComponent* health = GetTargetComponent<ZHealthComponent>(ScriptWord(words, 1), context, other);
    const ZDatum amount = AmountOperand(words, context, other);
    if (!health || amount.type != kDatumInt)
        return;
    health->ApplyDamage(amount.intValue, 0.0f, 0.0f, ZVector3(), context, false, nullptr);
}

// "heal Target amount": the weak point is resolved here, before Heal is called, so healing a weak
// point raises the health of its base. Amounts that are not integers are ignored, and a line
// without an amount heals by 0.
void Cmd_Heal(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZHealthComponent* health = TargetHealth(words, context, other);
    const ZDatum amount = AmountOperand(words, context, other);
    if (!health || amount.type != kDatumInt)
        return;
    health->Heal(amount.intValue);
}

// The item is the context and the one picking it up is the other, so the command belongs in a
// script that runs on the item.
void Cmd_Pickup(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    if (ZPickupComponent* pickup = ContextComponent<ZPickupComponent>(context))
        pickup->PickUp(ResolveHandle(other));
}

// The context speaks; the listener is word 1 when the line has one, otherwise the other. Both
// components must exist before anything happens, so a failed lookup neither plays the sound nor
// tells the host.
void Cmd_InitDialog(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZDialogProviderComponent* provider = ContextComponent<ZDialogProviderComponent>(context);
    ZDialogConsumerComponent* consumer =
        words.Count() > 1 ? GetTargetComponent<ZDialogConsumerComponent>(words[1], context, other)
                          : ContextComponent<ZDialogConsumerComponent>(other);
    if (!provider || !consumer)
        return;
    ZEntityHost* host = ZEntityHost::Get();
    host->OnDialogEvent(0);
    static const ZHashedString throwSound("Throw");
    host->PlaySound(throwSound, 0.45f);
    // The provider knows its listener before the dialog starts. Binding comes last, because the
    // listener's BindTo copies the provider's text and default option as they stand at that
    // moment, which must be those of the started dialog.
    provider->consumer = ZHandle::FromObject(consumer);
    provider->StartDialog();
    ZDialogProviderComponent::Bind(provider, consumer);
}

// Holds the context's physics and freezes its shadow. When the other is a collision object it must
// be a ZCollisionInstance with bit 0x80 in its filter, or nothing happens; when the other is no
// collision object at all, the test is skipped and the context comes to rest.
void Cmd_Rest(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZRTTIBase* otherObject = ResolveHandle(other);
    if (DynamicCast<ZCollisionInterface>(otherObject))
    {
        ZCollisionInstance* instance = DynamicCast<ZCollisionInstance>(otherObject);
        if (!instance || !(instance->GetFilter() & 0x80u))
            return;
    }
    if (ZPhysicsComponent* physics = ContextComponent<ZPhysicsComponent>(context))
        physics->Held = true;
    if (ZShadowComponent* shadow = ContextComponent<ZShadowComponent>(context))
        shadow->SetFrozen(true);
}

// "timer Target verb name": the verb is passed on as text and the name as a hash, so the timer
// component decides which verbs exist.
void Cmd_Timer(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    if (ZTimerComponent* timers = GetTargetComponent<ZTimerComponent>(ScriptWord(words, 1), context, other))
        timers->RunCommand(ScriptWord(words, 2), HashScriptWord(ScriptWord(words, 3)));
}

// "anim Target play|stop sequence": the verb is compared without regard to case, and another verb
// changes nothing.
void Cmd_Anim(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZAnimComponent* anim = GetTargetComponent<ZAnimComponent>(ScriptWord(words, 1), context, other);
    if (!anim)
        return;
    const ZString& verb = ScriptWord(words, 2);
    const ZHashedString sequence = HashScriptWord(ScriptWord(words, 3));
    if (verb.EqualsNoCase("play"))
        anim->PlaySequence(sequence, false, -1.0f);
    else if (verb.EqualsNoCase("stop"))
        anim->StopSequence(sequence, true);
}

// "render Target enable|disable": any other verb, or none, leaves the visibility as it was.
void Cmd_Render(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZRenderableComponent* renderable =
        GetTargetComponent<ZRenderableComponent>(ScriptWord(words, 1), context, other);
    if (!renderable)
        return;
    const ZString& verb = ScriptWord(words, 2);
    if (verb.EqualsNoCase("enable"))
        renderable->SetVisible(true);
    else if (verb.EqualsNoCase("disable"))
        renderable->SetVisible(false);
}

// The target respawns, while the context is passed along as an argument; the two differ whenever
// word 1 names another entity.
void Cmd_Respawn(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    if (ZRespawnComponent* respawn = GetTargetComponent<ZRespawnComponent>(ScriptWord(words, 1), context, other))
        respawn->Respawn(context);
}

void Cmd_Checkpoint(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    if (ZCheckpointComponent* checkpoint =
            GetTargetComponent<ZCheckpointComponent>(ScriptWord(words, 1), context, other))
        checkpoint->Activate(context);
}

// "setpal name" works on the context alone and takes no target, so the name is word 1.
void Cmd_SetPal(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZSpriteComponent* sprite = ContextComponent<ZSpriteComponent>(context);
    if (!sprite)
        return;
    sprite->subpaletteName = HashScriptWord(ScriptWord(words, 1));
    // Find gets nothing but the sprite, so the new name has to be stored before the call; without
    // the call the sprite would keep the sheet found for the old name.
    ZSpriteSheets::Find(sprite);
}

// "ai Target verb ...": the target needs a facing component beside its AI, even for verbs that do
// not use the facing, such as "wait". The position of the number depends on the verb: "walk" and
// "jump" read word 4, "wait" reads word 3. With 0.5 in word 4, "walk" attempts a move of half the
// facing direction; "jump" does the same with the jump flag set.
void Cmd_AI(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZAIComponent* ai = GetTargetComponent<ZAIComponent>(ScriptWord(words, 1), context, other);
    ZFacingComponent* facing = ai ? ComponentCast<ZFacingComponent>(ai) : nullptr;
    if (!ai || !facing)
        return;
    const ZString& verb = ScriptWord(words, 2);
    if (verb.EqualsNoCase("choosebehavior"))
        ai->ChooseBehavior();
    else if (verb.EqualsNoCase("walk") || verb.EqualsNoCase("jump"))
        ai->SetMoveAttempt(facing->GetDirection() * ScriptWord(words, 4).ToFloat(), verb.EqualsNoCase("jump"));
    else if (verb.EqualsNoCase("stop"))
        ai->SetMoveAttempt(ZVector3(), false);
    else if (verb.EqualsNoCase("turn"))
    {
        // The second test must stay an else: as a separate test it would turn left to right and at
        // once back to left. Facings other than left and right are kept.
        if (facing->facing == ZFacingComponent::kLeft)
            facing->facing = ZFacingComponent::kRight;
        else if (facing->facing == ZFacingComponent::kRight)
            facing->facing = ZFacingComponent::kLeft;
    }
    else if (verb.EqualsNoCase("wait"))
        ai->activeSet.WaitTime = ScriptWord(words, 3).ToFloat();
}

// Uses no words of the line; the two handles go to the component class, which does its own lookup.
void Cmd_TryCollect(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZCollectComponent::TryCollect(context, other);
}

void SetRenderableVisible(ZEntity* entity, bool visible)
{
    if (ZRenderableComponent* renderable = entity->GetComponent<ZRenderableComponent>())
        renderable->SetVisible(visible);
}

// Without a renderable component the drawable is neither stored nor deleted here, so it stays with
// the caller.
void AddRenderableDrawable(ZEntity* entity, ZHashedString name, ZDrawable* drawable)
{
    if (ZRenderableComponent* renderable = entity->GetComponent<ZRenderableComponent>())
        renderable->AddDrawable(name, drawable);
}

void DetachRenderableDrawable(ZEntity* entity, ZHashedString name)
{
    if (ZRenderableComponent* renderable = entity->GetComponent<ZRenderableComponent>())
        renderable->DetachDrawable(name);
}

// Deletes the drawables, where DetachRenderableDrawable only takes one out by its name.
void DeleteRenderableDrawables(ZEntity* entity)
{
    if (ZRenderableComponent* renderable = entity->GetComponent<ZRenderableComponent>())
        renderable->DeleteDrawables();
}

void SetRespawnDefinition(ZEntity* entity, ZHashedString definitionName)
{
    if (ZRespawnComponent* respawn = entity->GetComponent<ZRespawnComponent>())
        respawn->Definition = definitionName;
}

// Writes out only when it returns true; a caller must not read the scale after false unless it set
// one beforehand.
bool FacingScale(ZEntity* entity, ZVector3& out)
{
    ZFacingComponent* facing = entity->GetComponent<ZFacingComponent>();
    if (!facing)
        return false;
    out = facing->FacingToScale();
    return true;
}

// Both entities need a facing component; if either lacks one, the target keeps its own facing.
void CopyFacing(ZEntity* from, ZEntity* to)
{
    ZFacingComponent* source = from->GetComponent<ZFacingComponent>();
    ZFacingComponent* target = to->GetComponent<ZFacingComponent>();
    if (source && target)
        target->facing = source->facing;
}

// The name and the override are copied together and the target's sheet is looked up afterwards, in
// the same order as in Cmd_SetPal.
void CopySubpalette(ZEntity* from, ZEntity* to)
{
    ZSpriteComponent* source = from->GetComponent<ZSpriteComponent>();
    ZSpriteComponent* target = to->GetComponent<ZSpriteComponent>();
    if (!source || !target)
        return;
    target->subpaletteName = source->subpaletteName;
    target->subpaletteOverride = source->subpaletteOverride;
    ZSpriteSheets::Find(target);
}

// Copies the state both ways: a hidden source hides the target just as a visible one shows it.
void CopyVisibility(ZEntity* from, ZEntity* to)
{
    ZRenderableComponent* source = from->GetComponent<ZRenderableComponent>();
    ZRenderableComponent* target = to->GetComponent<ZRenderableComponent>();
    if (source && target)
        target->SetVisible(source->IsVisible());
}

// The health that speaks for the entity: its own, or its base's for a weak
// point.
ZHealthComponent* ResolvedHealth(ZEntity* entity)
{
    ZHealthComponent* health = entity->GetComponent<ZHealthComponent>();
    return health ? health->ResolveWeakPoint(nullptr) : nullptr;
}

// An entity without health counts as free to move. Since weak points are resolved first, a weak
// point is frozen whenever its base is.
bool IsMovementFrozen(ZEntity* entity)
{
    ZHealthComponent* health = ResolvedHealth(entity);
    return health && health->IsMovementFrozen();
}

// The knockback is stopped on the resolved health, so a weak point touching a wall stops the
// knockback of its base.
void StopKnockbackOnWall(ZEntity* entity, const ZCollisionContact& wall)
{
    if (ZHealthComponent* health = ResolvedHealth(entity))
        health->StopKnockbackOnWall(wall);
}

bool HasAI(ZEntity* entity)
{
    return entity->GetComponent<ZAIComponent>() != nullptr;
}

// Gives a constructor the shape of a plain function pointer, which the entity type table stores. T
// must derive from ZEntity and be constructible without arguments.
template <class T>
ZEntity* MakeEntity()
{
    return new T();
}

// StaticTypeId takes storage for an id and answers with a pointer, which may point at that very
// local; the id is therefore copied out by value before the function ends.
template <class T>
u32 TypeIdOf()
{
    u32 id;
    return *T::StaticTypeId(&id);
}
} // namespace

void RegisterComponentsWithEntities()
{
    // A name must be spelled as the component reports it itself, as "DialogConsumer" is in its
    // GetDataName. A component without a row here cannot be made by name through this table.
    const struct
    {
        const char* name;
        ZComponentCreator creator;
    } kCreators[] = {
        {"AI", &MakeComponent<ZAIComponent>},
        {"Allegiance", &MakeComponent<ZAllegianceComponent>},
        {"Anim", &MakeComponent<ZAnimComponent>},
        {"Audio", &MakeComponent<ZAudioComponent>},
        {"Checkpoint", &MakeComponent<ZCheckpointComponent>},
        {"Collect", &MakeComponent<ZCollectComponent>},
        {"PlayerController", &MakeComponent<ZPlayerControllerComponent>},
        {"AIController", &MakeComponent<ZAIControllerComponent>},
        {"DialogConsumer", &MakeComponent<ZDialogConsumerComponent>},
        {"DialogProvider", &MakeComponent<ZDialogProviderComponent>},
        {"Facing", &MakeComponent<ZFacingComponent>},
        {"Frob", &MakeComponent<ZFrobComponent>},
        {"Handler", &MakeComponent<ZHandlerComponent>},
        {"Health", &MakeComponent<ZHealthComponent>},
        {"Inventory", &MakeComponent<ZInventoryComponent>},
        {"Lifetime", &MakeComponent<ZLifetimeComponent>},
        {"Light", &MakeComponent<ZLightComponent>},
        {"LocProxy", &MakeComponent<ZLocProxyComponent>},
        {"Mana", &MakeComponent<ZManaComponent>},
        {"Melee", &MakeComponent<ZMeleeComponent>},
        {"Name", &MakeComponent<ZNameComponent>},
        {"Pickup", &MakeComponent<ZPickupComponent>},
        {"Popup", &MakeComponent<ZPopupComponent>},
        {"Renderable", &MakeComponent<ZRenderableComponent>},
        {"Respawn", &MakeComponent<ZRespawnComponent>},
        {"Shadow", &MakeComponent<ZShadowComponent>},
        {"Shield", &MakeComponent<ZShieldComponent>},
        {"Spawn", &MakeComponent<ZSpawnComponent>},
        {"SPI", &MakeComponent<ZSPIComponent>},
        {"Sprite", &MakeComponent<ZSpriteComponent>},
        {"Timer", &MakeComponent<ZTimerComponent>},
        {"Walk", &MakeComponent<ZWalkComponent>},
    };
    for (const auto& row : kCreators)
        SetEngineComponentCreator(row.name, row.creator);

    // The backdrops are whole entities and not components, so they are registered by type id, each
    // with a function that makes the entity.
    RegisterEngineEntityType(TypeIdOf<ZDialogBackdrop>(), &MakeEntity<ZDialogBackdrop>);
    RegisterEngineEntityType(TypeIdOf<ZPopupBackdrop>(), &MakeEntity<ZPopupBackdrop>);

    // Each row ties the first word of a script line to its function; the functions count their
    // words from there, which makes the target word 1.
    const struct
    {
        const char* name;
        ZScriptCommandFunction function;
    } kCommands[] = {
        {"damage", &Cmd_Damage},
        {"heal", &Cmd_Heal},
        {"pickup", &Cmd_Pickup},
        {"initdialog", &Cmd_InitDialog},
        {"rest", &Cmd_Rest},
        {"timer", &Cmd_Timer},
        {"anim", &Cmd_Anim},
        {"render", &Cmd_Render},
        {"respawn", &Cmd_Respawn},
        {"checkpoint", &Cmd_Checkpoint},
        {"setpal", &Cmd_SetPal},
        {"ai", &Cmd_AI},
        {"trycollect", &Cmd_TryCollect},
    };
    for (const auto& row : kCommands)
        SetEngineScriptCommand(row.name, row.function);

    // The hooks are single slots, not lists: assigning one replaces what it held, and running this
    // function again stores the same pointers.
    ZEngineComponentHooks& hooks = EngineComponentHooks();
    hooks.setVisible = &SetRenderableVisible;
    hooks.addDrawable = &AddRenderableDrawable;
    hooks.detachDrawable = &DetachRenderableDrawable;
    hooks.deleteDrawables = &DeleteRenderableDrawables;
    hooks.setRespawnDefinition = &SetRespawnDefinition;

    ZPhysicsGameplayHooks& physicsHooks = PhysicsGameplayHooks();
    physicsHooks.facingScale = &FacingScale;
    physicsHooks.copyFacing = &CopyFacing;
    physicsHooks.copySubpalette = &CopySubpalette;
    physicsHooks.copyVisibility = &CopyVisibility;
    physicsHooks.isMovementFrozen = &IsMovementFrozen;
    physicsHooks.stopKnockbackOnWall = &StopKnockbackOnWall;
    physicsHooks.hasAI = &HasAI;

    InstallGameplayScriptHooks();
}
