#pragma once

// Pictures of the skin as frames the room's own drawing code can paint: a whole texture,
// or one frame of an animation (a piece of a sliced skin item).

#include "engine/graphics/surface.h"

#include <string_view>

namespace room::elements {

// The whole texture; an empty frame (no texture) when the skin has no such item.
engine::FrameSource TextureArt(std::string_view name);
// A part of a texture.
engine::FrameSource TexturePart(std::string_view name, int x, int y, int width, int height);
// Frame `index` of an animation; empty when missing.
engine::FrameSource AnimationFrame(std::string_view name, int index);

} // namespace room::elements
