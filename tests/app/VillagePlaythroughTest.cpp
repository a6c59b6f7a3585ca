// The hills and the village of the demo campaign, played by their press
// lists from the hills' arrival point: into the village, its lamp lit, the
// keeper's dialog through both of its options to the bomb satchel, a bomb
// thrown, out to the hills and back in, where the keeper greets the player
// back, and out again and on into the cave. Checked at every
// milestone, with the picture read back and the log watched all the way.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "GameRun.h"
#include "audio/ZMultiSynthSound.h"
#include "components/ZAnimComponent.h"
#include "components/ZDialogProviderComponent.h"
#include "components/ZFacingComponent.h"
#include "components/ZHealthComponent.h"
#include "components/ZFrobComponent.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZGUIDComponent.h"
#include "entity/ZScriptLogic.h"
#include "game/ZLanguageSetting.h"
#include "render/ZCamera.h"
#include "game/world/EquipmentComponent.h"
#include "game/world/NPCComponent.h"
#include "game/world/RoomComponents.h"
#include "game/world/WorldServices.h"
#include "physics/ZSpatialComponent.h"

namespace
{
constexpr u32 kHillsBack = 0x183018u;
constexpr u32 kVillageBack = 0x201830u;

std::string DialogPageText(const GameRun& run)
{
    ZDialogConsumerComponent* consumer = run.Player()->GetComponent<ZDialogConsumerComponent>();
    return consumer && consumer->page.GetText() ? consumer->page.GetText() : "";
}

bool PageHas(const GameRun& run, const char* words)
{
    return DialogPageText(run).find(words) != std::string::npos;
}

bool TunePlaying(const GameRun& run, const char* name)
{
    return run.game->TuneVoice && run.game->TuneVoice->IsTunePlaying(ZHashedString(name));
}

// The frame with a dialog open against the same view just before: the box
// changes a good part of the play area, and the street's tiles still show
// around it.
void ExpectDialogPicture(GameRun& run, const game_run::Picture& before)
{
    run.Draw();
    const game_run::Picture picture = run.ReadFrame();
    ASSERT_EQ(picture.pixels.size(), before.pixels.size());
    int changed = 0;
    for (int y = GameRun::kPlayTop; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            changed += game_run::Near(picture.At(x, y), before.At(x, y) & 0xFFFFFFu, 8) ? 0 : 1;
    const int area = picture.width * (picture.height - GameRun::kPlayTop);
    EXPECT_GE(changed * 10, area) << "the dialog box";
    EXPECT_LE(changed * 2, area) << "the street around it";
    const std::map<int, u32> palette = game_run::ReadPalette();
    std::set<u32> tileColours;
    for (const auto& row : game_run::ReadTileSheet().index)
        for (int index : row)
            if (palette.count(index) && !game_run::Near(palette.at(index), kVillageBack))
                tileColours.insert(palette.at(index));
    int tiles = 0;
    for (const auto& [colour, count] : picture.CommonColours(GameRun::kPlayTop, picture.height))
        for (u32 c : tileColours)
            if (game_run::Near(colour, c))
            {
                tiles += count;
                break;
            }
    EXPECT_GE(tiles * 10, area) << "the tiles' colours around the box";
}

void CheckHillsAndVillage()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());

    // The hills: the overworld figure at its arrival point, the map's tune.
    ASSERT_TRUE(run.StartAt("Ostrel_Overworld", 0, 0));
    EXPECT_NEAR(run.PlayerAt().x, 24.0f, 0.5f);
    EXPECT_NEAR(run.PlayerAt().y, 104.0f, 0.5f);
    run.StepFor(0.5f);
    EXPECT_TRUE(TunePlaying(run, "BGMusicTune"));
    run.ExpectRoomPicture("the hills", "Ostrel_Tiles.sheet.xml", kHillsBack);

    // Along the path to the village's door, which leads into the village.
    ASSERT_TRUE(run.PlayFile("app/presses/overworld_to_village.presses"));
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Village"; }, 600));
    run.StepToEnd();
    run.StepFor(0.5f);
    EXPECT_TRUE(run.InRoom(0, 0));
    EXPECT_GE(run.PlayerAt().x, 12.0f);
    EXPECT_LE(run.PlayerAt().x, 40.0f);
    EXPECT_NEAR(run.PlayerAt().y, 176.0f, 0.05f);
    EXPECT_EQ(run.DataValue("Bombs"), 0) << "no bombs before the keeper's satchel";
    EXPECT_TRUE(TunePlaying(run, "BGMusicTune"));
    run.ExpectRoomPicture("the village street", "Ostrel_Tiles.sheet.xml", kVillageBack);

