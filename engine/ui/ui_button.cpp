/*
 * Tracks which of four picture frames a button shows, from its enabled flag and from the root's
 * left-button capture and hover, and reports clicks to its listener. Mouse events and Enable
 * choose a state, and SetState redraws only when the frame changes. OnClick is reached from a
 * click, from a double click when double_click_clicks is set, or from ticks while a repeat button
 * is held over itself past the delay. After each OnClick a Watch checks whether the button still
 * exists before any member is touched.
 */
#include "engine/ui/ui_button.h"

#include "engine/ui/element_root.h"

namespace engine {

namespace {
const ElementClassInfo kButtonClass{"uiButton", nullptr};
} // namespace

const ElementClassInfo& Button::ClassInfo() const {
    return kButtonClass;
}

bool Button::IsCaptured() const {
    // A button with no root is neither captured nor hovered.
    return GetRoot() && GetRoot()->Captured(MouseButton::Left) == this;
}

bool Button::IsHovered() const {
    return GetRoot() && GetRoot()->Hover() == this;
}

void Button::Enable(bool on) {
    enabled_ = on;
    if (!on) {
        SetState(kButtonDisabled, true);
    } else {
        // Re-enabling reads the live mouse: held and captured gives pressed, under the pointer
        // gives hover, otherwise normal, all without sound.
        SetState(IsCaptured() ? kButtonPressed : IsHovered() ? kButtonHover : kButtonNormal, true);
    }
}

void Button::SetState(int state, bool suppress_sound) {
    // ShowFrame still runs when the frame is unchanged, so it always receives the sound flag.
    if (state != CurrentFrame()) {
        InvalidateArea();
    }
    ShowFrame(state, suppress_sound);
}

void Button::OnClick() {
    Notify(kNotifyButtonClicked, 1, 0);
}

void Button::OnLeftButton(int x, int y, MouseAction action) {
    if (enabled_) {
        // The click is handled before the state switch, and the click action then falls to the
        // default case, which returns the button to hover or normal.
        if (action == MouseAction::Click ||
            (action == MouseAction::DoubleClick && double_click_clicks)) {
            // The listener may close the window this button lives in.
            Watch self(this);
            OnClick();
            // Past this point the state switch and Element::OnLeftButton would run on a destroyed
            // object.
            if (!self.Get()) {
                return;
            }
        }
        switch (action) {
        case MouseAction::Down:
            // Only the press plays a sound unless muted, and it records the time that repeats
            // count from.
            SetState(kButtonPressed, SoundsMuted());
            press_time_ = NowMilliseconds();
            break;
        case MouseAction::Up:
            SetState(kButtonHover, true);
            break;
        case MouseAction::Cancel:
            SetState(kButtonNormal, true);
            break;
        default:
            SetState(IsHovered() ? kButtonHover : kButtonNormal, true);
            break;
        }
    }
    Element::OnLeftButton(x, y, action);
}

void Button::OnMouseEnter() {
    if (enabled_) {
        if (IsCaptured()) {
            SetState(kButtonPressed, true);
        } else {
            SetState(kButtonHover, SoundsMuted());
        }
    }
    Element::OnMouseEnter();
}

void Button::OnMouseLeave() {
    Watch self(this);
    Element::OnMouseLeave();
    // Element::OnMouseLeave may destroy the button, so the check follows it. A button still
    // captured keeps showing pressed after the pointer leaves.
    if (self.Get() && enabled_) {
        SetState(IsCaptured() ? kButtonPressed : kButtonNormal, true);
    }
}

bool Button::OnTick(float seconds) {
    // press_time_ is not updated by a repeat, so once the delay passes every tick clicks. Pressed
    // at 1000 ms, the first repeat comes on a tick after 1500 ms.
    if (enabled_ && repeat && IsCaptured() && IsHovered() &&
        NowMilliseconds() - press_time_ > kRepeatDelayMs) {
        Watch self(this);
        OnClick();
        if (!self.Get()) {
            return false;
        }
    }
    return Element::OnTick(seconds);
}

} // namespace engine
