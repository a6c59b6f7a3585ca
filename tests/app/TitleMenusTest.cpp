// The game's title screen and campaign choice on the real menu manager with
// the engine's menu font and the game's string file.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GameMenusTestUtil.h"
#include "common/LogCapture.h"
#include "zpack/ZDataText.h"
#include "core/ZMath.h"
#include "entity/ZSaveData.h"
#include "game/app/menus/CampaignMenu.h"
#include "game/app/menus/OstrelOptionMenus.h"
#include "game/app/menus/OstrelTitleMenu.h"
#include "game/world/GameEntities.h"
#include "input/ZInputTypes.h"

namespace
{
using app_menus_test::GameMenusTest;

// Fixture for the title and campaign menus. It adds to the base fixture a dialog font whose queued
// lines can be read back, and a player that stands for a game in progress. The tests change the
// state first (player, demo mode, campaign files, save), then construct the menu, because the menu
// builds its entries from that state in its constructor. After that they step time with Frame or
// Settle and send menu events.
class TitleMenusTest : public GameMenusTest
{
protected:
    // The base set-up runs first because the rest works on game and ostrel, which this class does
    // not declare. A failed ASSERT here ends SetUp; googletest then skips the test body but still
    // calls TearDown, which therefore has to cope with a set-up that stopped halfway.
    void SetUp() override
    {
        GameMenusTest::SetUp();
        const std::string uv = ZTempHome::ReadFile(std::string(PALOVEX_CONTENT_DIR) + "/Font_Tahoma_8_256.uv");
        dialogFont = std::make_unique<ZFont>();
        ASSERT_TRUE(dialogFont->LoadFromMemory(reinterpret_cast<const u8*>(uv.data()),
                                               static_cast<u32>(uv.size()), "dialog"));
        // The game borrows the font through a raw pointer while dialogFont stays the owner, so
        // TearDown has to clear this pointer before the font is freed.
        game->HUDFont = dialogFont.get();
        game->CreateControls();
        ostrel->SetUpDefaultControlBindings();
    }
    // Undoes SetUp and StartPlaying in an order that leaves no pointer to a freed object: the
    // player's handle is emptied before the player is deleted, HUDFont is cleared before the base
    // tears down, and the font itself is freed last.
    void TearDown() override
    {
        if (player)
        {
            ostrel->Player = ZHandle();
            delete player;
        }
        game->HUDFont = nullptr;
        GameMenusTest::TearDown();
        dialogFont.reset();
    }
    // A game in progress: the game holds a player.
    void StartPlaying()
    {
        // The new player overwrites the member without deleting an old one, so call this only
        // while player is null. The ASSERT below returns from this helper alone; the calling test
        // runs on after a failure.
        player = new MapPlayer();
        ostrel->Player = ZHandle::FromObject(player);
        ASSERT_NE(ostrel->GetPlayer(), nullptr);
    }
    // The names of the top menu's elements.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (ZMenuElement* e : Top()->elements)
            out.push_back(NameOf(e));
        return out;
    }
    // The y of the dialog font's queued lines with the text.
    std::vector<f32> QueuedAt(const std::string& text) const
    {
        // A line counts only when its whole text matches. The record's length bounds the text, so
        // the comparison does not depend on a terminator, and null texts are skipped because a
        // std::string cannot be built from them. An empty result means that the line was not
        // queued; back() is the match queued last.
        std::vector<f32> out;
        for (const ZTextRecord& r : dialogFont->GetQueue())
            if (r.text && std::string(r.text, r.length) == text)
                out.push_back(r.y);
        return out;
    }
    // One frame, the dialog font's queue kept for inspection.
    void Frame(f32 dt)
    {
        // The dialog font's PostTick stands before the update, unlike the menu font's after it.
        // The lines this update queues are thus still there when QueuedAt reads them, and those of
        // the frame before are not mixed in.
        dialogFont->PostTick();
        game->RealTime += dt;
        game->FrameDelta = dt;
        menus->Update(game->RealTime);
        font->PostTick();
    }
    // Frames of 0.1 s until the title is settled (at most 5 s).
    void Settle(OstrelTitleMenu* title)
    {
        // The loop ends early once the title is settled, and the limit turns a title that never
        // settles into a failure instead of a hang.
        for (int i = 0; i < 50 && !title->IsSettled(); ++i)
            Frame(0.1f);
        ASSERT_TRUE(title->IsSettled());
        // One more frame starts with the title already settled, so that what it shows only then,
        // such as the press-start line, is in the queue for the checks that follow.
        Frame(0.1f);
    }
    // Writes a campaign definition (data-node text form) as name.odd in the
    // test's content folder.
    void WriteDefinition(const std::string& name, const std::string& text) const
    {
        // The text is parsed into a node tree and written out again in the binary form, so a
        // mistake in a test's definition fails here with the parser's message. The path is content
        // and name joined without a separator, so content has to end in one. An existing file of
        // that name is replaced.
        EZNode root;
        ZString error;
        ASSERT_TRUE(ZDataText::ParseText(text.c_str(), static_cast<u32>(text.size()), root, &error))
            << error.GetText();
        FILE* file = std::fopen((content + name + ".odd").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(ZDataText::WriteZdd(root, file));
        std::fclose(file);
    }
    void WriteCampaigns(int count)
    {
        // IDs and file names count from 0 but the shown names from 1: a count of 2 writes C0 with
        // "Campaign 1" and C1 with "Campaign 2".
        for (int i = 0; i < count; ++i)
            WriteDefinition("C" + std::to_string(i),
                            "<Definition><Campaign ID=\"C" + std::to_string(i) + "\" Name=\"Campaign " +
                                std::to_string(i + 1) + "\"/></Definition>");
    }

    // Puts a file where the save of slot 0 lives; answers its path.
    static std::string WriteSave()
    {
        // Answers an empty string when there is no path, which callers must check. The bytes are
        // no real save, so this suits tests that look only at whether the file exists. The stream
        // is a temporary, closed at the end of its statement, so the file is complete on return.
        char path[1024];
        if (!ZSaveData::GetInstance()->GetPath(path, sizeof path, 0))
            return std::string();
        const std::string real(path);
        std::filesystem::create_directories(std::filesystem::path(real).parent_path());
        std::ofstream(real, std::ios::binary) << "saved";
        return real;
    }

    std::unique_ptr<ZFont> dialogFont;
    // Owned by the fixture, while the game holds just a handle to it. Null means that no game is
    // in progress.
    MapPlayer* player = nullptr;
};
} // namespace

