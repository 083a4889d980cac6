#pragma once

// The painter: surfaces, glyph text and screenshots of a root window.

#include "engine/graphics/geometry.h"
#include "engine/graphics/glyph_font.h"
#include "engine/graphics/painter.h"
#include "engine/graphics/screenshot.h"
#include "engine/graphics/surface.h"
