// The real game run headless for playthrough tests: started as the program
// starts it, in an empty home, on the built packages; then driven one fixed
// step at a time as fast as it runs (a frame of one step, drawn only when a
// test asks), with scripted input from press lists, checks of milestones,
// a picture check against the tile sheet's colours, and a watch over the
// log that fails the test on a missing-content or error line.
//
// Use inside RunGameInChild (the game's shut-down must not reach the rest of
// the test program):
//
//   RunGameInChild([] {
//       ScopedHome home;
//       GameRun run(home);
//       ASSERT_TRUE(run.Started());
//       ASSERT_TRUE(run.Play("hold MoveRight 1\n+0.2 press Jump 0.3\n"));
//       run.StepFor(1.5f);
//       ...
//   });
//
// GameRun(home) quick-starts into the demo campaign's entry room. A run that
// begins as a player's does, at the title, is made with GameRun::kFromTitle
// and walks the menus with the menus' own keys:
//
//   GameRun run(home, GameRun::kFromTitle);
//   ASSERT_TRUE(run.AtTitle());
//   ASSERT_TRUE(run.NewGameFromTitle());   // press start, New Game, the campaign
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../game/GameObjectTestUtil.h"
#include "GameStartTestUtil.h"
#include "components/ZDialogConsumerComponent.h"
#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "game/ZConsole.h"
#include "entity/ZDataComponent.h"
#include "entity/ZSaveData.h"
#include "entity/ZEntity.h"
#include "entity/ZGUIDComponent.h"
#include "game/app/OstrelGame.h"
#include "game/app/menus/CampaignMenu.h"
#include "game/app/menus/OstrelTitleMenu.h"
#include "game/world/GameEntities.h"
#include "game/world/PlayerComponents.h"
#include "game/display/DisplayRegistration.h"
#include "game/display/LowResTargets.h"
#include "game/display/ZNESPalette.h"
#include "game/world/WorldRegistration.h"
#include "input/ZControlMap.h"
#include "input/ZInputReplay.h"
#include "input/ZPressList.h"
#include "physics/ZSpatialComponent.h"
#include "platform/ZGraphicsDevice.h"
#include "platform/ZInputDevices.h"
#include "render/ZRenderTarget.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"
#include "ui/ZMenu.h"
#include "ui/ZMenuMgr.h"

