// Nothing left to stand in for: input and audio are the real subsystems.
#include "game/standins/InputAudioStandIn.h"
