// The fixed order in which shut-down deletes the engine's singletons. Each
// step destroys its singleton only when it exists; a later use of its
// accessor creates a fresh, empty one.
#pragma once

#include "core/ZTypes.h"

struct ZShutdownStep
{
    const char* name;
    bool (*exists)();
    void (*destroy)();
};

// The steps in order; count receives their number.
const ZShutdownStep* GetEngineShutdownSteps(u32& count);

// Exit code of a process that shut-down had to end because a worker thread
// never finished.
constexpr i32 kStuckWorkerExitCode = 3;
