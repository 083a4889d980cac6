// The element operations that take their pictures from the module's resources: they look
// the animation or texture up by name and hand the frames to SetPictureFrames.
#include "engine/animation/animation_player.h"
#include "engine/ui/element.h"
#include "engine/ui/element_picture.h"

#include <algorithm>

namespace engine {

namespace {

// The frames a resource player was built with, as the element's picture shows them.
std::vector<PictureFrame> PictureFramesOf(const AnimationPlayer& player) {
    // Copies each player frame field by field, keeping the resource player's order.
    std::vector<PictureFrame> frames;
    for (const PlayerFrame& f : player.Frames()) {
        PictureFrame frame;
        frame.source = {f.texture, f.x, f.y, f.width, f.height, f.alpha};
        frame.offset_x = f.offset_x;
        frame.offset_y = f.offset_y;
        frame.delay = f.delay;
        frame.effect = f.effect;
        frames.push_back(frame);
    }
    return frames;
}

} // namespace

bool Element::SetAnimation(std::string_view animation, int first_frame, int frame_count,
                           bool resize) {
    AnimationPlayer player;
    // On a failed lookup or build, the element's current picture is left untouched.
    if (!BuildAnimationFrames(player, animation, first_frame, frame_count)) {
        return false;
    }
    SetPictureFrames(PictureFramesOf(player), player.Width(), player.Height(), player.Clip(),
                     PictureKind::Animation, animation, resize);
    return true;
}

bool Element::SetTexture(std::string_view texture, int x, int y, int width, int height,
                         int offset_x, int offset_y, int alpha, bool resize) {
    AnimationPlayer player;
    if (!BuildTextureFrame(player, texture, x, y, width, height, offset_x, offset_y,
                           static_cast<std::uint8_t>(std::clamp(alpha, 0, 255)))) {
        return false;
    }
    SetPictureFrames(PictureFramesOf(player), player.Width(), player.Height(), player.Clip(),
                     PictureKind::Texture, texture, resize);
    return true;
}

bool Element::CreateFromAnimation(std::string_view name, std::string_view animation,
                                  int first_frame, int frame_count, int width, int height,
                                  Element* listener, const void* parameter) {
    // Both a created element and one that already has a picture are refused. A successful
    // SetAnimation leaves picture_ set, and the size defaults below read it.
    if (IsCreated() || picture_ || !SetAnimation(animation, first_frame, frame_count, false)) {
        return false;
    }
    // A width or height of 0 or less falls back to the picture's own size.
    if (width <= 0) {
        width = picture_->Width();
    }
    if (height <= 0) {
        height = picture_->Height();
    }
    if (!Create(name, width, height, listener, parameter)) {
        // A failed Create drops the picture again. The element is then back in its starting state,
        // and a later attempt passes the picture_ check.
        ClearPicture();
        return false;
    }
    return true;
}

bool Element::CreateFromTexture(std::string_view name, std::string_view texture, int source_x,
                                int source_y, int source_width, int source_height,
                                Element* listener, const void* parameter) {
    if (IsCreated() || picture_ ||
        !SetTexture(texture, source_x, source_y, source_width, source_height, 0, 0, 255, false)) {
        return false;
    }
    // The element takes exactly the size of the texture picture; it has no size override.
    if (!Create(name, picture_->Width(), picture_->Height(), listener, parameter)) {
        ClearPicture();
        return false;
    }
    return true;
}

bool Element::CreateSkinned(std::string_view name, std::string_view animation, Element* listener) {
    // A skinned element uses frames 0 to 3 of the animation and sizes itself from the picture.
    return CreateFromAnimation(name, animation, 0, 4, 0, 0, listener);
}

} // namespace engine