    // The townsfolk wear more than one palette and wander.
    std::set<i32> palettes;
    std::vector<std::pair<ZEntity*, f32>> folk;
    for (u32 guid : {0x301u, 0x302u, 0x303u})
    {
        ZEntity* person = GameRun::FindByGuid(guid);
        ASSERT_NE(person, nullptr) << std::hex << guid;
        const NPCComponent* npc = person->GetComponent<NPCComponent>();
        ASSERT_NE(npc, nullptr);
        EXPECT_GE(npc->paletteRow, 0);
        palettes.insert(npc->paletteRow);
        folk.emplace_back(person, person->GetComponent<ZSpatialComponent>()->Current.Position.x);
    }
    EXPECT_GE(palettes.size(), 2u);
    run.StepFor(4.0f);
    int moved = 0;
    for (const auto& [person, x] : folk)
        moved += person->GetComponent<ZSpatialComponent>()->Current.Position.x != x ? 1 : 0;
    EXPECT_GE(moved, 2);

    // Coins for the keeper's greeting to count; the knives thrown at the
    // meadow's walker, and half a heart left of the way.
    ZDataComponent* data = run.Player()->GetComponent<ZDataComponent>();
    ASSERT_NE(data, nullptr);
    data->SetDatum(ZHashedString("Coins"), ZDatum::MakeInt(7));
    data->SetDatum(ZHashedString("Ammo"), ZDatum::MakeInt(0));
    ZHealthComponent* health = run.Player()->GetComponent<ZHealthComponent>();
    health->health = 1;

    ZEntity* lamp = GameRun::FindByGuid(0x305);
    ZEntity* keeper = GameRun::FindByGuid(0x304);
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(GameRun::DataValue(lamp, "Lit"), 0);
    EXPECT_TRUE(lamp->GetComponent<ZAnimComponent>()->IsSequencePlaying(ZHashedString("Dark")));

    ASSERT_TRUE(run.PlayFile("app/presses/village.presses"));

    // The lamp: the checkpoint, its flame and the kindling tune; the
    // traveller warmed up by it, and a journey that ends begins again
    // beside it.
    ASSERT_TRUE(run.StepUntil([&] { return GameRun::DataValue(lamp, "Lit") == 1; }, 600));
    EXPECT_TRUE(lamp->GetComponent<ZAnimComponent>()->IsSequencePlaying(ZHashedString("Lit")));
    EXPECT_TRUE(TunePlaying(run, "Kindle"));
    EXPECT_EQ(health->health, health->maxHealth) << "the hearts are not full by the lamp";
    EXPECT_EQ(run.DataValue("Restart"), 1);
    EXPECT_GT(run.PlayerAt().x, 256.0f) << "in the second room of the street";
    run.ExpectRoomPicture("the lamp lit", "Ostrel_Tiles.sheet.xml", kVillageBack);

