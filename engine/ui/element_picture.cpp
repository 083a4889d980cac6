/*
 * Plays and draws an element's picture. Reset loads the frames and leaves the picture holding on
 * frame 0. SetPlayMode then sets the step, the sound switch and the number of moves left. Advance
 * runs once per tick: it counts down the current frame's delay and steps through SetFrame until
 * the moves run out. Draw paints the current frame; SetFrame raises changed_ and Draw clears it
 * once it has reported the old and new areas as invalid.
 */
#include "engine/ui/element_picture.h"

#include "engine/animation/play_moves.h"
#include "engine/graphics/painter.h"
#include "engine/ui/element.h"
#include "engine/ui/element_root.h"

namespace engine {

void ElementPicture::Reset(std::vector<PictureFrame> frames, int width, int height, bool clip) {
    frames_ = std::move(frames);
    width_ = width;
    height_ = height;
    clip_ = clip;
    sound_ = true;
    hold_ = true;
    changed_ = true;
    step_ = 1;
    remaining_ = 0;
    current_ = 0;
    // An empty frame list leaves the countdown at 0, and Advance then returns early because
    // current_ (0) is not below FrameCount() (0).
    countdown_ = frames_.empty() ? 0 : frames_[0].delay;
}

int ElementPicture::SetFrame(int index, bool suppress_sound, bool force_changed) {
    if (frames_.empty()) {
        return current_;
    }
    const int count = FrameCount();
    // C++ `%` keeps the sign of the dividend, so a negative remainder is shifted up. With 4
    // frames, -1 gives -1 and then 3, and 9 gives 1.
    index %= count;
    if (index < 0) {
        index += count;
    }
    // Selecting the frame that is already current does not mark the picture changed unless the
    // caller forces it. The delay countdown restarts either way.
    if (force_changed || index != current_) {
        changed_ = true;
    }
    current_ = index;
    const PictureFrame& frame = frames_[index];
    countdown_ = frame.delay;
    if (!suppress_sound && sound_ && frame.effect) {
        PlayEffect(*frame.effect);
    }
    return index;
}

bool ElementPicture::Advance(bool suppress_sound) {
    if (remaining_ == 0 || hold_ || current_ >= FrameCount()) {
        return false;
    }
    // The post-decrement lets a frame with delay 2 survive two calls, and the frame steps on the
    // third. The value then drops to -1, so the next line restores it to 0.
    if (countdown_-- > 0) {
        return false;
    }
    countdown_ = 0;
    // A count of -1 (endless) is never decremented.
    if (remaining_ > 0) {
        --remaining_;
    }
    // The tick that brings the count to zero does not step the frame; it only reports the stop.
    if (remaining_ != 0) {
        SetFrame(current_ + step_, suppress_sound, false);
        return false;
    }
    return true;
}

void ElementPicture::SetPlayMode(int repeat, int step, bool silent) {
    if (frames_.empty()) {
        return;
    }
    step_ = step;
    sound_ = !silent;
    // Repeat 0, or a positive repeat with step 0, only sets hold_. In those cases, and for a
    // negative repeat, remaining_ is not recomputed here.
    hold_ = repeat == 0 || (repeat > 0 && step == 0);
    if (repeat > 0 && step != 0) {
        remaining_ = PlayMoves(repeat, step, FrameCount());
    } else if (repeat < 0) {
        remaining_ = -1;
    }
}

void ElementPicture::Draw(Element& element, Painter& painter, int x, int y, int width, int height) {
    const PictureFrame* frame = Frame(current_);
    if (!frame || !frame->source.texture) {
        return;
    }
    const bool tiled = element.IsTiled();
    // With tiling the target takes the element's full size; without it, the frame's own source
    // size. The frame offset applies in both cases.
    Rect target{x + frame->offset_x, y + frame->offset_y, tiled ? width : frame->source.width,
                tiled ? height : frame->source.height};
    if (changed_ || target != drawn_) {
        painter.Invalidate(drawn_);
        painter.Invalidate(target);
        drawn_ = target;
    }
    const Rect element_area{x, y, width, height};
    painter.DrawFrame(clip_ ? &element_area : nullptr, target.x, target.y, tiled ? target.width : 0,
                      tiled ? target.height : 0, 0, frame->source);
    // Cleared only after a frame is actually drawn. An early return above keeps a pending change
    // for the next draw.
    changed_ = false;
}

} // namespace engine
