// The Hollow Cave played through: from the cave's arrival point, with the
// bombs the village gives, through its rooms by the press list
// tests/app/presses/cave.presses to the Ember, its dialog and the credits,
// then back to the title through the pause menu. The room pictures are
// checked at the milestones and the log watch is on all the way. A second
// run walks out of the cave's left side to the overworld; another fights
// the first blob up close and takes its coin, and watches the loot that
// beaten enemies leave.
#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "GameRun.h"
#include "components/ZFacingComponent.h"
#include "components/ZFrobComponent.h"
#include "components/ZHealthComponent.h"
#include "components/ZLifetimeComponent.h"
#include "components/ZRenderableComponent.h"
#include "entity/ZDatum.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZScriptLogic.h"
#include "game/app/menus/OstrelTitleMenu.h"
#include "game/world/LootComponent.h"
#include "physics/TileTypes.h"
#include "physics/ZSpatialComponent.h"
#include "ui/ZMenuMgr.h"

namespace
{
// Whether the pop block has popped: remembered in its datum and shown.
bool Popped(ZEntity* block)
{
    ZDataComponent* data = block ? block->GetComponent<ZDataComponent>() : nullptr;
    ZRenderableComponent* renderable = block ? block->GetComponent<ZRenderableComponent>() : nullptr;
    ZDatum value;
    const bool remembered = data && data->GetDatum(ZHashedString("POPCOMPVIS"), value) && value.boolValue;
    EXPECT_EQ(remembered, renderable && renderable->IsVisible()) << "the pop block shows once it has popped";
    return remembered;
}

// The player's dialog pages, each once, as they show.
struct PagesSeen
{
    std::vector<std::string> seen;
    void Look(GameRun& run)
    {
        ZDialogConsumerComponent* consumer = run.Player()->GetComponent<ZDialogConsumerComponent>();
        const std::string page = consumer && consumer->page.GetText() ? consumer->page.GetText() : "";
        if (!page.empty() && (seen.empty() || seen.back() != page))
            seen.push_back(page);
    }
    bool Holds(const std::string& text) const
    {
        for (const std::string& page : seen)
            if (page.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// A line of a string file of the campaign's content ("Key: text").
std::string ContentString(const char* file, const std::string& key)
{
    const std::string text = game_run::ReadText(game_run::ContentFolder() + file);
    std::smatch match;
    const std::regex line("\\n" + key + ": ([^\\r\\n]*)");
    return std::regex_search(text, match, line) ? match[1].str() : "";
}

void CheckCavePlaythrough()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StartAt("Ostrel_Cave", 0, 0));
    // What the player carries from the village.
    ASSERT_TRUE(run.Player()->GetComponent<ZDataComponent>()->SetDatum(ZHashedString("Bombs"), ZDatum::MakeInt(3)));
    const i32 coins = run.DataValue("Coins");
    const auto tile = [&](i32 roomX, i32 tileX, i32 tileY) {
        return run.game->Map.GetCollisionType(roomX, 0, tileX, tileY);
    };
    run.ExpectRoomPicture("the way in");

    // Room (0, 0): the hidden pop block, the crumbling bridge, two blobs.
    ZEntity* block = GameRun::FindEntity("Ostrel_EntInst_00000103.zdd");
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(Popped(block));
    const ZHandle blobs[] = {ZHandle::FromObject(GameRun::FindEntity("Ostrel_EntInst_00000101.zdd")),
                             ZHandle::FromObject(GameRun::FindEntity("Ostrel_EntInst_00000102.zdd"))};
    for (const ZHandle& blob : blobs)
        ASSERT_NE(ResolveHandle(blob), nullptr);
    EXPECT_EQ(tile(0, 14, 23), PM_OTT_Crumbling);
    ASSERT_TRUE(run.PlayFile("app/presses/cave.presses"));
    EXPECT_TRUE(run.StepUntil([&] { return Popped(block); }, 60)) << "the jump strikes the pop block";
    EXPECT_TRUE(run.StepUntil([&] { return tile(0, 14, 23) != PM_OTT_Crumbling; }, 5 * 60))
        << "the bridge crumbles behind the player";
    int coinsSeen = 0;
    ZHandle lastCoin;
    const bool beaten = run.StepUntil(
        [&] {
            ZEntity* coin = GameRun::FindEntity("Ostrel_CaveCoin.zdd");
            if (coin && ZHandle::FromObject(coin).GetId() != lastCoin.GetId())
            {
                lastCoin = ZHandle::FromObject(coin);
                ++coinsSeen;
            }
            return !ResolveHandle(blobs[0]) && !ResolveHandle(blobs[1]) && run.DataValue("Coins") == coins + 2;
        },
        9 * 60);
    EXPECT_TRUE(beaten) << "both blobs beaten and their coins picked up; coins " << run.DataValue("Coins");
    EXPECT_EQ(coinsSeen, 2) << "each blob drops its coin";

    // Room (1, 0): the turret's stream, the flyer, the hard blocks.
    ASSERT_TRUE(run.StepUntil([&] { return run.InRoom(1, 0); }, 4 * 60));
    EXPECT_EQ(run.MapName(), "Ostrel_Cave");
    EXPECT_NE(GameRun::FindEntity("Ostrel_EntInst_00000110.zdd"), nullptr) << "the turret";
    EXPECT_NE(GameRun::FindEntity("Ostrel_EntInst_00000111.zdd"), nullptr) << "the flyer";
    ZEntity* bullet = nullptr;
    ASSERT_TRUE(run.StepUntil([&] { return (bullet = GameRun::FindEntity("Bullet.zdd")) != nullptr; }, 2 * 60));
    const ZHandle bulletHandle = ZHandle::FromObject(bullet);
    const f32 firedAt = GameRun::PositionOf(bullet).x;
    run.StepFor(0.25f);
    ASSERT_NE(ResolveHandle(bulletHandle), nullptr);
    EXPECT_LT(GameRun::PositionOf(bullet).x, firedAt - 10.0f) << "the bullet flies left, away from the turret";
    run.ExpectRoomPicture("under the turret");
    EXPECT_EQ(tile(1, 24, 20), PM_OTT_Hard);
    EXPECT_TRUE(run.StepUntil([&] { return tile(1, 24, 20) != PM_OTT_Hard; }, 6 * 60)) << "the bomb opens the wall";
    EXPECT_NE(tile(1, 25, 19), PM_OTT_Hard);
    EXPECT_NE(tile(1, 24, 22), PM_OTT_Hard);
    EXPECT_EQ(run.DataValue("Bombs"), 2);

    // Room (2, 0): the Ember and the ending.
    ASSERT_TRUE(run.StepUntil([&] { return run.InRoom(2, 0); }, 4 * 60));
    run.ExpectRoomPicture("the Ember's room");
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "Ember"; }, 3 * 60));
    PagesSeen ember;
    game_run::Picture found, taken;
    const std::string foundText = ContentString("Ostrel_Strings.txt", "Found").substr(0, 20);
    const std::string takenText = ContentString("Ostrel_Strings.txt", "Taken").substr(0, 20);
    EXPECT_TRUE(run.StepUntil(
        [&] {
            ember.Look(run);
            if (found.pixels.empty() && ember.Holds(foundText))
            {
                run.Draw();
                found = run.ReadFrame();
            }
            if (taken.pixels.empty() && ember.Holds(takenText))
            {
                run.Draw();
                taken = run.ReadFrame();
            }
            return run.OpenDialog() != "Ember";
        },
        8 * 60))
        << "the Ember's dialog closes";
    // Taken, the Ember leaves its pedestal: below the dialog box (the lower
    // half of the frame, where the pedestal stands) the colours that only
    // the Ember brought are gone, and where they were the room's back
    // colour shows.
    ASSERT_FALSE(found.pixels.empty()) << "the page that finds the Ember";
    ASSERT_FALSE(taken.pixels.empty()) << "the page that takes it";
    const int lower = (GameRun::kPlayTop + found.height) / 2;
    std::set<u32> remaining;
    for (int y = lower; y < taken.height; ++y)
        for (int x = 0; x < taken.width; ++x)
            remaining.insert(taken.At(x, y) & 0xFFFFFFu);
    const u32 back = taken.CommonColours(lower, taken.height)[0].first;
    int gone = 0, left = found.width, right = -1, top = found.height, bottom = -1;
    for (int y = lower; y < found.height; ++y)
        for (int x = 0; x < found.width; ++x)
            if (!remaining.count(found.At(x, y) & 0xFFFFFFu))
            {
                ++gone;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                EXPECT_EQ(taken.At(x, y) & 0xFFFFFFu, back) << "where the Ember was, at " << x << ", " << y;
            }
    EXPECT_GE(gone, 20) << "the Ember's own colours leave the picture once it is taken";
    EXPECT_LE(right - left, 16) << "what went is the Ember, not more";
    EXPECT_LE(bottom - top, 16) << "what went is the Ember, not more";
    EXPECT_GE(ember.seen.size(), 3u);
    EXPECT_TRUE(ember.Holds(std::to_string(coins + 2) + " coins")) << "the coin count fills its placeholder";
    EXPECT_FALSE(ember.Holds("[")) << "no placeholder is left unfilled";
    ASSERT_TRUE(run.StepUntil([&] { return run.InRoom(4, 0); }, 2 * 60)) << "the wipe to the credits room";
    EXPECT_EQ(run.MapName(), "Ostrel_Cave");
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "Credits"; }, 4 * 60));
    PagesSeen credits;
    EXPECT_TRUE(run.StepUntil(
        [&] {
            credits.Look(run);
            return run.OpenDialog().empty();
        },
        10 * 60))
        << "the credits close";
    // The credits menu's lines, read from its strings.
    for (const char* key : {"Line1A", "Line1B", "Line2A", "Line2B", "Line2C"})
    {
        const std::string line = ContentString("OstrelMenus.txt", key);
        ASSERT_FALSE(line.empty()) << key;
        EXPECT_TRUE(credits.Holds(line)) << key << ": " << line;
    }
    run.StepToEnd();
    run.ExpectRoomPicture("the end");

    // After the end the game runs on; the pause menu's "Title", confirmed
    // ("Yes" is left of the chosen "No"), leads back to the title.
    ASSERT_TRUE(run.Play("group General\npress Pause 0.1\ngroup Menus\n0.5 press NavDown 0.1\n0.8 press NavDown 0.1\n"
                         "1.1 press Accept 0.1\n2.0 press NavLeft 0.1\n2.5 press Accept 0.1\n"));
    run.StepFor(0.3f);
    EXPECT_TRUE(run.game->IsPaused());
    run.StepToEnd();
    EXPECT_TRUE(run.StepUntil(
        [&] { return dynamic_cast<OstrelTitleMenu*>(ZMenuMgr::GetInstance()->GetTopMenu()) != nullptr; }, 3 * 60))
        << "the title after the end";
}

