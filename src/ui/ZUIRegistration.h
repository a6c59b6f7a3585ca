// Joins the menus, cinematics and localization to the application
// framework: installs the answers to the base game's UI hooks
// (game/ZUIHooks.h). The program calls it once before the game runs, as do
// test programs that need menus.
#pragma once

void RegisterUIWithGame();
