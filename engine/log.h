#pragma once

// The engine log: what a module includes to start, write and close its log.

#include "engine/log/engine_log.h"
