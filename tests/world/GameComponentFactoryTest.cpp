// The game's component table and condition hook.
#include <map>

#include "entity/EntityWorld.h"
#include "entity/ZComponentFactory.h"
#include "game/world/EquipmentComponent.h"
#include "game/world/AttachmentInformantComponent.h"
#include "game/world/CombatComponent.h"
#include "game/world/OverworldComponent.h"
#include "game/world/GameComponents.h"
#include "game/world/GameEntities.h"
#include "game/world/GroupComponent.h"
#include "game/world/HUDComponent.h"
#include "game/world/IdleComponent.h"
#include "game/world/InhabitantComponents.h"
#include "game/world/LootComponent.h"
#include "game/world/NPCComponent.h"
#include "game/world/WorldServices.h"

namespace
{
// Checks the game's two hooks into the engine: the function that turns a name id into a component
// on an entity, and the one that answers script conditions. The set-up adds the game's entity and
// component factories to the engine's lists, so entities built from definitions can use them. The
// first test calls the component factory directly, the second goes through a definition's tags,
// and the third calls the condition hook with no entity at all.
class GameComponentFactoryTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZEntityFactoryList().Add(&CreateGameEntity);
        ZComponentFactoryList().Add(&CreateGameComponent);
    }
};

// T appears in no parameter, so each row must spell out its class; the pair then ties a definition
// name to the type id expected of the component made from it.
template <class T>
std::pair<const char*, u32> Named(const char* name)
{
    return {name, TypeId<T>()};
}

// Five classes have more than one name: four have two and BoundingComponent has three, which makes
// six extra names, and 36 - 6 = 30 classes.
TEST_F(GameComponentFactoryTest, TheTableKnowsThirtySixNamesOfThirtyClasses)
{
    Define("E.zdd", "<E/>");
    ZEntity* entity = Make<ZEntity>("E.zdd");
    const std::pair<const char*, u32> names[] = {
        Named<DebugStartComponent>("Start"),       Named<DebugStartComponent>("DebugStart"),
        Named<TeleportComponent>("Teleport"),      Named<DoorComponent>("Door"),
        Named<ClimbComponent>("Climb"),            Named<HiddenComponent>("Hidden"),
        Named<BulletComponent>("Bullet"),          Named<GroupComponent>("Group"),
        Named<NPCComponent>("NPC"),                Named<PopComponent>("Pop"),
        Named<CrouchComponent>("Crouch"),          Named<CombatComponent>("Combat"),
        Named<IdleComponent>("Idle"),              Named<ThumbnailComponent>("Thumbnail"),
        Named<ThumbnailComponent>("Thumb"),        Named<BGMusicComponent>("Music"),
        Named<BGMusicComponent>("BGMusic"),        Named<Cam2DComponent>("Cam2D"),
        Named<TransitionComponent>("Transition"),  Named<TeleportEntryComponent>("TeleportEntry"),
        Named<OverworldComponent>("Overworld"),    Named<AttachmentInformantComponent>("Throw"),
        Named<AttachmentInformantComponent>("AttachmentInformant"),
        Named<BoundingComponent>("Bound"),         Named<BoundingComponent>("Bounds"),
        Named<BoundingComponent>("Bounding"),      Named<EquipmentComponent>("Equipment"),
        Named<HUDComponent>("HUD"),                Named<TitleComponent>("Title"),
        Named<LootComponent>("Loot"),              Named<DynEntRecComponent>("DynEntRec"),
        Named<AutoCollectComponent>("AutoCollect"), Named<SineWaveComponent>("SineWave"),
        Named<PrizeComponent>("Prize"), Named<LetteringComponent>("Lettering"),
        Named<AimComponent>("Aim"),
    };
    // Keyed by type id rather than by name, so a later alias finds the component that the earlier
    // name gave.
    std::map<u32, ZComponent*> made;
    for (const auto& n : names)
    {
        ZComponent* component = CreateGameComponent(entity, Id(n.first));
        // Stops the test on null, since the next checks call through the pointer.
        ASSERT_NE(component, nullptr) << n.first;
        EXPECT_TRUE(component->IsA(n.second)) << n.first;
        EXPECT_TRUE(component->IsA(TypeId<ZSerialComponent>())) << n.first;
        // Aliases reach the one component of their class.
        if (made.count(n.second))
        {
            EXPECT_EQ(made[n.second], component) << n.first;
        }
        made[n.second] = component;
    }
    // Aliases share a key, so the map's size counts classes, not names.
    EXPECT_EQ(made.size(), 30u);
    EXPECT_EQ(GetGameComponentNameCount(), 36u);
    // Engine names and unknown names are not the game's.
    EXPECT_EQ(CreateGameComponent(entity, Id("Sprite")), nullptr);
    EXPECT_EQ(CreateGameComponent(entity, Id("Nonsense")), nullptr);
    EXPECT_EQ(GetGameComponentNameCount(), 36u); // filled once
}

TEST_F(GameComponentFactoryTest, ThumbAndThumbnailGiveOneComponentSavedAsThumbnail)
{
    // Four tags but two classes: the second tag of each pair has to land on the component the
    // first one made.
    Define("T.zdd", "<E><Thumb/><Thumbnail/><Bound/><Bounding/></E>");
    ZEntity* entity = Make<ZEntity>("T.zdd");
    ASSERT_NE(entity, nullptr);
    ThumbnailComponent* thumbnail = entity->GetComponent<ThumbnailComponent>();
    ASSERT_NE(thumbnail, nullptr);
    ZHashedString dataName;
    thumbnail->GetDataName(dataName);
    EXPECT_EQ(dataName, ZHashedString("Thumbnail"));
    // The same string is reused, still holding "Thumbnail", so the check below passes only if this
    // call overwrites it.
    entity->GetComponent<BoundingComponent>()->GetDataName(dataName);
    EXPECT_EQ(dataName, ZHashedString("Bounding"));
    u32 thumbnails = 0;
    // Walks the entity's own table and counts entries that hold this very component under its
    // class's type id. The cast is there because the keys are compared as signed numbers.
    for (auto it = entity->ComponentsBegin(); it.IsValid(); it.Next())
        if (it.Value() == thumbnail && it.Key() == static_cast<i32>(TypeId<ThumbnailComponent>()))
            ++thumbnails;
    EXPECT_EQ(thumbnails, 1u);
}

TEST_F(GameComponentFactoryTest, TheConditionWhateverIsFalseAndKnown)
{
    ZArray<ZString> words;
    words.Add(ZString("whatever"));
    // Both starting values are needed: from false alone, a hook that never wrote the result would
    // pass the known cases, and one that always cleared it would pass the unknown case.
    for (bool start : {true, false})
    {
        bool result = start;
        // The return value tells whether the condition is known, while its truth comes back
        // through the first argument.
        EXPECT_TRUE(TestGameScriptCondition(result, ZHashedString("whatever"), words, ZHandle(), ZHandle()));
        EXPECT_FALSE(result);
        result = start;
        // The upper-case spelling must match too, so the condition's name is compared without
        // regard to case.
        EXPECT_TRUE(TestGameScriptCondition(result, ZHashedString("WHATEVER"), words, ZHandle(), ZHandle()));
        EXPECT_FALSE(result);
        // The call before left false here, so the start value is put back to show whether an
        // unknown name changes it.
        result = start;
        EXPECT_FALSE(TestGameScriptCondition(result, ZHashedString("whenever"), words, ZHandle(), ZHandle()));
        EXPECT_EQ(result, start); // left alone
    }
}
} // namespace
