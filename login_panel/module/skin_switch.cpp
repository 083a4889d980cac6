/*
 * Keeps a switch's on, hover, group and enabled flags and turns every change into a frame choice
 * through Refresh. A click that changes the state also reaches the listener as
 * kNotifySwitchToggled.
 */
#include "login_panel/module/skin_switch.h"

namespace ostrel {

bool SkinSwitch::CreateSwitch(std::string_view name, std::string_view skin,
                              engine::Element* listener, bool radio) {
    radio_ = radio;
    if (!CreateSkinned(name, skin, listener)) {
        return false;
    }
    Refresh();
    return true;
}

void SkinSwitch::SetOn(bool on) {
    on_ = on;
    Refresh();
}

void SkinSwitch::Enable(bool on) {
    enabled_ = on;
    SetTakesInput(on);
    if (!on) {
        hover_ = false;
    }
    Refresh();
}

void SkinSwitch::OnMouseEnter() {
    hover_ = enabled_;
    Refresh();
}

void SkinSwitch::OnMouseLeave() {
    hover_ = false;
    Refresh();
}

void SkinSwitch::OnLeftButton(int x, int y, engine::MouseAction action) {
    if (action != engine::MouseAction::Click || !enabled_) {
        return;
    }
    // A group switch that is already on ignores clicks, so it can be turned off only through
    // SetOn.
    if (radio_ && on_) {
        return;
    }
    on_ = !on_;
    Refresh();
    Notify(kNotifySwitchToggled, on_ ? 1 : 0, engine::PackLocalPoint(x, y));
}

void SkinSwitch::Refresh() {
    // On adds 2 and hover adds 1: on under the pointer shows frame 3, off away from it frame 0.
    ShowFrame((on_ ? 2 : 0) + (hover_ ? 1 : 0), true);
    InvalidateArea();
}

} // namespace ostrel
