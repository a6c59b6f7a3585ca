// The engine's script command handler: 33 command names served by 28
// command functions (data values, health, deletion, pickups, dialogs,
// script functions, timers, animation, visibility, collision, physics,
// movement, respawning, checkpoints, sprite palettes, AI orders and
// collecting).
//
// The framework serves the data, deletion, spawn and script-function
// commands itself; the physics and gameplay libraries give the others their
// functions when they register. A name whose function is missing is not
// accepted.
//
// Word 0 is the command name; most commands name their target with word 1,
// a target word of ResolveTargetEntity ("Self", "Other", "Player", ...).
// Words past the end of a line read as empty. A target that resolves to
// nothing, or lacks the component a command needs, makes the command do
// nothing; the handler still accepts the name.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "entity/ZEntity.h"
#include "entity/ZScriptLogic.h"

typedef void (*ZScriptCommandFunction)(ZArray<ZString>& words, ZHandle context, ZHandle other);

// A script command handler (registered first in the command list).
bool RunEngineScriptCommand(const ZHashedString& name, ZArray<ZString>& words, ZHandle context, ZHandle other);

// Fills the command map on first use.
void BuildComponentCommandMap();

// Gives the named command its function; false for a name outside the
// engine's 33.
bool SetEngineScriptCommand(const char* name, ZScriptCommandFunction function);

// The hashed id of a word (the null id for an empty word).
ZHashedString HashScriptWord(const ZString& word);

// The component T of the entity a target word names, or null.
template <class T>
T* GetTargetComponent(const ZString& word, ZHandle context, ZHandle other)
{
    ZEntity* entity = ResolveTargetEntity(HashScriptWord(word).GetValue(), context, other);
    return entity ? ComponentCast<T>(entity) : nullptr;
}

// The component T of the context or other object itself (an entity, or a
// component whose owner has one), or null.
template <class T>
T* ContextComponent(ZHandle handle)
{
    return ComponentCast<T>(ResolveHandle(handle));
}
