// The demo campaign's gameplay definitions as the package holds them: the
// walker's timers recolour it and give its colours back, the blob is
// collectable by the walker, the walker has its name, and the spawnling
// blinks out after its lifetime.
#include "components/GameplayWorld.h"
#include "entity/ZDeleteComponent.h"
#include "render/ZBitmap.h"

namespace
{
class DemoGameplayContentTest : public GameplayWorld
{
protected:
    void SetUp() override
    {
        GameplayWorld::SetUp();
        ZStreamMgr::GetInstance()->AddPackageSource(PALOVEX_RUN_DIR "/Ostrel.zpk");
        EZNode table;
        ZBitmap colours;
        ASSERT_TRUE(table.LoadFile("Ostrel_Subpalettes.zdd"));
        ASSERT_TRUE(colours.LoadFromFile("Ostrel_Subpalettes.bmp"));
        ZSpriteSheets::Load(table, colours);
    }

    static ZHashedString Palette(ZEntity* e) { return e->GetComponent<ZSpriteComponent>()->subpaletteName; }
};
} // namespace

TEST_F(DemoGameplayContentTest, WalkerTimersRecolourIt)
{
    ZEntity* walker = Make<ZEntity>("Ostrel_DemoWalker.zdd");
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->GetComponent<ZNameComponent>()->Name, ZHashedString("DemoWalker"));
    EXPECT_EQ(Palette(walker), ZHashedString("Hero"));
    const f32 step = 1.0f / 60.0f;
    Step(step, 239);
    EXPECT_EQ(Palette(walker), ZHashedString("Hero"));
    Step(step, 2);
    EXPECT_EQ(Palette(walker), ZHashedString("Blue"));
    Step(step, 95);
    EXPECT_EQ(Palette(walker), ZHashedString("Hero"));
    // And again, four seconds after the first.
    Step(step, 146);
    EXPECT_EQ(Palette(walker), ZHashedString("Blue"));

    // The blob turns red when the walker collects it.
    ZEntity* blob = Make<ZEntity>("Ostrel_DemoBlob.zdd");
    ASSERT_NE(blob, nullptr);
    RunActionNow(ZString("trycollect"), ZHandle::FromObject(blob), ZHandle::FromObject(walker));
    EXPECT_EQ(Palette(blob), ZHashedString("Red"));
}

TEST_F(DemoGameplayContentTest, SpawnlingBlinksOut)
{
    ZEntity* spawnling = Make<ZEntity>("Ostrel_DemoSpawnling.zdd");
    ASSERT_NE(spawnling, nullptr);
    ZLifetimeComponent* life = spawnling->GetComponent<ZLifetimeComponent>();
    ASSERT_NE(life, nullptr);
    EXPECT_FLOAT_EQ(life->LifetimeRemaining, 2.5f);
    ZDeleteComponent* del = spawnling->GetComponent<ZDeleteComponent>();
    ASSERT_NE(del, nullptr);
    // Blinking: hidden at some frames of the last seconds.
    bool hidden = false;
    for (int i = 0; i < 140; ++i)
    {
        gameplayHost.gameTime += 1.0f / 60.0f;
        Step(1.0f / 60.0f);
        hidden = hidden || !spawnling->GetComponent<ZRenderableComponent>()->IsVisible();
    }
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(del->IsDead());
    Step(1.0f / 60.0f, 20);
    EXPECT_TRUE(del->IsDead());
}