TEST_F(TitleMenusTest, OpensOnThePageAskedForWithTheEntriesOfTheGame)
{
    // One state of the game and the title expected from it. The rows stand 44.8 apart, and three
    // or four of them share the middle 572.8: (528 + 617.6) / 2 and (505.6 + 640) / 2. Demo mode
    // leaves NewGame alone at 528, even with a player. An empty ys skips the position checks.
    struct Case
    {
        bool skipPressStart;
        bool demo;
        bool playing;
        std::vector<std::string> names;
        std::vector<f32> ys;
        // Length in seconds of the opening fade from black; 0 when the title opens straight on its
        // main page.
        f32 screenFade;
        // What AdjustFade gives right after construction: 0 on the press-start page, 1 on the main
        // page.
        f32 reportedFade;
    } cases[] = {
        {false, false, false, {"PressStart"}, {}, 1.5f, 0.0f},
        {true, false, false, {"NewGame", "Options", "Exit"}, {528.0f, 572.8f, 617.6f}, 0.0f, 1.0f},
        {true, false, true, {"Continue", "NewGame", "Options", "Exit"}, {505.6f, 550.4f, 595.2f, 640.0f}, 0.0f, 1.0f},
        {true, true, false, {"NewGame"}, {528.0f}, 0.0f, 1.0f},
        {true, true, true, {"NewGame"}, {528.0f}, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        ostrel->DemoMode = c.demo;
        if (c.playing && !player)
            StartPlaying();
        else if (!c.playing && player)
        {
            // The fourth case needs the third one's player gone. The member is set to null as
            // well, since the fifth case creates a player only when it is null and TearDown would
            // otherwise delete the old one again.
            ostrel->Player = ZHandle();
            delete player;
            player = nullptr;
        }
        // Built on the stack and never opened, so the checks see the state the constructor leaves,
        // before any tick. Demo mode and the player have to be set before this line.
        OstrelTitleMenu title(c.skipPressStart);
        // Names are hashed without regard to case, and the text a hash
        // shows is the first one seen in the process ("exit" when the
        // console's command came first): compare them so.
        const auto lower = [](std::vector<std::string> v) {
            // The list was passed by value, so the case's own names stay as they are. The cast to
            // unsigned char is needed because tolower is undefined for negative char values.
            for (std::string& name : v)
                for (char& ch : name)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            return v;
        };
        std::vector<std::string> names;
        for (ZMenuElement* e : title.elements)
            names.push_back(NameOf(e));
        EXPECT_EQ(lower(names), lower(c.names)) << c.skipPressStart << c.demo << c.playing;
        // Here no television shows the copyright line, so there is none to
        // clear: the rows stand where they are placed, on the panel around
        // them.
        for (size_t i = 0; i < c.ys.size(); ++i)
        {
            EXPECT_NEAR(title.elements[static_cast<u32>(i)]->anchor.y, c.ys[i], 1e-3f);
            EXPECT_FLOAT_EQ(title.elements[static_cast<u32>(i)]->anchor.x, 128.0f);
        }
        if (c.skipPressStart)
        {
            EXPECT_EQ(title.entriesLift, 0.0f);
            EXPECT_EQ(title.thumbnailLift, 0.0f);
            EXPECT_EQ(title.entriesPanel, title.underlays[0]);
        }
        EXPECT_EQ(title.screenFade, c.screenFade);
        EXPECT_EQ(title.pressStartShown, !c.skipPressStart);
        EXPECT_TRUE(title.handlesBack);
        // Starts at neither 0 nor 1, so an AdjustFade that left the value alone would fail the
        // check in both kinds of case.
        f32 fade = 0.5f;
        title.AdjustFade(&fade);
        EXPECT_EQ(fade, c.reportedFade);
        // Both pages have the copyright line, also when the title opens on
        // its main page (a return from the game).
        EXPECT_FALSE(title.copyrightText.IsEmpty());
        // The entries sit on an underlay; the thumbnail frame beside them.
        EXPECT_EQ(title.underlays.Count(), c.skipPressStart ? 2u : 0u);
        if (c.skipPressStart)
        {
            EXPECT_FLOAT_EQ(title.thumbnailFrame->anchor.x, 832.0f);
            EXPECT_FLOAT_EQ(title.thumbnailFrame->size.y, 281.6f);
        }
    }
}

TEST_F(TitleMenusTest, AcceptIsSwallowedUntilSettledAndThePagesAnimate)
{
    OstrelTitleMenu* title = new OstrelTitleMenu(false);
    menus->OpenMenu(title);
    Frame(0.1f);
    Frame(0.1f);
    ASSERT_GT(title->screenFade, 0.0f);
    EXPECT_GT(ostrel->ScreenFadeOut, 0.0f);
    EXPECT_LT(ostrel->ScreenFadeOut, 0.1f) << "the picture comes up from black";
    // During the opening fade accept changes nothing and plays nothing.
    menus->PostEvent(kMenuEventAccept);
    EXPECT_TRUE(title->pressStartShown);
    EXPECT_EQ(title->silentAccepts, 0) << "the swallowed accept was used up";
    f32 opacity = 1.0f;
    title->AdjustOpacity(&opacity);
    EXPECT_NEAR(opacity, title->elapsed / 1.5f, 1e-5f) << "the press-start page fades in";

    Settle(title);
    EXPECT_EQ(ostrel->ScreenFadeOut, 1.0f);
    menus->PostEvent(kMenuEventAccept);
    ASSERT_FALSE(title->pressStartShown);
    // The sign of pageTransition gives the direction, plus towards the main page and minus towards
    // the press-start page. Its size is the time left in seconds and runs to 0. The event sets it
    // at once, without a frame.
    EXPECT_EQ(title->pageTransition, 0.5f);
    // The main page coming: fade rising, thumbnail offset falling.
    struct Sample
    {
        f32 dt;
        f32 transition;
    } samples[] = {{0.1f, 0.4f}, {0.2f, 0.2f}};
    // Starting at 0.5, the first frame leaves 0.4: fade 1 - 0.8 = 0.2 and slide SmootherStep(0.8).
    // The second takes off 0.2 and leaves 0.2: fade 0.6 and slide SmootherStep(0.4).
    for (const Sample& s : samples)
    {
        Frame(s.dt);
        EXPECT_NEAR(title->pageTransition, s.transition, 1e-5f);
        f32 fade = -1.0f;
        title->AdjustFade(&fade);
        EXPECT_NEAR(fade, 1.0f - 2.0f * s.transition, 1e-5f);
        f32 offset = 0.0f;
        title->AdjustSlideY(&offset);
        EXPECT_NEAR(offset, SmootherStep(2.0f * s.transition), 1e-5f);
        // Accept during the animation does nothing either.
        title->selected = 0;
        menus->PostEvent(kMenuEventAccept);
        // The top menu alone would not prove that accept was swallowed, because a menu can also be
        // waiting in the queue to open; hence the second check.
        EXPECT_EQ(Top(), title);
        EXPECT_EQ(menus->GetQueuedOpenCount(), 0u);
    }
    Settle(title);
    f32 fade = -1.0f;
    title->AdjustFade(&fade);
    EXPECT_EQ(fade, 1.0f);

    // Back: the press-start page returns, the fade falling.
    menus->PostEvent(kMenuEventBack);
    ASSERT_TRUE(title->pressStartShown);
    EXPECT_EQ(title->pageTransition, -0.5f);
    EXPECT_EQ(title->selected, 0);
    // The transition goes from -0.5 to -0.4. On the way back the fade is twice the time left, 0.8,
    // where the way forward gave 0.2 at the same distance; the slide is SmootherStep(0.8) both
    // ways.
    Frame(0.1f);
    title->AdjustFade(&fade);
    EXPECT_NEAR(fade, 0.8f, 1e-5f);
    f32 offset = 0.0f;
    title->AdjustSlideY(&offset);
    EXPECT_NEAR(offset, SmootherStep(0.8f), 1e-5f);
    Settle(title);
    title->AdjustFade(&fade);
    EXPECT_EQ(fade, 0.0f);
}

TEST_F(TitleMenusTest, PressStartLineFollowsTheControllerAndWaitsForTheFade)
{
    OstrelTitleMenu* title = new OstrelTitleMenu(false);
    ASSERT_FALSE(title->pressStartText.IsEmpty());
    // Copied into strings of the test's own, since the title replaces pressStartText when the
    // controller changes and the old text is compared with the new one afterwards.
    const std::string keyboard = title->pressStartText.GetText();
    const std::string copyright = title->copyrightText.GetText();
    EXPECT_EQ(copyright, Game("OstrelTitleMenu", "Copyright"));
    menus->OpenMenu(title);
    Frame(0.1f);
    EXPECT_FALSE(QueuedAt(copyright).empty()) << "the copyright line from the first tick";
    EXPECT_EQ(QueuedAt(copyright).back(), 200.0f);
    EXPECT_TRUE(QueuedAt(keyboard).empty()) << "no press-start line during the fade";
    Settle(title);
    ASSERT_FALSE(QueuedAt(keyboard).empty());
    EXPECT_EQ(QueuedAt(keyboard).back(), 168.0f);

    // A pad takes over: the line names its button on the next tick.
    ZControlMap::GetInstance()->SetActiveDeviceFamily(kInputFamilyXInput);
    Frame(0.1f);
    const std::string pad = title->pressStartText.GetText();
    EXPECT_NE(pad, keyboard);
    EXPECT_FALSE(QueuedAt(pad).empty());
}

TEST_F(TitleMenusTest, ContinueShowsTheThumbnailAndNewGameAsksOnlyWhilePlaying)
{
    // The order matters: the player made in the second pass is not taken away again before
    // TearDown, so the pass without a game has to come first.
    for (bool playing : {false, true})
    {
        menus->CloseAll(0);
        Run();
        if (playing)
            StartPlaying();
        // The player must exist by now, because the Continue entry is added when the title is
        // constructed.
        OstrelTitleMenu* title = new OstrelTitleMenu(true);
        Open(title);
        if (playing)
        {
            // Selecting only moves the highlight; the picture and its frame follow on the next
            // tick, hence a Frame before each pair of checks. They are separate objects and have
            // to be switched together.
            ASSERT_TRUE(Select("Continue"));
            Frame(0.1f);
            EXPECT_TRUE(title->thumbnail->enabled);
            EXPECT_TRUE(title->thumbnailFrame->renderInstance->enabled);
            menus->PostEvent(kMenuEventDown);
            Frame(0.1f);
            EXPECT_FALSE(title->thumbnail->enabled);
            EXPECT_FALSE(title->thumbnailFrame->renderInstance->enabled);
            ASSERT_TRUE(Select("Continue"));
            Frame(0.1f);
            EXPECT_TRUE(title->thumbnail->enabled);
            // Back to the press-start page hides it.
            menus->PostEvent(kMenuEventBack);
            EXPECT_FALSE(title->thumbnail->enabled);
            EXPECT_EQ(title->thumbnailFrame, nullptr);
            // Accept is swallowed while the pages animate, so the title has to settle on the
            // press-start page before accept is sent, and again on the main page before NewGame
            // can be chosen.
            Settle(title);
            menus->PostEvent(kMenuEventAccept);
            Settle(title);
        }
        // No campaign is installed here: without a game New Game starts at
        // once (and finds nothing to start); with one it asks first.
        Accept("NewGame");
        if (playing)
        {
            ZConfirmationMenu* question = dynamic_cast<ZConfirmationMenu*>(Top());
            ASSERT_NE(question, nullptr);
            // Yes would run StartNewGame with this title as its context. The test answers with
            // Back instead, so the title is on top again at the end of both passes.
            EXPECT_EQ(question->yesCallback, &OstrelTitleMenu::StartNewGame);
            EXPECT_EQ(question->context, title);
            // What is lost is the game in progress: the player makes no
            // save, so the question promises none.
            ASSERT_NE(question->message, nullptr);
            const std::string asked = question->message->text.GetText() ? question->message->text.GetText() : "";
            EXPECT_NE(asked.find("journey"), std::string::npos) << asked;
            EXPECT_EQ(asked.find("save"), std::string::npos) << asked;
            Send(kMenuEventBack);
        }
        EXPECT_EQ(Top(), title) << playing;
    }
}

TEST_F(TitleMenusTest, NewGameWithoutCampaignsDeletesNothing)
{
    // A save in slot 0 and no campaign definition installed.
    const std::string path = WriteSave();
    ASSERT_FALSE(path.empty());
    OstrelTitleMenu* title = new OstrelTitleMenu(true);
    Open(title);
    Accept("NewGame");
    EXPECT_TRUE(std::filesystem::exists(path)) << "the save stays";
    EXPECT_EQ(Top(), title);
    // A count of 1 shows that no campaign choice was opened over the title either: with nothing to
    // start, New Game stops before it touches the save.
    EXPECT_EQ(menus->stack.Count(), 1u);
    ZSaveData::DestroyInstance();
}

// New Game removes a save this program reads whole; a newer version's or a
// damaged one (or a folder in its place) is kept beside first, with one
// line. Every line names the files by the paths they have on disk, with
// slashes only.
TEST_F(TitleMenusTest, NewGameKeepsASaveItCannotReadWholeBeside)
{
    // With a single campaign New Game starts it directly, without the choice menu, so one accept
    // goes through the whole handling of the save.
    WriteCampaigns(1);
    ZSaveData* save = ZSaveData::GetInstance();
    char buffer[ZFileUtil::kMaxPath];
    ASSERT_TRUE(save->GetPath(buffer, sizeof buffer, 0));
    const std::string path = buffer;
    // A save written by the program itself is the model for the cases; the others change or cut
    // its bytes, so they stay right when the rest of the format changes.
    ASSERT_TRUE(save->Save(path.c_str()));
    const std::string good = ZTempHome::ReadFile(path);
    ASSERT_GE(good.size(), 8u);
    // The edits rely on this layout: bytes 0 to 3 hold the mark, 4 and 5 the major version with
    // the low byte first, and the minor version starts at 6. Setting bytes 4 and 6 to 9 turns 1.3
    // into 9.9.
    std::string newer = good;
    newer[4] = 9; // version 9.9
    newer[6] = 9;
    std::string farNewer = good;
    // 40000 is 0x9C40, so byte 4 becomes 0x40 and byte 5 becomes 0x9C, while the minor version
    // stays 3. Read as a signed number it would be -25536 and pass for an older version.
    farNewer[4] = static_cast<char>(40000 & 0xFF); // version 40000.3: above any signed 16-bit number
    farNewer[5] = static_cast<char>(40000 >> 8);
    std::string otherBytes = good;
    otherBytes.replace(0, 4, "XXXX");
    // A marker in the bytes column that asks for a folder at the save's path; it is never written
    // to a file.
    const std::string kFolder = "<folder>";
    const struct
    {
        const char* what;
        std::string bytes;
        const char* suffix; // null: removed
        // The end of the line that loading logs, after the path; null when the case expects none.
        const char* loadLine;
    } cases[] = {
        {"this version's", good, nullptr, nullptr},
        {"a newer version's", newer, ".newer", " claims version 9.9, newer than the 1.3 this program writes"},
        {"a damaged one", good.substr(0, 10), ".damaged", " is damaged (truncated header)"},
        {"version 40000.3", farNewer, ".newer", " claims version 40000.3, newer than the 1.3 this program writes"},
        {"other first bytes", otherBytes, ".damaged", " is damaged (its first bytes are not \".zsd\")"},
        {"zero-filled", std::string(12, '\0'), ".damaged", " is damaged (its first bytes are not \".zsd\")"},
        {"a folder", kFolder, ".damaged", " is a folder, not a file; it is not read."},
    };
    // Each pass relies on New Game having cleared the path in the pass before: create_directory
    // answers false when something is already there, which would fail the folder case. The menus
    // need no closing, since starting the campaign empties the stack.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew in each pass, so the counts below cover this case's lines alone.
        LogCapture log;
        if (c.bytes == kFolder)
        {
            ASSERT_TRUE(std::filesystem::create_directory(path));
            std::ofstream(path + "/note.txt", std::ios::binary) << "the player's";
        }
        else
        {
            std::ofstream(path, std::ios::binary) << c.bytes;
        }
        save->LoadSlot(0); // as the game does at start
        if (c.loadLine)
        {
            EXPECT_EQ(log.Count("Save file " + path + c.loadLine), 1);
        }
        OstrelTitleMenu* title = new OstrelTitleMenu(true);
        Open(title);
        Accept("NewGame");
        EXPECT_EQ(menus->stack.Count(), 0u) << "the campaign starts";
        EXPECT_FALSE(std::filesystem::exists(path));
        if (c.suffix)
        {
            // A folder is kept whole under the new name, so the player's note is looked for inside
            // it.
            const std::string kept = c.bytes == kFolder ? path + c.suffix + "/note.txt" : path + c.suffix;
            EXPECT_EQ(ZTempHome::ReadFile(kept), c.bytes == kFolder ? "the player's" : c.bytes);
            EXPECT_EQ(log.Count(path + " is kept beside as " + path + c.suffix + " before it is removed."), 1);
            // Several cases use the same suffix, so the kept copy is removed to leave its name
            // free for the next one.
            std::filesystem::remove_all(path + c.suffix);
        }
        // The check above wants the exact line; this one makes sure there is no second line of the
        // kind, and none at all when the save was simply removed.
        EXPECT_EQ(log.Count("kept beside"), c.suffix ? 1 : 0);
        const std::string text = log.Text();
        EXPECT_EQ(text.find('\\'), std::string::npos) << text;
    }
    ZSaveData::DestroyInstance();
}

