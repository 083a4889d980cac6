#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/animation_data.h"

namespace engine {

// Packed animations start with 0x89 'A' 'N' 'I'.
bool IsPackedAnimation(std::span<const std::uint8_t> data);

// Decoders of animation resources; `name` is the qualified resource name, used in the
// log lines. Each gives null (and logs why) for data it cannot decode whole.
std::unique_ptr<AnimationData> DecodeAnimationScript(std::string_view name, std::string_view text);
std::unique_ptr<AnimationData> DecodeAnimationScriptFile(std::string_view name,
                                                         const std::string& path);
std::unique_ptr<AnimationData> DecodePackedAnimation(std::string_view name,
                                                     std::span<const std::uint8_t> data);

// The packed form of an animation (used by the resource tools).
std::vector<std::uint8_t> EncodePackedAnimation(const AnimationData& animation);

} // namespace engine
