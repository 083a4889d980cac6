#pragma once

// What a slider or a scroll bar is created from: its axis and the animation whose frames
// skin its parts.

#include <cstdint>
#include <string>

namespace engine {

struct ControlSkinRecord {
    std::int32_t vertical = 0;
    std::string animation;
};

} // namespace engine