// The cave's left side leads out to the overworld.
void CheckLeaveToTheOverworld()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StartAt("Ostrel_Cave", 0, 0));
    ASSERT_TRUE(run.Play("hold MoveLeft 1\n"));
    EXPECT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Overworld"; }, 3 * 60));
}

// The first blob fought up close by the press list
// tests/app/presses/cave_blob_coin.presses: it bumps the figure twice and,
// beaten while it presses into the blinking figure, leaves its coin right
// on the figure, which takes it there and then (a coin that comes out or
// comes down on a figure that is not walking into it counts as much as one
// walked into). Then the loot that beaten enemies leave, the cave's coin,
// the meadow's coin and the heart, dropped as the game drops it on the
// cave's floor away from the figure: each is drawn whole, at least 7 x 7
// pixels of the picture, lies there for at least twelve seconds, blinks
// before it goes and is gone by fifteen and a half.
void CheckLootOfTheCave()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StartAt("Ostrel_Cave", 0, 0));
    ZHealthComponent* health = run.Player()->GetComponent<ZHealthComponent>();
    const i32 coins = run.DataValue("Coins");
    ASSERT_TRUE(run.PlayFile("app/presses/cave_blob_coin.presses"));
    ZHandle coin;
    bool taken = false, blinking = false;
    i32 healthWhenTaken = health->health;
    // To the end of the list (7.1 s), watching.
    run.StepUntil(
        [&] {
            if (ZEntity* dropped = GameRun::FindEntity("Ostrel_CaveCoin.zdd"); dropped && coin.GetId() == 0)
                coin = ZHandle::FromObject(dropped);
            if (!taken && run.DataValue("Coins") != coins)
            {
                taken = true;
                blinking = health->remainingInvulnerability > 0.0f;
                healthWhenTaken = health->health;
            }
            return false;
        },
        static_cast<int>(7.2f / GameRun::kStep));
    EXPECT_EQ(GameRun::FindEntity("Ostrel_EntInst_00000101.zdd"), nullptr) << "the first blob is beaten";
    ASSERT_NE(coin.GetId(), 0u) << "it leaves a coin";
    EXPECT_EQ(run.DataValue("Coins"), coins + 1) << "the coin is taken";
    EXPECT_EQ(ResolveHandle(coin), nullptr) << "and gone";
    EXPECT_LT(healthWhenTaken, health->maxHealth) << "by a figure the blob has hurt";
    EXPECT_TRUE(blinking) << "still blinking after the hit";

    // The loot: dropped by the second blob's drop table, which is then
    // taken away with its blob.
    ZEntity* blob = GameRun::FindEntity("Ostrel_EntInst_00000102.zdd");
    ASSERT_NE(blob, nullptr);
    run.PutPlayer(ZVector3(150.0f, 176.0f, 0.0f));
    health->knockbackSpeed = 0.0f;
    struct Drop
    {
        const char* name;
        f32 x;
    } drops[] = {{"Ostrel_CaveCoin", 200.0f}, {"Coin", 40.0f}, {"Heart", 70.0f}};
    std::vector<ZHandle> loot;
    for (const Drop& d : drops)
    {
        std::set<ZEntity*> before;
        for (auto it = ZEntity::LiveEntities.Begin(); it.IsValid(); it.Next())
            before.insert(it.Key());
        const f32 at[2] = {d.x, 176.0f};
        blob->GetComponent<LootComponent>()->SpawnLoot(LootComponent::Entry{ZString(d.name), 1.0f}, -200.0f, at);
        ZEntity* made = nullptr;
        for (auto it = ZEntity::LiveEntities.Begin(); it.IsValid(); it.Next())
            if (!before.count(it.Key()))
                made = it.Key();
        ASSERT_NE(made, nullptr) << d.name;
        loot.push_back(ZHandle::FromObject(made));
    }
    blob->GetComponent<ZDeleteComponent>()->RequestDelete(false);
    run.StepFor(2.5f);

    // Drawn with the loot and without it: what differs is the loot's
    // pictures, one group of columns for each.
    run.Draw();
    const game_run::Picture with = run.ReadFrame();
    for (const ZHandle& h : loot)
    {
        ZEntity* e = DynamicCast<ZEntity>(ResolveHandle(h));
        ASSERT_NE(e, nullptr) << "lying there";
        e->GetComponent<ZRenderableComponent>()->SetVisible(false);
    }
    run.Draw();
    const game_run::Picture without = run.ReadFrame();
    for (const ZHandle& h : loot)
        DynamicCast<ZEntity>(ResolveHandle(h))->GetComponent<ZRenderableComponent>()->SetVisible(true);
    struct Group
    {
        int left = 10000, right = -1, top = 10000, bottom = -1, count = 0;
    };
    std::vector<Group> groups;
    for (int x = 0; x < with.width; ++x)
        for (int y = GameRun::kPlayTop; y < with.height; ++y)
            if (with.At(x, y) != without.At(x, y))
            {
                if (groups.empty() || x > groups.back().right + 2)
                    groups.emplace_back();
                Group& g = groups.back();
                g.left = std::min(g.left, x);
                g.right = std::max(g.right, x);
                g.top = std::min(g.top, y);
                g.bottom = std::max(g.bottom, y);
                ++g.count;
            }
    ASSERT_EQ(groups.size(), 3u) << "three pictures";
    for (const Group& g : groups)
    {
        EXPECT_GE(g.right - g.left + 1, 7) << "wide enough to find, at x " << g.left;
        EXPECT_GE(g.bottom - g.top + 1, 7) << "high enough to find, at x " << g.left;
        EXPECT_GE(g.count, 30) << "whole, at x " << g.left;
    }

    // Twelve seconds after the drop all of it still lies there; then each
    // blinks and goes.
    run.StepFor(12.0f - 2.5f);
    std::vector<bool> blinked(loot.size(), false);
    for (size_t i = 0; i < loot.size(); ++i)
        EXPECT_NE(ResolveHandle(loot[i]), nullptr) << drops[i].name << " lies there after twelve seconds";
    const bool gone = run.StepUntil(
        [&] {
            bool all = true;
            for (size_t i = 0; i < loot.size(); ++i)
                if (ZEntity* e = DynamicCast<ZEntity>(ResolveHandle(loot[i])))
                {
                    all = false;
                    blinked[i] = blinked[i] || !e->GetComponent<ZRenderableComponent>()->IsVisible();
                }
            return all;
        },
        static_cast<int>(3.5f / GameRun::kStep));
    EXPECT_TRUE(gone) << "gone by fifteen and a half seconds";
    for (size_t i = 0; i < loot.size(); ++i)
        EXPECT_TRUE(blinked[i]) << drops[i].name << " blinks before it goes";
}