    // The keeper's dialog: the greeting counts the coins. The view first
    // without it, the player standing in front of him.
    ASSERT_TRUE(run.StepUntil([&] { return run.PlayerAt().x > 430.0f; }, 300));
    run.StepFor(0.3f);
    ASSERT_EQ(run.OpenDialog(), "");
    run.Draw();
    const game_run::Picture before = run.ReadFrame();
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "Marrow"; }, 300));
    ASSERT_TRUE(run.StepUntil([&] { return PageHas(run, "coins to your name"); }, 120));
    EXPECT_TRUE(PageHas(run, "7 coins to your name")) << DialogPageText(run);
    EXPECT_FALSE(PageHas(run, "[")) << DialogPageText(run);
    ExpectDialogPicture(run, before);

    // The question with its two answers; "Tell me more" first.
    ZDialogConsumerComponent* consumer = run.Player()->GetComponent<ZDialogConsumerComponent>();
    ASSERT_TRUE(run.StepUntil([&] { return consumer->GetOptionList().Count() == 2; }, 600));
    EXPECT_STREQ(consumer->GetOptionList()[0].text.GetText(), "I'll fetch it");
    EXPECT_STREQ(consumer->GetOptionList()[1].text.GetText(), "Tell me more");
    ASSERT_TRUE(run.StepUntil([&] { return PageHas(run, "Nothing opens that but a bomb"); }, 600));
    EXPECT_EQ(run.DataValue("Bombs"), 0);

    // Asked again, "I'll fetch it": the satchel, its bombs counted in the text.
    ASSERT_TRUE(run.StepUntil([&] { return run.DataValue("Bombs") == 3; }, 900));
    ASSERT_TRUE(run.StepUntil([&] { return PageHas(run, "bombs in it"); }, 60));
    EXPECT_TRUE(PageHas(run, "3 bombs in it")) << DialogPageText(run);
    EXPECT_EQ(GameRun::DataValue(keeper, "Given"), 1);
    const EquipmentLocation& satchel =
        run.Player()->GetComponent<EquipmentComponent>()->GetLocation(ZHashedString("Satchel"));
    ASSERT_EQ(satchel.names.Count(), 1u);
    EXPECT_STREQ(satchel.names[0].GetText(), "Bomb");
    // Then the knives, made up to three: the key that throws one and the
    // counter that counts them (the page read as one line, whatever its
    // breaks).
    const auto flat = [&] {
        std::string page = DialogPageText(run);
        std::replace(page.begin(), page.end(), '\n', ' ');
        return page;
    };
    ASSERT_TRUE(run.StepUntil([&] { return flat().find("throws a knife") != std::string::npos; }, 300));
    EXPECT_EQ(run.DataValue("Ammo"), 3) << "the knives not made up";
    EXPECT_NE(flat().find("C throws a knife"), std::string::npos) << flat();
    ASSERT_TRUE(run.StepUntil([&] { return flat().find("under your coins counts them") != std::string::npos; }, 300))
        << flat();
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 600));
    EXPECT_EQ(run.DataValue("Bombs"), 3);
    run.ExpectRoomPicture("the dialog closed", "Ostrel_Tiles.sheet.xml", kVillageBack);

    // The satchel's bombs fly with "Bomb".
    ASSERT_TRUE(run.Play("press Bomb\n"));
    ASSERT_TRUE(run.StepUntil([&] { return run.DataValue("Bombs") == 2; }, 60));
    EXPECT_NE(GameRun::FindEntity("Bomb.zdd"), nullptr);
    ASSERT_TRUE(run.PlayFile("app/presses/village_out.presses"));

    // Out through the opening in the left wall, to the hills below the
    // village's door.
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Overworld"; }, 900));
    run.StepToEnd();
    run.StepFor(0.5f);
    EXPECT_NEAR(run.PlayerAt().x, 200.0f, 0.5f);
    EXPECT_NEAR(run.PlayerAt().y, 56.0f, 0.5f);
    run.ExpectRoomPicture("the hills again", "Ostrel_Tiles.sheet.xml", kHillsBack);

    // Back in for a moment: the village remembers the satchel given (the
    // bombs stay) and the lamp lit; out again the same way.
    ASSERT_TRUE(run.Play("group Overworld\n0.5 hold MoveNorth 0.2\n"));
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Village"; }, 300));
    run.StepToEnd();
    run.StepFor(0.5f);
    EXPECT_EQ(run.DataValue("Bombs"), 2) << "the bombs left cross the hills";
    ASSERT_NE(keeper = GameRun::FindByGuid(0x304), nullptr);
    EXPECT_EQ(GameRun::DataValue(keeper, "Given"), 1);
    ASSERT_NE(lamp = GameRun::FindByGuid(0x305), nullptr);
    EXPECT_TRUE(lamp->GetComponent<ZAnimComponent>()->IsSequencePlaying(ZHashedString("Lit")));
    // The keeper, met again once the player has been away: "Back
    // already?", his question once more, and "I'll fetch it" sends the
    // player on; the satchel still holds bombs, so he adds none.
    const ZVector3 entry = run.PlayerAt();
    run.PutPlayer(ZVector3(438.0f, entry.y, entry.z));
    ASSERT_TRUE(run.Play("0.2 press Interact\ngroup Menus\n2.0 press Accept 0.1\n4.0 press Accept 0.1\n"
                         "6.0 press Accept 0.1\n"));
    ASSERT_TRUE(run.StepUntil([&] { return PageHas(run, "Back already?"); }, 120)) << DialogPageText(run);
    ASSERT_TRUE(run.StepUntil([&] { return PageHas(run, "Only the Ember"); }, 180)) << DialogPageText(run);
    ASSERT_TRUE(run.StepUntil([&] { return PageHas(run, "won't come to you"); }, 180)) << DialogPageText(run);
    run.StepToEnd();
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 60));
    EXPECT_EQ(run.DataValue("Bombs"), 2);
    run.PutPlayer(entry);
    ASSERT_TRUE(run.Play("hold MoveLeft 1\n"));
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Overworld"; }, 300));
    run.StepToEnd();
    run.StepFor(0.5f);
    EXPECT_NEAR(run.PlayerAt().x, 200.0f, 0.5f);
    EXPECT_NEAR(run.PlayerAt().y, 56.0f, 0.5f);

    // South along the path to the cave mouth, and into the cave.
    ASSERT_TRUE(run.PlayFile("app/presses/overworld_to_cave.presses"));
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Cave"; }, 600));
    run.StepFor(0.5f);
    EXPECT_NE(DynamicCast<Player>(run.Player()), nullptr);
}

