// The program's entry: creates the one game object, runs it, deletes it.
#include "core/ZString.h"
#include "game/app/OstrelGame.h"
#include "game/display/DisplayRegistration.h"
#include "game/world/WorldRegistration.h"
#include "platform/ZPlatform.h"
#include "ui/ZUIRegistration.h"

int main(int argc, char** argv)
{
    // Before any thread starts: a quit is heard whatever the game waits on.
    ZPlatform::HoldQuitSignals();

    // The command line is the text after the program name.
    const ZString commandLine = ZBaseGame::JoinArguments(argc > 0 ? argc - 1 : 0, argv + (argc > 0 ? 1 : 0));

    // The menus, cinematics and localization answer the game's hooks.
    RegisterUIWithGame();
    // The tile collision reads the world's tile types.
    RegisterWorldWithPhysics();
    // The world entities draw with the display's meshes and shaders.
    RegisterDisplayWithWorld();
    OstrelGame* game = OstrelGame::GetInstance();
    const bool shown = ZBaseGame::run(game, nullptr, nullptr, commandLine.GetText(), 1);
    ZCore::DestroyInstance();
    return shown ? 0 : 1;
}