// The sword swung at a blob from beside it: the drawn blade is broad and
// bright, lies across the blob's body rather than over it, and the blow
// counts.
void CheckTheSwordMeetsABlob()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StartAt("Ostrel_Cave", 0, 0));
    run.StepFor(0.5f);
    ZEntity* blob = GameRun::FindEntity("Ostrel_EntInst_00000101.zdd");
    ASSERT_NE(blob, nullptr);
    ZHealthComponent* health = blob->GetComponent<ZHealthComponent>();
    const i32 before = health->health;
    ZSpatialComponent* spatial = run.Player()->GetComponent<ZSpatialComponent>();
    spatial->Current.Position = ZVector3(GameRun::PositionOf(blob).x - 14.0f, 176.0f, 0.0f);
    spatial->ResetTransformHistory();
    run.Player()->GetComponent<ZFacingComponent>()->facing = ZFacingComponent::kRight;
    run.Step(true);
    const game_run::Picture still = run.ReadFrame();
    ASSERT_TRUE(run.Set("Interact", 1.0f));
    run.Step();
    ASSERT_TRUE(run.Set("Interact", 0.0f));
    for (int i = 0; i < 3; ++i)
        run.Step();
    run.Step(true);
    const game_run::Picture swing = run.ReadFrame();

    // The blade: the pixels the swing turned light.
    const auto light = [](u32 argb) {
        return ((argb >> 16) & 0xFF) >= 0xA0 && ((argb >> 8) & 0xFF) >= 0xA0 && (argb & 0xFF) >= 0xA0;
    };
    int count = 0, top = swing.height, bottom = -1, left = swing.width, right = -1;
    for (int y = GameRun::kPlayTop; y < swing.height; ++y)
        for (int x = 0; x < swing.width; ++x)
            if (light(swing.At(x, y)) && !light(still.At(x, y)))
            {
                ++count;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GE(count, 30) << "a plain blade, not a streak";
    EXPECT_GE(bottom - top + 1, 4) << "the blade's height";
    // The blob's body in the still frame: the rows, beside the blade's
    // columns, that hold anything but the cave's back colour.
    ASSERT_LT(left, right);
    const u32 back = still.CommonColours(GameRun::kPlayTop, still.height)[0].first;
    int blobTop = still.height, blobBottom = -1;
    for (int y = top - 12; y <= bottom + 12; ++y)
        for (int x = left; x <= right; ++x)
            if ((still.At(x, y) & 0xFFFFFFu) != back && !light(still.At(x, y)))
            {
                blobTop = std::min(blobTop, y);
                blobBottom = std::max(blobBottom, y);
            }
    EXPECT_LT(blobTop, top) << "the blade is not over the blob";
    EXPECT_GT(blobBottom, bottom) << "the blade is not under the blob";
    EXPECT_TRUE(run.StepUntil([&] { return health->health < before; }, 30)) << "the blow counts";
}

