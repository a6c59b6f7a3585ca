// The engine's component conditions through the hooks the gameplay
// components install.
#include "components/ZGameplayComponents.h"
#include "entity/EntityWorld.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZScriptConditions.h"
#include "physics/ZPhysicsComponents.h"

namespace
{
// Starts a test with just the engine's condition evaluator registered, so an answer comes from it
// or from the comparison that a declined line falls through to.
class ScriptConditionHooksTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        GetScriptConditionHandlers().Clear();
        RegisterScriptConditionHandler(&EvaluateEngineScriptCondition);
        InstallGameplayScriptHooks();
    }
    void TearDown() override
    {
        // The handler list outlives the fixture, so an entry left here would also be asked by
        // whichever test runs next.
        GetScriptConditionHandlers().Clear();
        EntityWorld::TearDown();
    }
    bool Holds(const char* line, ZEntity* context)
    {
        return EvaluateConditionText(ZString(line), ZHandle::FromObject(context), ZHandle());
    }
};
} // namespace

TEST_F(ScriptConditionHooksTest, CanMoveCanSpawnFacingPlayer)
{
    ZEntity* bare = Make<ZEntity>(nullptr);
    EXPECT_FALSE(Holds("canmove", bare));
    EXPECT_FALSE(Holds("canspawn", bare));
    EXPECT_FALSE(Holds("facingplayer", bare));

    ZEntity* mover = Make<ZEntity>(nullptr);
    ZPhysicsComponent* physics = AddComponent<ZPhysicsComponent>(mover);
    EXPECT_TRUE(Holds("canmove", mover));
    physics->SuppressPhysics = true;
    EXPECT_FALSE(Holds("canmove", mover));

    ZEntity* spawner = Make<ZEntity>(nullptr);
    ZSpawnComponent* spawn = AddComponent<ZSpawnComponent>(spawner);
    spawn->spawnTimer = 0.0f;
    spawn->maxSpawn = 1;
    EXPECT_TRUE(Holds("canspawn", spawner));
    // A null handle still takes a slot: one entry reaches maxSpawn 1, so canspawn turns false.
    spawn->spawned.Add(ZHandle());
    EXPECT_FALSE(Holds("canspawn", spawner));

    // Facing right with the player straight above: the dot product is 0.
    ZEntity* player = Make<ZEntity>(nullptr);
    AddComponent<ZSpatialComponent>(player)->Current.Position = ZVector3(0.0f, -5.0f, 0.0f);
    // Holds passes just the guard; the condition finds the player through the host.
    host.player = ZHandle::FromObject(player);
    ZEntity* guard = Make<ZEntity>(nullptr);
    AddComponent<ZAIComponent>(guard);
    AddComponent<ZSpatialComponent>(guard);
    ZFacingComponent* facing = AddComponent<ZFacingComponent>(guard);
    facing->facing = ZFacingComponent::kRight;
    EXPECT_TRUE(Holds("facingplayer", guard));
    // The player is at y -5, which is up here, so facing down gives a negative dot product. Zero
    // still passes above, a negative value does not.
    facing->facing = ZFacingComponent::kDown;
    EXPECT_FALSE(Holds("facingplayer", guard));
}