// The gap in the hills' left wall still leads back to the meadow, to its
// door on the shelf of room (1, 1).
// The coins the figure carries cross the hills: the hills' walker takes
// the figure's place and gives it back with the same count.
void CheckBackToTheMeadow()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StartAt("Ostrel_Start", 1, 1));
    ZDataComponent* data = run.Player()->GetComponent<ZDataComponent>();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->SetDatum(ZHashedString("Coins"), ZDatum::MakeInt(5)));
    ASSERT_TRUE(run.StartAt("Ostrel_Overworld", 0, 0));
    ASSERT_NE(DynamicCast<MapPlayer>(run.Player()), nullptr);
    ASSERT_TRUE(run.Play("group Overworld\n0.5 hold MoveWest 0.6\n"));
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Start"; }, 300));
    run.StepToEnd();
    run.StepFor(1.0f);
    EXPECT_TRUE(run.InRoom(1, 1));
    EXPECT_NE(DynamicCast<Player>(run.Player()), nullptr);
    EXPECT_NEAR(run.PlayerAt().x, 68.0f, 8.0f);
    EXPECT_NEAR(run.PlayerAt().y, 168.0f, 0.5f);
    EXPECT_EQ(run.DataValue("Coins"), 5);
}

// The townsfolk answer "Interact" as the keeper does: a figure beside one,
// turned to it, sees the key's prompt over its head; the key opens its
// dialog (no sword swung) with its line from the string table of the
// language chosen, English or German. The townsperson stands, turned to the
// figure, while it talks, and strolls on after.
std::string FlatPage(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The text of a key of a string table under content/ostrel.
std::string StringTableText(const std::string& file, const std::string& key)
{
    std::istringstream in(game_run::ReadText(game_run::ContentFolder() + file));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ": ", 0) == 0)
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line.substr(key.size() + 2);
        }
    return "";
}

// White pixels of the prompt's text: in a column over the entity, 8 to 40
// pixels above its middle.
int PromptPixelsOver(const game_run::Picture& picture, GameRun& run, ZEntity* entity)
{
    const ZVector3 camera = run.Player()->GetComponent<ZCameraComponent>()->GetCamera()->GetPosition();
    const ZVector3 at = entity->GetComponent<ZSpatialComponent>()->Drawn.Position;
    const int column = static_cast<int>(at.x - camera.x + 128.0f);
    const int middle = static_cast<int>(at.y - camera.y + 104.0f) + GameRun::kPlayTop;
    int lit = 0;
    for (int y = middle - 40; y < middle - 8; ++y)
        for (int x = column - 6; x <= column + 6; ++x)
            if (x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
                game_run::Near(picture.At(x, y), 0xFFFFFFu, 24))
                ++lit;
    return lit;
}