TEST_F(TitleMenusTest, OptionsAndExit)
{
    OstrelTitleMenu* title = new OstrelTitleMenu(true);
    Open(title);
    Accept("Options");
    EXPECT_NE(dynamic_cast<OstrelOptionsMenu*>(Top()), nullptr);
    Send(kMenuEventBack);
    ASSERT_EQ(Top(), title);
    Accept("Exit");
    ZConfirmationMenu* question = dynamic_cast<ZConfirmationMenu*>(Top());
    ASSERT_NE(question, nullptr);
    // Entry 0 is the answer that confirms the exit. It is set here so that the test does not
    // depend on which entry the question highlights when it opens.
    question->selected = 0;
    Send(kMenuEventAccept);
    EXPECT_TRUE(ZCore::EngineExiting) << "uncovered with the exit pending, the game exits";
    EXPECT_EQ(menus->stack.Count(), 0u);
}

TEST_F(TitleMenusTest, CampaignMenuPagesAndNames)
{
    // The two cases sit on either side of a full page: six campaigns fill one page, and the
    // seventh opens a second with a single entry.
    struct Case
    {
        int campaigns;
        int pages;
        bool arrowsSelectable;
        std::vector<std::string> firstPage;
        std::vector<std::string> secondPage;
    } cases[] = {
        {6, 1, false,
         {"1. Campaign 1", "2. Campaign 2", "3. Campaign 3", "4. Campaign 4", "5. Campaign 5", "6. Campaign 6"},
         {}},
        {7, 2, true,
         {"1. Campaign 1", "2. Campaign 2", "3. Campaign 3", "4. Campaign 4", "5. Campaign 5", "6. Campaign 6"},
         {"7. Campaign 7"}},
    };
    for (const Case& c : cases)
    {
        menus->CloseAll(0);
        Run();
        // The menu collects the definitions when it is constructed, so those of the case before
        // have to be gone by then.
        for (const auto& entry : std::filesystem::directory_iterator(content))
            std::filesystem::remove(entry.path());
        WriteCampaigns(c.campaigns);
        CampaignMenu* menu = new CampaignMenu();
        Open(menu);
        EXPECT_EQ(menu->GetPageCount(), c.pages);
        EXPECT_EQ(menu->selected, CampaignMenu::kFirstCampaign) << "the first campaign is highlighted";
        // Reads the elements anew at each call and up to their current count, which changes with
        // the page: the second page has a single campaign entry.
        auto texts = [&]() {
            std::vector<std::string> out;
            for (u32 i = CampaignMenu::kFirstCampaign; i < menu->elements.Count(); ++i)
                out.push_back(menu->elements[i]->text.GetText());
            return out;
        };
        EXPECT_EQ(texts(), c.firstPage);
        EXPECT_EQ(menu->elements[CampaignMenu::kPrevious]->IsSelectable(), c.arrowsSelectable);
        EXPECT_EQ(menu->elements[CampaignMenu::kNext]->IsSelectable(), c.arrowsSelectable);
        // 10640 is 640 plus 10000: with one page the label keeps its index and its text "1 / 1"
        // but stands far away from its usual place.
        EXPECT_EQ(menu->elements[CampaignMenu::kPageLabel]->anchor.y, c.pages == 1 ? 10640.0f : 640.0f);
        EXPECT_EQ(std::string(menu->elements[CampaignMenu::kPageLabel]->text.GetText()),
                  "1 / " + std::to_string(c.pages));
        if (c.pages < 2)
            continue;
        // Previous on the first page wraps to the last; Next there back.
        menu->selected = CampaignMenu::kPrevious;
        Send(kMenuEventAccept);
        // The page counts from 0 and the label from 1, so page 1 reads "2 / 2".
        EXPECT_EQ(menu->page, 1);
        EXPECT_EQ(texts(), c.secondPage);
        EXPECT_EQ(std::string(menu->elements[CampaignMenu::kPageLabel]->text.GetText()), "2 / 2");
        menu->selected = CampaignMenu::kNext;
        Send(kMenuEventAccept);
        EXPECT_EQ(menu->page, 0);
        EXPECT_EQ(texts(), c.firstPage);
    }
}

