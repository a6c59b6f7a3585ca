// Stand-ins for the engine's drawable assets (not built yet). The renderer,
// the texture manager, the head-mounted display wrapper, the effect manager,
// shaders and drawables, passes and the screen-sized objects are the real
// ones, included here for the files that include this header.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "game/standins/ZStandInSingleton.h"
#include "game/ZConsoleBackdrop.h"
#include "render/ZCamera.h"
#include "render/ZEffect.h"
#include "render/ZFinalPass.h"
#include "render/ZFont.h"
#include "render/ZGlyphSet.h"
#include "render/ZHmd.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"
#include "render/ZShader.h"
#include "render/ZTextureMgr.h"

