// The engine's script command handler: 33 command names served by 28
// command functions (data values, health, deletion, pickups, dialogs,
// script functions, timers, animation, visibility, collision, physics,
// movement, respawning, checkpoints, sprite palettes, AI orders and
// collecting).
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

// The hashed id of a word (the null id for an empty word).
ZHashedString HashScriptWord(const ZString& word);

// The component T of the entity a target word names, or null.
template <class T>
T* GetTargetComponent(const ZString& word, ZHandle context, ZHandle other)
{
    ZEntity* entity = ResolveTargetEntity(HashScriptWord(word).GetValue(), context, other);
    return entity ? ComponentCast<T>(entity) : nullptr;
}

void Cmd_Add(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Sub(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Min(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Max(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Set(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Init(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Clear(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Damage(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Heal(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Delete(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Pickup(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_InitDialog(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Spawn(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Rest(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Run(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Timer(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Anim(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Render(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Collision(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_InitPhysics(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_ZeroMovement(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Respawn(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Checkpoint(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_Rejump(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_SetPal(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_AI(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_TryCollect(ZArray<ZString>& words, ZHandle context, ZHandle other);
void Cmd_SuppressPhysics(ZArray<ZString>& words, ZHandle context, ZHandle other);
