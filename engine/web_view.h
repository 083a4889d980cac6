#pragma once

// The embedded web view that shows pages inside engine windows.

#include "engine/window_host/web_view.h"
