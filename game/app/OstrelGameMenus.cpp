// The game object's menu factories: the game's own title, options, audio
// and game options pages in place of the engine's.
#include "game/app/OstrelGame.h"
#include "game/app/menus/OstrelOptionMenus.h"
#include "game/app/menus/OstrelTitleMenu.h"

ZMenu* OstrelGame::CreateTitleMenu(bool skipPressStart)
{
    return new OstrelTitleMenu(skipPressStart);
}

ZMenu* OstrelGame::CreateOptionsMenu()
{
    OstrelOptionsMenu* menu = new OstrelOptionsMenu();
    menu->Build();
    return menu;
}

ZMenu* OstrelGame::CreateAudioMenu()
{
    return new OstrelAudioMenu();
}

ZMenu* OstrelGame::CreateGameOptionsMenu()
{
    return new OstrelGameOptionsMenu();
}
