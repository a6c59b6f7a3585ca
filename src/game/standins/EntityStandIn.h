// Stand-ins for the parts of the entity and component framework that the
// application framework calls and that are not built yet: entity
// destruction, the delete and renderable components, save data and the
// four hook lists. Only what the framework calls is here.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "entity/ZComponent.h"
#include "entity/ZEntity.h"
#include "game/standins/ZStandInSingleton.h"

// Unregisters and deletes the entity with its components, telling the game
// object first (OnEntityRemoved). Null does nothing.
void DestroyEntity(ZEntity* entity);

// Deferred deletion: the marks the game object sets and the deletions the
// component carries out on the next fixed step.
class ZDeleteComponent : public ZComponent
{
    Z_DECLARE_TYPE(ZDeleteComponent, ZComponent)

public:
    // Carries out the deletions requested through the component (of other
    // components; the entity itself is destroyed by whoever lists it).
    void ProcessPendingDeletes() {}

    bool deletable = false;
    bool deletionPending = false;
    bool thirdMark = false;
};

class ZRenderableComponent : public ZComponent
{
    Z_DECLARE_TYPE(ZRenderableComponent, ZComponent)

public:
    // Shows or hides every drawable of the entity.
    void SetVisible(bool visible) { this->visible = visible; }
    bool visible = true;
};

class ZSaveData : public ZStandInSingleton<ZSaveData>
{
public:
    virtual ~ZSaveData() = default;
};

// The hook lists of the object model, consulted in list order.
typedef ZEntity* (*ZEntityFactoryFn)(ZHashedString typeId);
typedef ZComponent* (*ZComponentFactoryFn)(ZHashedString name);
typedef bool (*ZScriptCommandFn)(const char* line);
typedef bool (*ZScriptConditionFn)(const char* line);

ZArray<ZEntityFactoryFn>& EntityFactoryList();
ZArray<ZComponentFactoryFn>& ComponentFactoryList();
ZArray<ZScriptCommandFn>& ScriptCommandList();
ZArray<ZScriptConditionFn>& ScriptConditionList();

// The engine's entries: nothing to create or run yet.
ZEntity* CreateEngineEntityByType(ZHashedString typeId);
ZComponent* CreateEngineComponentByName(ZHashedString name);
bool RunEngineScriptCommand(const char* line);
bool EvaluateEngineScriptCondition(const char* line);
