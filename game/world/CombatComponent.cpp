/*
 * Turns a weapon's collision shape into hits, once per fixed step. PostTick works out how far the
 * entity carrying the weapon moves and hands that to Update, which gathers contacts into two lists
 * shared by all weapons, filters them against hitSet, and deals damage, recoil or a bounce. hitSet
 * is what carries over between steps: a key goes in at the first contact that counts and leaves in
 * the first step without a touch, so a lasting contact strikes once. The static questions about
 * sequences read the animation component and need no weapon.
 */
#include "game/world/CombatComponent.h"

#include "components/ZAnimComponent.h"
#include "components/ZFacingComponent.h"
#include "components/ZHandlerComponent.h"
#include "components/ZHealthComponent.h"
#include "core/ZString.h"
#include "entity/ZEntity.h"
#include "entity/ZScriptLogic.h"
#include "game/world/RoomMap.h"
#include "game/world/WorldRegistration.h"
#include "physics/TileTypes.h"
#include "physics/ZAttachmentComponent.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZCollision.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionTypes.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZSpatialComponent.h"

namespace
{
struct CombatNames
{
    ZHashedString role{"Role"};
    ZHashedString damage{"Damage"};
    ZHashedString knockback{"Knockback"};
    ZHashedString falloff{"Falloff"};
    ZHashedString windup{"AttackHighWindup"};
    ZHashedString high{"AttackHigh"};
    ZHashedString low{"AttackLow"};
    ZHashedString downThrust{"DownThrust"};
    ZHashedString upThrust{"UpThrust"};
    ZHashedString cooldown{"AttackHighCooldown"};
    // The tile types a blade meets; every other tile lets it pass.
    ZHashedString striking[7] = {ZHashedString(TileTypeText(PM_OTT_Solid)),  ZHashedString(TileTypeText(PM_OTT_Deadly)),
                                 ZHashedString(TileTypeText(PM_OTT_Ice)),    ZHashedString(TileTypeText(PM_OTT_NoClimb)),
                                 ZHashedString(TileTypeText(PM_OTT_NoEffects)), ZHashedString(TileTypeText(PM_OTT_Soft)),
                                 ZHashedString(TileTypeText(PM_OTT_Hard))};
};

const CombatNames& N()
{
    static const CombatNames names;
    return names;
}

constexpr u32 kWeaponMask = 0x2000002u;
constexpr u32 kTileFilterBit = 2u;

bool Playing(ZRTTIBase* object, ZHashedString sequence)
{
    ZAnimComponent* anim = ComponentCast<ZAnimComponent>(object);
    return anim && anim->IsSequencePlaying(sequence);
}

bool StrikingTile(ZHashedString type)
{
    for (const ZHashedString& name : N().striking)
        if (type == name)
            return true;
    return false;
}

// Moves the contacts over and empties the source for the next query. With dropLast 1, three
// records give two; an empty list gives none, where a bare 0 - 1 would wrap round to a huge
// unsigned count.
void AppendAll(ZArray<ZCollisionContact>& to, ZArray<ZCollisionContact>& from, u32 dropLast)
{
    const u32 count = from.Count() >= dropLast ? from.Count() - dropLast : 0;
    for (u32 i = 0; i < count; ++i)
        to.Add(from[i]);
    from.Reset();
}

bool Contains(const ZArray<u32>& list, u32 object)
{
    for (u32 i = 0; i < list.Count(); ++i)
        if (list[i] == object)
            return true;
    return false;
}
} // namespace

CombatComponent::CombatComponent() : ZTickable(kPhaseFixed | kPhaseLate)
{
    SetTickPriority(-50);
    touching.SetNoShrink(true);
    stale.SetNoShrink(true);
}

// One list for every weapon, so its contents last only until the next Update, whichever weapon
// runs it.
ZArray<ZCollisionContact>& CombatComponent::QueryList()
{
    static ZArray<ZCollisionContact> list = [] {
        ZArray<ZCollisionContact> made;
        made.SetNoShrink(true);
        return made;
    }();
    return list;
}

ZArray<ZCollisionContact>& CombatComponent::MergedList()
{
    static ZArray<ZCollisionContact> list = [] {
        ZArray<ZCollisionContact> made;
        made.SetNoShrink(true);
        return made;
    }();
    return list;
}

void CombatComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Combat");
    out = name;
}

void CombatComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const CombatNames& n = N();
    // Any other role leaves the flag as it is, and so false by default, which makes PostTick
    // return at once.
    if (const ZString* role = definition.FindValue(n.role))
        if (role->EqualsNoCase("weapon"))
            weapon = true;
    if (const ZString* v = definition.FindValue(n.damage))
        damage = v->ToInt();
    if (const ZString* v = definition.FindValue(n.knockback))
        knockback = v->ToFloat();
    if (const ZString* v = definition.FindValue(n.falloff))
        falloff = v->ToFloat();
}

