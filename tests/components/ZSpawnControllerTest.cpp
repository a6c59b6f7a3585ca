// Controllers while paused and not; the spawner's timer, limit, adoption,
// traps, inherited location, missing templates and damaged saves.
#include <string>

#include "common/LogCapture.h"
#include "components/ComponentWorld.h"
#include "entity/ZDeleteComponent.h"
#include "input/ZControlMap.h"

namespace
{
class SpawnControllerTest : public ComponentWorld
{
protected:
    // The template's place (1, 2, 7) differs from the spawner's (40, 50, 3) in each coordinate, so
    // a test can tell which of the two a spawned entity took. Its Delete component lets the
    // deletion pass remove it.
    void SetUp() override
    {
        ComponentWorld::SetUp();
        Define("Spawnling.zdd", R"(<E><Spatial><Position><Vector X="1" Y="2" Z="7"/></Position></Spatial>
                                   <Delete/></E>)");
        // A class no factory makes: no entity.
        Define("Unknown.zdd", R"(<E><Class Name="NoSuchClass"/></E>)");
    }

    // Pastes the keys into the Spawn tag. Without its own Delete component the spawner is the one
    // that the edge table calls never told of deletions.
    ZEntity* Spawner(const std::string& keys, bool withDelete = true)
    {
        return Entity(R"(<E><Spatial><Position><Vector X="40" Y="50" Z="3"/></Position></Spatial>)"
                      "<Spawn " +
                      keys + "/>" + (withDelete ? "<Delete/>" : "") + "</E>");
    }
    static ZSpawnComponent* Spawn(ZEntity* e) { return e->GetComponent<ZSpawnComponent>(); }
    // Ticks the spawn component directly with the fixed phase, so the elapsed time is exactly n
    // times dt and no other component moves meanwhile.
    static void Steps(ZEntity* e, i32 n, f32 dt)
    {
        for (i32 i = 0; i < n; ++i)
            Spawn(e)->Tick(dt, ZTickable::kPhaseFixed);
    }
    // The game's deletion pass over its list of spawned entities.
    void DeletePass() { ZDeleteComponent::ProcessPendingDeletes(host.spawnedEntities); }
};
} // namespace

TEST_F(SpawnControllerTest, ControllersWhilePausedAndNot)
{
    ZControlMap* controls = ZControlMap::GetInstance();
    const ZHashedString group("Gameplay"), jump("Jump"), interact("Interact");
    controls->AddGroup(group, false, false, false, false);
    ZControl* jumpControl = controls->AddControl(group, jump, false);
    controls->AddControl(group, interact, false);
    // Up before and 0.75 now is a rising edge: Jump counts as pressed and down, but not as
    // released.
    jumpControl->previousValue = 0.0f;
    jumpControl->value = 0.75f;
    // Its own inputs held too, and those of Interact, whose value a
    // directional control may have cancelled.
    jumpControl->rawValue = 0.75f;
    controls->GetControl(group, interact)->rawValue = 1.0f;

    ZEntity* e = Make<ZEntity>(nullptr);
    ZControllerComponent* player = AddComponent<ZPlayerControllerComponent>(e);
    ZEntity* other = Make<ZEntity>(nullptr);
    ZControllerComponent* ai = AddComponent<ZAIControllerComponent>(other);
    // A lookup by the base type must find either derived controller.
    EXPECT_EQ(e->GetComponent<ZControllerComponent>(), player);
    EXPECT_EQ(other->GetComponent<ZControllerComponent>(), ai);

    // The control values are the same in both rounds, so the pause alone turns the player's
    // answers to nothing.
    for (bool paused : {false, true})
    {
        SCOPED_TRACE(paused ? "paused" : "running");
        host.paused = paused;
        EXPECT_FLOAT_EQ(player->GetValue(group, jump), paused ? 0.0f : 0.75f);
        EXPECT_EQ(player->WasPressed(group, jump), !paused);
        EXPECT_EQ(player->IsDown(group, jump), !paused);
        EXPECT_FALSE(player->WasReleased(group, jump));
        EXPECT_EQ(player->WasUp(group, interact), !paused);
        EXPECT_EQ(player->IsPressedRepeating(group, jump), !paused);
        EXPECT_EQ(player->AreInputsDown(group, jump), !paused);
        EXPECT_EQ(player->AreInputsDown(group, interact), !paused);
        // The held input shows only in AreInputsDown; IsDown goes by the control's value, so it
        // stays false even while running.
        EXPECT_FALSE(player->IsDown(group, interact));
        // The computer's controller presses nothing, whatever the keys do.
        for (ZHashedString action : {jump, interact})
        {
            EXPECT_EQ(ai->GetValue(group, action), 0.0f);
            EXPECT_FALSE(ai->WasPressed(group, action) || ai->WasReleased(group, action) ||
                         ai->IsDown(group, action) || ai->WasUp(group, action) ||
                         ai->IsPressedRepeating(group, action) || ai->AreInputsDown(group, action));
        }
    }
    // The pause has to end first, since a paused controller reports no release. Then 0.75 before
    // and 0 now make a falling edge.
    host.paused = false;
    jumpControl->previousValue = 0.75f;
    jumpControl->value = 0.0f;
    EXPECT_TRUE(player->WasReleased(group, jump));
    // The release was reported just above and is gone once the map is, though the controller
    // itself has not changed. The jumpControl pointer is not used from here on.
    ZControlMap::DestroyInstance();
    // Without a control map nothing is pressed.
    EXPECT_EQ(player->GetValue(group, jump), 0.0f);
    EXPECT_FALSE(player->WasReleased(group, jump));
    EXPECT_FALSE(player->AreInputsDown(group, jump));
}