// "THE END" on the credits room's wall stays whole and apart from the
// credits' box on every page of the credits, the three-line page too: its
// pixels, found in the room as it shows before the credits open (the room's
// upper part, inside its walls and above the player), keep their colours
// on every frame, and the two rows above them are not the box's.
void CheckTheEndStandsClearOfTheCredits()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StartAt("Ostrel_Cave", 4, 0));
    run.Step(true);
    const game_run::Picture room = run.ReadFrame();
    ASSERT_TRUE(run.OpenDialog().empty()) << "the credits wait a moment";
    const u32 back = room.CommonColours(GameRun::kPlayTop, room.height)[0].first;
    std::vector<std::pair<int, int>> end;
    int top = room.height, left = room.width, right = -1;
    for (int y = GameRun::kPlayTop + 8; y < GameRun::kPlayTop + 8 * 18; ++y)
        for (int x = 8; x < room.width - 8; ++x)
            if ((room.At(x, y) & 0xFFFFFFu) != back)
            {
                end.emplace_back(x, y);
                top = std::min(top, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(end.size(), 30u) << "THE END shows in the room";
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "Credits"; }, 4 * 60));
    // A page each second and a half: typed out, then read.
    ASSERT_TRUE(run.Play("group Menus\n1.5 press Accept 0.1\n3.0 press Accept 0.1\n4.5 press Accept 0.1\n"
                         "6.0 press Accept 0.1\n7.5 press Accept 0.1\n9.0 press Accept 0.1\n"));
    PagesSeen credits;
    int frames = 0, hidden = 0, touching = 0;
    std::string hiddenOn, touchingOn;
    for (; frames < 20 * 60 && !run.OpenDialog().empty(); ++frames)
    {
        run.Step(true);
        credits.Look(run);
        const game_run::Picture shown = run.ReadFrame();
        const std::string page = credits.seen.empty() ? "" : credits.seen.back();
        for (const auto& [x, y] : end)
            if (shown.At(x, y) != room.At(x, y))
            {
                if (hidden++ == 0)
                    hiddenOn = page;
                break;
            }
        for (int y = top - 2; y < top; ++y)
            for (int x = left; x <= right; ++x)
                if (shown.At(x, y) != room.At(x, y) && touching++ == 0)
                    touchingOn = page;
    }
    EXPECT_LT(frames, 20 * 60) << "the credits close";
    EXPECT_TRUE(credits.Holds(ContentString("OstrelMenus.txt", "Line2C"))) << "the three-line page shows";
    EXPECT_EQ(hidden, 0) << "THE END is covered, first on the page \"" << hiddenOn << "\"";
    EXPECT_EQ(touching, 0) << "the box meets THE END, first on the page \"" << touchingOn << "\"";
}

