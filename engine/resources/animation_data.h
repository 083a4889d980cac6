#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// One frame of an animation resource. Names are qualified resource names in fixed
// 64-byte fields; a name that does not fit is refused by the decoders, never cut.
struct FrameDefinition {
    static constexpr std::size_t kNameSize = 64;

    char keyword[kNameSize] = {};
    char texture_name[kNameSize] = {};
    std::int32_t reserved = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t alpha = 0;
    std::int32_t offset_x = 0;
    std::int32_t offset_y = 0;
    std::int32_t delay = 0;
    char effect_name[kNameSize] = {};

    // Copies `text` into a name field; false (field left empty) when it does not fit.
    static bool SetName(char (&field)[kNameSize], std::string_view text);
    bool operator==(const FrameDefinition& other) const;
};

// The decoded form of an animation script or packed animation.
class AnimationData {
  public:
    // Values an animation made from a script carries in the packed header's unread fields.
    static constexpr std::uint32_t kScriptTag = 0x020502D2;
    static constexpr std::uint32_t kScriptVersion = 1;
    static constexpr std::uint32_t kScriptRecordSize = 56;

    AnimationData(int width, int height, bool clip, std::vector<FrameDefinition> frames)
        : width_(width), height_(height), clip_(clip), frames_(std::move(frames)) {}

    // The declared size, or the first frame's when it is 0.
    int Width() const;
    int Height() const;
    int DeclaredWidth() const { return width_; }
    int DeclaredHeight() const { return height_; }
    bool Clip() const { return clip_; }
    int FrameCount() const { return int(frames_.size()); }
    // First frame at or after `start` with that keyword, or -1.
    int FindKeyword(std::string_view keyword, int start) const;
    // Frames from `start` with that keyword; all frames from `start` when keyword is null.
    int CountKeyword(const char* keyword, int start) const;
    // Null when out of range.
    const FrameDefinition* GetFrameDefinition(int index) const;

  private:
    int width_;
    int height_;
    bool clip_;
    std::vector<FrameDefinition> frames_;
};

} // namespace engine
