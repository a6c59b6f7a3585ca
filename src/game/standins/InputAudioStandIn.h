// The input and audio subsystems are the real ones now; this header only
// forwards to them for the files that still include it.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZTypes.h"
#include "game/standins/ZStandInSingleton.h"

#include "audio/ZAudioMgr.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "input/ZInputReplay.h"
