#include "entity/ZEngineScriptCommands.h"

#include "components/ZGameplayComponents.h"
#include "core/ZLog.h"
#include "core/ZMap.h"
#include "core/ZTempString.h"
#include "entity/ZDataComponent.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptComponent.h"
#include "entity/ZScriptHandlers.h"
#include "physics/ZPhysicsComponents.h"

namespace
{
typedef bool (*TargetDatumOperation)(ZHandle target, ZHashedString name, const ZDatum& operand);

// The six data commands: operand (word 3) first, then target (word 1) and
// value name (word 2).
void RunDatumCommand(TargetDatumOperation operation, ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZDatum operand;
    ReadExpressionOperand(context, other, ScriptWord(words, 3), operand);
    ZEntity* target = ResolveTargetEntity(HashScriptWord(ScriptWord(words, 1)).GetValue(), context, other);
    operation(ZHandle::FromObject(target), HashScriptWord(ScriptWord(words, 2)), operand);
}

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
        amount = ZDatum();
        ReadExpressionOperand(context, other, words[2], amount);
    }
    return amount;
}

template <class T>
T* ContextComponent(ZHandle handle)
{
    return ComponentCast<T>(ResolveHandle(handle));
}

ZMap<ZHashedString, ZScriptCommandFunction>& CommandMap()
{
    static ZMap<ZHashedString, ZScriptCommandFunction> map;
    return map;
}
} // namespace

ZHashedString HashScriptWord(const ZString& word)
{
    return word.IsEmpty() ? ZHashedString() : ZHashedString(word.GetText());
}

void BuildComponentCommandMap()
{
    ZMap<ZHashedString, ZScriptCommandFunction>& map = CommandMap();
    if (map.Count() != 0)
        return;
    const struct
    {
        const char* name;
        ZScriptCommandFunction function;
    } kCommands[] = {
        {"add", &Cmd_Add},
        {"inc", &Cmd_Add},
        {"sub", &Cmd_Sub},
        {"dec", &Cmd_Sub},
        {"min", &Cmd_Min},
        {"max", &Cmd_Max},
        {"cs", &Cmd_Set},
        {"set", &Cmd_Set},
        {"init", &Cmd_Init},
        {"clear", &Cmd_Clear},
        {"damage", &Cmd_Damage},
        {"heal", &Cmd_Heal},
        {"delete", &Cmd_Delete},
        {"pickup", &Cmd_Pickup},
        {"initdialog", &Cmd_InitDialog},
        {"spawn", &Cmd_Spawn},
        {"rest", &Cmd_Rest},
        {"run", &Cmd_Run},
        {"runscript", &Cmd_Run},
        {"runfunction", &Cmd_Run},
        {"timer", &Cmd_Timer},
        {"anim", &Cmd_Anim},
        {"render", &Cmd_Render},
        {"collision", &Cmd_Collision},
        {"initphysics", &Cmd_InitPhysics},
        {"zeromovement", &Cmd_ZeroMovement},
        {"respawn", &Cmd_Respawn},
        {"checkpoint", &Cmd_Checkpoint},
        {"rejump", &Cmd_Rejump},
        {"setpal", &Cmd_SetPal},
        {"ai", &Cmd_AI},
        {"trycollect", &Cmd_TryCollect},
        {"suppressphysics", &Cmd_SuppressPhysics},
    };
    for (const auto& command : kCommands)
        map.Insert(ZHashedString(command.name), command.function);
}

bool RunEngineScriptCommand(const ZHashedString& name, ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    BuildComponentCommandMap();
    const auto* node = CommandMap().FindNode(name);
    if (!node || !node->value)
        return false;
    node->value(words, context, other);
    return true;
}

void Cmd_Add(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    RunDatumCommand(&AddToTargetDatum, words, context, other);
}

void Cmd_Sub(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    RunDatumCommand(&SubtractFromTargetDatum, words, context, other);
}

void Cmd_Min(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    RunDatumCommand(&MinTargetDatum, words, context, other);
}

void Cmd_Max(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    RunDatumCommand(&MaxTargetDatum, words, context, other);
}

void Cmd_Set(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    RunDatumCommand(&SetTargetDatum, words, context, other);
}

void Cmd_Init(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    RunDatumCommand(&InitTargetDatum, words, context, other);
}

void Cmd_Clear(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZEntity* target = ResolveTargetEntity(HashScriptWord(ScriptWord(words, 1)).GetValue(), context, other);
    ClearTargetData(ZHandle::FromObject(target));
}

void Cmd_Damage(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZHealthComponent* health = TargetHealth(words, context, other);
    const ZDatum amount = AmountOperand(words, context, other);
    if (!health)
        return;
    // Damage goes through the health component's own rules (invulnerability,
    // stun, knockback and its events), which the health component does not
    // have yet; the request is logged rather than lost silently.
    ZLog::LogLine(ZTempString::Format("Script damage of %d not applied: the health component has no damage rules yet.",
                                      amount.intValue));
}

void Cmd_Heal(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZHealthComponent* health = TargetHealth(words, context, other);
    const ZDatum amount = AmountOperand(words, context, other);
    if (!health)
        return;
    const i64 raised = static_cast<i64>(health->health) + amount.intValue;
    health->health = static_cast<i32>(raised < health->maxHealth ? raised : health->maxHealth);
}

void Cmd_Delete(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZDeleteComponent* del = GetTargetComponent<ZDeleteComponent>(ScriptWord(words, 1), context, other);
    const bool permanent = words.Count() > 2 && words[2].Length() >= 4 && words[2].Left(4).EqualsNoCase("perm");
    if (del)
        del->RequestDelete(permanent);
}

