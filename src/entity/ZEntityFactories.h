// The hook lists that turn data into objects.
//
// An entity factory turns a class's type identifier into a new entity (or
// null when it does not know the class); a component factory turns an
// entity and a component's data name into that entity's component, adding
// it when the entity has none (or null when it does not know the name).
// The engine appends its factories first during start-up and the game its
// own after them; whoever needs an object asks the entries in list order
// until one answers. Entries are only appended, never removed.
//
// Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZTypes.h"

class ZComponent;
class ZEntity;

typedef ZEntity* (*ZEntityFactory)(u32 classId);
typedef ZComponent* (*ZComponentFactory)(ZEntity* entity, u32 dataNameId);

ZArray<ZEntityFactory>& ZEntityFactoryList();
ZArray<ZComponentFactory>& ZComponentFactoryList();

// The first non-null answer of the entries in order (null entries are
// skipped); null when none answers.
ZEntity* RunEntityFactories(u32 classId);
ZComponent* RunComponentFactories(ZEntity* entity, u32 dataNameId);

// The engine's entity factory: ZEntity, ZPlainEntity, ZDialogBackdrop,
// ZPopupBackdrop and ZDepthBackdrop; null for any other class.
ZEntity* CreateEngineEntityByType(u32 classId);

// Lets the engine's entity factory make a class of a library above the
// framework (the gameplay library's backdrops register this way at
// start-up); a class registered again keeps one entry.
void RegisterEngineEntityType(u32 classId, ZEntity* (*create)());
