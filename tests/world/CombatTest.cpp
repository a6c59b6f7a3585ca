// The weapon's hit detector on a tool-made room: strikes once per contact,
// recoil from walls, the pogo and up-thrust, the last target, the still and
// the moving wielder, and a blade without a shape.
#include <cmath>
#include <string>

#include "TileWorld.h"
#include "components/ZAnimComponent.h"
#include "components/ZHandlerComponent.h"
#include "components/ZHealthComponent.h"
#include "entity/ZComponentFactory.h"
#include "game/world/CombatComponent.h"
#include "game/world/WorldServices.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZPhysicsComponent.h"

namespace
{
const char* kWielder = R"(<E><Spatial/><Basing Role="parent"/><Facing Facing="Right"/><Health Max="10" Default="10"/>
    <Allegiance Name="Player"/><Combat/>
    <Physics><Constants FootSpeed="64" JumpTime="0.4"><Jump Height="52"/></Constants></Physics>
    <Anim><Sequence Name="Idle" Duration="1" Loop="True" StartPlaying="True"/>
        <Sequence Name="DownThrust" Duration="1" Loop="True"/><Sequence Name="UpThrust" Duration="1" Loop="True"/>
    </Anim></E>)";

// A blade 12 wide and 4 high that meets nothing itself (filter 0).
std::string WeaponDef(bool facing = true)
{
    return std::string(R"(<E><Spatial/><Combat Role="Weapon" Damage="2" Knockback="50" Falloff="3"/>
        <Collision><Primitive Name="Blade" Type="Box" Default="true" Filter="0">
            <Extents><Vector X="6" Y="2"/></Extents></Primitive></Collision>
        <Basing Role="child" HardAttach="true"/><Attachment/><Handler/>)") +
           (facing ? "<Facing Facing=\"Right\"/>" : "") + "</E>";
}

// An enemy of 8 x 8 on the weapons' filter bit 25.
std::string EnemyDef(const char* health = R"(<Health Max="10" Default="10"/>)", const char* allegiance = "Enemy")
{
    return std::string("<E><Spatial/>") + health + "<Allegiance Name=\"" + allegiance +
           R"("/><Collision><Primitive Name="Body" Type="Box" Default="true" Filter="2000000">
            <Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision></E>)";
}

class CombatTest : public TileWorld
{
protected:
    void SetUp() override
    {
        TileWorld::SetUp();
        ZComponentFactoryList().Add(&CreateGameComponent);
    }

    // The wielder at (40, 44) and its weapon riding it, 0 to the right.
    void Arm(const std::string& weapon = WeaponDef())
    {
        wielder = Place(kWielder, ZVector3(40, 44, 0));
        blade = Place(weapon, ZVector3(40, 44, 0));
        blade->GetComponent<ZBasingComponent>()->BaseOn(ZHandle::FromObject(wielder));
        blade->GetComponent<ZHandlerComponent>()->target = ZHandle::FromObject(wielder);
        combat = blade->GetComponent<CombatComponent>();
    }
    void MoveBlade(f32 x, f32 y = 44.0f)
    {
        Spatial(blade)->Current.Position = ZVector3(x, y, 0);
        Spatial(blade)->ResetTransformHistory();
    }
    static i32 HealthOf(ZEntity* e) { return e->GetComponent<ZHealthComponent>()->health; }
    ZHealthComponent* WielderHealth() { return wielder->GetComponent<ZHealthComponent>(); }
    u32 LastTarget() { return wielder->GetComponent<CombatComponent>()->GetTarget().GetId(); }

    ZEntity* wielder = nullptr;
    ZEntity* blade = nullptr;
    CombatComponent* combat = nullptr;
};

TEST_F(CombatTest, DefinitionAndRoles)
{
    LoadRoom({""});
    Arm();
    EXPECT_TRUE(combat->weapon);
    EXPECT_EQ(combat->damage, 2);
    EXPECT_EQ(combat->knockback, 50.0f);
    EXPECT_EQ(combat->falloff, 3.0f);
    CombatComponent* other = wielder->GetComponent<CombatComponent>();
    EXPECT_FALSE(other->weapon);
    EXPECT_EQ(other->falloff, 1.0f);
    other->Define(Node(R"(<Combat Role="sword"/>)"), false);
    EXPECT_FALSE(other->weapon);
    // The wielder's attack states follow its animation; the cooldown is
    // not an attack.
    EXPECT_FALSE(CombatComponent::IsAttacking(wielder));
    wielder->GetComponent<ZAnimComponent>()->PlaySequence(ZHashedString("DownThrust"), false, -1.0f);
    EXPECT_TRUE(CombatComponent::IsAttacking(other));
    EXPECT_TRUE(CombatComponent::IsDownThrusting(wielder));
    EXPECT_FALSE(CombatComponent::IsUpThrusting(wielder));
    EXPECT_FALSE(CombatComponent::IsAttacking(blade)); // no animation
}

