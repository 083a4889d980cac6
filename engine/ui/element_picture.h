#pragma once

// The picture of an element: a run of frames (from an animation or one texture) and the
// state that plays them, one step per tick. Kept apart from Element so the element tree
// does not depend on the painter and resource headers.

#include "engine/graphics/surface.h"
#include "engine/sound/sound_system.h"

#include <vector>

namespace engine {

class Element;
class Painter;

struct PictureFrame {
    FrameSource source;
    int offset_x = 0;
    int offset_y = 0;
    int delay = 0;                       // ticks the frame stays current
    const SoundEffect* effect = nullptr; // played when the frame becomes current
};

class ElementPicture {
  public:
    // Replaces the frames; flags and counters go back to their reset values (holding on
    // frame 0, sounds on, step 1).
    void Reset(std::vector<PictureFrame> frames, int width, int height, bool clip);

    int FrameCount() const { return static_cast<int>(frames_.size()); }
    int Current() const { return current_; }
    const PictureFrame* Frame(int index) const {
        return index >= 0 && index < FrameCount() ? &frames_[index] : nullptr;
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Clip() const { return clip_; }
    bool Playing() const { return remaining_ != 0 && !hold_; }
    // Moves left in the play mode (-1: endless).
    int RemainingMoves() const { return remaining_; }

    // Makes a frame current (the index wraps; negative counts from the end) and plays its
    // effect unless the caller suppresses sound or the play mode is silent. Returns it.
    int SetFrame(int index, bool suppress_sound, bool force_changed);
    // One tick of playing; true when the animation stopped on this tick.
    bool Advance(bool suppress_sound);
    // repeat > 0 plays the frames that many times, < 0 endlessly, 0 holds; a step of 0
    // with a positive repeat holds too, since it could never finish.
    void SetPlayMode(int repeat, int step, bool silent);

    // Draws the current frame for the element at (x, y) (its window position), reporting
    // the old and new areas as invalid when the frame or the area changed.
    void Draw(Element& element, Painter& painter, int x, int y, int width, int height);

  private:
    std::vector<PictureFrame> frames_;
    int width_ = 0;
    int height_ = 0;
    bool clip_ = false;
    bool sound_ = true;
    bool hold_ = true;
    bool changed_ = true;
    int step_ = 1;
    int countdown_ = 0;
    int remaining_ = 0;
    int current_ = 0;
    Rect drawn_;
};

} // namespace engine
