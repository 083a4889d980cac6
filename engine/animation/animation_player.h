#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/resources/texture.h"
#include "engine/sound/sound_system.h"

namespace engine {

// One frame as an element plays it: the texture rectangle, alpha, offset from the
// element's position, how many ticks it stays and the effect played when it shows.
struct PlayerFrame {
    const Texture* texture = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::uint8_t alpha = 255;
    int offset_x = 0;
    int offset_y = 0;
    int delay = 0;
    const SoundEffect* effect = nullptr;
};

// Steps through the frames of an element's picture once per frame-loop tick.
class AnimationPlayer {
  public:
    AnimationPlayer() { Reset(); }

    // Drops the frames and returns every flag and counter to its starting value.
    void Reset();
    void AddFrame(const PlayerFrame& frame) { frames_.push_back(frame); }

    // Makes a frame current (the index wraps; -1 is the last). Returns the index.
    int SetFrame(int index, bool suppressSound, bool force);
    // One tick; true when this tick ended the play (the element then reports the end).
    bool Advance(bool suppressSound);
    // repeat > 0: play that many rounds; < 0: endlessly; 0: hold. A step of 0 holds too.
    void SetPlayMode(int repeat, int step, bool silent);

    int FrameCount() const { return int(frames_.size()); }
    int CurrentIndex() const { return current_; }
    const PlayerFrame* CurrentFrame() const {
        return current_ >= 0 && current_ < FrameCount() ? &frames_[std::size_t(current_)] : nullptr;
    }
    const std::vector<PlayerFrame>& Frames() const { return frames_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    bool Clip() const { return clip_; }
    void SetClip(bool clip) { clip_ = clip; }
    bool Changed() const { return changed_; }
    void ClearChanged() { changed_ = false; }
    bool Holding() const { return hold_; }
    int RemainingMoves() const { return remaining_; }
    int Step() const { return step_; }

  private:
    std::vector<PlayerFrame> frames_;
    int width_ = 0;
    int height_ = 0;
    bool clip_ = false;
    bool sound_ = true;
    bool hold_ = true;
    bool changed_ = false;
    int step_ = 1;
    int countdown_ = 0;
    int remaining_ = 0;
    int current_ = 0;
};

// Fills a player from frames first..first+count-1 of an animation resource (count 0:
// all). 1 / 0; every frame's texture must be a loaded texture resource.
int BuildAnimationFrames(AnimationPlayer& player, std::string_view animation, int first, int count);
// Fills a player with one frame of a texture resource; width or height 0 take the
// texture's own.
int BuildTextureFrame(AnimationPlayer& player, std::string_view texture, int x, int y, int width,
                      int height, int offsetX, int offsetY, std::uint8_t alpha);

} // namespace engine