namespace game_run
{
inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline const std::string& ContentFolder()
{
    static const std::string folder = std::string(PALOVEX_SOURCE_DIR) + "/content/ostrel/";
    return folder;
}

// A tile sheet's pixels as palette indices, rows from the top.
struct Sheet
{
    std::vector<std::vector<int>> index;
};

inline Sheet ReadTileSheet(const std::string& file = "Ostrel_Tiles.sheet.xml")
{
    const std::string text = ReadText(ContentFolder() + file);
    std::map<char, int> keys;
    const std::regex key(R"re(<Key Char="(.)" Index="(0x[0-9A-Fa-f]+|\d+)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it)
        keys[(*it)[1].str()[0]] = std::stoi((*it)[2].str(), nullptr, 0);
    Sheet sheet;
    const std::regex row(R"re(<Row Pixels="([^"]*)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), row), end; it != end; ++it)
    {
        std::vector<int> line;
        for (char c : (*it)[1].str())
            line.push_back(keys.count(c) ? keys.at(c) : 0);
        sheet.index.push_back(line);
    }
    return sheet;
}

// Palette index -> 0xRRGGBB: the palette the build generates at the
// default NTSC settings.
inline std::map<int, u32> ReadPalette()
{
    u32 table[ZNESPalette::kEntries];
    ZNESPalette::Generate(table, 5.1831856f, 1.75f, 1.0f);
    std::map<int, u32> colours;
    for (int n = 0; n < ZNESPalette::kEntries; ++n)
        colours[n] = table[n] & 0xFFFFFFu;
    return colours;
}

// Whether two colours are within tolerance on each of red, green and blue.
inline bool Near(u32 argb, u32 rgb, int tolerance = 3)
{
    for (int shift : {0, 8, 16})
    {
        const int d = static_cast<int>((argb >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF);
        if (d < -tolerance || d > tolerance)
            return false;
    }
    return true;
}

// A picture read back from a render target, pixels 0xAARRGGBB.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<u32> pixels;

    u32 At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // The colours of the rows top <= y < bottom, most common first.
    std::vector<std::pair<u32, int>> CommonColours(int top, int bottom) const
    {
        std::map<u32, int> counts;
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
            for (int x = 0; x < width; ++x)
                ++counts[At(x, y) & 0xFFFFFFu];
        std::vector<std::pair<u32, int>> sorted(counts.begin(), counts.end());
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        return sorted;
    }
};

// The game's log as written so far; empty when it cannot be read.
inline std::string LogText()
{
    char path[ZFileUtil::kMaxPath] = {};
    char resolved[ZFileUtil::kMaxPath] = {};
    if (!ZLog::GetInstance()->GetLogFilePath(path, sizeof(path)) ||
        !ZFileUtil::ResolvePath(path, resolved, sizeof(resolved)))
        return std::string();
    return ReadText(resolved);
}

// How many lines of the game's log so far hold the text.
inline int LogLinesWith(const std::string& text)
{
    const std::string log = LogText();
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

}  // namespace game_run

class GameRun
{
public:
    static constexpr f32 kStep = 1.0f / 60.0f;
    // The game's frame: the 256 x 208 play area lies below a 32-line strip.
    static constexpr int kPlayTop = 32;

    static constexpr const char* kVideo = "WidthWindowed: 256\r\nHeightWindowed: 208\r\n";

    // Where a run begins: quick-started into the demo campaign's entry room,
    // or as the program begins for a player: the intro, then the title on
    // its press-start page.
    enum Begin
    {
        kQuickStart,
        kFromTitle
    };

    // Starts the game in the home with the window settings given (the
    // [Video] entries of Config.ini), quick start and the log on, then runs
    // the loop until the player stands in the demo campaign.
    explicit GameRun(ScopedHome& home, const std::string& video = kVideo) : GameRun(home, kQuickStart, video) {}

    // As above; from the title, the loop runs (one fixed step a frame, each
    // drawn when asked: the intro is then on screen as it plays) until the
    // title's press-start page has faded in and takes input.
    GameRun(ScopedHome& home, Begin begin, const std::string& video = kVideo, bool drawn = false)
    {
        const std::string quick = begin == kQuickStart ? "QuickStart: true\r\n" : "";
        game = StartGameInHome(home, quick + "DoLogging: true\r\n\r\n[Video]\r\nFullscreen: false\r\n" + video);
        if (begin == kQuickStart)
            for (int pass = 0; pass < 600 && !InCampaign() && game->PumpMessages(); ++pass)
                game->RunLoopPass();
        clock = game->TimeSinceStart;
        // The start-up's frame-rate watch holds the game still until frames
        // come steadily; past it, every frame runs exactly one step.
        for (int frame = 0; frame < 600 && !game->StartupThrottlingDone; ++frame)
            Frame();
        EXPECT_TRUE(game->StartupThrottlingDone);
        game->StepAccumulator = 0.0f;

        // Every later step plays the replay (nothing to play yet).
        replay = ZInputReplay::GetInstance();
        replay->events.Clear();
        replay->TogglePlayback();
        replay->stepLength = kStep;
        CheckLog();
        if (begin == kFromTitle)
            for (int frame = 0; frame < 60 * 30 && !AtTitle(); ++frame)
                Step(drawn);
    }

    bool Started() const { return InCampaign() && replay->mode == ZInputReplay::kModePlaying; }

    // A campaign's map is loaded and the player is in it.
    bool InCampaign() const { return Player() != nullptr && !MapName().empty(); }
    ~GameRun()
    {
        ReleaseKeys();
        CheckLog();
    }


    // Moves the running game to a room of a map of the demo campaign, as
    // the command line's quick start does ("QuickStart Ostrel.odd <map> <x>
    // <y>"): the campaign without its entry, the map, the room, the player
    // at the room's best start point. Lets a test begin in a later area.
    // The quick start goes to the room of the best start point of the
    // room's area, which may be another room than the one named: then the
    // named room is entered, with the player where it stood.
    bool StartAt(const char* map, i32 roomX, i32 roomY)
    {
        QuickStart(map, roomX, roomY);
        if (MapName() == map && !InRoom(roomX, roomY) && Player() != nullptr)
            EnterRoom(roomX, roomY);
        return MapName() == map && InRoom(roomX, roomY) && Player() != nullptr;
    }
    void QuickStart(const char* map, i32 roomX, i32 roomY)
    {
        ZWordList words;
        ZConsole::Tokenize(ZTempString::Format("QuickStart Ostrel.odd %s %d %d", map, roomX, roomY), words);
        game->RunCommandLineModes(words, 1);
        ZConsole::Tokenize("", words);
        StepFor(0.1f);
    }

    // Loads another room of the current map with its entities, as a
    // transition into it does, and leaves the player where it stands in
    // the room's own positions: a test then puts it where it needs it.
    bool EnterRoom(i32 roomX, i32 roomY)
    {
        game->LoadRoomEntities(roomX, roomY, true, false);
        if (!InRoom(roomX, roomY) || !Player())
            return false;
        PutPlayer(PlayerAt());
        StepFor(0.1f);
        return true;
    }

    // Moves the player to a place of the current room at once, the camera
    // with it, as a placement at a start point does.
    void PutPlayer(const ZVector3& at)
    {
        ZSpatialComponent* spatial = Player()->GetComponent<ZSpatialComponent>();
        spatial->Current.Position = at;
        spatial->Current.Velocity = ZVector3();
        spatial->ResetTransformHistory();
        if (Cam2DComponent* cam2d = Player()->GetComponent<Cam2DComponent>())
            cam2d->SnapToTarget();
    }

    // ---- Menus ---------------------------------------------------------------

    static ZMenuMgr* Menus() { return ZMenuMgr::GetInstance(); }
    static ZMenu* TopMenu() { return Menus()->GetTopMenu(); }
    template <class M>
    static M* TopMenuAs()
    {
        return dynamic_cast<M*>(TopMenu());
    }

    // The menus are at rest: no fade, slide or request under way, and the
    // title (when it is on top) past its fade from black and its page change.
    static bool MenusSettled()
    {
        if (Menus()->state != ZMenuMgr::kIdle || Menus()->requests.Count() > 0)
            return false;
        const OstrelTitleMenu* title = TopMenuAs<OstrelTitleMenu>();
        return !title || title->IsSettled();
    }

    // The title is on top and takes input; its page is pressStartShown.
    bool AtTitle() const { return TopMenuAs<OstrelTitleMenu>() != nullptr && MenusSettled(); }

    // The name of the top menu's selected element, empty when none.
    static std::string SelectedEntry()
    {
        ZMenu* menu = TopMenu();
        ZMenuElement* element = menu ? menu->GetSelectedElement() : nullptr;
        return element && element->GetName().GetString() ? element->GetName().GetString() : "";
    }

    // Presses a control of the "Menus" group (its keyboard key, a tenth of
    // a second), then steps until the menus are at rest (false when they do
    // not come to rest within ten seconds).
    bool PressMenu(const char* control, const char* group = "Menus")
    {
        if (!Play(std::string("group ") + group + "\npress " + control + " 0.1\n"))
            return false;
        StepToEnd();
        const bool settled = StepUntil([] { return MenusSettled(); }, 600);
        EXPECT_TRUE(settled) << "the menus do not come to rest after " << control;
        return settled;
    }

    // Moves the top menu's selection toward the index in its element list
    // (NavUp or NavDown presses; NavLeft or NavRight in a menu laid out in a
    // row, where the first kind moves nothing) to the element at the index;
    // false when it does not get there.
    bool SelectMenuIndex(i32 index)
    {
        ZMenu* menu = TopMenu();
        bool row = false;
        for (u32 press = 0; menu && menu->selected != index && press <= 2 * menu->elements.Count(); ++press)
        {
            const i32 before = menu->selected;
            const bool back = menu->selected > index;
            if (!PressMenu(row ? (back ? "NavLeft" : "NavRight") : (back ? "NavUp" : "NavDown")))
                return false;
            menu = TopMenu();
            if (menu && menu->selected == before)
                row = !row;
        }
        EXPECT_TRUE(menu && menu->selected == index) << "the selection does not reach element " << index;
        return menu && menu->selected == index;
    }

    // Moves the selection to the element of that name, as above.
    bool SelectMenuEntry(const char* name)
    {
        ZMenu* menu = TopMenu();
        for (u32 i = 0; menu && i < menu->elements.Count(); ++i)
            if (menu->elements[i]->GetName() == ZHashedString(name))
                return SelectMenuIndex(static_cast<i32>(i));
        ADD_FAILURE() << "the top menu has no entry " << name;
        return false;
    }

    // Selects the named entry of the top menu and accepts it.
    bool AcceptMenuEntry(const char* name) { return SelectMenuEntry(name) && PressMenu("Accept"); }

    // From the title, as a player starts: on past the press-start page, New
    // Game, and, when more than one campaign is installed, the campaign of
    // that file in the campaign menu; then steps until the campaign's map
    // holds the player and every menu is closed.
    bool NewGameFromTitle(const char* campaign = "Ostrel.odd")
    {
        OstrelTitleMenu* title = TopMenuAs<OstrelTitleMenu>();
        if (!title)
        {
            ADD_FAILURE() << "the title is not on top";
            return false;
        }
        if (title->pressStartShown && !PressMenu("Accept"))
            return false;
        if (!AcceptMenuEntry("NewGame"))
            return false;
        if (CampaignMenu* campaigns = TopMenuAs<CampaignMenu>())
        {
            i32 found = -1;
            for (u32 i = 0; i < campaigns->campaignFiles.Count(); ++i)
                if (campaigns->campaignFiles[i].EqualsNoCase(campaign))
                    found = static_cast<i32>(i);
            if (found < 0 || found >= CampaignMenu::kPerPage)
            {
                ADD_FAILURE() << "the campaign menu's first page does not list " << campaign;
                return false;
            }
            EXPECT_FALSE(campaigns->campaignNames[static_cast<u32>(found)].IsEmpty())
                << "the campaign menu shows " << campaign << " without a name";
            if (!SelectMenuIndex(CampaignMenu::kFirstCampaign + found) || !PressMenu("Accept"))
                return false;
        }
        const bool started = StepUntil([&] { return InCampaign() && !TopMenu() && MenusSettled(); }, 600);
        EXPECT_TRUE(started) << "New Game did not reach the campaign";
        return started;
    }

    // ---- Input ---------------------------------------------------------------

    // Plays a press list from the current step on (its time 0, in game time
    // at the step length of now); the lists played before keep playing.
    // False, with the failure given, when the list does not read or names a
    // control no group holds.
    bool Play(const std::string& text)
    {
        ZPressList list;
        if (!list.Parse(text.data(), static_cast<u32>(text.size())))
        {
            ADD_FAILURE() << "press list line " << list.errorLine << ": " << list.error.GetText();
            return false;
        }
        // The list's frames count from now: shift them by the replay's frame.
        const f32 step = replay->stepLength;
        for (ZPressChange& change : list.changes)
            change.time += static_cast<f32>(replay->frame) * step;
        ZArray<ZPressChange> keys;
        const bool known = list.AddToReplay(*replay, step, &keys);
        EXPECT_TRUE(known) << "the press list names a control that no group holds";
        for (const ZPressChange& change : keys)
            keyChanges.push_back(change);
        std::stable_sort(keyChanges.begin(), keyChanges.end(),
                         [](const ZPressChange& a, const ZPressChange& b) { return a.time < b.time; });
        listEnd = std::max(listEnd, list.end + static_cast<f32>(replay->frame) * step);
        return known;
    }

    // Drops the changes the lists played so far have still to make and lets
    // go of every control they hold, from the current step on; the clock
    // goes on.
    void StopLists()
    {
        ZArray<ZReplayEvent> past;
        for (const ZReplayEvent& event : replay->events)
            if (event.frame < replay->frame)
                past.Add(event);
        replay->events = past;
        for (u32 i = 0; i < replay->states.Count(); ++i)
        {
            ZReplayEvent release;
            release.state = static_cast<i32>(i);
            release.frame = replay->frame;
            replay->events.Add(release);
        }
        keyChanges.resize(keyCursor);
        ReleaseKeys();
        listEnd = static_cast<f32>(replay->frame) * kStep;
    }

    // From now on every control of a press list goes in as the keyboard key
    // bound to it, as for the menus' controls: a key held for two controls
    // (Up is Enter on foot and north on the hills) is seen by both, and
    // controls read together (the hills' four directions) meet as the
    // player's keys meet. Set() no longer reaches the game's controls.
    void PressKeysForEveryControl() { replay->states.Clear(); }

    // Plays a press list file (a path under tests/).
    bool PlayFile(const std::string& path)
    {
        const std::string text = game_run::ReadText(std::string(PALOVEX_SOURCE_DIR) + "/tests/" + path);
        EXPECT_FALSE(text.empty()) << path;
        return Play(text);
    }

    // Sets the control's value from the current step on (the replay plays
    // every group but the menus'); false when the replay does not play it.
    bool Set(const char* group, const char* control, f32 value)
    {
        ZControlMap* map = ZControlMap::GetInstance();
        const i32 g = map->FindGroup(ZHashedString(group));
        const i32 c = map->FindControl(ZHashedString(group), ZHashedString(control));
        for (u32 i = 0; i < replay->states.Count(); ++i)
            if (replay->states[i].group == g && replay->states[i].control == c)
            {
                ZReplayEvent event;
                event.state = static_cast<i32>(i);
                event.value = value;
                event.frame = replay->frame;
                replay->events.Add(event);
                return true;
            }
        ADD_FAILURE() << "the replay does not play " << group << "/" << control;
        return false;
    }
    bool Set(const char* control, f32 value) { return Set("Gameplay", control, value); }

    // ---- Stepping ------------------------------------------------------------

    // The length of every later frame and of its one fixed step, as the
    // game runs on a machine whose frames come that slowly (kStep: the
    // loop's own 60 a second). Press lists played later count in steps of
    // it.
    void SetFrameTime(f32 seconds)
    {
        frameTime = seconds;
        replay->stepLength = seconds;
    }

    // One frame of one fixed step, as the loop runs it at 60 frames a second
    // (or at the frame time set): the frame's services (devices, per-frame
    // controls, menus, sounds), the step, the frame's update; drawn when
    // asked.
    void Step(bool draw = false)
    {
        PressKeys();
        Frame();
        if (draw)
            Draw();
        ++steps;
        if (steps % 60 == 0)
            CheckLog();
    }

    // Steps until done() holds (true) or the limit of steps passes (false).
    bool StepUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit; ++i)
        {
            Step();
            if (done())
                return true;
        }
        return false;
    }

    void StepFor(f32 seconds)
    {
        const int count = static_cast<int>(seconds / frameTime + 0.5f);
        for (int i = 0; i < count; ++i)
            Step();
    }

    // Steps to the end of everything played so far.
    void StepToEnd()
    {
        while (static_cast<f32>(replay->frame) * replay->stepLength < listEnd + replay->stepLength)
            Step();
    }

    // Draws the frame now (after the step's update).
    void Draw()
    {
        game->PreRender();
        game->Render();
        game->PostRender();
        CheckLog();
    }

    // ---- Milestones ----------------------------------------------------------

    PlayerBase* Player() const { return game->GetPlayer(); }

    // The loaded map and the current room.
    std::string MapName() const { return game->Map.MapId.GetString() ? game->Map.MapId.GetString() : ""; }
    bool InRoom(i32 x, i32 y) const { return game->Map.CurrentRoomX == x && game->Map.CurrentRoomY == y; }

    // A live entity made from the named definition ("Ostrel_DemoWalker.zdd"),
    // or null.
    static ZEntity* FindEntity(const char* definition)
    {
        const u32 id = ZHashedString(definition).GetValue();
        for (auto it = ZEntity::LiveEntities.Begin(); it.IsValid(); it.Next())
            if (it.Key()->GetNameId() == id)
                return it.Key();
        return nullptr;
    }

    // Where an entity stands (its spatial component's current position).
    static ZVector3 PositionOf(ZEntity* entity)
    {
        return entity->GetComponent<ZSpatialComponent>()->Current.Position;
    }
    ZVector3 PlayerAt() const { return PositionOf(Player()); }

    // The live entity of an instance file's GUID (0x12: the meadow's sign),
    // or null.
    static ZEntity* FindByGuid(u32 guid)
    {
        for (auto it = ZEntity::LiveEntities.Begin(); it.IsValid(); it.Next())
            if (ZGUIDComponent* id = it.Key()->GetComponent<ZGUIDComponent>(); id && id->GetGUID() == guid)
                return it.Key();
        return nullptr;
    }

    // The name of the dialog the entity (the player when none is given)
    // listens to, empty when none is open.
    std::string OpenDialog(ZEntity* listener = nullptr) const
    {
        ZEntity* player = listener ? listener : Player();
        ZDialogConsumerComponent* consumer = player ? player->GetComponent<ZDialogConsumerComponent>() : nullptr;
        if (!consumer || !consumer->GetProvider())
            return "";
        return consumer->GetDialogName().GetText();
    }

    // A data value of an entity (the player when none is given); the
    // fallback when it has none.
    static i32 DataValue(ZEntity* entity, const char* name, i32 fallback = -1)
    {
        ZDataComponent* data = entity ? entity->GetComponent<ZDataComponent>() : nullptr;
        ZDatum datum;
        if (!data || !data->GetDatum(ZHashedString(name), datum))
            return fallback;
        return datum.intValue;
    }
    i32 DataValue(const char* name, i32 fallback = -1) const { return DataValue(Player(), name, fallback); }

    // Whether the save file of the slot exists.
    static bool SaveWritten(i32 slot = 0)
    {
        char path[ZFileUtil::kMaxPath] = {};
        char resolved[ZFileUtil::kMaxPath] = {};
        if (!ZSaveData::GetInstance()->GetPath(path, sizeof(path), slot) ||
            !ZFileUtil::ResolvePath(path, resolved, sizeof(resolved)))
            return false;
        std::ifstream file(resolved, std::ios::binary);
        return file.good() && file.peek() != std::ifstream::traits_type::eof();
    }

    // ---- The picture ---------------------------------------------------------

    // The game's 256 x 240 frame as last drawn.
    game_run::Picture ReadFrame() const
    {
        game_run::Picture picture;
        if (!game->CleanFrame)
        {
            ADD_FAILURE() << "the game has no frame target";
            return picture;
        }
        ZRenderTarget& target = game->CleanFrame->target;
        picture.width = target.width;
        picture.height = target.height;
        picture.pixels.assign(static_cast<size_t>(target.width) * target.height, 0);
        EXPECT_TRUE(ZRenderer::GetInstance()->GetDevice()->ReadPixels(target.texture, picture.pixels.data(),
                                                                      u32(picture.pixels.size() * 4)));
        return picture;
    }

    // Draws the frame and checks that its play area is the room's: each
    // colour that covers at least a fiftieth of it is the back colour or a
    // colour of the tile sheet (through the palette, within the tolerance),
    // the sheet's colours other than the back colour cover at least a tenth
    // of it (so a blank frame fails), and the sprites and anything else
    // cover no more than a quarter.
    void ExpectRoomPicture(const char* where, const std::string& sheetFile = "Ostrel_Tiles.sheet.xml",
                           u32 backColour = 0x000000u, int tolerance = 3)
    {
        Draw();
        const game_run::Picture picture = ReadFrame();
        if (picture.pixels.empty())
            return;
        const game_run::Sheet sheet = game_run::ReadTileSheet(sheetFile);
        const std::map<int, u32> palette = game_run::ReadPalette();
        std::vector<u32> sheetColours;
        for (const auto& row : sheet.index)
            for (int index : row)
                if (palette.count(index))
                    sheetColours.push_back(palette.at(index));
        std::sort(sheetColours.begin(), sheetColours.end());
        sheetColours.erase(std::unique(sheetColours.begin(), sheetColours.end()), sheetColours.end());

        // The room's clear colour is back colour too.
        u32 clearColour = backColour;
        if (ZRenderPass* clear = ZRenderer::GetInstance()->FindPass(ZHashedString("Clear Pass")))
            clearColour = clear->clearColorValue & 0xFFFFFFu;
        const auto common = picture.CommonColours(kPlayTop, picture.height);
        const int area = picture.width * (picture.height - kPlayTop);
        int tiles = 0;
        int other = 0;
        for (const auto& [colour, count] : common)
        {
            // The back colour counts for neither: a blank frame must fail.
            if (game_run::Near(colour, backColour, tolerance) || game_run::Near(colour, clearColour, tolerance))
                continue;
            bool fromSheet = false;
            for (u32 c : sheetColours)
                fromSheet = fromSheet || game_run::Near(colour, c, tolerance);
            if (fromSheet)
                tiles += count;
            else
            {
                other += count;
                EXPECT_LT(count * 50, area) << where << ": the colour " << std::hex << colour << std::dec
                                            << " covers " << count << " pixels and is none of the tile sheet's";
            }
        }
        EXPECT_GE(tiles * 10, area) << where << ": the tile sheet's colours cover " << tiles << " of " << area
                                    << " pixels";
        EXPECT_LE(other * 4, area) << where << ": " << other << " pixels are of no tile colour";
    }

    // ---- The log ---------------------------------------------------------------

    // Fails on each line logged since the last look that tells of missing
    // content or an error, and prints it.
    void CheckLog()
    {
        char path[ZFileUtil::kMaxPath] = {};
        char resolved[ZFileUtil::kMaxPath] = {};
        if (!ZLog::GetInstance()->GetLogFilePath(path, sizeof(path)) ||
            !ZFileUtil::ResolvePath(path, resolved, sizeof(resolved)))
            return;
        const std::string text = game_run::ReadText(resolved);
        if (text.size() < logRead)
            logRead = 0;  // a new log
        size_t at = logRead;
        while (at < text.size())
        {
            const size_t end = text.find('\n', at);
            if (end == std::string::npos)
                break;  // half a line: read it next time
            const std::string line = text.substr(at, end - at);
            bool allowed = false;
            for (const std::string& name : missingAllowed)
                allowed = allowed || line.find("containing file " + name + ".") != std::string::npos;
            if (!allowed && (line.find("No stream source was found") != std::string::npos ||
                             line.find("Error") != std::string::npos || line.find("ERROR") != std::string::npos))
                ADD_FAILURE() << "the log says: " << line;
            at = end + 1;
        }
        logRead = at;
    }

    OstrelGame* game = nullptr;
    ZInputReplay* replay = nullptr;
    int steps = 0;
    // Content names the log watch lets pass as missing; the campaign
    // supplies everything it asks for, so it starts empty.
    std::vector<std::string> missingAllowed;

private:
    void Frame()
    {
        game->PumpMessages();
        clock += frameTime;
        game->AdvanceFrameTiming(clock, frameTime);
        game->RunFrameServices();
        game->RunSteps();
        game->Update();
        // The pause and console keys, as a focused window takes them (a
        // headless window never has the focus).
        if (!game->HasFocus())
            game->UpdateGlobalControls();
        game->LateUpdate();
    }

    // The changes of the groups the replay leaves out (the menus') go in as
    // the keyboard keys bound to their controls, through the event queue.
    void PressKeys()
    {
        const f32 now = static_cast<f32>(replay->frame) * replay->stepLength;
        while (keyCursor < keyChanges.size() && keyChanges[keyCursor].time <= now + replay->stepLength * 0.5f)
        {
            const ZPressChange& change = keyChanges[keyCursor++];
            const i32 scancode = KeyOf(change.group.GetText(), change.control.GetText());
            if (scancode == 0)
            {
                ADD_FAILURE() << "no key is bound to " << change.group.GetText() << "/" << change.control.GetText();
                continue;
            }
            PushKey(scancode, change.value != 0.0f);
        }
    }

    static i32 KeyOf(const char* group, const char* control)
    {
        const ZControl* c = ZControlMap::GetInstance()->GetControl(ZHashedString(group), ZHashedString(control));
        if (!c)
            return 0;
        for (const ZInputBinding& binding : c->bindings)
            if (binding.kind == ZInputBinding::kKindButton && binding.source == ZInputBinding::kDeviceKey)
                return ZInputDevices::ScancodeFromKeyCode(static_cast<u8>(binding.code));
        return 0;
    }

    void PushKey(i32 scancode, bool down)
    {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
        SDL_PushEvent(&e);
        if (down)
            held.push_back(scancode);
        else
            held.erase(std::remove(held.begin(), held.end(), scancode), held.end());
    }

    void ReleaseKeys()
    {
        const std::vector<i32> keys = held;
        for (i32 k : keys)
            PushKey(k, false);
    }

    f32 clock = 0.0f;
    f32 frameTime = kStep;
    f32 listEnd = 0.0f;
    std::vector<ZPressChange> keyChanges;
    size_t keyCursor = 0;
    std::vector<i32> held;
    size_t logRead = 0;
};
