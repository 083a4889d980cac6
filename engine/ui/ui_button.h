#pragma once

// A four-state button: frames 0 to 3 of its picture show normal, hover, pressed and
// disabled. A click sends kNotifyButtonClicked to the listener.

#include "engine/ui/element.h"

namespace engine {

inline constexpr int kNotifyButtonClicked = 528; // wParam: the enabled flag (always 1)

enum ButtonState : int {
    kButtonNormal = 0,
    kButtonHover = 1,
    kButtonPressed = 2,
    kButtonDisabled = 3,
};

class Button : public Element {
  public:
    void Enable(bool on);
    bool IsEnabled() const { return enabled_; }

    // Owner-set behaviour: clicks repeat while the button is held, and a double click
    // counts as a click.
    bool repeat = false;
    bool double_click_clicks = false;

    virtual void OnClick();
    virtual void SetState(int state, bool suppress_sound);

    const ElementClassInfo& ClassInfo() const override;
    bool OnTick(float seconds) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLeftButton(int x, int y, MouseAction action) override;

    // Milliseconds a held repeat button waits before clicking on every tick.
    static constexpr std::uint32_t kRepeatDelayMs = 500;

  private:
    bool IsCaptured() const;
    bool IsHovered() const;

    std::uint32_t press_time_ = 0;
    bool enabled_ = true;
};

} // namespace engine
