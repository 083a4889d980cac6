/*
 * Creates textures only through a factory that refuses zero or oversized sizes before it allocates
 * zero-filled, padded pixel rows.
 */
#include "engine/resources/texture.h"

namespace engine {

std::unique_ptr<Texture> Texture::Create(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) {
        return nullptr;
    }
    const std::size_t pitch = PitchFor(width);
    // Counts padded pixels: 16384 by 2048 gives pitch 16388 and 33562624 pixels, just over the
    // limit, so it is refused.
    if (pitch * height > kMaxPixels) {
        return nullptr;
    }
    return std::unique_ptr<Texture>(new Texture(int(width), int(height), int(pitch)));
}

Texture::Texture(int width, int height, int pitch)
    : width_(width), height_(height), pitch_(pitch),
      pixels_(std::size_t(pitch) * std::size_t(height), 0u) {}

} // namespace engine
