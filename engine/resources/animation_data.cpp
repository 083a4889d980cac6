/*
 * Implements the fixed name fields of a frame and the read-only queries of a decoded animation.
 * SetName fills the names as NUL-terminated 64-byte fields, and the keyword queries compare
 * against them as C strings.
 */
#include "engine/resources/animation_data.h"

#include <cstring>

namespace engine {

bool FrameDefinition::SetName(char (&field)[kNameSize], std::string_view text) {
    // The field is cleared first, so a refused name leaves it empty and a stored name is
    // NUL-padded. A name may have at most 63 bytes, so the last byte stays NUL, and embedded NULs
    // are refused.
    std::memset(field, 0, kNameSize);
    if (text.size() >= kNameSize || text.find('\0') != std::string_view::npos) {
        return false;
    }
    std::memcpy(field, text.data(), text.size());
    return true;
}

bool FrameDefinition::operator==(const FrameDefinition& o) const {
    // Whole fields are compared, including the padding after each name, which SetName keeps
    // zeroed.
    return std::memcmp(keyword, o.keyword, kNameSize) == 0 &&
           std::memcmp(texture_name, o.texture_name, kNameSize) == 0 && reserved == o.reserved &&
           x == o.x && y == o.y && width == o.width && height == o.height && alpha == o.alpha &&
           offset_x == o.offset_x && offset_y == o.offset_y && delay == o.delay &&
           std::memcmp(effect_name, o.effect_name, kNameSize) == 0;
}

int AnimationData::Width() const {
    // The declared width wins unless it is 0. For example, a declared 0 with a first frame 32 wide
    // gives 32, and a declared 0 with no frames gives 0.
    return width_ != 0 || frames_.empty() ? width_ : frames_.front().width;
}

int AnimationData::Height() const {
    return height_ != 0 || frames_.empty() ? height_ : frames_.front().height;
}

int AnimationData::FindKeyword(std::string_view keyword, int start) const {
    if (start < 0) {
        start = 0;
    }
    for (int i = start; i < FrameCount(); ++i) {
        // An empty keyword matches every frame whose keyword field is empty.
        if (keyword == frames_[std::size_t(i)].keyword) {
            return i;
        }
    }
    return -1;
}

int AnimationData::CountKeyword(const char* keyword, int start) const {
    if (start < 0) {
        start = 0;
    }
    if (start >= FrameCount()) {
        return 0;
    }
    if (!keyword) {
        return FrameCount() - start;
    }
    int count = 0;
    for (int i = start; i < FrameCount(); ++i) {
        count += std::string_view(keyword) == frames_[std::size_t(i)].keyword;
    }
    return count;
}

const FrameDefinition* AnimationData::GetFrameDefinition(int index) const {
    if (index < 0 || index >= FrameCount()) {
        return nullptr;
    }
    return &frames_[std::size_t(index)];
}

} // namespace engine
