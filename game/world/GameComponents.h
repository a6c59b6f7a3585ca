// The game's component classes that later work fills in: each is, for now,
// a named class of the game's component shape (its type identifier, its
// canonical data name, nothing read from its definition and no saved
// state), so that definitions naming them build without a gap. The
// overworld component lives with the world's services.
#pragma once

#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"
#include "game/world/PlayerComponents.h"

#define PALOVEX_NAMED_GAME_COMPONENT(Class, dataName)                                                     \
    class Class : public ZSerialComponent                                                                \
    {                                                                                                    \
        Z_DECLARE_TYPE(Class, ZSerialComponent)                                                          \
                                                                                                         \
    public:                                                                                              \
        Z_STATELESS_COMPONENT(dataName)                                                                  \
    };

PALOVEX_NAMED_GAME_COMPONENT(TeleportComponent, "Teleport")
PALOVEX_NAMED_GAME_COMPONENT(CombatComponent, "Combat")
PALOVEX_NAMED_GAME_COMPONENT(BGMusicComponent, "BGMusic")
PALOVEX_NAMED_GAME_COMPONENT(TransitionComponent, "Transition")
PALOVEX_NAMED_GAME_COMPONENT(TeleportEntryComponent, "TeleportEntry")
PALOVEX_NAMED_GAME_COMPONENT(AttachmentInformantComponent, "AttachmentInformant")
PALOVEX_NAMED_GAME_COMPONENT(DynEntRecComponent, "DynEntRec")
PALOVEX_NAMED_GAME_COMPONENT(AutoCollectComponent, "AutoCollect")

#undef PALOVEX_NAMED_GAME_COMPONENT
