// Feeds arbitrary bytes to the packed animation decoder: it must refuse or decode, never
// read past the data. A decoded animation has frames whose names fit their fields.
#include <cstdlib>
#include <cstring>

#include "engine/resources/animation_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto animation = engine::DecodePackedAnimation("PUBLIC.Fuzz", {data, size});
    if (!animation) {
        return 0;
    }
    if (animation->FrameCount() <= 0) {
        std::abort();
    }
    for (int i = 0; i < animation->FrameCount(); ++i) {
        const engine::FrameDefinition* frame = animation->GetFrameDefinition(i);
        if (!frame || strnlen(frame->keyword, sizeof frame->keyword) == sizeof frame->keyword ||
            strnlen(frame->texture_name, sizeof frame->texture_name) ==
                sizeof frame->texture_name ||
            strnlen(frame->effect_name, sizeof frame->effect_name) == sizeof frame->effect_name) {
            std::abort();
        }
    }
    return 0;
}
