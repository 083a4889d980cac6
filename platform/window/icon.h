#pragma once

#include "platform/window/window.h"

#include <cstdint>
#include <vector>

// Icons are plain pixel blocks, so both backends and the image lists can use them.
namespace platform {

struct IconTag {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // BGRA, straight alpha
};

} // namespace platform
