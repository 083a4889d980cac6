/*
 * Implements the two-state button: Apply stores the state, shows frame 1 for on and 0 for off, and
 * repaints. SetOn enforces the group rule by clearing every same-group sibling before ticking this
 * one. The left-click handler toggles an ungrouped button or ticks a grouped one, then notifies
 * with the new state.
 */
#include "room/controls/push_button.h"

#include <cstring>

namespace room::controls {

namespace {
const engine::ElementClassInfo kPushButtonClass{"uiPushButton", nullptr};
}

const engine::ElementClassInfo& PushButton::ClassInfo() const {
    return kPushButtonClass;
}

void PushButton::Apply(bool on) {
    on_ = on;
    ShowFrame(on ? 1 : 0, true);
    Invalidate(nullptr, false);
}

void PushButton::SetOn(bool on) {
    if (group_ == kNoGroup) {
        Apply(on);
        return;
    }
    if (!on) {
        return;
    }
    if (engine::Element* parent = GetParent()) {
        for (const auto& child : parent->Children()) {
            // Siblings are recognised by comparing class names, so this literal must stay equal to
            // the name in kPushButtonClass; a sibling of any other class is never cast.
            if (child.get() != this && std::strcmp(child->ClassInfo().name, "uiPushButton") == 0) {
                auto* other = static_cast<PushButton*>(child.get());
                if (other->group_ == group_) {
                    other->Apply(false);
                }
            }
        }
    }
    Apply(true);
}

void PushButton::OnLeftButton(int x, int y, engine::MouseAction action) {
    if (action == engine::MouseAction::Click && enabled_) {
        if (group_ == kNoGroup) {
            Apply(!on_);
        } else {
            SetOn(true);
        }
        Notify(kNotifyPushButton, on_ ? 1 : 0, 0);
    }
    // The base handler runs for every action, including disabled clicks, after this button has
    // changed its own state.
    Element::OnLeftButton(x, y, action);
}

} // namespace room::controls
