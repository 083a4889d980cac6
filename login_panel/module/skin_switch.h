#pragma once

#include "engine/ui/element.h"

#include <string_view>

namespace ostrel {

// Sent to the listener when a click turns a switch on or off; wParam 1 for on.
inline constexpr int kNotifySwitchToggled = 0x4C01;

// A two-state switch drawn from four frames: off, off under the pointer, on, on under the
// pointer. A switch of a group (radio) is not turned off by clicking it again.
class SkinSwitch : public engine::Element {
  public:
    bool CreateSwitch(std::string_view name, std::string_view skin, engine::Element* listener,
                      bool radio);
    void SetOn(bool on);
    bool IsOn() const { return on_; }
    void Enable(bool on);

    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLeftButton(int x, int y, engine::MouseAction action) override;

  private:
    void Refresh();

    bool on_ = false;
    bool hover_ = false;
    bool radio_ = false;
    bool enabled_ = true;
};

} // namespace ostrel