void TalkToTownsperson(GameRun& run, u32 guid, const std::string& line)
{
    SCOPED_TRACE(testing::Message() << "townsperson " << std::hex << guid);
    ZEntity* person = GameRun::FindByGuid(guid);
    ASSERT_NE(person, nullptr);
    ASSERT_FALSE(line.empty());
    ZSpatialComponent* spatial = person->GetComponent<ZSpatialComponent>();
    // On its left, 14 pixels from its middle, turned to it by a tap.
    run.PutPlayer(ZVector3(spatial->Current.Position.x - 14.0f, run.PlayerAt().y, 0.0f));
    ASSERT_TRUE(run.Play("group Gameplay\n0.05 press MoveRight 0.02\n"));
    run.StepToEnd();
    run.StepFor(0.3f);
    ZFrobComponent* frob = run.Player()->GetComponent<ZFrobComponent>();
    EXPECT_EQ(ComponentCast<ZEntity>(ResolveHandle(frob->GetTarget())), person) << "the key's target";

    // The prompt over it: the picture with prompts shown against the next
    // one without.
    run.Draw();
    const int shown = PromptPixelsOver(run.ReadFrame(), run, person);
    run.game->ShowInteractPrompts = false;
    run.Step();
    run.Draw();
    const int hidden = PromptPixelsOver(run.ReadFrame(), run, person);
    run.game->ShowInteractPrompts = true;
    EXPECT_GT(shown, hidden + 4) << "no prompt over the townsperson";

    ASSERT_TRUE(run.Play("group Gameplay\n0.05 press Interact\n"));
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "Townsfolk"; }, 60)) << "no dialog";
    run.StepFor(3.0f);  // typed out
    EXPECT_EQ(FlatPage(DialogPageText(run)), line);
    EXPECT_EQ(person->GetComponent<ZDialogProviderComponent>()->GetConsumer(),
              run.Player()->GetComponent<ZDialogConsumerComponent>());
    EXPECT_EQ(spatial->Current.Velocity.x, 0.0f) << "it stands while it talks";
    EXPECT_EQ(person->GetComponent<ZFacingComponent>()->facing, ZFacingComponent::kLeft) << "turned to the figure";
    EXPECT_FALSE(run.Player()->GetComponent<ZAnimComponent>()->IsSequencePlaying(ZHashedString("AttackHighWindup")))
        << "the sword swung";
    for (int page = 0; page < 4 && !run.OpenDialog().empty(); ++page)
    {
        ASSERT_TRUE(run.Play("group Gameplay\npress Interact\n"));
        run.StepToEnd();
        run.StepFor(0.5f);
    }
    EXPECT_EQ(run.OpenDialog(), "") << "one page, then closed";
    const f32 x = spatial->Current.Position.x;
    run.StepFor(4.0f);
    EXPECT_NE(spatial->Current.Position.x, x) << "strolling on";
}

void CheckTheTownsfolkTalk()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    const struct
    {
        const char* language;
        const char* table;
    } languages[] = {{"", "Ostrel_Strings.txt"}, {"Deutsch", "de/Ostrel_Strings.txt"}};
    for (const auto& language : languages)
    {
        SCOPED_TRACE(language.table);
        ZLanguageSetting::Apply(language.language);
        ASSERT_TRUE(run.StartAt("Ostrel_Village", 0, 0));
        run.StepFor(0.5f);
        TalkToTownsperson(run, 0x301, StringTableText(language.table, "Townsfolk301"));
        TalkToTownsperson(run, 0x302, StringTableText(language.table, "Townsfolk302"));
        ASSERT_TRUE(run.StartAt("Ostrel_Village", 1, 0));
        run.StepFor(0.5f);
        TalkToTownsperson(run, 0x303, StringTableText(language.table, "Townsfolk303"));
    }
}

TEST(VillagePlaythroughTest, TheTownsfolkAnswerInteractWithTheirLinesInEnglishAndGerman)
{
    RunGameInChild(&CheckTheTownsfolkTalk);
}