TEST_F(SpawnControllerTest, TimerLimitAndDeletion)
{
    ZEntity* spawner =
        Spawner(R"(Template="Spawnling" Autonomous="true" FirstSpawn="2" NextSpawn="5" MaxSpawn="1")");
    ZSpawnComponent* spawn = Spawn(spawner);
    // The extension is added to the name given in the definition.
    EXPECT_EQ(spawn->templateName, ZString("Spawnling.zdd"));
    // Three steps make 1.5 s, short of the 2 s for the first spawn; the fourth reaches it, and the
    // timer is loaded with the 5 s of NextSpawn.
    Steps(spawner, 3, 0.5f);
    EXPECT_EQ(spawn->spawned.Count(), 0u);
    EXPECT_FALSE(spawn->CanSpawn());
    Steps(spawner, 1, 0.5f); // 2 s
    ASSERT_EQ(spawn->spawned.Count(), 1u);
    ASSERT_EQ(host.spawnedEntities.Count(), 1u);
    ZEntity* first = host.spawnedEntities[0];
    EXPECT_FLOAT_EQ(spawn->spawnTimer, 5.0f);
    // Full: the timer stands still.
    Steps(spawner, 20, 0.5f);
    EXPECT_FLOAT_EQ(spawn->spawnTimer, 5.0f);
    EXPECT_EQ(host.spawnedEntities.Count(), 1u);

    // The request only marks the entity; the pass removes it and frees the spawner's place. The
    // pointer first is not used after that.
    first->GetComponent<ZDeleteComponent>()->RequestDelete(false);
    DeletePass();
    EXPECT_EQ(spawn->spawned.Count(), 0u);
    // Nine steps are 4.5 s of the 5, so the place is free but the wait is not over. The timer goes
    // on from the 5 it stood at.
    Steps(spawner, 9, 0.5f);
    EXPECT_EQ(spawn->spawned.Count(), 0u);
    Steps(spawner, 1, 0.5f); // 5 s after the deletion
    EXPECT_EQ(spawn->spawned.Count(), 1u);

    // Saved state: the handles, as many as the save holds keys for.
    EZNode state;
    spawn->SerializeState(state);
    // The count claims two billion handles while the save holds one. Restoring must stop at the
    // keys that exist and not trust the number.
    ZStateValues::SetInt(state, ZHashedString("NumSpawnedHandles"), 2000000000);
    // This spawner has no template and is never stepped, so its one entry can come only from the
    // save.
    ZEntity* restored = Spawner("");
    Spawn(restored)->Define(state, true);
    EXPECT_EQ(Spawn(restored)->spawned.Count(), 1u);
}

