// The game's script commands, offered after the engine's: groups, sounds,
// effects, the camera shake, motion, fakedelete, reprop, achievements,
// blow-up, equipment, loot and attack rates. Words a command reads beyond
// the end of its line read as empty text (the null name when hashed).
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

// True when the name is one of the game's commands (whether or not it then
// found anything to act on); false, without a message, otherwise.
bool RunGameScriptCommand(const ZHashedString& name, ZArray<ZString>& words, ZHandle context, ZHandle other);

// A value from 0 to 1 inclusive from the shared generator (ZRand).
f32 RandomUnit();
