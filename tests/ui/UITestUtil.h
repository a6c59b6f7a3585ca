// Shared pieces of the menu tests: a game object in a temporary home with
// the managers emptied again afterwards, menus that record the events they
// receive, and a content folder of string files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/ZLog.h"
#include "game/ZConfigVars.h"
#include "render/ZFont.h"
#include "render/ZGlyphSet.h"
#include "render/ZGlyphSetRegistry.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempHome.h"
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "render/ZEffect.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"
#include "ui/ZCinematicMgr.h"
#include "ui/ZLocMgr.h"
#include "ui/ZMenu.h"
#include "ui/ZMenuMgr.h"

namespace ui_test
{
// Every manager of the menus library, and what they touch, gone.
inline void ResetUISingletons()
{
    ZMenuMgr::DestroyInstance();
    ZCinematicMgr::DestroyInstance();
    ZLocMgr::DestroyInstance();
    ZCore::DestroyInstance();
    ZCore::EngineExiting = false;
    ZInputHandler::DestroyInstance();
    ZControlMap::DestroyInstance();
    ZTextureMgr::DestroyInstance();
    ZGlyphSetRegistry::DestroyInstance();
    ZConfigVars::Clear();
    ZShaderMgr::DestroyInstance();
    ZRenderer::DestroyInstance();
    ZStreamMgr::DestroyInstance();
    ZLog::DestroyInstance();
    ZTempString::FreeAll();
}

// A game object (logging off) in a temporary home, and a content folder
// that the stream manager searches.
class UITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetUISingletons();
        game = MakeGame();
        game->DoLogging = false;
        content = home.Path() + "/content/";
        std::filesystem::create_directories(content);
        ZStreamMgr::GetInstance()->AddFolderSource(content.c_str());
    }
    void TearDown() override { ResetUISingletons(); }
    // The game object of the test (a derived one may record its calls).
    virtual ZBaseGame* MakeGame() { return ZCore::GetGameInstance<ZBaseGame>(); }

    // A file below the content folder (folders made).
    void WriteContent(const std::string& name, const std::string& text) const { Write(content + name, text); }
    // A file below the product's folder in the user's documents.
    void WriteUserFile(const std::string& relative, const std::string& text) const
    {
        Write(ProductFolder() + "/" + relative, text);
    }
    std::string ProductFolder() const { return home.Path() + "/Documents/My Games/ZOLT Base Game"; }
    std::string LogText() const { return ZTempHome::ReadFile(ProductFolder() + "/Logs/Log.txt"); }

    static void Write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    ZTempHome home;
    ZBaseGame* game = nullptr;
    std::string content;
};

// A game object with the engine's menu font (56 / line height is the menu
// scale), the "ui" glyph atlas of the slider and the engine's own string
// files, as the program has them.
class MenuFontTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        const std::string uv = ZTempHome::ReadFile(std::string(PALOVEX_CONTENT_DIR) + "/Font_Tahoma_8_256.uv");
        ASSERT_FALSE(uv.empty());
        font = std::make_unique<ZFont>();
        ASSERT_TRUE(
            font->LoadFromMemory(reinterpret_cast<const u8*>(uv.data()), static_cast<u32>(uv.size()), "font"));
        font->glyphSetAliases.Insert(ZHashedString("ui"), ZHashedString("ui_menu"));
        atlas = std::make_unique<ZGlyphAtlas>();
        ZGlyphAtlas::InitUIGlyphs(atlas.get());
        ZGlyphSetRegistry::GetInstance()->Register(ZHashedString("ui"), ZHashedString("ui_menu"), atlas.get());
        game->MenuFont = font.get();
        scale = 56.0f / static_cast<f32>(font->GetLineHeight());
    }
    void TearDown() override
    {
        game->MenuFont = nullptr;
        UITest::TearDown();
        atlas.reset();
        font.reset();
    }
    // The engine's string files (and, with made, the build's made content)
    // found like the program finds them.
    void UseEngineContent(bool made = false)
    {
        ZStreamMgr::GetInstance()->AddFolderSource((std::string(PALOVEX_CONTENT_DIR) + "/").c_str());
        if (made)
            ZStreamMgr::GetInstance()->AddFolderSource((std::string(PALOVEX_MADE_CONTENT_DIR) + "/").c_str());
        ZLocMgr* loc = ZLocMgr::GetInstance();
        loc->AddStringFile("Startup.txt");
        loc->AddStringFile("EngineControls.txt");
        loc->AddStringFile("Menus.txt");
        loc->SetDefaultPath(true);
        loc->SetDefaultPath(false);
    }

    std::unique_ptr<ZFont> font;
    std::unique_ptr<ZGlyphAtlas> atlas;
    f32 scale = 1.0f;
};

// The menu manager driven frame by frame over the menu font: frames until
// the fades are over, opening a menu, events for the top menu, selecting
// and accepting its elements by name.
class MenuDrivingTest : public MenuFontTest
{
protected:
    void SetUp() override
    {
        MenuFontTest::SetUp();
        menus = ZMenuMgr::GetInstance();
    }

    // Frames of the given length until the fades are over.
    void Run(int frames = 6, f32 dt = 0.3f)
    {
        for (int i = 0; i < frames; ++i)
        {
            game->RealTime += dt;
            game->FrameDelta = dt;
            menus->Update(game->RealTime);
            EndFrame();
        }
    }
    // What ends each frame of Run beside the menus' update.
    virtual void EndFrame() {}
    void Open(ZMenu* menu)
    {
        menus->OpenMenu(menu);
        Run();
    }
    // An event for the top menu, then the frames that carry out what it
    // asked for.
    void Send(i32 id)
    {
        menus->PostEvent(id);
        Run();
    }
    ZMenu* Top() const { return menus->GetTopMenu(); }
    // Selects the top menu's element of that name; false when it has none.
    bool Select(const char* name)
    {
        ZMenu* top = Top();
        for (u32 i = 0; top && i < top->elements.Count(); ++i)
            if (top->elements[i]->GetName() == ZHashedString(name))
            {
                top->selected = static_cast<i32>(i);
                return true;
            }
        return false;
    }
    void Accept(const char* name)
    {
        ASSERT_TRUE(Select(name)) << name;
        Send(kMenuEventAccept);
    }

    ZMenuMgr* menus = nullptr;
};

// One line per event a recording menu receives: its tag and the number,
// and "tag~" when it is deleted.
typedef std::vector<std::string> EventLog;

class RecordingMenu : public ZMenu
{
public:
    RecordingMenu(EventLog* log, const char* tag) : log(log), tag(tag) {}
    ~RecordingMenu() override
    {
        if (log)
            log->push_back(tag + "~");
    }
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override
    {
        if (log && event)
            log->push_back(tag + std::to_string(event->id));
        ZMenu::HandleEvent(event, data);
    }

    EventLog* log;
    std::string tag;
};

// The entries of the log without the per-frame events.
inline EventLog WithoutFrames(const EventLog& log)
{
    EventLog out;
    for (const std::string& entry : log)
        if (entry.size() < 2 || entry.compare(entry.size() - 2, 2, "20") != 0)
            out.push_back(entry);
    return out;
}
}  // namespace ui_test