bool CombatComponent::IsAttacking(ZRTTIBase* object)
{
    ZAnimComponent* anim = ComponentCast<ZAnimComponent>(object);
    if (!anim)
        return false;
    const CombatNames& n = N();
    return anim->IsSequencePlaying(n.windup) || anim->IsSequencePlaying(n.high) || anim->IsSequencePlaying(n.low) ||
           anim->IsSequencePlaying(n.downThrust) || anim->IsSequencePlaying(n.upThrust);
}

bool CombatComponent::IsInAttackCooldown(ZRTTIBase* object)
{
    return Playing(object, N().cooldown);
}

bool CombatComponent::IsDownThrusting(ZRTTIBase* object)
{
    return Playing(object, N().downThrust);
}

bool CombatComponent::IsUpThrusting(ZRTTIBase* object)
{
    return Playing(object, N().upThrust);
}

void CombatComponent::PostTick(f32 dt, u8 phase)
{
    if (!(phase & kPhaseFixed) || !weapon)
        return;
    ZVector3 displacement;
    ZAttachmentComponent* attachment = ComponentCast<ZAttachmentComponent>(this);
    ZEntity* base = attachment ? ZBasingComponent::GetBaseOf(attachment) : nullptr;
    if (ZSpatialComponent* baseSpatial = base ? base->GetComponent<ZSpatialComponent>() : nullptr)
    {
        // The distance is v*dt + a*dt*dt/2: with v 120, a 600 and dt 0.1 it is 12 + 3 = 15.
        // Without a base it stays at the default, and only the standing query finds contacts.
        const ZVector3& v = baseSpatial->Current.Velocity;
        const ZVector3& a = baseSpatial->Previous.Acceleration;
        displacement = v * dt + a * (0.5f * dt * dt);
    }
    Update(displacement);
}

