// The game's component classes that later work fills in: each is, for now,
// a named class of the game's component shape (its type identifier, its
// canonical data name, nothing read from its definition and no saved
// state), so that definitions naming them build without a gap.
#pragma once

#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"
#include "game/world/PlayerComponents.h"
#include "game/world/RoomComponents.h"

#define PALOVEX_NAMED_GAME_COMPONENT(Class, dataName)                                                     \
    class Class : public ZSerialComponent                                                                \
    {                                                                                                    \
        Z_DECLARE_TYPE(Class, ZSerialComponent)                                                          \
                                                                                                         \
    public:                                                                                              \
        Z_STATELESS_COMPONENT(dataName)                                                                  \
    };


#undef PALOVEX_NAMED_GAME_COMPONENT
