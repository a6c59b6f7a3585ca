// The depth backdrop entity: made by the engine's entity factory, its quad
// in the default backdrop group and its renderable component, deleted with
// the entity.
#include "components/ZGameplayComponents.h"
#include "entity/EntityWorld.h"
#include "entity/ZDepthBackdrop.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"

namespace
{
// Counts the quads it makes and how many of them are still alive.
class CountingQuad : public ZDrawable
{
public:
    // Keeps a reference to the counter, not a copy, so the counter has to outlive the quad.
    explicit CountingQuad(int& alive) : alive(alive) { ++alive; }
    ~CountingQuad() override { --alive; }
    int& alive;
};

// Stands in for the engine's host, so the test decides which quad a backdrop gets and which group
// it looks for. The group name must be set before the backdrop is made.
class BackdropHost : public TestHost
{
public:
    ZDrawable* CreateDepthBackdropDrawable() override { return new CountingQuad(alive); }
    ZHashedString GetDefaultBackdropGroupName() override { return groupName; }
    int alive = 0;
    ZHashedString groupName;
};

class DepthBackdropTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZEntityHost::Set(&backdropHost);
    }
    void TearDown() override
    {
        EntityWorld::TearDown();
        // Groups belong to the renderer, which outlives a single test, so they are removed here.
        // The renderer may not exist, hence the check.
        if (ZRenderer* renderer = ZRenderer::GetExisting())
            renderer->DeletePassesAndGroups();
    }
    BackdropHost backdropHost;
};
} // namespace

TEST_F(DepthBackdropTest, MadeByTheEngineFactoryWithItsQuadInTheBackdropGroup)
{
    backdropHost.groupName = ZHashedString("DepthBackdropTestGroup");
    ZRenderGroup* group = ZRenderer::GetInstance()->GetOrCreateGroup(backdropHost.groupName);
    ASSERT_NE(group, nullptr);
    // Remembered because the group may already hold drawables. The new quad is appended, so the
    // old count is also its index: with 0 before, it is drawables[0].
    const u32 before = group->drawables.Count();

    ZEntity* made = RunEntityFactories(TypeId<ZDepthBackdrop>());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsA(TypeId<ZDepthBackdrop>()));
    ZRenderableComponent* renderable = made->GetComponent<ZRenderableComponent>();
    ASSERT_NE(renderable, nullptr);
    ASSERT_EQ(renderable->GetDrawables().Count(), 1u);
    const auto* entry = renderable->GetDrawables().Find(ZHashedString());
    ASSERT_TRUE(entry && entry->value);
    EXPECT_EQ(backdropHost.alive, 1);
    ASSERT_EQ(group->drawables.Count(), before + 1);
    // The group and the component hold the same quad, not two copies.
    EXPECT_EQ(group->drawables[before], entry->value);

    // The entity takes its quad out of the group and deletes it.
    delete made;
    EXPECT_EQ(backdropHost.alive, 0);
    EXPECT_EQ(group->drawables.Count(), before);
}

TEST_F(DepthBackdropTest, WithoutTheGroupTheQuadIsStillRegistered)
{
    backdropHost.groupName = ZHashedString("NoSuchBackdropGroup");
    ZDepthBackdrop* backdrop = Make<ZDepthBackdrop>(nullptr);
    ASSERT_NE(backdrop, nullptr);
    // Checked after the backdrop is made: looking for a missing group does not create it.
    EXPECT_EQ(ZRenderer::GetInstance()->FindGroup(backdropHost.groupName), nullptr);
    EXPECT_EQ(backdrop->GetComponent<ZRenderableComponent>()->GetDrawables().Count(), 1u);
    ZEntity::Destroy(backdrop);
    // With no group to leave, the quad is still deleted with its entity.
    EXPECT_EQ(backdropHost.alive, 0);
}

TEST_F(DepthBackdropTest, DefaultHostMakesTheFarPlaneQuad)
{
    // Setting null does not leave the engine without a host; Get then returns the default one.
    ZEntityHost::Set(nullptr);
    ZDrawable* quad = ZEntityHost::Get()->CreateDepthBackdropDrawable();
    EXPECT_NE(dynamic_cast<ZQuadDrawable*>(quad), nullptr);
    // No component has taken this quad, so the test has to delete it.
    delete quad;
    EXPECT_EQ(ZEntityHost::Get()->GetDefaultBackdropGroupName(), ZHashedString("__ZOLT_Default_Backdrop_Group"));
}

TEST_F(DepthBackdropTest, RenderableComponentHidesAndDeletesEachDrawableOnce)
{
    ZEntity* entity = Make<ZEntity>(nullptr);
    ZRenderableComponent* renderable = GetOrAddComponent<ZRenderableComponent>(entity);
    ZDrawable* quad = new CountingQuad(backdropHost.alive);
    renderable->AddDrawable(ZHashedString("a"), quad);
    // The same quad under a second name. Deleting once per entry would free it twice, so the
    // component must delete each distinct drawable once, which takes the count from 1 to 0.
    renderable->AddDrawable(ZHashedString("b"), quad);
    renderable->SetVisible(false);
    EXPECT_FALSE(quad->enabled);
    renderable->SetVisible(true);
    EXPECT_TRUE(quad->enabled);
    ZEntity::Destroy(entity);
    EXPECT_EQ(backdropHost.alive, 0);
}
