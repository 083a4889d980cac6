#pragma once

// The application base: engine start and release, root windows and their frame loops.

#include "engine/window_host/base_app.h"
#include "engine/window_host/root_window.h"
