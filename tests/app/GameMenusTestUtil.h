// The game object with the engine's menu font, the engine's and the game's
// string files, and the menu manager driven frame by frame.
#pragma once

#include <string>

#include "game/app/OstrelGame.h"
#include "ui/UITestUtil.h"
#include "ui/ZMenuSlider.h"

namespace app_menus_test
{
class GameMenusTest : public ui_test::MenuDrivingTest
{
protected:
    ZBaseGame* MakeGame() override { return OstrelGame::GetInstance(); }
    void SetUp() override
    {
        MenuDrivingTest::SetUp();
        ostrel = static_cast<OstrelGame*>(game);
        ostrel->registerConfigVars();
        ostrel->DoLogging = false;
        UseEngineContent();
        ZStreamMgr::GetInstance()->AddFolderSource((std::string(PALOVEX_SOURCE_DIR) + "/content/ostrel/").c_str());
        ZLocMgr* loc = ZLocMgr::GetInstance();
        loc->AddStringFile("OstrelMenus.txt");
        loc->SetDefaultPath(true);
        loc->SetDefaultPath(false);
    }

    // The end of each frame: the menu font's queue is drawn.
    void EndFrame() override { font->PostTick(); }
    // The text of the key of "OstrelMenus" or "Menus".
    static std::string Game(const char* section, const char* key)
    {
        return ZLocMgr::GetInstance()
            ->GetString(ZHashedString("OstrelMenus"), ZHashedString(section), ZHashedString(key))
            .GetText();
    }
    static std::string Engine(const char* section, const char* key)
    {
        return ZLocMgr::GetInstance()
            ->GetString(ZHashedString("Menus"), ZHashedString(section), ZHashedString(key))
            .GetText();
    }
    static std::string NameOf(const ZMenuElement* e)
    {
        const char* s = e ? e->GetName().GetString() : nullptr;
        return s && std::string(s) != "NULL" ? s : "";
    }
    // The variable a slider row writes.
    static std::string VariableOf(const ZMenuElement* e)
    {
        const ZMenuSpinner* slider = dynamic_cast<const ZMenuSpinner*>(e);
        const char* s = slider ? slider->name.GetString() : nullptr;
        return s ? s : "";
    }
    // The text with each backslash-n a line break, as help texts are shown.
    static std::string Lines(std::string text)
    {
        for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at))
            text.replace(at, 2, "\n");
        return text;
    }

    OstrelGame* ostrel = nullptr;
};
} // namespace app_menus_test
