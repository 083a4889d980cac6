/*
 * Turns skin resource names into FrameSource values for the room's own drawing code. TextureArt
 * covers a whole texture, TexturePart clips a rectangle to it, and AnimationFrame looks up a frame
 * definition and passes its rectangle to TexturePart. Each returns an empty FrameSource when
 * anything is missing.
 */
#include "room/elements/skin_art.h"

#include "engine/resources/resource_manager.h"

#include <algorithm>

namespace room::elements {

engine::FrameSource TextureArt(std::string_view name) {
    const engine::Texture* texture = engine::GetTexture(name);
    if (!texture) {
        return {};
    }
    return {texture, 0, 0, texture->Width(), texture->Height(), 255};
}

engine::FrameSource TexturePart(std::string_view name, int x, int y, int width, int height) {
    engine::FrameSource art = TextureArt(name);
    // An origin outside the texture gives an empty frame. An oversized size is cut to what
    // remains: x 90 with width 30 in a 100-wide texture gives width 10.
    if (!art.texture || x < 0 || y < 0 || x >= art.width || y >= art.height) {
        return {};
    }
    return {art.texture, x, y, std::min(width, art.width - x), std::min(height, art.height - y),
            255};
}

engine::FrameSource AnimationFrame(std::string_view name, int index) {
    const engine::AnimationData* animation = engine::GetAnimation(name);
    const engine::FrameDefinition* frame =
        animation ? animation->GetFrameDefinition(index) : nullptr;
    if (!frame) {
        return {};
    }
    return TexturePart(frame->texture_name, frame->x, frame->y, frame->width, frame->height);
}

} // namespace room::elements