void CombatComponent::Update(const ZVector3& displacement)
{
    // Emptied even when the rest is skipped: hitSet is pruned against this list below, so a step
    // without a shape clears it and the next swing can strike the same objects.
    touching.Reset();
    ZSpatialComponent* spatial = ComponentCast<ZSpatialComponent>(this);
    ZFacingComponent* facing = ComponentCast<ZFacingComponent>(this);
    ZCollisionComponent* collision = ComponentCast<ZCollisionComponent>(this);
    ZAttachmentComponent* attachment = ComponentCast<ZAttachmentComponent>(this);
    ZCollisionInstance* shape = collision ? collision->FindPrimitive(collision->GetCurrentPrimitiveName()) : nullptr;
    ZCollisionWorld* world = ZCollisionWorld::GetInstance();

    // Without a body, a blade or a world the step strikes nothing; stale
    // keys still leave the hit set below.
    if (spatial && shape && world)
    {
        const ZVector3 position = spatial->Current.Position;
        ZArray<ZCollisionContact>& query = QueryList();
        ZArray<ZCollisionContact>& merged = MergedList();
        merged.Reset();
        query.Reset();
        ZCollision::QueryOverlaps(shape, position, world->Instances, query, 0, kWeaponMask);
        AppendAll(merged, query, 0);
        // Motion in z alone does not count. The end query and the sweep add to the same list, so
        // one object may appear several times; hitSet sorts that out.
        if (displacement.x * displacement.x + displacement.y * displacement.y > 0.0f)
        {
            const ZVector3 end = position + displacement;
            ZCollision::QueryOverlaps(shape, end, world->Instances, query, 0, kWeaponMask);
            AppendAll(merged, query, 0);
            ZCollision::SweepInstance(shape, position, end, world->Instances, query, 0, kWeaponMask);
            // The sweep's last record is where it ends, not a contact.
            AppendAll(merged, query, 1);
        }

        ZEntity* base = attachment ? ZBasingComponent::GetBaseOf(attachment) : nullptr;
        const ZHandle attacker = base ? ZHandle::FromObject(base) : ZHandle::FromObject(this);
        ZHandlerComponent* handler = ComponentCast<ZHandlerComponent>(this);
        CombatComponent* wielderCombat =
            handler ? ComponentCast<CombatComponent>(ResolveHandle(handler->GetTarget())) : nullptr;

        // Below any depth of 0 or more, so that largest >= 0 later means that a new contact
        // counted.
        f32 largest = -1.0f;
        bool damaged = false;
        bool struckHealth = false;
        for (u32 i = 0; i < merged.Count(); ++i)
        {
            const ZCollisionContact& contact = merged[i];
            ZCollisionInterface* other = DynamicCast<ZCollisionInterface>(ResolveHandle(contact.Other));
            if (!other)
                continue;
            const bool counts = !(other->GetFilter() & kTileFilterBit) || StrikingTile(contact.Piece.TileType);
            const u32 key = contact.Other.GetId();
            // Noted before the filter, so that a struck object still touched only through a
            // passable tile keeps its place in hitSet. Repeats do no harm, as the list is only
            // searched.
            touching.Add(key);
            if (!counts || hitSet.Contains(key))
                continue;
            // Put in before the health test: walls are remembered too, and a blade held in one
            // recoils only on the first step.
            hitSet.Insert(key, true);
            if (contact.Depth > largest)
                largest = contact.Depth;

            ZHealthComponent* health = ComponentCast<ZHealthComponent>(other);
            bool redirected = false;
            // The health that answers, not the one touched, takes the damage; null means there is
            // nothing to hurt, though the contact still counts towards the recoil.
            health = health ? health->ResolveWeakPoint(&redirected) : nullptr;
            if (!health)
                continue;
            struckHealth = true;

            ZVector3 direction;
            // A weapon without facing pushes away from itself: 1 when the struck object's x is
            // greater, otherwise -1, equal x included.
            if (facing)
                direction = facing->GetDirection();
            else if (ZSpatialComponent* otherSpatial = ComponentCast<ZSpatialComponent>(other))
                direction = ZVector3(otherSpatial->Current.Position.x > position.x ? 1.0f : -1.0f, 0.0f, 0.0f);
            bool applied = false;
            health->ApplyDamage(damage, knockback, falloff, direction, attacker, redirected, &applied);
            damaged = damaged || applied;
            // Does not depend on applied: the wielder's target is set whenever this health can be
            // damaged by the attacker, even if this blow did nothing.
            if (wielderCombat && health->CanBeDamagedBy(attacker, redirected))
                if (ZEntity* struck = health->GetOwner())
                    wielderCombat->SetTarget(ZHandle::FromObject(struck));
        }

        if (largest >= 0.0f)
        {
            // Deeper contacts recoil harder: depth 0 gives 32, depth 0.5 gives 64.
            const f32 recoil = 64.0f * largest + 32.0f;
            ZHealthComponent* baseHealth = base ? base->GetComponent<ZHealthComponent>() : nullptr;
            baseHealth = baseHealth ? baseHealth->ResolveWeakPoint(nullptr) : nullptr;
            if (base && facing && baseHealth)
            {
                const bool down = IsDownThrusting(base);
                // A thrust never takes the recoil branch, even against a wall. It changes the
                // vertical speed only on striking health, and replaces that speed rather than
                // adding to it.
                if (down || IsUpThrusting(base))
                {
                    ZSpatialComponent* baseSpatial = base->GetComponent<ZSpatialComponent>();
                    ZPhysicsComponent* physics = base->GetComponent<ZPhysicsComponent>();
                    if (struckHealth && baseSpatial && physics)
                        baseSpatial->Current.Velocity.y = down ? -physics->BaseLaunchSpeed : 0.0f;
                }
                else if (!damaged)
                {
                    // Reached only when no blow was applied this step, as against a wall or a
                    // health that refused the damage.
                    baseHealth->ApplyKnockback(facing->GetDirection() * -1.0f, recoil, 10.0f);
                }
            }
        }

        // The soft tiles under the blade break whether it struck or not.
        ZCollisionBounds bounds;
        // Start and end are the same point, so the box covers the blade where it stands, not its
        // path.
        shape->GetSweptBounds(bounds, position, position,
                              ZCollisionInterface::kBoundsMargin | ZCollisionInterface::kBoundsOffset);
        // The look-up gives a const map, but breaking tiles changes it. The box goes over as
        // centre and half size: x from 10 to 30 becomes 20 and 10.
        if (const RoomMap* map = GetCollisionRoomMap())
            const_cast<RoomMap*>(map)->BreakSoftTiles(
                ZVector2((bounds.Min.x + bounds.Max.x) * 0.5f, (bounds.Min.y + bounds.Max.y) * 0.5f),
                ZVector2((bounds.Max.x - bounds.Min.x) * 0.5f, (bounds.Max.y - bounds.Min.y) * 0.5f));
    }

    // Keys that touched nothing this step may be struck again.
    stale.Reset();
    // Collected first and erased after, so that the map does not change while it is being walked.
    for (auto it = hitSet.Begin(); it.IsValid(); it.Next())
        if (!Contains(touching, it.Key()))
            stale.Add(it.Key());
    for (u32 i = 0; i < stale.Count(); ++i)
        hitSet.Erase(stale[i]);
}
