#pragma once

// The sound binding: effects and streams played through the sound library.

#include "engine/sound/sound_system.h"