// Each row runs its steps of half a second, compares the entities made and the timer, then deletes
// what was made and runs the same steps again. Without a limit the spawner counts as full and its
// timer stays at 0. One that is not autonomous still counts down, 1 - 10 * 0.5 = -4, but makes
// nothing. In the last row the first step spawns and loads the timer with 1, where it stays
// because the limit is reached.
TEST_F(SpawnControllerTest, SpawnerEdges)
{
    const struct
    {
        const char* what;
        const char* keys;
        bool withDelete;
        i32 steps;
        u32 made;
        f32 timer;
    } cases[] = {
        {"no limit given", R"(Template="Spawnling" Autonomous="true")", true, 10, 0, 0.0f},
        {"not autonomous", R"(Template="Spawnling" MaxSpawn="3" FirstSpawn="1")", true, 10, 0, -4.0f},
        {"no template", R"(Autonomous="true" MaxSpawn="3")", true, 4, 0, -2.0f},
        {"template makes nothing", R"(Template="Unknown" Autonomous="true" MaxSpawn="3")", true, 4, 0, -2.0f},
        // A misspelt template makes no bare entities: the spawner stays
        // empty and keeps trying with its timer where it fell.
        {"template missing", R"(Template="Spawnlnig" Autonomous="true" MaxSpawn="3")", true, 4, 0, -2.0f},
        {"never told of deletions", R"(Template="Spawnling" Autonomous="true" MaxSpawn="1" NextSpawn="1")", false,
         10, 1, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The list belongs to the host and is shared by the rows; emptied, it counts this row's
        // entities only.
        host.spawnedEntities.Clear();
        ZEntity* spawner = Spawner(c.keys, c.withDelete);
        Steps(spawner, c.steps, 0.5f);
        EXPECT_EQ(host.spawnedEntities.Count(), c.made);
        EXPECT_FLOAT_EQ(Spawn(spawner)->spawnTimer, c.timer);
        for (ZEntity* made : host.spawnedEntities)
            made->GetComponent<ZDeleteComponent>()->RequestDelete(false);
        DeletePass();
        Steps(spawner, c.steps, 0.5f);
        EXPECT_EQ(Spawn(spawner)->spawned.Count(), c.made);
    }
    EXPECT_FALSE(Spawn(Spawner(""))->CanSpawn());
}

TEST_F(SpawnControllerTest, AMissingTemplateIsLoggedOnce)
{
    // Has to exist before the first step, or the one message would be missed.
    LogCapture log;
    ZEntity* first = Spawner(R"(Template="NoSuchSpawnling" Autonomous="true" MaxSpawn="2")");
    ZEntity* second = Spawner(R"(Template="NoSuchSpawnling" Autonomous="true" MaxSpawn="2")");
    // Two spawners with five tries each still give a single line, so the message is held back by
    // template name and not by spawner.
    Steps(first, 5, 0.5f);
    Steps(second, 5, 0.5f);
    EXPECT_EQ(host.spawnedEntities.Count(), 0u);
    EXPECT_EQ(log.Count("\"NoSuchSpawnling.zdd\""), 1) << log.Text();

    // Once the definition is there, the next step spawns.
    Define("NoSuchSpawnling.zdd", "<E><Delete/></E>");
    // One step is enough because the timer is already below zero; the failed tries have not
    // blocked the template.
    Steps(first, 1, 0.5f);
    EXPECT_EQ(Spawn(first)->spawned.Count(), 1u);
}

TEST_F(SpawnControllerTest, TrapsAndInheritedLocation)
{
    ZEntity* spawner = Entity(R"(<E><Spatial><Position><Vector X="40" Y="50" Z="3"/></Position></Spatial>
                                 <Spawn MaxSpawn="5" NextSpawn="4" InheritLocation="true">
                                 <Trap Name="Spike"/><Trap Name="Rock"/></Spawn><Delete/></E>)");
    ZSpawnComponent* spawn = Spawn(spawner);
    ASSERT_EQ(spawn->trapNames.Count(), 2u);
    ZEntity* spike = Make<ZEntity>("Spawnling.zdd");
    ZEntity* leaf = Make<ZEntity>("Spawnling.zdd");
    // "Leaf" is not among the trap names, so nothing is adopted, while "spike" matches "Spike"
    // whatever the case. Adoption also loads the timer with NextSpawn.
    spawn->AdoptTrap(ZHashedString("Leaf"), leaf);
    EXPECT_EQ(spawn->spawned.Count(), 0u);
    spawn->AdoptTrap(ZHashedString("spike"), spike);
    ASSERT_EQ(spawn->spawned.Count(), 1u);
    EXPECT_FLOAT_EQ(spawn->spawnTimer, 4.0f);

    // The trap takes x and y from the spawner but keeps its own z of 7, and starts with a downward
    // velocity of 200.
    const ZSpatialComponent* placed = spike->GetComponent<ZSpatialComponent>();
    EXPECT_EQ(placed->Current.Position.x, 40.0f);
    EXPECT_EQ(placed->Current.Position.y, 50.0f);
    EXPECT_EQ(placed->Current.Position.z, 7.0f);
    EXPECT_EQ(placed->Current.Velocity.y, -200.0f);
    EXPECT_EQ(placed->Current.Velocity.x, 0.0f);
    // The previous state moves along with the current one, so no jump from x = 1 to x = 40 is left
    // between the two.
    EXPECT_EQ(placed->Previous.Position.x, 40.0f);
    // The entity that was turned away keeps the place from its template.
    EXPECT_EQ(leaf->GetComponent<ZSpatialComponent>()->Current.Position.x, 1.0f);

    // Deleted traps free their place.
    spike->GetComponent<ZDeleteComponent>()->RequestDelete(false);
    // The trap was made by hand, so the pass is given a list holding just this one.
    ZArray<ZEntity*> list;
    list.Add(spike);
    ZDeleteComponent::ProcessPendingDeletes(list);
    EXPECT_EQ(spawn->spawned.Count(), 0u);
    // A null entity must not take up a place.
    spawn->AdoptSpawned(nullptr);
    EXPECT_EQ(spawn->spawned.Count(), 0u);
}
