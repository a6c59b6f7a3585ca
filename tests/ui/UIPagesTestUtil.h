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

class PagesTest : public MenuDrivingTest
{
protected:
    ZBaseGame* MakeGame() override { return ZCore::GetGameInstance<RecordingGame>(); }
    void SetUp() override
    {
        MenuDrivingTest::SetUp();
        UseEngineContent();
        recorder = static_cast<RecordingGame*>(game);
    }

    std::string Text(const ZMenuElement* element) const { return element ? element->text.GetText() : ""; }

    RecordingGame* recorder = nullptr;
};
}  // namespace ui_test