// Through the gap with the keys still held, as a player walking west
// keeps the arrow down through the wipe (held Left walks the side-view
// figure too, and Up, held, is "Enter"): the figure stands on the meadow's
// door it came through, the held keys neither walk it off nor take it back
// through the door; let go and pressed again, Up takes it back to the hills.
void CheckArrivalOnTheDoor()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StartAt("Ostrel_Overworld", 0, 0));
    ASSERT_TRUE(run.Play("group Overworld\n0.5 hold MoveWest 2.5\ngroup Gameplay\n0.5 hold MoveLeft 2.5\n"
                         "0.5 hold Enter 2.5\n"));
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Start"; }, 300));
    run.StepToEnd();
    run.StepFor(0.2f);
    ASSERT_EQ(run.MapName(), "Ostrel_Start") << "the held Up took the figure back through the door";
    ZEntity* door = GameRun::FindByGuid(0x31);
    ASSERT_NE(door, nullptr);
    EXPECT_NEAR(run.PlayerAt().x, GameRun::PositionOf(door).x, 0.5f) << "walked off the door";
    ASSERT_TRUE(run.Play("group Gameplay\n0.1 press Enter\n"));
    EXPECT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Overworld"; }, 120)) << "Up on the door";
}

// The figure in front of the meadow's door to the hills, a key of every
// control known to be pressed.
void StandAtTheMeadowsDoor(GameRun& run)
{
    ASSERT_TRUE(run.StartAt("Ostrel_Start", 1, 1));
    ZEntity* door = GameRun::FindByGuid(0x31);
    ASSERT_NE(door, nullptr);
    run.PutPlayer(ZVector3(GameRun::PositionOf(door).x, 168.0f, 0.0f));
    run.StepFor(0.3f);
    run.PressKeysForEveryControl();
}

// Through a door, an arrow pressed as a player presses it, one of three
// ways. Held through the door (down as the figure goes through and kept
// down through the wipe) or first pressed in the wipe (after the arrival,
// while the wipe still shows): it does not walk the figure on the far side
// for as long as it is held, whatever other key is down; let go and
// pressed again, it walks it. Pressed after the wipe: it walks the figure
// its way at once, whatever key is held through the door meanwhile. The
// doors: from the meadow's door to the hills by Up (kept down or tapped;
// on the hills Up walks north, and Up and Down held together cancel out),
// arriving a cell in from the gap back to the meadow's door; back by the
// gap, arriving on the meadow's door; from the hills into the cave by its
// mouth, where the figure walks a few pixels in from the cave's left side
// before it stands.
enum class ArrowWay
{
    kHeldThroughTheDoor,
    kPressedInTheWipe,
    kPressedAfterTheWipe
};

enum class Door
{
    kToTheHills,
    kToTheMeadow,
    kIntoTheCave
};

struct ArrowThroughADoor
{
    const char* what;
    Door door;
    const char* through;  // the keys that take the figure through the door
    ArrowWay way;
    const char* arrow;  // the arrow's control on the far side
    f32 dx, dy;         // its way there
};

void CheckArrowThroughADoor(const ArrowThroughADoor& c)
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    const char* const far = c.door == Door::kToTheHills    ? "Ostrel_Overworld"
                            : c.door == Door::kToTheMeadow ? "Ostrel_Start"
                                                           : "Ostrel_Cave";
    const std::string group = c.door == Door::kToTheHills ? "group Overworld\n" : "group Gameplay\n";
    if (c.door == Door::kToTheHills)
        StandAtTheMeadowsDoor(run);
    else
    {
        ASSERT_TRUE(run.StartAt("Ostrel_Overworld", 0, 0));
        // West of the cave's mouth.
        if (c.door == Door::kIntoTheCave)
            run.PutPlayer(ZVector3(200.0f, 168.0f, 0.0f));
        run.PressKeysForEveryControl();
    }
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(run.Play(c.through));
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == far; }, 5 * 60));
    ZVector3 arrival(24.0f, 104.0f, 0.0f);
    if (c.door == Door::kToTheMeadow)
    {
        ZEntity* door = GameRun::FindByGuid(0x31);
        ASSERT_NE(door, nullptr);
        arrival = ZVector3(GameRun::PositionOf(door).x, 168.0f, 0.0f);
    }
    const std::string arrow = group + "hold " + c.arrow + " 2\n";
    if (c.way == ArrowWay::kPressedInTheWipe)
    {
        ASSERT_TRUE(IsRoomTransitionActive()) << "the wipe was gone as the far side came";
        run.Step();
        ASSERT_TRUE(run.Play(arrow));
    }
    ASSERT_TRUE(run.StepUntil([] { return !IsRoomTransitionActive(); }, 3 * 60));
    auto moved = [&] {
        return run.MapName() != far || std::fabs(run.PlayerAt().x - arrival.x) > 2.0f ||
               std::fabs(run.PlayerAt().y - arrival.y) > 2.0f;
    };
    if (c.way == ArrowWay::kPressedAfterTheWipe)
    {
        ASSERT_TRUE(run.Play(arrow));
        ASSERT_TRUE(run.StepUntil(moved, 30)) << "the arrow did not walk the figure once the wipe was gone";
    }
    else
    {
        if (c.door == Door::kIntoTheCave)
        {
            run.StepFor(TeleportEntryComponent::kEntryTime + 0.1f);
            arrival = run.PlayerAt();
        }
        run.StepToEnd();
        ASSERT_EQ(run.MapName(), far) << "the held keys walked the figure back through the door";
        EXPECT_NEAR(run.PlayerAt().x, arrival.x, 0.5f) << "the held arrow walked the figure";
        EXPECT_NEAR(run.PlayerAt().y, arrival.y, 0.5f) << "the held arrow walked the figure";
        ASSERT_TRUE(run.Play(group + "0.2 hold " + c.arrow + " 1\n"));
        ASSERT_TRUE(run.StepUntil(moved, 3 * 60)) << "pressed anew, the arrow does not walk the figure";
    }
    EXPECT_EQ(run.MapName(), far) << "the figure went back through the door";
    const f32 along = (run.PlayerAt().x - arrival.x) * c.dx + (run.PlayerAt().y - arrival.y) * c.dy;
    EXPECT_GT(along, 2.0f) << "the figure walked another way than the arrow's, to " << run.PlayerAt().x << ", "
                           << run.PlayerAt().y;
}

