// The players' post-tick and the side-view player: its controller, set-up,
// states, death and its two dialogs.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "components/ZAnimComponent.h"
#include "components/ZControllerComponents.h"
#include "components/ZDialogConsumerComponent.h"
#include "components/ZDialogProviderComponent.h"
#include "components/ZFacingComponent.h"
#include "components/ZFrobComponent.h"
#include "components/ZGameplayComponents.h"
#include "components/ZPopupComponent.h"
#include "core/ZDataFileCache.h"
#include "entity/ZDataComponent.h"
#include "entity/ZDatum.h"
#include "core/ZWorldUp.h"
#include "core/ZLog.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityHost.h"
#include "entity/ZGUIDComponent.h"
#include "entity/ZScriptLogic.h"
#include "game/world/EquipmentComponent.h"
#include "game/world/AttachmentInformantComponent.h"
#include "game/world/CombatComponent.h"
#include "game/world/GameComponents.h"
#include "game/world/GameEntities.h"
#include "game/world/PlayerComponents.h"
#include "game/world/RoomChanges.h"
#include "game/world/RoomMap.h"
#include "game/world/WorldRegistration.h"
#include "game/world/WorldServices.h"
#include "physics/CollisionDynamic.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZCollision.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZCamera.h"

namespace
{
// The hashed names of controls, sequences, equipment places, data and tile types, made once. The
// jump control and the jump sequence have the same text but separate members, so that either can
// be renamed without the other.
struct Names
{
    ZHashedString gameplay{"Gameplay"};
    ZHashedString menus{"Menus"};
    ZHashedString moveLeft{"MoveLeft"};
    ZHashedString moveRight{"MoveRight"};
    ZHashedString jump{"Jump"};
    ZHashedString jumpDown{"JumpDown"};
    ZHashedString enter{"Enter"};
    ZHashedString interact{"Interact"};
    ZHashedString altWeapon{"AltWeapon"};
    ZHashedString bomb{"Bomb"};
    ZHashedString status{"Status"};
    ZHashedString navUp{"NavUp"};
    ZHashedString navDown{"NavDown"};
    ZHashedString cancel{"Cancel"};
    ZHashedString accept{"Accept"};
    ZHashedString idle{"Idle"};
    ZHashedString walk{"Walk"};
    ZHashedString jumpSeq{"Jump"};
    ZHashedString land{"Land"};
    ZHashedString crouch{"Crouch"};
    ZHashedString downThrust{"DownThrust"};
    ZHashedString upThrust{"UpThrust"};
    ZHashedString attackHighWindup{"AttackHighWindup"};
    ZHashedString attackHigh{"AttackHigh"};
    ZHashedString attackLow{"AttackLow"};
    ZHashedString throwSeq{"Throw"};
    ZHashedString drop{"Drop"};
    ZHashedString primary{"Primary"};
    ZHashedString secondary{"Secondary"};
    ZHashedString ammo{"Ammo"};
    ZHashedString bombs{"Bombs"};
    ZHashedString frobSweep{"FrobSweep"};
    ZHashedString dialogProvider{"DialogProvider"};
    ZHashedString deadly{"PM_OTT_Deadly"};
    ZHashedString vkill{"PM_OTT_VKill"};
    ZHashedString hkill{"PM_OTT_HKill"};
    ZHashedString crumbling{"PM_OTT_Crumbling"};
    ZHashedString noEffects{"PM_OTT_NoEffects"};
    ZHashedString noClimb{"PM_OTT_NoClimb"};
    ZHashedString ledge{"PM_OTT_Ledge"};
    ZHashedString ladder{"PM_OTT_Ladder"};
};

// Made on the first call, so the table does not depend on the order in which globals of other
// files are set up.
const Names& N()
{
    static const Names names;
    return names;
}

// The "Gameplay" and "Menus" controls as the player reads them: through its
// controller, which answers nothing pressed while the game is paused (a
// menu or the console open), so keys typed into the console never reach the
// player. A player without a controller has nothing pressed.
struct Controls
{
    explicit Controls(ZEntity* player) : controller(ComponentCast<ZControllerComponent>(player)) {}

    ZControllerComponent* controller;

