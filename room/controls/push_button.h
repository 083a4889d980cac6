#pragma once

// The two-state button of the room's panels ("uiPushButton"): frame 0 unticked, frame 1
// ticked. Without a group each click toggles it; buttons of one parent that share a group
// number tick one at a time, like radio buttons. A click raises kNotifyPushButton with the
// new state.

#include "engine/ui/element.h"

namespace room::controls {

inline constexpr int kNotifyPushButton = 529;
inline constexpr int kNoGroup = -1;

class PushButton : public engine::Element {
  public:
    void SetGroup(int group) { group_ = group; }
    int group() const { return group_; }
    void Enable(bool on) { enabled_ = on; }
    bool IsEnabled() const { return enabled_; }
    bool IsOn() const { return on_; }
    // Without a group: the state becomes `on`. In a group: on unticks the others of the
    // group and ticks this one; off does nothing.
    void SetOn(bool on);

    const engine::ElementClassInfo& ClassInfo() const override;
    void OnLeftButton(int x, int y, engine::MouseAction action) override;

  private:
    void Apply(bool on);

    bool on_ = false;
    bool enabled_ = true;
    int group_ = kNoGroup;
};

} // namespace room::controls
