// The game's script commands, offered after the engine's: the group,
// equipment, loot, blow-up, motion, fakedelete and reprop commands so far. Words a command reads beyond the end
// of its line read as empty text (the null name when hashed).
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"

// True when the name is one of the game's commands (whether or not it then
// found anything to act on); false, without a message, otherwise.
bool RunGameScriptCommand(const ZHashedString& name, ZArray<ZString>& words, ZHandle context, ZHandle other);
