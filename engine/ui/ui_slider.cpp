/*
 * Makes a draggable thumb and an optional track from the skin animation and maps the float value
 * to a thumb offset along the track. The track length is the slider's length minus the thumb's.
 * SetRange and SetValue clamp the value and lay the parts out without notifying. Thumb drags in
 * OnChildDrag turn the offset back into a value and send it to the listener.
 */
#include "engine/ui/ui_slider.h"

#include "engine/resources/animation_data.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_control_math.h"
#include "engine/ui/ui_control_parts.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
const ElementClassInfo kSliderClass{"uiSlider", nullptr};
} // namespace

const ElementClassInfo& Slider::ClassInfo() const {
    return kSliderClass;
}

// Fails when already created or when the animation is missing; record_ is set before BarSize
// because IsVertical reads it.
bool Slider::CreateSlider(std::string_view name, const ControlSkinRecord& record, int length,
                          Element* listener) {
    const AnimationData* animation = GetAnimation(record.animation);
    if (IsCreated() || !animation) {
        return false;
    }
    record_ = record;
    PartsSize size = BarSize(*animation, IsVertical(), length);
    return Create(name, size.width, size.height, listener, &record_);
}

bool Slider::OnCreate(int width, int height, const CreationRecord& record) {
    if (!Element::OnCreate(width, height, record)) {
        return false;
    }
    if (record.picture_kind != PictureKind::None) {
        return true; // a slider with a picture of its own draws itself
    }
    const AnimationData* animation = GetAnimation(record_.animation);
    // Frames 0 to 3 are the thumb's states; a fifth frame makes the track.
    if (!animation || animation->FrameCount() < 4) {
        return false;
    }
    thumb_ = AddPartButton(*this, "SBTN_MOVE", record_.animation, 0);
    if (!thumb_) {
        return false;
    }
    thumb_->SetDraggable(true);
    if (animation->FrameCount() > 4) {
        back_ = AddPartBack(*this, record_.animation, 4);
    }
    Layout();
    return true;
}

// Example: a horizontal slider 200 wide with a thumb 20 wide gives offsets 0 to 180.
int Slider::TrackLength() const {
    if (!thumb_) {
        return 0;
    }
    return IsVertical() ? Height() - thumb_->Height() : Width() - thumb_->Width();
}

void Slider::Layout() {
    if (!thumb_) {
        return;
    }
    const int offset = SliderThumbOffset(value_, minimum_, maximum_, TrackLength());
    if (IsVertical()) {
        thumb_->MoveTo(0, offset);
        if (back_) {
            // The track is stretched over the slider's whole length along the axis and keeps its
            // thickness.
            back_->SetSize(back_->Width(), Height());
        }
    } else {
        thumb_->MoveTo(offset, 0);
        if (back_) {
            back_->SetSize(Width(), back_->Height());
        }
    }
    InvalidateArea();
}

// Example: SetRange(50, 10) gives minimum 10 and maximum 50, and a value of 0 is then clamped up
// to 10.
void Slider::SetRange(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) {
        return;
    }
    minimum_ = std::min(a, b);
    maximum_ = std::max(a, b);
    SetValue(value_);
}

void Slider::SetValue(float value) {
    if (std::isnan(value)) {
        return;
    }
    // std::clamp needs minimum_ <= maximum_, which SetRange keeps by ordering the bounds.
    value_ = std::clamp(value, minimum_, maximum_);
    Layout();
}

// The thickness across the axis is forced to the thumb's.
bool Slider::OnSizing(int& width, int& height) {
    if (thumb_) {
        (IsVertical() ? width : height) = IsVertical() ? thumb_->Width() : thumb_->Height();
    }
    return true;
}

void Slider::OnSize(int width, int height) {
    Element::OnSize(width, height);
    Layout();
}

std::intptr_t Slider::OnNotify(Element* sender, int code, std::uintptr_t wparam,
                               std::intptr_t lparam) {
    if (sender == thumb_ && code == kNotifyLeftButton &&
        static_cast<MouseAction>(wparam) == MouseAction::Down) {
        // The thumb's coordinate across the axis is remembered at the press so the drag can pin it
        // there.
        fixed_coordinate_ = IsVertical() ? thumb_->AbsoluteX() : thumb_->AbsoluteY();
    }
    return 0;
}

void Slider::OnChildDrag(Element* child, ElementPoint& position) {
    if (child != thumb_) {
        return;
    }
    // Kept at 0 or more so the clamp bounds stay ordered when the thumb is longer than the slider.
    const int track = std::max(TrackLength(), 0);
    int offset = 0;
    if (IsVertical()) {
        position.x = fixed_coordinate_;
        position.y = std::clamp(position.y, AbsoluteY(), AbsoluteY() + track);
        offset = position.y - AbsoluteY();
    } else {
        position.y = fixed_coordinate_;
        position.x = std::clamp(position.x, AbsoluteX(), AbsoluteX() + track);
        offset = position.x - AbsoluteX();
    }
    const float value = SliderValueAt(offset, minimum_, maximum_, track);
    // Floats are compared exactly, so only a changed value notifies; lParam carries the address of
    // value_ itself.
    if (value != value_) {
        value_ = value;
        Notify(IsVertical() ? kNotifySliderVertical : kNotifySliderHorizontal,
               static_cast<std::uintptr_t>(static_cast<std::intptr_t>(value_)),
               reinterpret_cast<std::intptr_t>(&value_));
    }
}

} // namespace engine