// The threats of room (1, 0) hurt as the blobs do: a turret's shot, and
// the flyer, coming at the figure standing on the floor from its right,
// cost it half a heart (one point) on touching it, once, knock it away
// from them (to the left) and leave it blinking.
struct Threat
{
    const char* what;
    const char* definition;  // the live entity's definition
};

void CheckThreatHurts(const Threat& threat)
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StartAt("Ostrel_Cave", 1, 0));
    run.PutPlayer(ZVector3(96.0f, 176.0f, 0.0f));
    ZHealthComponent* health = run.Player()->GetComponent<ZHealthComponent>();
    const i32 full = health->maxHealth;
    ASSERT_EQ(health->health, full);
    // The turret's first shot, or the flyer, in the room.
    ASSERT_TRUE(run.StepUntil([&] { return GameRun::FindEntity(threat.definition) != nullptr; }, 3 * 60));
    run.PutPlayer(ZVector3(96.0f, 176.0f, 0.0f));
    run.StepFor(0.2f);
    ASSERT_EQ(health->health, full) << "not touched yet";
    // Brought in level with the figure, 20 pixels to its right, coming
    // left at its own speed.
    ZEntity* thing = GameRun::FindEntity(threat.definition);
    ASSERT_NE(thing, nullptr);
    ZSpatialComponent* spatial = thing->GetComponent<ZSpatialComponent>();
    const ZVector3 figure = run.PlayerAt();
    spatial->Current.Position = ZVector3(figure.x + 20.0f, figure.y - 2.0f, spatial->Current.Position.z);
    spatial->Current.Velocity.x = -std::fabs(spatial->Current.Velocity.x);
    spatial->Current.Velocity.y = 0.0f;
    spatial->ResetTransformHistory();
    const f32 before = figure.x;
    bool hidden = false;
    ASSERT_TRUE(run.StepUntil([&] { return health->health < full; }, 60)) << threat.what << " does not hurt";
    for (int i = 0; i < 30; ++i)
    {
        run.Step();
        hidden = hidden || !run.Player()->GetComponent<ZRenderableComponent>()->IsVisible();
    }
    EXPECT_EQ(health->health, full - 1) << "half a heart, once";
    EXPECT_LT(run.PlayerAt().x, before - 4.0f) << "knocked away from it";
    EXPECT_GT(health->remainingInvulnerability, 0.0f) << "blinking";
    EXPECT_TRUE(hidden) << "the figure blinks";
}

