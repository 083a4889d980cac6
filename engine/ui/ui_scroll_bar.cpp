/*
 * Builds the previous, thumb and next buttons and an optional track from the skin animation, then
 * places them from the position and range in Layout. The position changes through button clicks
 * (line steps in OnNotify), presses on the track (page steps in OnLeftButton) and thumb drags
 * (OnChildDrag). Each of those sends the new position to the listener only when it actually
 * changed. SetScrollRange and SetScrollPos move the bar without notifying.
 */
#include "engine/ui/ui_scroll_bar.h"

#include "engine/resources/animation_data.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_control_math.h"
#include "engine/ui/ui_control_parts.h"

#include <algorithm>

namespace engine {

namespace {
const ElementClassInfo kScrollBarClass{"uiScrollBar", nullptr};
} // namespace

const ElementClassInfo& ScrollBar::ClassInfo() const {
    return kScrollBarClass;
}

// record_ is filled before BarSize because IsVertical reads it, and its address is what Create
// receives.
bool ScrollBar::CreateScrollBar(std::string_view name, const ControlSkinRecord& record, int length,
                                Element* listener) {
    const AnimationData* animation = GetAnimation(record.animation);
    if (IsCreated() || !animation) {
        return false;
    }
    record_ = record;
    PartsSize size = BarSize(*animation, IsVertical(), length);
    return Create(name, size.width, size.height, listener, &record_);
}

bool ScrollBar::OnCreate(int width, int height, const CreationRecord& record) {
    if (!Element::OnCreate(width, height, record)) {
        return false;
    }
    if (record.picture_kind != PictureKind::None) {
        return true; // a bar with a picture of its own draws itself
    }
    const AnimationData* animation = GetAnimation(record_.animation);
    // Twelve frames are needed: four states for each of the three buttons.
    if (!animation || animation->FrameCount() < 12) {
        return false;
    }
    previous_ = AddPartButton(*this, "SBTN_LAST", record_.animation, 0);
    thumb_ = AddPartButton(*this, "SBTN_MOVE", record_.animation, 4);
    next_ = AddPartButton(*this, "SBTN_NEXT", record_.animation, 8);
    if (!previous_ || !thumb_ || !next_) {
        return false;
    }
    previous_->repeat = true;
    next_->repeat = true;
    thumb_->SetDraggable(true);
    // A thirteenth frame, when present, is the track behind the buttons.
    if (animation->FrameCount() >= 13) {
        back_ = AddPartBack(*this, record_.animation, 12);
    }
    EnableParts();
    Layout();
    return true;
}

int ScrollBar::Along(const Element* part) const {
    return part ? (IsVertical() ? part->Height() : part->Width()) : 0;
}

int ScrollBar::Across(const Element* part) const {
    return part ? (IsVertical() ? part->Width() : part->Height()) : 0;
}

// Example: a vertical bar 200 high with buttons 16 high and a thumb 20 high leaves 200 - (16 + 20
// + 16) = 148.
int ScrollBar::TrackLength() const {
    return Along(this) - (Along(next_) + Along(thumb_) + Along(previous_));
}

void ScrollBar::Layout() {
    if (!thumb_) {
        return;
    }
    const int track = TrackLength();
    const int start = Along(previous_);
    const int thumb_at = start + ScrollThumbOffset(position_, range_, track);
    const int next_at = Along(this) - Along(next_);
    // With no range or no track the thumb is hidden and stops taking input, but it is still
    // placed.
    const bool room = range_ > 0 && track > 0;
    auto place = [this](Element* part, int along) {
        if (part) {
            IsVertical() ? part->MoveTo(0, along) : part->MoveTo(along, 0);
        }
    };
    place(previous_, 0);
    place(thumb_, thumb_at);
    place(next_, next_at);
    // thumb_ cannot be null here because of the early return.
    thumb_->Show(room);
    thumb_->SetTakesInput(room);
    if (back_) {
        place(back_, start);
        // The track runs from the end of the previous button to the start of the next one, lying
        // under the thumb.
        const int between = next_at - start;
        IsVertical() ? back_->SetSize(back_->Width(), between)
                     : back_->SetSize(between, back_->Height());
        back_->Show(between > 0);
    }
    InvalidateArea();
}

void ScrollBar::EnableParts() {
    const bool on = range_ > 0;
    for (Button* button : {previous_, thumb_, next_}) {
        if (button) {
            button->Enable(on);
        }
    }
}

// Parts are enabled only for a positive range; the old position is clamped into the new range and
// no notification is sent.
void ScrollBar::SetScrollRange(int range, int page, int line) {
    const ScrollRange normal = NormaliseScrollRange(range, page, line);
    range_ = normal.range;
    page_ = normal.page;
    line_ = normal.line;
    EnableParts();
    position_ = ClampScrollPosition(position_, range_);
    Layout();
}

void ScrollBar::SetScrollPos(int position) {
    position_ = ClampScrollPosition(position, range_);
    Layout();
}

// Changes that clamp to the current position do nothing, so repeated clicks at a limit send
// nothing.
void ScrollBar::ChangePosition(int position) {
    position = ClampScrollPosition(position, range_);
    if (position == position_) {
        return;
    }
    position_ = position;
    Layout();
    Notify(IsVertical() ? kNotifyScrollVertical : kNotifyScrollHorizontal,
           static_cast<std::uintptr_t>(position_), 0);
}

void ScrollBar::Step(int delta) {
    // Widened so a step near the limits of int cannot overflow before the clamp.
    const long long target = static_cast<long long>(position_) + delta;
    ChangePosition(static_cast<int>(std::clamp<long long>(target, -1, range_)));
}

// A press before the thumb pages back and one past its end pages forward; a press on the thumb
// itself steps nothing. The base handler runs in every case.
void ScrollBar::OnLeftButton(int x, int y, MouseAction action) {
    if (action == MouseAction::Down && range_ > 0 && thumb_) {
        const int at = IsVertical() ? y : x;
        const int thumb_start = IsVertical() ? thumb_->Y() : thumb_->X();
        if (at < thumb_start) {
            Step(-page_);
        } else if (at >= thumb_start + Along(thumb_)) {
            Step(page_);
        }
    }
    Element::OnLeftButton(x, y, action);
}

std::intptr_t ScrollBar::OnNotify(Element* sender, int code, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    if (code == kNotifyButtonClicked && sender == previous_) {
        Step(-line_);
    } else if (code == kNotifyButtonClicked && sender == next_) {
        Step(line_);
    } else if (code == kNotifyLeftButton && sender == thumb_ &&
               static_cast<MouseAction>(wparam) == MouseAction::Down) {
        // Remembers the thumb's absolute coordinate across the axis at the press, so OnChildDrag
        // can hold it there (x for a vertical bar).
        fixed_coordinate_ = IsVertical() ? thumb_->AbsoluteX() : thumb_->AbsoluteY();
    }
    return 0;
}

// Adjusts the proposed drag position in place. The coordinate across the axis is pinned, and the
// one along it is clamped to the track in absolute coordinates and turned into a position.
// position_ is set directly rather than through ChangePosition, so no Layout runs during the drag.
void ScrollBar::OnChildDrag(Element* child, ElementPoint& position) {
    if (child != thumb_) {
        return;
    }
    // Kept at 0 or more so std::clamp below never gets an upper bound under its lower one.
    const int track = std::max(TrackLength(), 0);
    const int start =
        IsVertical() ? AbsoluteY() + Along(previous_) : AbsoluteX() + Along(previous_);
    int& along = IsVertical() ? position.y : position.x;
    int& across = IsVertical() ? position.x : position.y;
    across = fixed_coordinate_;
    along = std::clamp(along, start, start + track);
    const int moved_to = ScrollPositionAt(along - start, range_, track);
    if (moved_to != position_) {
        position_ = moved_to;
        Notify(IsVertical() ? kNotifyScrollVertical : kNotifyScrollHorizontal,
               static_cast<std::uintptr_t>(position_), 0);
    }
}

// The thickness across the axis is forced to the previous button's, whatever size is asked for.
bool ScrollBar::OnSizing(int& width, int& height) {
    if (previous_) {
        (IsVertical() ? width : height) = Across(previous_);
    }
    return true;
}

void ScrollBar::OnSize(int width, int height) {
    Element::OnSize(width, height);
    Layout();
}

} // namespace engine