TEST_F(TitleMenusTest, CampaignEntriesShrinkLongNamesAndShowMissingOnesBlank)
{
    const std::string longName(120, 'W');
    WriteDefinition("A", "<Definition><Campaign ID=\"A\" Name=\"Short\"/></Definition>");
    WriteDefinition("B", "<Definition><Campaign ID=\"B\" Name=\"" + longName + "\"/></Definition>");
    WriteDefinition("C", "<Definition><Campaign ID=\"C\"/></Definition>");
    WriteDefinition("D", "<Definition><Other/></Definition>");
    // A kernel alone is not a campaign.
    WriteDefinition("K", "<Definition><Kernel ID=\"K\"/></Definition>");
    CampaignMenu menu;
    // Four of the five files are listed. D has no Campaign node and still counts, whereas K, which
    // holds just a Kernel, is left out.
    ASSERT_EQ(menu.campaignFiles.Count(), 4u);
    // Five fixed elements come before the four campaigns, so "1. Short" is element 5 and the long
    // name element 6, the indexes used below.
    ASSERT_EQ(menu.elements.Count(), 9u);
    const f32 base = 0.8f * scale;
    std::vector<std::string> texts;
    for (u32 i = CampaignMenu::kFirstCampaign; i < menu.elements.Count(); ++i)
        texts.push_back(menu.elements[i]->text.GetText());
    // An entry without a name keeps its number, so the position in the list still tells which file
    // it stands for.
    EXPECT_EQ(texts, (std::vector<std::string>{"1. Short", "2. " + longName, "3. ", "4. "}));
    EXPECT_FLOAT_EQ(menu.elements[5]->textScale, base);
    EXPECT_LT(menu.elements[6]->textScale, base);
    f32 w = 0.0f, h = 0.0f;
    // Measured at the element's own reduced scale, to show that the entry was shrunk just enough
    // to fit and no further.
    menu.elements[6]->MeasureText(&w, &h, menu.elements[6]->textScale);
    EXPECT_NEAR(w, 928.0f, 2.0f) << "shrunk to 928 units";
}

TEST_F(TitleMenusTest, ChoosingACampaignDeletesTheSaveFirst)
{
    // Two campaigns make New Game open the choice instead of starting at once, so the test can see
    // that the save outlives New Game and goes only when a campaign is accepted.
    WriteCampaigns(2);
    const std::string path = WriteSave();
    ASSERT_FALSE(path.empty());
    OstrelTitleMenu* title = new OstrelTitleMenu(true);
    Open(title);
    Accept("NewGame");
    CampaignMenu* menu = dynamic_cast<CampaignMenu*>(Top());
    ASSERT_NE(menu, nullptr) << "two campaigns: the choice";
    EXPECT_TRUE(std::filesystem::exists(path));
    menu->selected = CampaignMenu::kFirstCampaign + 1;
    Send(kMenuEventAccept);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(menus->stack.Count(), 0u) << "the campaign starts with every menu closed";
    ZSaveData::DestroyInstance();
}