    f32 Value(ZHashedString action) const { return controller ? controller->GetValue(N().gameplay, action) : 0.0f; }
    bool Pressed(ZHashedString action) const { return controller && controller->WasPressed(N().gameplay, action); }
    bool Held(ZHashedString action) const { return controller && controller->IsDown(N().gameplay, action); }
    bool MenuPressed(ZHashedString action) const { return controller && controller->WasPressed(N().menus, action); }
    bool MenuRepeating(ZHashedString action) const
    {
        return controller && controller->IsPressedRepeating(N().menus, action);
    }
};

// The side-view figure's walking keys down, a bit each (left 1, right 2),
// as an arrival through a door holds them.
u32 WalkingKeysDown(const Controls& controls)
{
    return (controls.Held(N().moveLeft) ? 1u : 0u) | (controls.Held(N().moveRight) ? 2u : 0u);
}

Player* AsPlayer(void* entity)
{
    // The callbacks hand the entity over as a void pointer, so what goes in must be a ZEntity
    // pointer; a pointer to another base class would be misread by the cast.
    return ComponentCast<Player>(static_cast<ZEntity*>(entity));
}

const ZCollisionContact* AsContact(void* contact)
{
    return static_cast<const ZCollisionContact*>(contact);
}

// The tile type of a contact with the world's tile collision; false for
// any other contact.
bool TileTypeOf(const ZCollisionContact* contact, ZHashedString& type)
{
    // The output is left alone when the answer is false, so a caller must look at the answer
    // before it uses the type.
    if (!contact || !ComponentCast<CollisionDynamic>(ResolveHandle(contact->Other)))
        return false;
    type = contact->Piece.TileType;
    return true;
}

bool IsTileContactOfType(void* contact, ZHashedString wanted)
{
    // A contact with an entity is of no tile type, so the answer is false for it. The handlers
    // below rely on this: such a contact permits a wall hug and makes the usual sounds.
    ZHashedString type;
    return TileTypeOf(AsContact(contact), type) && type == wanted;
}

f32 Sign(f32 v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

f32 Clamp1(f32 v)
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

bool DialogShowing(ZDialogConsumerComponent* consumer)
{
    // Either sign is enough: a bound provider counts before its first page is filled, and a page
    // still on show counts after its provider has gone.
    return consumer && (consumer->GetProvider() || !consumer->page.IsEmpty());
}

void NothingOnClose(ZEntity*) {}

// The close of the game-over dialog, after its actions (the heal and the
// trip to the entry): the figure begins again whole. Dialogs opened later
// close as before.
void BeginAgainOnClose(ZEntity* owner)
{
    // The handler is replaced before BeginAgain runs. AdvancePressed also recognises the game-over
    // notice by this handler, so putting it back restores the ordinary keys for the next dialog as
    // well.
    if (ZDialogConsumerComponent* consumer = owner ? owner->GetComponent<ZDialogConsumerComponent>() : nullptr)
        consumer->closedHandler = &NothingOnClose;
    if (Player* player = owner ? AsPlayer(owner) : nullptr)
        player->BeginAgain();
}

// The game-over notice stays its first second whatever is pressed, and
// then only what its prompt names, the menus' Accept ([Enter]), closes it:
// the jump key tapped to swim, or the sword struck, as the journey ended
// does not take it away before it is read. A key held from before it
// showed, or pressed in that second and still held, is no press; let go
// and pressed anew it closes the notice. Other dialogs advance on Jump,
// Enter, Interact, Status or Accept.
constexpr f32 kGameOverStays = 1.0f;

bool AdvancePressed(const Controls& controls, const ZDialogConsumerComponent& consumer)
{
    if (consumer.closedHandler == &BeginAgainOnClose)
        return consumer.shownFor >= kGameOverStays && controls.MenuPressed(N().accept);
    return controls.Pressed(N().jump) || controls.Pressed(N().enter) || controls.Pressed(N().interact) ||
           controls.Pressed(N().status) || controls.MenuPressed(N().accept);
}

// The blink after a hit goes with the world's time, which a dialog's page
// stops: while the page shows, the figure is drawn rather than held in a
// dark phase of the blink (the blink goes on when the page closes).
void ShowThroughStoppedBlink(ZEntity* player, const ZDialogConsumerComponent& consumer)
{
    ZHealthComponent* health = player->GetComponent<ZHealthComponent>();
    ZRenderableComponent* renderable = player->GetComponent<ZRenderableComponent>();
    if (!consumer.page.IsEmpty() && health && renderable && health->remainingInvulnerability > 0.0f)
        renderable->SetVisible(true);
}

// The kinds of missing component already logged this run (one line each).
ZArray<ZString>& LoggedMissingKinds()
{
    static ZArray<ZString> kinds;
    return kinds;
}
} // namespace

// ---- The status screen's equipment list ------------------------------------------

ZDialogElementGroup* BuildEquipmentDialog(ZDialogProviderComponent* provider, ZHandle consumer, const EZNode& node,
                                          ZDialogElementGroup* parent, bool)
{
    if (!provider)
        return nullptr;
    // The heading, then a line per item of the callback's location.
    ZString text = ZEntityHost::Get()->GetString(ZHashedString("OstrelGame"), ZHashedString("Status"),
                                                 ZHashedString("Equipment"));
    text += "\n";
    // The provider's own entity is asked first and the consumer's entity second, so the list also
    // works when somebody other than its wearer provides the dialog. With neither, the dialog
    // shows only the heading.
    EquipmentComponent* equipment = ComponentCast<EquipmentComponent>(provider);
    if (!equipment)
        equipment = ComponentCast<EquipmentComponent>(ResolveHandle(consumer));
    if (equipment)
    {
        static const ZHashedString listName("List"), locationKey("Location"), titleName("Title"), textKey("Text"),
            sectionKey("Section"), stringsName("Strings");
        // A node without a location, or with an empty one, asks for the location with the empty
        // name.
        const ZString* where = node.FindChild(0, listName).FindValue(locationKey);
        const EquipmentLocation& location = equipment->FindOrAddLocation(
            where && !where->IsEmpty() ? ZHashedString(where->GetText()) : ZHashedString());
        for (u32 i = 0; i < location.names.Count(); ++i)
        {
            const ZString& name = location.names[i];
            ZString title;
            // Each "Title" child that has a text replaces the one before, so the last one counts.
            // An item without a title still takes a line, an empty one.
            for (const EZNode& child : EquipmentComponent::ItemDefinition(name).GetChildren())
            {
                const ZString* key = child.FindValue(textKey);
                if (child.GetName() != titleName || !key)
                    continue;
                const ZString* section = child.FindValue(sectionKey);
                title = ZEntityHost::Get()->ResolveString(
                    stringsName, section && !section->IsEmpty() ? ZHashedString(section->GetText()) : ZHashedString(),
                    key->IsEmpty() ? ZHashedString() : ZHashedString(key->GetText()));
            }
            // The break comes before each title and the heading already ended with one, so a blank
            // line divides them: heading H with items A and B gives "H", an empty line, "A", "B".
            text += "\n";
            text += title;
        }
    }
    EZNode dialog;
    dialog.SetName(ZHashedString("Dialog"));
    dialog.SetValue(ZHashedString("Text"), text.GetText());
    // The heading and titles are already resolved strings, so the text is marked as not to be
    // looked up again.
    dialog.SetValue(ZHashedString("NoLoc"), "true");
    return provider->ParseDialog(dialog, parent);
}

// ---- PlayerBase -------------------------------------------------------------------

void PlayerBase::PostTick(f32 dt, u8 phase)
{
    // The fixed part carries out what Tick decided earlier in the same step. Knockback and
    // climbing come before the move, so that it includes them; the exit check and the area limit
    // need the position after it; the animation comes last and judges the final velocity. While
    // input is blocked the knockback and the move rest, but climbing, the physics timers and the
    // checks go on.
    if (phase & kPhaseFixed)
    {
        ZPhysicsComponent* physics = GetComponent<ZPhysicsComponent>();
        ZHealthComponent* health = GetComponent<ZHealthComponent>();
        if (health && !IsInputBlocked())
            health->UpdateKnockback(dt);
        if (GetComponent<ClimbComponent>())
            ClimbComponent::UpdateClimb(this, dt);
        if (!IsInputBlocked())
            if (ZSpatialComponent* spatial = GetComponent<ZSpatialComponent>())
                spatial->Move(dt);
        if (physics)
        {
            physics->ClampFallSpeed();
            physics->UpdateTimers(dt);
        }
        CheckRoomExit(this);
        KeepPlayerInArea(this);
        SelectAnimation(dt);
    }
    if (phase & kPhaseLate)
    {
        Cam2DComponent* cam = GetComponent<Cam2DComponent>();
        // During a room transition the camera component does not update itself; only a request to
        // follow is left for it.
        if (IsRoomTransitionActive())
        {
            if (cam)
                cam->FollowRequest = true;
        }
        else if (cam)
        {
            cam->Update(dt);
        }
        ZDialogConsumerComponent* consumer = GetComponent<ZDialogConsumerComponent>();
        if (consumer)
        {
            i32 placement = 0;
            ZDialogProviderComponent* provider = consumer->GetProvider();
            ZSpatialComponent* spatial = GetComponent<ZSpatialComponent>();
            ZCameraComponent* camera = GetComponent<ZCameraComponent>();
            // y grows downward, so a negative difference means that the figure is drawn above the
            // camera's position: at 60 with the camera at 104 it is -44, and the dialog takes
            // placement 1. The player's own dialogs, such as the status screen, keep placement 0.
            if (provider && provider->GetOwner() != this && spatial && camera && camera->GetCamera() &&
                spatial->Drawn.Position.y - camera->GetCamera()->GetPosition().y < 0.0f)
                placement = 1;
            consumer->UpdateTyping();
            consumer->Draw(placement);
            ShowThroughStoppedBlink(this, *consumer);
        }
        // Without the hook the prompts show. They are held back while a dialog shows, since the
        // same keys then serve the dialog.
        const bool prompts = !GameHooks().showInteractPrompts || GameHooks().showInteractPrompts();
        if (prompts && !DialogShowing(consumer))
        {
            if (ZFrobComponent* frob = GetComponent<ZFrobComponent>())
                frob->UpdateInteractInput(dt);
            if (DoorComponent* door = GetComponent<DoorComponent>())
                door->DrawEnterPrompt();
        }
        if (ZPopupComponent* popup = GetComponent<ZPopupComponent>())
        {
            // Only the first message runs down; those behind it keep their full time until they
            // move up.
            if (popup->Messages.Count() > 0)
            {
                popup->Messages[0].Remaining -= dt;
                if (popup->Messages[0].Remaining < 0.0f)
                    popup->PopMessage();
            }
            popup->Draw();
        }
    }
}

// ---- Player: small helpers --------------------------------------------------------

bool Player::Require(bool present, const char* what)
{
    // Gives the condition back unchanged, so it can guard a step or be called just for its log
    // line, as Tick does for the crouch, facing and climb components.
    if (present)
        return true;
    // One line per kind, told apart by the kind's text.
    ZArray<ZString>& logged = LoggedMissingKinds();
    for (const ZString& kind : logged)
        if (std::strcmp(kind.GetText(), what) == 0)
            return false;
    logged.Add(ZString(what));
    char line[160];
    std::snprintf(line, sizeof line,
                  "Player: the player's definition has no %s component; the steps that need it are skipped", what);
    ZLog::LogLine(line);
    return false;
}

void Player::ForgetLoggedMissingComponents()
{
    // After this a kind that is still missing is logged once more.
    LoggedMissingKinds().Clear();
}

f32 Player::ShapeMove(f32 right, f32 left, f32 up, f32 down)
{
    f32 move = Clamp1(right - left);
    f32 m = up > down ? up : down;
    if (m > 0.9f)
        m = 0.9f;
    const f32 magnitude = std::fabs(move) - m;
    return Sign(move) * (magnitude > 0.0f ? magnitude : 0.0f) / (1.0f - m);
}

// The order of the tests is the rule: in the air down wins over up, and either wins over
// crouching. In the air with neither held, the choice falls through to the same sequences as on
// the ground. A strike during the cooldown goes straight to the high attack without the windup.
ZHashedString Player::AttackSequence(bool onGround, bool downHeld, bool upHeld, bool crouching, bool inCooldown)
{
    const Names& n = N();
    if (!onGround && downHeld)
        return n.downThrust;
    if (!onGround && upHeld)
        return n.upThrust;
    if (crouching)
        return n.attackLow;
    if (inCooldown)
        return n.attackHigh;
    return n.attackHighWindup;
}

// Turns a graded push into all or nothing: with a threshold of 0.5, 0.6 becomes 1 and -0.4 becomes
// 0. A negative threshold leaves the graded value as it is.
f32 Player::ApplyMovementThreshold(f32 move, f32 threshold)
{
    if (threshold < 0.0f)
        return move;
    return std::fabs(move) >= threshold ? Sign(move) : 0.0f;
}

// ---- Player: the controller -------------------------------------------------------

bool Player::TickDialog()
{
    ZDialogConsumerComponent* consumer = GetComponent<ZDialogConsumerComponent>();
    // The answer tells Tick whether a dialog has the keys, not whether one was pressed: while it
    // shows, the figure gets no input even if nothing happens here.
    if (!DialogShowing(consumer))
        return false;
    const Controls controls(this);
    ZEntityHost* host = ZEntityHost::Get();
    // One chain, so a step does at most one thing; the cursor goes before cancelling, and
    // cancelling before advancing. The cursor events are sent only when the cursor really moved.
    if (controls.MenuRepeating(N().navUp))
    {
        if (consumer->StepCursor(-1))
            host->OnDialogEvent(3);
    }
    else if (controls.MenuRepeating(N().navDown))
    {
        if (consumer->StepCursor(1))
            host->OnDialogEvent(4);
    }
    else if (controls.MenuPressed(N().cancel))
    {
        // A dialog that may not be closed swallows the key without effect. After a close the hook
        // is told, so that the same press is not also taken as a wish to pause.
        if (consumer->CanClose())
        {
            host->OnDialogEvent(1);
            consumer->CloseDialog();
            if (GameHooks().swallowPausePress)
                GameHooks().swallowPausePress();
        }
    }
    else if (AdvancePressed(controls, *consumer))
    {
        // The page advances only once its delay has run below zero. Event 2 reports that the
        // dialog goes on; event 1 is the one that cancelling sends too.
        if (consumer->delay < 0.0f)
            host->OnDialogEvent(consumer->Advance() ? 2 : 1);
    }
    return true;
}

// Reads the controls and turns them into requests: attacks and throws start sequences, ladders and
// doors are tried, and the walk and jump go to the physics component. The figure itself is moved
// later, in PostTick. The flag "handled" runs through the middle part: once a ladder, a door or
// the walk-in has taken the step, the plain jump is not asked for.
void Player::Tick(f32 dt, u8 phase)
{
    if (!(phase & kPhaseFixed))
        return;
    // The walking keys an arrival through a door holds, noted at every
    // step, blocked or not.
    u32 heldThrough = 0;
    if (TeleportEntryComponent* entry = GetComponent<TeleportEntryComponent>())
        heldThrough = entry->HeldKeys(WalkingKeysDown(Controls(this)));
    if (IsInputBlocked())
        return;
    if (TickDialog())
        return;

    ZPhysicsComponent* physics = GetComponent<ZPhysicsComponent>();
    ZSpatialComponent* spatial = GetComponent<ZSpatialComponent>();
    CrouchComponent* crouchComponent = GetComponent<CrouchComponent>();
    ZFacingComponent* facing = GetComponent<ZFacingComponent>();
    ZHealthComponent* health = GetComponent<ZHealthComponent>();
    // Without these three the step cannot go on. The components checked below are only reported,
    // and each use of them copes with their absence.
    if (!Require(ComponentCast<ZControllerComponent>(this) != nullptr, "controller") ||
        !Require(physics != nullptr, "physics") || !Require(spatial != nullptr, "spatial"))
        return;
    Require(crouchComponent != nullptr, "crouch");
    Require(facing != nullptr, "facing");
    Require(GetComponent<ClimbComponent>() != nullptr, "climb");

    const Controls controls(this);
    const Names& n = N();

    // Targets in reach.
    ZFrobComponent* frob = GetComponent<ZFrobComponent>();
    // The frob target and the door in reach are found anew before any key is looked at, so
    // Interact and Enter act on what is near now, not on what was near a step ago.
    if (frob)
        frob->Target = frob->FindTarget();
    DoorComponent* door = GetComponent<DoorComponent>();
    if (door)
        door->CurrentDoor = door->SearchDoor();

    // Opening the screen does not end this step; from the next one TickDialog takes the keys.
    if (controls.Pressed(n.status))
        ShowStatus();

    // "Interact" frobs the target, else attacks with the primary item.
    ZAnimComponent* anim = GetComponent<ZAnimComponent>();
    AttachmentInformantComponent* informant = GetComponent<AttachmentInformantComponent>();
    EquipmentComponent* equipment = GetComponent<EquipmentComponent>();
    // FrobTarget does its work inside this test, and the order matters: it is tried first, even on
    // a ladder or during an attack, and only when it finds nothing to do is the press considered
    // as a strike.
    if (controls.Pressed(n.interact) && !(frob && frob->FrobTarget()) && !ClimbComponent::IsClimbing(this) &&
        !CombatComponent::IsAttacking(this) && !AttachmentInformantComponent::IsThrowingOrDropping(this) &&
        equipment)
    {
        const EquipmentLocation& primary = equipment->GetLocation(n.primary);
        if (primary.names.Count() > 0 && Require(informant != nullptr, "attachment informant") &&
            Require(anim != nullptr, "animation"))
        {
            // The item is named before the sequence starts, so that the sequence finds it ready.
            // The cost is cleared because a throw leaves its own cost name here, and a strike
            // costs nothing.
            informant->SetNextEntity(primary.names[0], ZHandle::FromObject(this),
                                     AttachmentInformantComponent::kNormal);
            informant->costName = ZHashedString();
            // Down and up for the air thrusts are the jumpDown and enter controls. Crouching still
            // has its value from the step before, since it is renewed further down.
            anim->PlaySequence(AttackSequence(physics->OnGround, controls.Held(n.jumpDown), controls.Held(n.enter),
                                              crouchComponent && crouchComponent->Crouching,
                                              CombatComponent::IsInAttackCooldown(this)),
                               false, -1.0f);
        }
    }

    // Ladders and doors.
    bool handled = false;
    // A figure already on a ladder counts as handled. Holding Enter takes hold of a ladder only
    // while the figure is not rising, so a jump with Enter held passes the ladder until it turns;
    // a fresh press takes hold at any time.
    if (ClimbComponent::IsClimbing(this))
        handled = true;
    else if ((controls.Held(n.enter) && spatial->Current.Velocity.y >= 0.0f) || controls.Pressed(n.enter))
        handled = ClimbComponent::TryStartClimb(this, false);
    // A ladder goes before a door where both are in reach, as one press must not do both.
    if (!handled && controls.Pressed(n.enter) && door)
        handled = door->EnterCurrentDoor();
    if (!handled && controls.Pressed(n.jumpDown))
        handled = ClimbComponent::TryStartClimb(this, true);

    // Thrown and dropped items.
    const bool altPressed = controls.Pressed(n.altWeapon);
    if ((altPressed || controls.Pressed(n.bomb)) && informant && anim)
    {
        // The crouch of the step before decides: a crouching figure drops the item, one holding
        // Enter throws it upwards, any other throws it ahead. If both keys are pressed in one
        // step, the alternate weapon wins.
        const bool crouchingBefore = crouchComponent && crouchComponent->Crouching;
        const i32 mode = crouchingBefore ? AttachmentInformantComponent::kDrop
                                         : (controls.Value(n.enter) != 0.0f ? AttachmentInformantComponent::kUpwards
                                                                            : AttachmentInformantComponent::kNormal);
        bool animate = false;
        ZHashedString cost;
        if (altPressed)
        {
            cost = n.ammo;
            const EquipmentLocation* secondary = equipment ? &equipment->GetLocation(n.secondary) : nullptr;
            if (secondary && secondary->names.Count() > 0)
            {
                informant->SetNextEntity(secondary->names[0], ZHandle::FromObject(this), mode);
                animate = true;
            }
        }
        else
        {
            cost = n.bombs;
            static const ZString bombName("Bomb");
            informant->SetNextEntity(bombName, ZHandle::FromObject(this), mode);
            animate = true;
        }
        informant->costName = cost;
        // Only looks at the supply and takes nothing from it. A count of 0 or a missing entry
        // stops the sequence; without a data component there is no supply to ask and the sequence
        // plays.
        if (ZDataComponent* data = GetComponent<ZDataComponent>())
        {
            ZDatum value;
            if (!data->GetDatum(cost, value) || value.intValue <= 0)
                animate = false;
        }
        if (animate)
            anim->PlaySequence(crouchingBefore ? n.drop : n.throwSeq, false, -1.0f);
    }

    // Horizontal input; a walking key a door holds walks nowhere.
    f32 move = ShapeMove((heldThrough & 2u) ? 0.0f : controls.Value(n.moveRight),
                         (heldThrough & 1u) ? 0.0f : controls.Value(n.moveLeft), controls.Value(n.enter),
                         controls.Value(n.jumpDown));
    f32 climb = 0.0f;
    // Works through pointers: during a walk-in the component may replace both the walk and the
    // handled flag. It therefore runs after the keys are shaped, or they would overwrite its walk.
    if (TeleportEntryComponent* entry = GetComponent<TeleportEntryComponent>())
        entry->ApplyEntry(dt, &move, &handled);
    physics->ApplyTurnaroundDelay(&move, dt);

    // Down has to be pushed past 0.55. A lighter push only weakens the sideways walk in ShapeMove
    // and does not crouch.
    const bool crouching = controls.Value(n.jumpDown) > 0.55f;
    if (crouchComponent)
        crouchComponent->Crouching = crouching;
    const bool busy = CombatComponent::IsAttacking(this) || AttachmentInformantComponent::IsThrowingOrDropping(this);
    // Crouching stops the walk in the air as well, but an attack or throw stops it only on the
    // ground, so a strike in mid-jump keeps its sideways control.
    if (crouching || (physics->OnGround && busy))
    {
        move = 0.0f;
        climb = 0.0f;
    }

    // Asked anew, because the ladder attempts above may have begun a climb in this very step.
    const bool nowClimbing = ClimbComponent::IsClimbing(this);
    if (nowClimbing)
    {
        // Positive is down, as everywhere on the y axis. At the top of a ladder a sideways push is
        // turned into climbing up, so the figure gets over the edge before it walks: climb 0 with
        // a walk of 1 becomes climb -1 and walk 0.
        climb = Clamp1(controls.Value(n.jumpDown) - controls.Value(n.enter));
        if (climb <= 0.0f && move != 0.0f && ClimbComponent::IsAtLadderTop(this))
        {
            climb = Clamp1(climb - std::fabs(move));
            move = 0.0f;
        }
    }

    move = ApplyMovementThreshold(move, physics->Definition.MovementThreshold);

    // The weak point's health is the one that carries the stun, as it carries the death in Die. A
    // stunned figure neither walks nor climbs, but gravity and knockback are not touched here.
    const bool stunned = health && health->ResolveWeakPoint(nullptr)->IsStunned();
    if (stunned)
    {
        move = 0.0f;
        climb = 0.0f;
    }

    // Busy figures keep their facing, so an attack cannot be turned halfway. In the air the figure
    // turns only if its physics has air friction; values within 0.01 of zero leave the facing
    // alone.
    if (facing && !busy && (physics->Definition.HasAirFriction || physics->OnGround || nowClimbing))
    {
        if (move > 0.01f)
            facing->facing = ZFacingComponent::kRight;
        else if (move < -0.01f)
            facing->facing = ZFacingComponent::kLeft;
    }

    // Jump with down held on a surface one can drop through means a drop, not a jump, so the
    // request is suppressed here and made as dropRequested below.
    bool jumpRequested = !handled && !(crouching && physics->OnDropSurface) && controls.Pressed(n.jump) && !stunned;
    // On a ladder the handled flag has suppressed the plain jump, so it is asked for here. Jump
    // lets go of the ladder; unless down is pushed to 0.707 or more, the figure also jumps off and
    // gets one jump back, never above the maximum: 0 left of 1 becomes 1, and 1 of 1 stays 1. With
    // down pushed it merely falls.
    if (nowClimbing && controls.Pressed(n.jump) && !controls.Pressed(n.enter))
    {
        ClimbComponent::StopClimb(this);
        if (climb < 0.707107f)
        {
            jumpRequested = true;
            physics->JumpsRemaining =
                physics->JumpsRemaining + 1 < physics->MaxJumps ? physics->JumpsRemaining + 1 : physics->MaxJumps;
        }
    }
    // A single request: it is cleared even when Jump is no longer held, so it cannot cause a jump
    // at some later step.
    if (physics->Rejump)
    {
        if (controls.Held(n.jump))
            jumpRequested = true;
        physics->Rejump = false;
    }
    const bool dropRequested = controls.Held(n.jumpDown) && controls.Pressed(n.jump);
    const bool jumpHeld = controls.Held(n.jump);

    // Asked a third time, since the jump above may have ended the climb. The physics must see the
    // state after it, or the jump would be treated as one on the ladder.
    const bool climbingNow = ClimbComponent::IsClimbing(this);
    const ZVector3 moveVector(move, climb, 0.0f);
    // The hold state is renewed first, then the walk and the requests are applied, and UpdateJump
    // comes last with the same request and climb state.
    physics->UpdateJumpHold(jumpHeld);
    physics->ApplyMoveInput(&moveVector, jumpRequested, jumpHeld, dropRequested, dt, climbingNow);
    physics->UpdateJump(moveVector, jumpRequested, climbingNow);
}

// ---- Player: the physics handlers -------------------------------------------------

bool Player::PlayJumpSound(void* owner, void* jumpIndex, void*, void*, void*)
{
    // The argument is a number carried in a pointer, not an address: 0 is the first jump, and
    // anything above it a jump made in the air.
    const bool doubleJump = reinterpret_cast<std::intptr_t>(jumpIndex) > 0;
    if (doubleJump)
        PlayWorldTune("dbljump.zms", 105);
    else
        PlayWorldTune("jump.zms", 100);
    return false;
}

bool Player::CanWallHug(void* owner, void* contact, void*, void*, void*)
{
    // Only a tile marked as not climbable refuses; entities and all other tiles may be hugged.
    return !IsTileContactOfType(contact, N().noClimb);
}

bool Player::WallHug(void* owner, void* contact, void*, void*, void*)
{
    // Tiles without effects are hugged silently. The answer is the same either way.
    if (!IsTileContactOfType(contact, N().noEffects))
        PlayWorldTune("wallhug.zms", 90);
    return false;
}

bool Player::IsLedgeContact(void* owner, void* contact, void*, void*, void*)
{
    const ZCollisionContact* c = AsContact(contact);
    ZHashedString type;
    // A tile is judged by its type alone. For anything else the contact leads from the collision
    // instance to its entity, whose collision component says whether it is a shallow ledge; a
    // break in that chain answers no.
    if (TileTypeOf(c, type))
        return type == N().ledge || type == N().ladder;
    if (!c)
        return false;
    ZCollisionInstance* other = ComponentCast<ZCollisionInstance>(ResolveHandle(c->Other));
    ZEntity* entity = other ? other->GetOwnerEntity() : nullptr;
    ZCollisionComponent* collision = entity ? entity->GetComponent<ZCollisionComponent>() : nullptr;
    return collision && collision->ShallowLedge;
}

bool Player::IsClimbingQuery(void* owner, void*, void*, void*, void*)
{
    // Serves two questions of the physics, instant air control and dropping through, so both are
    // answered with yes exactly while the figure is on a ladder.
    return owner && ClimbComponent::IsClimbing(static_cast<ZEntity*>(owner));
}

bool Player::IgnoreLeftGround(void*, void*, void*, void*, void*)
{
    return false;
}

bool Player::Land(void* owner, void* contact, void*, void*, void*)
{
    Player* player = AsPlayer(owner);
    if (!player)
        return false;
    const bool effects = !IsTileContactOfType(contact, N().noEffects);
    const Controls controls(player);
    // Landing with down held on top of a ladder goes straight into the climb. Leaving here
    // matters: the rest would play the landing and, at the end, stop the climb just begun.
    if (controls.Held(N().jumpDown) && ClimbComponent::TryStartClimb(player, true))
        return false;
    if (ZAnimComponent* anim = player->GetComponent<ZAnimComponent>())
    {
        anim->StopSequence(N().jumpSeq, true);
        anim->PlaySequence(N().land, false, -1.0f);
    }
    // Tiles marked as having no effects give neither sound nor dust, but the landing sequence
    // above still plays.
    if (effects)
    {
        PlayWorldTune("landing.zms", 80);
        static const ZHashedString landing("Landing.zdd");
        ZSpatialComponent* spatial = player->GetComponent<ZSpatialComponent>();
        // No GUID: each puff is new, and none leaves a state in the save.
        if (ZEntity* dust = CreateEntity<ZEntity>(landing.GetValue(), ZHandle(), ZGUIDComponent::kNoGUID))
        {
            if (GameHooks().addSpawned)
                GameHooks().addSpawned(ZHandle::FromObject(dust));
            ZSpatialComponent* dustSpatial = dust->GetComponent<ZSpatialComponent>();
            if (dustSpatial && spatial)
            {
                // The dust is set 6 pixels below the figure's position. Its history is reset after
                // the move, or it would be drawn on its way from where it was created.
                dustSpatial->Current.Position.x = spatial->Current.Position.x;
                dustSpatial->Current.Position.y = spatial->Current.Position.y + 6.0f;
                dustSpatial->ResetTransformHistory();
            }
        }
    }
    // Touching the floor ends a climb, so a figure that climbs down a ladder walks on from its
    // foot.
    ClimbComponent::StopClimb(player);
    return false;
}

bool Player::OnCarried(void* rider, void* base, void*, void*, void*)
{
    if (!rider || !base)
        return false;
    Player* player = AsPlayer(rider);
    if (!player)
        return false;
    // A moving base shifts its rider outside the rider's own move, so the camera is brought up
    // with no time passing and the exit check of PostTick is repeated for the new position.
    if (Cam2DComponent* cam = player->GetComponent<Cam2DComponent>())
        cam->Update(0.0f);
    CheckRoomExit(player);
    return false;
}

bool Player::OnDamaged(void* owner, void* attacker, void*, void*, void*)
{
    // The one who hurt the player becomes its combat's last target, so the
    // HUD shows it; a weapon (an entity with a handler) names its wielder.
    ZEntity* player = static_cast<ZEntity*>(owner);
    CombatComponent* combat = player ? player->GetComponent<CombatComponent>() : nullptr;
    if (!combat || !attacker)
        return false;
    // The argument points to a handle, not to an entity. It is copied, so replacing it with the
    // wielder leaves the caller's handle alone.
    ZHandle target = *static_cast<const ZHandle*>(attacker);
    if (ZHandlerComponent* handler = ComponentCast<ZHandlerComponent>(ResolveHandle(target)))
        target = handler->GetTarget();
    combat->SetTarget(target);
    return false;
}

bool Player::OnDepleted(void*, void*, void*, void*, void*)
{
    return false;
}

bool Player::OnDied(void* owner, void*, void*, void*, void*)
{
    // The death itself is already done by the health component; only the notice is left to show,
    // and the figure begins anew when that closes.
    if (Player* player = owner ? AsPlayer(owner) : nullptr)
        player->ShowGameOver();
    return false;
}

// ---- Player: set-up and states ----------------------------------------------------

void Player::InitComponents()
{
    // Under this name the status dialog's file can call for the equipment list, which is then
    // built each time the dialog is parsed and so shows what is carried at that moment.
    if (ZDialogProviderComponent* provider = GetComponent<ZDialogProviderComponent>())
    {
        ZDialogCallback callback;
        callback.factory = &BuildEquipmentDialog;
        provider->RegisterCallback(ZHashedString("Equipment"), callback);
    }
    else
        Require(false, "dialog provider");
    ZDialogConsumerComponent* consumer = GetComponent<ZDialogConsumerComponent>();
    if (consumer)
        consumer->CloseDialog();
    if (ZBasingComponent* basing = GetComponent<ZBasingComponent>())
        basing->OnCarriedCallback.function = &Player::OnCarried;
    else
        Require(false, "basing");
    if (ZCameraComponent* camera = GetComponent<ZCameraComponent>())
        camera->SetCamera(ZEntityHost::Get()->GetGameCamera());
    else
        Require(false, "camera");
    ZSpatialComponent* spatial = GetComponent<ZSpatialComponent>();
    if (Require(spatial != nullptr, "spatial"))
    {
        // The figure lives in the plane z = 0. The history is reset so that the change is not
        // drawn as a movement.
        spatial->Current.Position.z = 0.0f;
        spatial->ResetTransformHistory();
        spatial->ContactCallback.function = &OnPlayerTileContact;
    }
    ZPhysicsComponent* physics = GetComponent<ZPhysicsComponent>();
    if (Require(physics != nullptr, "physics"))
    {
        // The handlers are static functions that receive the figure as an argument. The climbing
        // query answers two of the questions; they could be given different functions without
        // touching the physics.
        physics->JumpCallback.function = &Player::PlayJumpSound;
        physics->LandCallback.function = &Player::Land;
        physics->LeftGroundCallback.function = &Player::IgnoreLeftGround;
        physics->WallGrabCallback.function = &Player::WallHug;
        physics->IsWallQuery.function = &Player::CanWallHug;
        physics->IsDropSurfaceQuery.function = &Player::IsLedgeContact;
        physics->InstantAirControlQuery.function = &Player::IsClimbingQuery;
        physics->DropThroughQuery.function = &Player::IsClimbingQuery;
    }
    ZCollisionComponent* collision = GetComponent<ZCollisionComponent>();
    if (Require(collision != nullptr, "collision"))
        collision->OnTouchCallback.function = &OnPlayerTouchDamage;
    if (ZAnimComponent* anim = GetComponent<ZAnimComponent>())
        anim->PlaySequence(N().idle, false, -1.0f);
    else
        Require(false, "animation");
    // Needs the physics component and does nothing without it.
    ResetJumpAbilities();
    if (consumer)
        consumer->closedHandler = &NothingOnClose;
    else
        Require(false, "dialog consumer");
    if (ZFrobComponent* frob = GetComponent<ZFrobComponent>())
    {
        frob->Reach = 20.0f;
        frob->SweepPrimitive = N().frobSweep;
        // Frobs and doors are searched for with different filter bits, so a door is not offered as
        // something to frob, nor the other way round.
        frob->SearchFilter = 1u << 20;
        // The television's picture fades over a few frames: a prompt that
        // moved at once from one sign to the next would show over both.
        frob->PromptGap = 0.2f;
    }
    else
        Require(false, "frob");
    // Doors are found by the body: Up enters one wherever the figure
    // overlaps it, not only with its middle in it.
    if (DoorComponent* door = GetComponent<DoorComponent>())
    {
        door->DoorPrimitive = ZHashedString();
        door->DoorFilter = 1u << 19;
    }
    else
        Require(false, "door");
    if (collision)
    {
        // The point must be filed under the very name given to the frob component as its sweep
        // primitive, or the search would not find it. Its filter is 0, so it carries no bit that a
        // search could match.
        ZCollisionPoint* point = new ZCollisionPoint();
        collision->FilePrimitive(N().frobSweep, point);
        point->SetOwner(spatial);
        point->SetFilter(0);
    }
    if (ZFacingComponent* facing = GetComponent<ZFacingComponent>())
        facing->facing = ZFacingComponent::kRight;
    else
        Require(false, "facing");
    if (ZHealthComponent* health = GetComponent<ZHealthComponent>())
    {
        health->damagedCallback.function = &Player::OnDamaged;
        health->depletedCallback.function = &Player::OnDepleted;
        health->diedCallback.function = &Player::OnDied;
    }
    else
        Require(false, "health");
    // y grows downward on the screen, so up is -1. SnapToGround derives its fall direction from
    // this vector.
    WorldUp = ZVector3(0.0f, -1.0f, 0.0f);
    if (physics)
        physics->ResetMotion();
}

// Sets the figure down on a floor close to it. It is first raised by the lift, so that one
// standing slightly in the floor starts free, and then swept down by the probe: at y = 100 with
// lift 4 and probe 16 the sweep runs from 96 to 112. On a hit the figure takes the contact's
// position; otherwise it goes back to 100.
void Player::SnapToGround(f32 lift, f32 probe)
{
    ZSpatialComponent* spatial = GetComponent<ZSpatialComponent>();
    ZCollisionComponent* collision = GetComponent<ZCollisionComponent>();
    if (!spatial || !collision)
        return;
    spatial->Current.Position.y -= lift;
    bool hit = false;
    if (ZCollisionInstance* primitive = collision->GetCurrentPrimitive())
    {
        const ZVector3 start = spatial->Current.Position;
        const ZVector3 end(start.x, start.y + probe, start.z);
        ZArray<ZCollisionContact> contacts;
        ZCollisionWorld* world = ZCollisionWorld::GetInstance();
        // The sweep answers false when something is in the way, and only then can there be a
        // contact to use. It stops at the first one, so the first entry is the floor.
        if (world && !ZCollision::SweepInstance(primitive, start, end, world->Instances, contacts,
                                                ZCollision::kOptionStopAtContact, collision->SweepMask))
        {
            hit = contacts.Count() > 0;
            if (hit)
            {
                const ZCollisionContact& contact = contacts[0];
                spatial->Current.Position = ZVector3(contact.Point.x, contact.Point.y, 0.0f);
                if (ZPhysicsComponent* physics = GetComponent<ZPhysicsComponent>())
                {
                    // The old motion is cleared before the contact is handed over, or the reset
                    // would wipe out the ground just found. The full fall speed then presses the
                    // figure down, so the next move meets the floor again: up (0, -1, 0) and a
                    // speed of 300 give a velocity of (0, 300, 0).
                    physics->ResetMotion();
                    physics->HandleContact(contact);
                    const ZVector3 up = WorldUp;
                    spatial->Current.Velocity = ZVector3(-up.x * physics->MaxFallSpeed,
                                                         -up.y * physics->MaxFallSpeed,
                                                         -up.z * physics->MaxFallSpeed);
                    physics->UpdateJump(ZVector3(), false, false);
                }
            }
        }
    }
    // Also reached when there is no primitive or no collision world, so the lift is undone on
    // every path without a floor.
    if (!hit)
        spatial->Current.Position.y += lift;
    spatial->ResetTransformHistory();
}

void Player::ResetJumpAbilities()
{
    ZPhysicsComponent* physics = GetComponent<ZPhysicsComponent>();
    if (!physics)
        return;
    // The old maximum is kept because the loop below adds one jump for each by which the maximum
    // grows, capped at 1. From 0 it runs once; from 1 or more it does not run, and the jumps left
    // stay as they are.
    const i32 oldMax = physics->MaxJumps;
    physics->MaxJumps = 1;
    physics->WallJumpEnabled = false;
    for (i32 i = 0; i < 1 - oldMax; ++i)
        physics->JumpsRemaining = physics->JumpsRemaining + 1 < 1 ? physics->JumpsRemaining + 1 : 1;
}

void Player::StartEntryWalk()
{
    TeleportEntryComponent* entry = GetComponent<TeleportEntryComponent>();
    ZSpatialComponent* spatial = GetComponent<ZSpatialComponent>();
    const RoomMap* map = GetCollisionRoomMap();
    if (!entry || !spatial || !map)
        return;
    const f32 x = spatial->Current.Position.x;
    // A figure within 16 pixels of the area's left or right side walks inward. With bounds 0 and
    // 512, x = 12 walks right, x = 500 walks left and x = 100 stays where it is. The left side is
    // asked first.
    if (x <= map->AreaBounds[2] + 16.0f)
        entry->Start(1.0f);
    else if (x >= map->AreaBounds[3] - 16.0f)
        entry->Start(-1.0f);
}

void Player::SelectAnimation(f32 dt)
{
    ZAnimComponent* anim = GetComponent<ZAnimComponent>();
    ZSpatialComponent* spatial = GetComponent<ZSpatialComponent>();
    ZPhysicsComponent* physics = GetComponent<ZPhysicsComponent>();
    // On a ladder nothing is chosen here, so the climb's own sequences are not disturbed.
    if (!anim || !spatial || !physics || !GetComponent<ClimbComponent>() || ClimbComponent::IsClimbing(this))
        return;
    const Names& n = N();
    // The ground state ends the air sequences and starts or stops the walk by the real velocity,
    // not by the keys, so a figure pushed by knockback also walks. In the air only the jump is
    // asked for; walk and crouch are not stopped there.
    if (physics->OnGround)
    {
        anim->StopSequence(n.jumpSeq, true);
        anim->StopSequence(n.downThrust, true);
        anim->StopSequence(n.upThrust, true);
        if (std::fabs(spatial->Current.Velocity.x) >= 1e-7f)
            anim->PlaySequence(n.walk, false, -1.0f);
        else
            anim->StopSequence(n.walk, true);
        CrouchComponent* crouch = GetComponent<CrouchComponent>();
        if (crouch && crouch->Crouching)
            anim->PlaySequence(n.crouch, false, -1.0f);
        else
            anim->StopSequence(n.crouch, true);
    }
    else
    {
        anim->PlaySequence(n.jumpSeq, false, -1.0f);
    }
}

void Player::OnTileContact(ZHashedString tileType, const ZCollisionContact& contact)
{
    const Names& n = N();
    if (tileType == n.deadly || tileType == n.vkill || tileType == n.hkill)
    {
        // The world stands as the killer when the display supplies it, otherwise nobody does. Die
        // itself ignores repeated contacts.
        Die(GameHooks().worldEntity ? GameHooks().worldEntity() : ZHandle());
        return;
    }
    // Tiles crumble only under the feet: the normal must point up by more than 0.707, so touching
    // one from the side or from below leaves it whole.
    if (tileType != n.crumbling || !(contact.ResponseNormal.y < -0.707f))
        return;
    ZCollisionComponent* collision = GetComponent<ZCollisionComponent>();
    ZCollisionBox* box = collision ? ComponentCast<ZCollisionBox>(collision->GetCurrentPrimitive()) : nullptr;
    const RoomMap* map = GetCollisionRoomMap();
    if (!box || !map)
        return;
    // The contact's point is the middle of the box at the touch, as SnapToGround uses it too, so
    // half the height leads to the feet. With a point at y = 100 and a half height of 16 the tiles
    // between 115 and 117 are asked, over the full width of the box.
    const ZVector3 centre(contact.Point.x, contact.Point.y + box->HalfExtents.y, 0.0f);
    const ZVector3 half(box->HalfExtents.x, 1.0f, 0.0f);
    const_cast<RoomMap*>(map)->CrumbleTiles(centre, half);
}

// ---- Player: death and the dialogs ------------------------------------------------

void Player::Die(ZHandle killer)
{
    ZHealthComponent* health = GetComponent<ZHealthComponent>();
    ZHealthComponent* resolved = health ? health->ResolveWeakPoint(nullptr) : nullptr;
    // Already dying or dead in whatever hurt state: a further killing
    // contact changes nothing.
    if (resolved && resolved->health <= 0)
        return;
    PlayWorldTune("death.zms", 110);
    // Only the inertia is cleared here. The kill comes last, as its callback may open the
    // game-over dialog at once.
    if (ZPhysicsComponent* physics = GetComponent<ZPhysicsComponent>())
        physics->ClearInertia();
    if (resolved)
        resolved->Kill(killer);
}

void Player::ShowOwnDialog(const char* fileName, bool status)
{
    ZDialogProviderComponent* provider = GetComponent<ZDialogProviderComponent>();
    ZDialogConsumerComponent* consumer = GetComponent<ZDialogConsumerComponent>();
    if (!provider || !consumer)
        return;
    ZEntityHost::Get()->OnDialogEvent(0);
    // Both dialogs share one provider, so each must set up its own look: the status screen a rate
    // so high that the text appears at once and a narrow width, the other the value -1, which also
    // undoes what the status screen left behind.
    if (status)
    {
        provider->typingRate = 100000.0f;
        provider->width = 15;
    }
    else
    {
        provider->typingRate = -1.0f;
        provider->linesPerPage = -1;
        provider->minimumLines = -1;
        provider->width = -1;
    }
    provider->consumer = ZHandle::FromObject(consumer);
    const EZNode* file = ZDataFileCache::GetInstance()->GetOrLoad(ZHashedString(fileName));
    // Cleared even when the file cannot be loaded, so the text of the dialog shown before does not
    // come up again. The new definition goes in only after the clearing, and the dialog is bound
    // last, once it has been started.
    provider->ClearDialog();
    if (file)
        provider->Define(file->FindChild(0, N().dialogProvider), false);
    provider->StartDialog();
    ZDialogProviderComponent::Bind(provider, consumer);
}

void Player::ShowStatus()
{
    ShowOwnDialog("Status.zdd", true);
    // Replaces whatever handler was left, so that closing the status screen does not make the
    // figure begin again.
    if (ZDialogConsumerComponent* consumer = GetComponent<ZDialogConsumerComponent>())
        consumer->closedHandler = &NothingOnClose;
}

void Player::ShowGameOver()
{
    ShowOwnDialog("GameOver.zdd", false);
    // Only a dialog that opened closes into the new start.
    ZDialogConsumerComponent* consumer = GetComponent<ZDialogConsumerComponent>();
    if (consumer && consumer->GetProvider())
        consumer->closedHandler = &BeginAgainOnClose;
}

// Brings the figure back to the state of a fresh start without building it anew. It sets neither
// position nor health points; the dialog's actions have done that by the time its close handler
// calls this. New state that can outlast a death has to be reset here too.
void Player::BeginAgain()
{
    // Motion: what the knockback of the last hit left (a kill sets no decay,
    // so it would push on for ever), the inertia, the jump under way or
    // buffered, the walk-in and the wall stick.
    if (ZPhysicsComponent* physics = GetComponent<ZPhysicsComponent>())
    {
        physics->ResetMotion();
        physics->ClearInertia();
        physics->Rejump = false;
        physics->DropTimer = 0.0f;
        physics->CoyoteTimer = -1.0f;
        physics->JumpCooldown = -1.0f;
        physics->JumpBuffer = -1.0f;
        physics->JumpQueued = false;
        physics->JumpStartTime = -1.0f;
        physics->LeftGround = false;
        physics->TouchingWall = false;
        physics->WasTouchingWall = false;
        physics->WallJumpWindow = -1.0f;
        physics->WallJumpBlendTimer = 0.0f;
        physics->WallStickTimer = 0.0f;
    }
    if (TeleportEntryComponent* entry = GetComponent<TeleportEntryComponent>())
    {
        entry->Timer = -1.0f;
        entry->ForgetHold();
    }

    // Health: no knockback, hurt state, stun or invulnerability; the body,
    // switched off by the killing hit, touchable again.
    if (ZHealthComponent* health = GetComponent<ZHealthComponent>())
    {
        // The hurt state lies with the health that the weak point resolves to, the same one Die
        // killed, so the reset has to go there.
        ZHealthComponent* resolved = health->ResolveWeakPoint(nullptr);
        resolved->knockbackSpeed = 0.0f;
        resolved->knockbackDecay = 0.0f;
        resolved->SetHurtState(ZHealthComponent::kNotHurt);
        resolved->remainingStun = 0.0f;
        resolved->remainingInvulnerability = 0.0f;
    }
    if (ZCollisionComponent* collision = GetComponent<ZCollisionComponent>())
        collision->SetEnabled(true);

    // Posture: off the ladder, up from a crouch, no attack or throw under
    // way; idle, facing right.
    ClimbComponent::StopClimb(this);
    if (CrouchComponent* crouch = GetComponent<CrouchComponent>())
        crouch->Crouching = false;
    if (ZAnimComponent* anim = GetComponent<ZAnimComponent>())
    {
        // Runs after StopClimb, so that idle is the last sequence asked for; stopping all of them
        // also ends an attack or throw cut off by the death.
        anim->StopAllSequences(true);
        anim->PlaySequence(N().idle, false, -1.0f);
    }
    if (ZFacingComponent* facing = GetComponent<ZFacingComponent>())
        facing->facing = ZFacingComponent::kRight;

    // The HUD's bar: whatever hurt or was struck before is not here.
    if (CombatComponent* combat = GetComponent<CombatComponent>())
        combat->SetTarget(ZHandle());
}