TEST_F(CombatTest, AnEnemyIsStruckOncePerContact)
{
    LoadRoom({""});
    Arm();
    ZEntity* enemy = Place(EnemyDef(), ZVector3(48, 44, 0));
    for (int i = 0; i < 5; ++i)
        combat->Update(ZVector3());
    EXPECT_EQ(HealthOf(enemy), 8);
    EXPECT_EQ(enemy->GetComponent<ZHealthComponent>()->knockbackSpeed, 50.0f); // along the blade's facing
    EXPECT_EQ(LastTarget(), ZHandle::FromObject(enemy).GetId());
    // One step away from it, then back: a new contact.
    MoveBlade(100);
    combat->Update(ZVector3());
    EXPECT_EQ(combat->hitSet.Count(), 0u);
    MoveBlade(40);
    combat->Update(ZVector3());
    EXPECT_EQ(HealthOf(enemy), 6);
    // Without a facing component the push is along x away from the blade.
    for (f32 enemyX : {48.0f, 32.0f})
    {
        ZEntity::Destroy(blade);
        ZEntity::Destroy(wielder);
        Arm(WeaponDef(false));
        ZEntity* e = Place(EnemyDef(), ZVector3(enemyX, 44, 0));
        combat->Update(ZVector3());
        EXPECT_EQ(e->GetComponent<ZHealthComponent>()->knockbackSpeed, enemyX > 40.0f ? 50.0f : -50.0f);
        ZEntity::Destroy(e);
    }
}

TEST_F(CombatTest, RecoilFromTheTilesTheBladeMeets)
{
    struct Case
    {
        char tile;
        bool recoil;
    } cases[] = {{'#', true}, {'h', true}, {'i', true}, {'H', false}, {'~', false}, {'=', false}, {'c', false}};
    for (const Case& c : cases)
    {
        // A column of the tile at x 48..56; the blade spans 38..50.
        std::vector<std::string> rows(26, std::string(6, '.') + c.tile);
        LoadRoom(rows);
        Arm();
        MoveBlade(44);
        combat->Update(ZVector3());
        const f32 speed = WielderHealth()->knockbackSpeed;
        if (c.recoil)
        {
            // 32 plus 64 times the share of the blade's width inside: 10 of 12.
            EXPECT_NEAR(speed, -(32.0f + 64.0f * 2.0f / 12.0f), 0.01f) << c.tile;
            EXPECT_EQ(WielderHealth()->knockbackDecay, 10.0f);
        }
        else
        {
            EXPECT_EQ(speed, 0.0f) << c.tile;
        }
        // Still touching: no second recoil.
        WielderHealth()->knockbackSpeed = 0.0f;
        combat->Update(ZVector3());
        EXPECT_EQ(WielderHealth()->knockbackSpeed, 0.0f) << c.tile;
        ZEntity::Destroy(blade);
        ZEntity::Destroy(wielder);
    }
}

TEST_F(CombatTest, DamageAndWallInOneStepGiveNoRecoil)
{
    LoadRoom(std::vector<std::string>(26, "......#"));
    Arm();
    MoveBlade(44);
    ZEntity* enemy = Place(EnemyDef(), ZVector3(42, 44, 0));
    combat->Update(ZVector3());
    EXPECT_EQ(HealthOf(enemy), 8);
    EXPECT_EQ(WielderHealth()->knockbackSpeed, 0.0f);
}