TEST(VillagePlaythroughTest, AnArrowHeldThroughADoorOrPressedInItsWipeStandsUntilPressedAnewOnePressedAfterWalks)
{
    const ArrowWay held = ArrowWay::kHeldThroughTheDoor, inTheWipe = ArrowWay::kPressedInTheWipe,
                   after = ArrowWay::kPressedAfterTheWipe;
    const Door hills = Door::kToTheHills, meadow = Door::kToTheMeadow, cave = Door::kIntoTheCave;
    const char* const fromTheHills = "group Overworld\n0.5 hold MoveWest 2.5\ngroup Gameplay\n0.5 hold MoveLeft 2.5\n";
    const ArrowThroughADoor cases[] = {
        {"Left held through", hills, "group Gameplay\nhold MoveLeft 4\nhold Enter 2\n", held, "MoveWest", -1, 0},
        {"Right held through", hills, "group Gameplay\nhold MoveRight 4\nhold Enter 2\n", held, "MoveEast", 1, 0},
        {"Down held through", hills, "group Gameplay\nhold JumpDown 4\nhold Enter 2\n", held, "MoveSouth", 0, 1},
        {"Up held through, Right pressed after the wipe", hills, "group Gameplay\nhold Enter 4\n", after, "MoveEast", 1,
         0},
        {"Up held through the wipe, Right pressed in it", hills, "group Gameplay\nhold Enter 1\n", inTheWipe,
         "MoveEast", 1, 0},
        {"Up tapped, Right pressed in the wipe", hills, "group Gameplay\npress Enter 0.1\n", inTheWipe, "MoveEast", 1,
         0},
        {"to the meadow, Left held through, Right pressed in the wipe", meadow, fromTheHills, inTheWipe, "MoveRight", 1,
         0},
        {"into the cave, Right held through", cave, "group Overworld\nhold MoveEast 4\n", held, "MoveRight", 1, 0},
        {"into the cave, Right pressed in the wipe", cave, "group Overworld\nhold MoveEast 0.2\n", inTheWipe,
         "MoveRight", 1, 0},
    };
    for (const ArrowThroughADoor& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunGameInChild([c] { CheckArrowThroughADoor(c); });
    }
}

TEST(VillagePlaythroughTest, TheHillsLeftGapLeadsBackToTheMeadow)
{
    RunGameInChild(&CheckBackToTheMeadow);
}

TEST(VillagePlaythroughTest, ArrivedThroughTheMeadowsDoorWithTheKeysHeldTheFigureStandsOnIt)
{
    RunGameInChild(&CheckArrivalOnTheDoor);
}

TEST(VillagePlaythroughTest, TheHillsTheVillageAndOnToTheCave)
{
    RunGameInChild(&CheckHillsAndVillage);
}
} // namespace