TEST(CavePlaythroughTest, TheTurretsShotsAndTheFlyerHurtAsTheBlobsDo)
{
    for (const Threat threat : {Threat{"the turret's shot", "Bullet.zdd"},
                                Threat{"the flyer", "Ostrel_EntInst_00000111.zdd"}})
    {
        SCOPED_TRACE(threat.what);
        RunGameInChild([threat] { CheckThreatHurts(threat); });
    }
}

// The turret aims at the figure's body: a figure standing still on the
// floor of room (1, 0), anywhere from the room's left to under the rock,
// is hit within a few of its shots. The flyer keeps to the middle height
// of the room, so what hurts a standing figure here is the turret.
void CheckTheTurretHitsAStandingFigure()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StartAt("Ostrel_Cave", 1, 0));
    for (const f32 x : {24.0f, 96.0f, 168.0f})
    {
        SCOPED_TRACE(testing::Message() << "standing at " << x);
        Player* player = DynamicCast<Player>(run.Player());
        ASSERT_NE(player, nullptr);
        ZHealthComponent* health = player->GetComponent<ZHealthComponent>();
        health->health = health->maxHealth;
        player->BeginAgain();
        run.PutPlayer(ZVector3(x, 176.0f, 0.0f));
        run.StepFor(0.1f);
        ASSERT_NEAR(run.PlayerAt().y, 176.0f, 0.5f) << "on the floor";
        const i32 full = health->health;
        // The aimed stream's next shots, and their flight across the room.
        EXPECT_TRUE(run.StepUntil([&] { return health->health < full; }, 8 * 60)) << "never hit";
        ASSERT_GT(health->health, 0);
    }
}