TEST_F(CombatTest, PogoAndUpThrust)
{
    struct Case
    {
        const char* sequence;
        bool enemy;
        const char* allegiance;
        f32 expected; // the wielder's vertical velocity after the step (launch = the jump's)
    } cases[] = {
        {"DownThrust", true, "Enemy", -1.0f},
        {"DownThrust", true, "Player", -1.0f}, // undamageable still bounces
        {"DownThrust", false, "", 7.0f},       // only tiles
        {"UpThrust", true, "Enemy", 0.0f},
    };
    for (const Case& c : cases)
    {
        LoadRoom(std::vector<std::string>(26, "......#"));
        Arm();
        MoveBlade(44);
        wielder->GetComponent<ZAnimComponent>()->PlaySequence(ZHashedString(c.sequence), false, -1.0f);
        Spatial(wielder)->Current.Velocity.y = 7.0f;
        ZEntity* enemy = c.enemy ? Place(EnemyDef(R"(<Health Max="10" Default="10"/>)", c.allegiance), ZVector3(42, 44, 0)) : nullptr;
        combat->Update(ZVector3());
        const f32 launch = wielder->GetComponent<ZPhysicsComponent>()->BaseLaunchSpeed;
        ASSERT_GT(launch, 0.0f);
        EXPECT_EQ(Spatial(wielder)->Current.Velocity.y, c.expected == -1.0f ? -launch : c.expected) << c.sequence;
        EXPECT_EQ(WielderHealth()->knockbackSpeed, 0.0f) << "no recoil while thrusting";
        if (enemy)
            ZEntity::Destroy(enemy);
        ZEntity::Destroy(blade);
        ZEntity::Destroy(wielder);
    }
}

TEST_F(CombatTest, LastTargetOnlyWhileStillDamageable)
{
    LoadRoom({""});
    Arm();
    ZEntity* shielded = Place(EnemyDef(R"(<Health Max="10" Default="10" InvTime="1"/>)"), ZVector3(48, 44, 0));
    combat->Update(ZVector3());
    EXPECT_EQ(HealthOf(shielded), 8);
    EXPECT_EQ(LastTarget(), 0u);
    // Gone, and a new one in its place before the next step: a new contact.
    ZEntity::Destroy(shielded);
    ZEntity* plain = Place(EnemyDef(), ZVector3(48, 44, 0));
    combat->Update(ZVector3());
    EXPECT_EQ(HealthOf(plain), 8);
    EXPECT_EQ(LastTarget(), ZHandle::FromObject(plain).GetId());
}

TEST_F(CombatTest, AMovingWielderSweepsAStillOneDoesNot)
{
    LoadRoom({""});
    Arm();
    // Out of reach where the blade stands, in reach 20 pixels on.
    ZEntity* enemy = Place(EnemyDef(), ZVector3(58, 44, 0));
    combat->PostTick(1.0f / 60.0f, ZTickable::kPhaseFixed);
    EXPECT_EQ(HealthOf(enemy), 10);
    Spatial(wielder)->Current.Velocity = ZVector3(1200, 0, 0); // 20 pixels in the step
    combat->PostTick(1.0f / 60.0f, ZTickable::kPhaseLate);
    EXPECT_EQ(HealthOf(enemy), 10) << "only the fixed step strikes";
    combat->PostTick(1.0f / 60.0f, ZTickable::kPhaseFixed);
    EXPECT_EQ(HealthOf(enemy), 8);
    // Past it in one step: the sweep between meets it.
    ZEntity* passed = Place(EnemyDef(), ZVector3(70, 44, 0));
    Spatial(wielder)->Current.Velocity = ZVector3(6000, 0, 0);
    combat->PostTick(1.0f / 60.0f, ZTickable::kPhaseFixed);
    EXPECT_EQ(HealthOf(passed), 8);
}

TEST_F(CombatTest, SoftTilesBreakUnderTheBladeAndABladeWithoutAShapeDoesNothing)
{
    LoadRoom({"", "", "", "", "", "ssss", "ssss"});
    Arm();
    MoveBlade(12);
    ZEntity* enemy = Place(EnemyDef(), ZVector3(16, 44, 0));
    ZCollisionComponent* collision = Collision(blade);
    collision->CurrentPrimitive = ZHashedString("Missing");
    combat->Update(ZVector3());
    EXPECT_EQ(map.BrokenTiles.Count(), 0u);
    EXPECT_EQ(HealthOf(enemy), 10);

    collision->CurrentPrimitive = ZHashedString("Blade");
    combat->Update(ZVector3());
    EXPECT_EQ(HealthOf(enemy), 8);
    EXPECT_GT(map.BrokenTiles.Count(), 0u);
    // The shape goes: the enemy's key leaves the hit set, so it is struck
    // again when the shape comes back.
    collision->CurrentPrimitive = ZHashedString("Missing");
    combat->Update(ZVector3());
    EXPECT_EQ(combat->hitSet.Count(), 0u);
    collision->CurrentPrimitive = ZHashedString("Blade");
    combat->Update(ZVector3());
    EXPECT_EQ(HealthOf(enemy), 6);
}
} // namespace
