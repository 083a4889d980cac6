/*
 * Holds the frames of an element's picture and steps through them one tick at a time, with two
 * builders that fill a player from resources. SetPlayMode sets the step, sound and move budget.
 * SetFrame jumps to a frame and reloads its delay countdown. Advance spends that countdown before
 * moving by the step, until the budget runs out. The builders check their input first and leave
 * the player empty when a texture is missing.
 */
#include "engine/animation/animation_player.h"

#include <string>

#include "engine/animation/play_moves.h"
#include "engine/log/engine_log.h"
#include "engine/resources/resource_manager.h"
#include "engine/resources/resource_name.h"

namespace engine {

void AnimationPlayer::Reset() {
    frames_.clear();
    width_ = height_ = 0;
    clip_ = false;
    sound_ = true;
    hold_ = true;
    changed_ = false;
    step_ = 1;
    countdown_ = 0;
    remaining_ = 0;
    current_ = 0;
}

// Wraps any index into range with a remainder that is then made non-negative: with 4 frames, 5
// gives 1 and -1 gives 3. changed_ is set only when the frame really differs or force is given.
int AnimationPlayer::SetFrame(int index, bool suppressSound, bool force) {
    if (frames_.empty()) {
        return index;
    }
    const int count = FrameCount();
    index %= count;
    if (index < 0) {
        index += count;
    }
    if (force || index != current_) {
        changed_ = true;
    }
    current_ = index;
    const PlayerFrame& frame = frames_[std::size_t(index)];
    countdown_ = frame.delay;
    if (!suppressSound && sound_ && frame.effect) {
        PlayEffect(*frame.effect);
    }
    return index;
}

// Counts down the current frame's delay first, so a frame with delay 3 moves on the fourth tick. A
// negative remaining_ means endless play and is never decremented. When the last move is spent,
// the index stays where it is and true is returned once. After that, remaining_ 0 stops every
// later call.
bool AnimationPlayer::Advance(bool suppressSound) {
    if (remaining_ == 0 || hold_ || current_ >= FrameCount()) {
        return false;
    }
    if (countdown_-- > 0) {
        return false;
    }
    countdown_ = 0;
    if (remaining_ > 0) {
        --remaining_;
    }
    if (remaining_ != 0) {
        SetFrame(current_ + step_, suppressSound, false);
        return false;
    }
    return true;
}

// With no frames nothing changes. remaining_ is left as it was when repeat or step is 0, since
// hold_ already stops Advance.
void AnimationPlayer::SetPlayMode(int repeat, int step, bool silent) {
    if (frames_.empty()) {
        return;
    }
    step_ = step;
    sound_ = !silent;
    // A step of 0 could never move: it holds the frame instead of dividing by zero.
    hold_ = repeat == 0 || step == 0;
    if (repeat > 0 && step != 0) {
        // Example: 4 frames, step 2 and 3 rounds give 3 × (4 / 2) = 6 moves.
        remaining_ = PlayMoves(repeat, step, FrameCount());
    } else if (repeat < 0) {
        remaining_ = -1;
    }
}

// The range is checked before the player is reset, so a rejected range leaves the old frames in
// place. Example: with 4 frames, first 2 and count 0 takes count as 4 and fails, since 2 + 4 - 1 =
// 5 is past the last frame.
int BuildAnimationFrames(AnimationPlayer& player, std::string_view animationName, int first,
                         int count) {
    const AnimationData* animation = GetAnimation(animationName);
    if (!animation) {
        return 0;
    }
    const int total = animation->FrameCount();
    if (first < 0 || first >= total) {
        return 0;
    }
    if (count <= 0 || count > total) {
        count = total;
    }
    if (first + count - 1 >= total) {
        return 0;
    }
    player.Reset();
    const std::string name = QualifyResourceName(animationName);
    for (int i = 0; i < count; ++i) {
        const FrameDefinition& definition = *animation->GetFrameDefinition(first + i);
        const Texture* texture = GetTexture(definition.texture_name);
        if (!texture) {
            LogPrintf(0, "创建动画 %s 第 %d 帧时失败,找不到纹理(resname=%s)!", name.c_str(), i + 1,
                      definition.texture_name);
            // Resetting again leaves no half-built frame list behind.
            player.Reset();
            return 0;
        }
        PlayerFrame frame{
            texture,           definition.x,     definition.y,        definition.width,
            definition.height, definition.alpha, definition.offset_x, definition.offset_y,
            definition.delay,  nullptr};
        if (definition.effect_name[0]) {
            frame.effect = GetEffect(definition.effect_name);
        }
        player.AddFrame(frame);
    }
    const FrameDefinition& firstFrame = *animation->GetFrameDefinition(first);
    // The declared size wins only when both sides are non-zero; otherwise the first chosen frame's
    // size is used.
    if (animation->DeclaredWidth() != 0 && animation->DeclaredHeight() != 0) {
        player.SetSize(animation->DeclaredWidth(), animation->DeclaredHeight());
    } else {
        player.SetSize(firstFrame.width, firstFrame.height);
    }
    player.SetClip(animation->Clip());
    return 1;
}

int BuildTextureFrame(AnimationPlayer& player, std::string_view texture_name, int x, int y,
                      int width, int height, int offsetX, int offsetY, std::uint8_t alpha) {
    const Texture* texture = GetTexture(texture_name);
    if (!texture) {
        LogPrintf(0, "创建单帧纹理动画时失败,找不到纹理(resname=%s)!",
                  QualifyResourceName(texture_name).c_str());
        return 0;
    }
    player.Reset();
    // Either side being zero replaces both with the texture's full size.
    if (width == 0 || height == 0) {
        width = texture->Width();
        height = texture->Height();
    }
    player.AddFrame({texture, x, y, width, height, alpha, offsetX, offsetY, 0, nullptr});
    player.SetSize(width, height);
    return 1;
}

} // namespace engine