TEST(CavePlaythroughTest, TheTurretsAimedShotsHitAFigureStandingOnTheFloor)
{
    RunGameInChild(&CheckTheTurretHitsAStandingFigure);
}

// A player who keeps moving, as the route says, crosses the turret's room
// with a heart to spare, in the manner of its own, at the loop's 60 frames
// a second and at 33: walking with Right held all the way, jumping twice on
// the way, stopping to look at the room first, or crouching at the hard
// wall to leave the bomb there and backing off from the blast. The hard
// wall stops the walk: the bomb goes some three seconds after the figure
// reaches it, and the walk goes on through the opened wall into room
// (2, 0), the Ember's. One arrives from room (0, 0) with two hearts; a
// newcomer arrives where the first room's blobs leave one who walked into
// them, with half a heart or one, both blobs beaten, walks on to the
// travellers' lamp by the way into the turret's room and lights it with
// Interact where its prompt shows (the lamp fills the hearts) first.
struct Crossing
{
    const char* what;
    i32 points;  // half hearts in the first room: 4 (two hearts) walks straight in, fewer lights the lamp first
    f32 frameTime;
    const char* presses;  // from the cut into room (1, 0)
};

void CheckTheTurretsRoomCrossed(const Crossing& crossing)
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StartAt("Ostrel_Cave", 0, 0));
    ASSERT_TRUE(run.Player()->GetComponent<ZDataComponent>()->SetDatum(ZHashedString("Bombs"), ZDatum::MakeInt(3)));
    run.SetFrameTime(crossing.frameTime);
    ZHealthComponent* health = run.Player()->GetComponent<ZHealthComponent>();
    if (crossing.points >= 4)
        run.PutPlayer(ZVector3(244.0f, 176.0f, 0.0f));
    else
    {
        for (const u32 blob : {0x101u, 0x102u})
        {
            ZEntity* beaten = GameRun::FindByGuid(blob);
            ASSERT_NE(beaten, nullptr);
            beaten->GetComponent<ZDeleteComponent>()->RequestDelete(true);
        }
        health->health = crossing.points;
        run.PutPlayer(ZVector3(200.0f, 176.0f, 0.0f));
        run.StepFor(0.2f);

        // On to the lamp, until its prompt shows; Interact there.
        ZEntity* lamp = GameRun::FindByGuid(0x104);
        ASSERT_NE(lamp, nullptr) << "no lamp by the way on";
        ZFrobComponent* frob = run.Player()->GetComponent<ZFrobComponent>();
        ASSERT_NE(frob, nullptr);
        ASSERT_TRUE(run.Set("MoveRight", 1.0f));
        ASSERT_TRUE(run.StepUntil([&] { return ResolveHandle(frob->GetTarget()) == lamp; },
                                  static_cast<int>(2.0f / crossing.frameTime)))
            << "the lamp's prompt never shows";
        ASSERT_TRUE(run.Set("MoveRight", 0.0f));
        ASSERT_TRUE(run.Play("press Interact 0.1\n"));
        run.StepFor(0.5f);
        EXPECT_EQ(health->health, health->maxHealth) << "the lamp did not fill the hearts";
        EXPECT_TRUE(run.InRoom(0, 0));
    }

    // Through the turret's room.
    ASSERT_TRUE(run.Set("MoveRight", 1.0f));
    ASSERT_TRUE(run.StepUntil([&] { return run.InRoom(1, 0); }, static_cast<int>(2.0f / crossing.frameTime)))
        << "into the turret's room";
    ASSERT_TRUE(run.Set("MoveRight", 0.0f));
    ASSERT_GE(health->health, 4) << "two hearts";
    ASSERT_TRUE(run.Play(crossing.presses));
    EXPECT_TRUE(run.StepUntil([&] { return run.InRoom(2, 0) || health->health <= 0; },
                              static_cast<int>(16.0f / crossing.frameTime)));
    EXPECT_TRUE(run.InRoom(2, 0)) << "the Ember's room not reached";
    EXPECT_GE(health->health, 2) << "no heart to spare";
}