void Cmd_Pickup(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZPickupComponent* pickup = ContextComponent<ZPickupComponent>(context);
    ZEntity* carrier = DynamicCast<ZEntity>(ResolveHandle(other));
    if (pickup)
        ZPickupComponent::PickUp(pickup, carrier);
}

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
    provider->consumer = ZHandle::FromObject(consumer);
    provider->RestartDialog();
    ZDialogProviderComponent::Bind(provider, consumer);
}

void Cmd_Spawn(ZArray<ZString>& words, ZHandle context, ZHandle other) {}

void Cmd_Rest(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZRTTIBase* otherObject = ResolveHandle(other);
    if (DynamicCast<ZCollisionInterface>(otherObject))
    {
        ZCollisionInstance* instance = DynamicCast<ZCollisionInstance>(otherObject);
        if (!instance || !(instance->GetFilter() & 0x80u))
            return;
    }
    if (ZShadowComponent* shadow = ContextComponent<ZShadowComponent>(context))
        shadow->SetFrozen(true);
}

void Cmd_Run(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    if (ZScriptComponent* script = GetTargetComponent<ZScriptComponent>(ScriptWord(words, 1), context, other))
        script->RunFunction(ScriptWord(words, 2), context, other);
}

void Cmd_Timer(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZTimerComponent* timers = GetTargetComponent<ZTimerComponent>(ScriptWord(words, 1), context, other);
    if (!timers)
        return;
    const ZString& verb = ScriptWord(words, 2);
    enum
    {
        kStart,
        kRestart,
        kStop,
        kReset,
        kPause,
    } action;
    if (verb.EqualsNoCase("start"))
        action = kStart;
    else if (verb.EqualsNoCase("restart"))
        action = kRestart;
    else if (verb.EqualsNoCase("stop"))
        action = kStop;
    else if (verb.EqualsNoCase("reset"))
        action = kReset;
    else if (verb.EqualsNoCase("pause"))
        action = kPause;
    else
        return;
    ZTimerRecord& timer = timers->GetTimer(HashScriptWord(ScriptWord(words, 3)));
    switch (action)
    {
    case kStart:
        if (timer.remaining < 0.0f)
            timer.remaining = timer.duration;
        timer.active = true;
        break;
    case kRestart:
        timer.remaining = timer.duration;
        timer.active = true;
        break;
    case kStop:
        timer.remaining = timer.duration;
        timer.active = false;
        break;
    case kReset:
        timer.remaining = timer.duration;
        break;
    case kPause:
        timer.active = !timer.active;
        break;
    }
}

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

void Cmd_Collision(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZCollisionComponent* collision = GetTargetComponent<ZCollisionComponent>(ScriptWord(words, 1), context, other);
    if (!collision)
        return;
    const ZString& verb = ScriptWord(words, 2);
    if (verb.EqualsNoCase("enable"))
        collision->SetEnabled(true);
    else if (verb.EqualsNoCase("disable"))
        collision->SetEnabled(false);
}

void Cmd_InitPhysics(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    if (ZPhysicsComponent* physics = GetTargetComponent<ZPhysicsComponent>(ScriptWord(words, 1), context, other))
        physics->InitPhysics(0.0f, 32.0f, 0.3f, 1.0f, 0.0f);
}

void Cmd_ZeroMovement(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZSpatialComponent* spatial = ContextComponent<ZSpatialComponent>(context);
    if (!spatial)
        return;
    spatial->current.velocity = ZVector3();
    spatial->current.acceleration = ZVector3();
    for (ZTransformState& state : spatial->history)
        state = spatial->current;
}

void Cmd_Respawn(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    if (ZRespawnComponent* respawn = GetTargetComponent<ZRespawnComponent>(ScriptWord(words, 1), context, other))
        ZRespawnComponent::Respawn(respawn);
}

void Cmd_Checkpoint(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    if (ZCheckpointComponent* checkpoint =
            GetTargetComponent<ZCheckpointComponent>(ScriptWord(words, 1), context, other))
        ZCheckpointComponent::Activate(checkpoint, context);
}

void Cmd_Rejump(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    if (ZPhysicsComponent* physics = ContextComponent<ZPhysicsComponent>(other))
        physics->rejump = true;
}

void Cmd_SetPal(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZSpriteComponent* sprite = ContextComponent<ZSpriteComponent>(context);
    if (!sprite)
        return;
    sprite->subpalette = HashScriptWord(ScriptWord(words, 1));
    ZSpriteSheets::Find(sprite);
}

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
        if (facing->facing == ZFacingComponent::kLeft)
            facing->facing = ZFacingComponent::kRight;
        else if (facing->facing == ZFacingComponent::kRight)
            facing->facing = ZFacingComponent::kLeft;
    }
    else if (verb.EqualsNoCase("wait"))
        ai->waitTime = ScriptWord(words, 3).ToFloat();
}

void Cmd_TryCollect(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZCollectComponent* a = ContextComponent<ZCollectComponent>(context);
    ZCollectComponent* b = ContextComponent<ZCollectComponent>(other);
    if (a && b && a->collectable && b->collector)
    {
        static const ZHashedString collected("OnCollected");
        a->FireEvent(collected, context, other);
    }
}

void Cmd_SuppressPhysics(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZPhysicsComponent* physics = ContextComponent<ZPhysicsComponent>(context);
    if (physics && words.Count() >= 2)
        physics->suppressed = words[1].ToBool();
}
