// A game object that records what the engine's pages ask of it, and a
// fixture that drives the menu manager frame by frame with the engine's own
// string files.
#pragma once

#include <string>
#include <vector>

#include "UITestUtil.h"
#include "ui/ZEngineMenus.h"

namespace ui_test
{
class RecordingGame : public ZBaseGame
{
public:
    void Exit() override { ++exits; }
    bool ShowWorld() override
    {
        ++shows;
        return showAnswer;
    }
    void QuitToTitle(bool) override { ++quits; }
    ZMenu* CreateTitleMenu(bool returning) override
    {
        return noTitle ? nullptr : ZBaseGame::CreateTitleMenu(returning);
    }
    void ResetWorld(bool) override { ++resets; }
    bool OpenURL(ZString target) override
    {
        opened.push_back(target.GetText());
        return false;
    }

    int exits = 0;
    int shows = 0;
    int quits = 0;
    int resets = 0;
    bool showAnswer = true;
    bool noTitle = false;
    std::vector<std::string> opened;
};

class PagesTest : public MenuFontTest
{
protected:
    ZBaseGame* MakeGame() override { return ZCore::GetGameInstance<RecordingGame>(); }
    void SetUp() override
    {
        MenuFontTest::SetUp();
        UseEngineContent();
        recorder = static_cast<RecordingGame*>(game);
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
        }
    }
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
    std::string Text(const ZMenuElement* element) const { return element ? element->text.GetText() : ""; }

    RecordingGame* recorder = nullptr;
    ZMenuMgr* menus = nullptr;
};
}  // namespace ui_test