TEST(CavePlaythroughTest, AFigureThatKeepsMovingCrossesTheTurretsRoomWithAHeartToSpare)
{
    const f32 slow = 1.0f / 33.0f;
    const char* const walk = "hold MoveRight 16\n6.0 press Bomb 0.1\n";
    const char* const jumps = "hold MoveRight 16\n1.0 press Jump 0.3\n2.2 press Jump 0.3\n6.0 press Bomb 0.1\n";
    const char* const looks = "1.5 hold MoveRight 16\n7.5 press Bomb 0.1\n";
    const char* const backsOff =
        "hold MoveRight 3.4\n3.6 hold JumpDown 0.6\n3.8 press Bomb 0.1\n4.3 hold MoveLeft 0.6\n6.5 hold MoveRight 10\n";
    for (const Crossing crossing : {Crossing{"two hearts, walking", 4, GameRun::kStep, walk},
                                    Crossing{"two hearts, walking, 33 frames a second", 4, slow, walk},
                                    Crossing{"two hearts, two jumps", 4, GameRun::kStep, jumps},
                                    Crossing{"two hearts, two jumps, 33 frames a second", 4, slow, jumps},
                                    Crossing{"half a heart, walking", 1, GameRun::kStep, walk},
                                    Crossing{"a heart, walking, 33 frames a second", 2, slow, walk},
                                    Crossing{"half a heart, two jumps", 1, GameRun::kStep, jumps},
                                    Crossing{"a heart, looking first", 2, GameRun::kStep, looks},
                                    Crossing{"half a heart, looking first, 33 frames a second", 1, slow, looks},
                                    Crossing{"a heart, backing off from the bomb", 2, GameRun::kStep, backsOff}})
    {
        SCOPED_TRACE(crossing.what);
        RunGameInChild([crossing] { CheckTheTurretsRoomCrossed(crossing); });
    }
}

TEST(CavePlaythroughTest, TheSwordsBladeCrossesABlobAndStrikesIt)
{
    RunGameInChild(&CheckTheSwordMeetsABlob);
}

TEST(CavePlaythroughTest, FromTheCaveMouthToTheCredits)
{
    RunGameInChild(&CheckCavePlaythrough);
}

TEST(CavePlaythroughTest, TheEndStandsClearOfTheCreditsOnEveryPage)
{
    RunGameInChild(&CheckTheEndStandsClearOfTheCredits);
}

TEST(CavePlaythroughTest, ABlobsCoinIsTakenByTheHurtFigureAndLootLastsAndShows)
{
    RunGameInChild(&CheckLootOfTheCave);
}

TEST(CavePlaythroughTest, TheLeftSideLeadsToTheOverworld)
{
    RunGameInChild(&CheckLeaveToTheOverworld);
}
} // namespace
