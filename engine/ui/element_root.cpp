/*
 * Keeps a window's input state and routes input to the element tree. RouteMouse records the
 * message, handles window capture and asks ChooseTarget for a target. ChooseTarget tries a shown
 * drop-down, popup or modal before the whole tree. Dispatch turns the message into move, wheel or
 * button calls, and a button press captures its element until the matching release or a cancel.
 * Every call into an element sits in a CallScope. Afterwards the code checks a Watch and the
 * element's root_ before touching the element again, because handlers may remove elements.
 * DropSubtree and ForgetSubtree clear every stored pointer into a subtree that leaves.
 */
#include "engine/ui/element_root.h"

#include <chrono>

namespace engine {

namespace {

const ElementClassInfo kRootClass{"uiRoot", nullptr};

// Setting one of these holders also gives Focus to the same element.
bool MovesFocus(Holder holder) {
    return holder == Holder::Modal || holder == Holder::Popup || holder == Holder::DropDown ||
           holder == Holder::Keyboard;
}

// Clearing Focus or any focus-moving holder hands Focus back to the root.
bool ReturnsFocusWhenCleared(Holder holder) {
    return holder == Holder::Focus || MovesFocus(holder);
}

struct ButtonOfEvent {
    MouseButton button;
    bool press;
    bool release;
    bool double_click;
};

ButtonOfEvent Classify(MouseEvent event) {
    switch (event) {
    case MouseEvent::LeftDown:
        return {MouseButton::Left, true, false, false};
    case MouseEvent::LeftUp:
        return {MouseButton::Left, false, true, false};
    case MouseEvent::LeftDoubleClick:
        return {MouseButton::Left, true, false, true};
    case MouseEvent::RightDown:
        return {MouseButton::Right, true, false, false};
    case MouseEvent::RightUp:
        return {MouseButton::Right, false, true, false};
    case MouseEvent::RightDoubleClick:
        return {MouseButton::Right, true, false, true};
    case MouseEvent::MiddleDown:
        return {MouseButton::Middle, true, false, false};
    case MouseEvent::MiddleUp:
        return {MouseButton::Middle, false, true, false};
    case MouseEvent::MiddleDoubleClick:
        return {MouseButton::Middle, true, false, true};
    case MouseEvent::Move:
    case MouseEvent::Wheel:
        break;
    }
    return {MouseButton::Left, false, false, false};
}

} // namespace

std::uint32_t ElementRoot::SteadyMilliseconds() {
    using namespace std::chrono;
    // The cast to 32 bits wraps about every 49.7 days, so callers should compare times by unsigned
    // difference.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ElementRoot::ElementRoot() {
    // The root is its own root, and Focus starts on it rather than empty.
    root_ = this;
    holders_[static_cast<int>(Holder::Focus)] = this;
}

ElementRoot::~ElementRoot() {
    // The tree goes while this object is still whole; the children must not call back
    // into a root that is half destroyed.
    holders_ = {};
    hover_ = pointed_ = pointed_candidate_ = nullptr;
    captured_ = {};
    for (auto& child : children_) {
        child->SetRootOfSubtree(nullptr);
    }
    for (auto& child : pending_delete_) {
        child->SetRootOfSubtree(nullptr);
    }
    drawing_list_.clear();
    pending_delete_.clear();
    children_.clear();
    root_ = nullptr;
}

const ElementClassInfo& ElementRoot::ClassInfo() const {
    return kRootClass;
}

bool ElementRoot::PointInWindow(int x, int y) const {
    return x >= 0 && y >= 0 && x < Width() && y < Height();
}

// ---------------------------------------------------------------- holders

Element* ElementRoot::SetHolderTo(Element* element, Holder holder) {
    // Returns the previous holder, whether or not any handler ran.
    const int k = static_cast<int>(holder);
    Element* previous = holders_[k];
    holders_[k] = element;
    // The Interface slot never gets OnHolderChange calls, and re-setting the same element sends
    // none.
    if (holder != Holder::Interface && previous != element) {
        CallScope previous_scope(previous);
        CallScope element_scope(element);
        Watch watch(element);
        if (previous) {
            previous->OnHolderChange(holder, false);
        }
        // The new holder hears of its gain only if it outlived the old holder's handler and that
        // handler did not hand the slot to someone else.
        if (watch.Get() && holders_[k] == element) {
            element->OnHolderChange(holder, true);
        }
    }
    // For example, setting Modal to a dialog then sets Focus to that dialog. Focus does not move
    // focus, so the recursion stops after one level.
    if (MovesFocus(holder) && holders_[k] == element) {
        SetHolderTo(element, Holder::Focus);
    }
    return previous;
}

void ElementRoot::ClearHolderSlot(Holder holder) {
    const int k = static_cast<int>(holder);
    Element* previous = holders_[k];
    // The slot is emptied before the old holder is told, so its handler already sees the slot
    // cleared.
    holders_[k] = nullptr;
    if (previous && holder != Holder::Interface) {
        CallScope scope(previous);
        previous->OnHolderChange(holder, false);
    }
    // Focus returns to the root even if it sat on an element other than the one just cleared.
    if (ReturnsFocusWhenCleared(holder)) {
        SetHolderTo(this, Holder::Focus);
    }
}

bool ElementRoot::HolderShown(Holder holder) const {
    const Element* element = holders_[static_cast<int>(holder)];
    // A held element counts only while it still belongs to this tree and is shown there.
    return element && element->root_ == this && element->IsShownInTree();
}

// ---------------------------------------------------------------- removal

void ElementRoot::ForgetSubtree(const Element* element) {
    // No element handler runs here, so this is the version used while an element is being
    // destroyed.
    for (auto& holder : holders_) {
        if (InSubtree(holder, element)) {
            holder = nullptr;
        }
    }
    // Focus falls back to the root unless the subtree being forgotten is the root itself, as
    // during destruction.
    if (!holders_[static_cast<int>(Holder::Focus)] && element != this) {
        holders_[static_cast<int>(Holder::Focus)] = this;
    }
    for (auto& captured : captured_) {
        if (InSubtree(captured, element)) {
            captured = nullptr;
        }
    }
    if (InSubtree(hover_, element)) {
        hover_ = nullptr;
    }
    if (InSubtree(pointed_, element)) {
        pointed_ = nullptr;
    }
    if (InSubtree(pointed_candidate_, element)) {
        pointed_candidate_ = nullptr;
    }
}

void ElementRoot::DropSubtree(Element* element) {
    for (auto& holder : holders_) {
        if (InSubtree(holder, element)) {
            holder = nullptr;
        }
    }
    if (!holders_[static_cast<int>(Holder::Focus)]) {
        holders_[static_cast<int>(Holder::Focus)] = this;
    }
    if (InSubtree(hover_, element)) {
        Element* left = std::exchange(hover_, nullptr);
        // The cursor is reset before the leave handler runs, so the handler may set another
        // cursor.
        ApplyCursor(DefaultCursor());
        left->OnMouseLeave();
    }
    // Indices 0 to 2 are the Left, Right and Middle values of MouseButton.
    for (int b = 0; b < 3; ++b) {
        if (InSubtree(captured_[b], element)) {
            CancelCapture(static_cast<MouseButton>(b));
        }
    }
    if (InSubtree(pointed_, element)) {
        pointed_ = nullptr;
        Element* tooltip = holders_[static_cast<int>(Holder::Tooltip)];
        if (tooltip) {
            tooltip->OnPointedElement(nullptr);
        }
    }
    // Handlers called above may have handed the subtree a holder again.
    ForgetSubtree(element);
}

// ---------------------------------------------------------------- mouse

void ElementRoot::CallButton(Element* element, MouseButton button, int x, int y,
                             MouseAction action) {
    switch (button) {
    case MouseButton::Left:
        element->OnLeftButton(x, y, action);
        break;
    case MouseButton::Right:
        element->OnRightButton(x, y, action);
        break;
    case MouseButton::Middle:
        element->OnMiddleButton(x, y, action);
        break;
    }
}

void ElementRoot::CancelCapture(MouseButton button) {
    // The slot is emptied before any handler runs, so a handler that cancels again finds nothing
    // to cancel.
    Element* element = std::exchange(captured_[static_cast<int>(button)], nullptr);
    if (!element) {
        return;
    }
    CallScope scope(element);
    Watch watch(element);
    // A draggable element first gets OnDragEnd. If that handler destroys it, no Cancel is sent.
    if (button == MouseButton::Left && element->IsDraggable()) {
        element->OnDragEnd();
        if (!watch.Get()) {
            return;
        }
    }
    // No current message is at hand, so the coordinates come from the last recorded mouse
    // position, made local to the element.
    CallButton(element, button, last_mouse_.x - element->abs_x_, last_mouse_.y - element->abs_y_,
               MouseAction::Cancel);
}

void ElementRoot::CancelAllCaptures() {
    for (int b = 0; b < 3; ++b) {
        CancelCapture(static_cast<MouseButton>(b));
    }
    // Window capture is released only after all three buttons are cancelled.
    SetWindowCapture(false);
}

void ElementRoot::HideDropDown() {
    if (HolderShown(Holder::DropDown)) {
        CallScope scope(holders_[static_cast<int>(Holder::DropDown)]);
        holders_[static_cast<int>(Holder::DropDown)]->Show(false);
    }
}

void ElementRoot::MouseLeftWindow() {
    mouse_outside_ = true;
    if (Element* left = std::exchange(hover_, nullptr)) {
        CallScope scope(left);
        ApplyCursor(DefaultCursor());
        left->OnMouseLeave();
    }
}

void ElementRoot::SetPointed(Element* element) {
    // The tooltip hears only of actual changes of the pointed element.
    if (element == pointed_) {
        return;
    }
    pointed_ = element;
    if (Element* tooltip = holders_[static_cast<int>(Holder::Tooltip)]) {
        CallScope scope(tooltip);
        tooltip->OnPointedElement(element);
    }
}

Element* ElementRoot::HitTest(Element* element, int x, int y) {
    // Coordinates stay in window space throughout; only a custom hit test receives local ones.
    if (!element || !PointInWindow(x, y) || !element->GetRect().Contains(x, y)) {
        return nullptr;
    }
    // Each containing element that reports being pointed overwrites the candidate, so the last one
    // visited on the path wins.
    if (element->flags2_ & kFlag2ReportsPointed) {
        pointed_candidate_ = element;
    }
    // A custom hit test replaces the child walk entirely and may return null, which counts as a
    // miss.
    if (element->flags_ & kFlagCustomHitTest) {
        CallScope scope(element);
        return element->HitTestCustom(x - element->abs_x_, y - element->abs_y_);
    }
    // Children are walked from last to first, so a later child takes the hit over an earlier one
    // it overlaps.
    for (auto it = element->children_.rbegin(); it != element->children_.rend(); ++it) {
        Element* child = it->get();
        if (child->IsVisible() && child->TakesInput()) {
            if (Element* hit = HitTest(child, x, y)) {
                return hit;
            }
        }
    }
    return element;
}

// The priority is drop-down, then popup, then modal, then the whole tree. Only a drop-down miss
// lets the search go further.
Element* ElementRoot::ChooseTarget(int x, int y, bool press) {
    pointed_candidate_ = nullptr;
    Element* target = nullptr;
    bool decided = false;
    if (HolderShown(Holder::DropDown)) {
        Element* dropdown = holders_[static_cast<int>(Holder::DropDown)];
        if (Element* hit = HitTest(dropdown, x, y)) {
            target = hit;
            decided = true;
        } else if (press) {
            // The press still reaches whatever lies under the cursor.
            CallScope scope(dropdown);
            dropdown->Show(false);
        }
    }
    if (!decided && HolderShown(Holder::Popup)) {
        Element* popup = holders_[static_cast<int>(Holder::Popup)];
        // A miss outside a shown popup goes to the root rather than to the elements behind it. A
        // press there also closes the popup.
        target = HitTest(popup, x, y);
        if (!target) {
            target = this;
            if (press) {
                CallScope scope(popup);
                popup->Show(false);
            }
        }
        decided = true;
    }
    if (!decided && HolderShown(Holder::Modal)) {
        // While a modal is shown, a miss goes to the root, so elements outside the modal never get
        // mouse input.
        target = HitTest(holders_[static_cast<int>(Holder::Modal)], x, y);
        if (!target) {
            target = this;
        }
        decided = true;
    }
    if (!decided) {
        target = HitTest(this, x, y);
    }
    // SetPointed may run the tooltip's handler, which could remove the target, so the target is
    // watched across the call.
    Watch watch(target);
    SetPointed(pointed_candidate_);
    pointed_candidate_ = nullptr;
    target = watch.Get();
    return target && target->root_ == this ? target : nullptr;
}

void ElementRoot::RouteMouse(const MouseInput& input) {
    // The stored message and position feed capture cancels and dragging, which have no message of
    // their own.
    last_input_ = input;
    last_mouse_ = {input.x, input.y};
    last_mouse_time_ = ClockMilliseconds();
    const bool inside = PointInWindow(input.x, input.y);
    mouse_outside_ = !inside;
    const ButtonOfEvent kind = Classify(input.event);

    // The window capture is released only when no other button holds a capture. For example,
    // releasing Right while Left is captured keeps the capture.
    if (kind.release) {
        bool others_captured = false;
        for (int b = 0; b < 3; ++b) {
            if (b != static_cast<int>(kind.button) && captured_[b]) {
                others_captured = true;
            }
        }
        if (!others_captured) {
            SetWindowCapture(false);
        }
        // A release outside the window sends the captured element a Cancel instead of an Up.
        if (!inside) {
            CancelCapture(kind.button);
            return;
        }
    }
    // A press outside the window is ignored. Double clicks also count as presses here, so they too
    // take keyboard focus and capture the window.
    if (kind.press) {
        if (!inside) {
            return;
        }
        TakeKeyboardFocus();
        SetWindowCapture(true);
    }
    Element* target = ChooseTarget(input.x, input.y, kind.press);
    // A target whose rectangle does not contain the point is dropped, for example one returned by
    // a custom hit test.
    if (target && !target->GetRect().Contains(input.x, input.y)) {
        target = nullptr;
    }
    // Dispatch runs even without a target, so a release still ends its capture.
    Dispatch(target, input);
}

void ElementRoot::Dispatch(Element* target, const MouseInput& input) {
    CallScope scope(target);
    // Coordinates are made local to the target: an element at (100, 40) with the mouse at (130,
    // 55) gets (30, 15).
    const int lx = target ? input.x - target->abs_x_ : 0;
    const int ly = target ? input.y - target->abs_y_ : 0;
    const ButtonOfEvent kind = Classify(input.event);
    if (input.event == MouseEvent::Move) {
        if (target) {
            DispatchMove(target, input, lx, ly);
        }
    } else if (input.event == MouseEvent::Wheel) {
        if (target) {
            // The sign of the delta gives the direction, whatever its size.
            target->OnMouseWheel(lx, ly, input.wheel_delta > 0);
        }
    } else if (kind.double_click) {
        if (target) {
            CallButton(target, kind.button, lx, ly, MouseAction::DoubleClick);
        }
    } else if (kind.press) {
        if (target) {
            DispatchButton(target, kind.button, MouseAction::Down, lx, ly);
        }
    } else if (kind.release) {
        DispatchRelease(target, kind.button, lx, ly);
    }
}

void ElementRoot::DispatchMove(Element* target, const MouseInput& input, int lx, int ly) {
    // A move within the hovered element sends OnMouseMove. The first move onto a new element sends
    // only OnMouseEnter.
    if (target == hover_) {
        target->OnMouseMove(input.keys, lx, ly);
        return;
    }
    Watch watch(target);
    if (Element* left = std::exchange(hover_, nullptr)) {
        CallScope scope(left);
        left->OnMouseLeave();
    }
    // The leave handler may remove the new target, in which case hover stays empty.
    if (!watch.Get() || target->root_ != this) {
        return;
    }
    hover_ = target;
    ApplyCursor(target->cursor_ ? target->cursor_ : DefaultCursor());
    target->OnMouseEnter();
}

void ElementRoot::DispatchButton(Element* target, MouseButton button, MouseAction action, int lx,
                                 int ly) {
    Watch watch(target);
    CallButton(target, button, lx, ly, action);
    // The element captures the button only if it survived its Down handler. Any capture already on
    // that button is replaced without a Cancel.
    if (!watch.Get() || target->root_ != this) {
        return;
    }
    captured_[static_cast<int>(button)] = target;
    if (button == MouseButton::Left && target->IsDraggable()) {
        // Stores the grab point relative to the element. An element at (200, 100) pressed at (210,
        // 105) gets (10, 5), and TickElement later keeps that distance while dragging.
        target->drag_offset_ = {last_mouse_.x - target->abs_x_, last_mouse_.y - target->abs_y_};
        target->flags2_ &= ~kFlag2MovedByDrag;
    }
}

void ElementRoot::DispatchRelease(Element* target, MouseButton button, int lx, int ly) {
    // The capture is taken out first, so a re-entrant release or cancel finds nothing.
    Element* released = std::exchange(captured_[static_cast<int>(button)], nullptr);
    CallScope scope(released);
    Watch released_watch(released);
    Watch target_watch(target);
    if (target) {
        // The Up goes to the element under the cursor, whether or not it holds the capture.
        CallButton(target, button, lx, ly, MouseAction::Up);
    }
    released = released_watch.Get();
    if (!released || released->root_ != this) {
        return;
    }
    if (button == MouseButton::Left && released->IsDraggable()) {
        released->OnDragEnd();
        if (!released_watch.Get() || released->root_ != this) {
            return;
        }
    }
    // A press on A released over B sends Up to B and Cancel to A. Click goes only to an element
    // released over itself, and, for a draggable element on the left button, only when
    // WasMovedByDrag is false.
    const bool same = released == target_watch.Get();
    if (!same) {
        CallButton(released, button, last_mouse_.x - released->abs_x_,
                   last_mouse_.y - released->abs_y_, MouseAction::Cancel);
    } else if (!(button == MouseButton::Left && released->WasMovedByDrag())) {
        CallButton(released, button, lx, ly, MouseAction::Click);
    }
}

// ---------------------------------------------------------------- keyboard and input method

void ElementRoot::RouteKey(KeyEvent event, unsigned key, std::uint32_t data) {
    // A shown modal takes keys unless the keyboard holder lies inside it. An empty keyboard slot
    // also sends keys to the modal.
    Element* target = holders_[static_cast<int>(Holder::Keyboard)];
    if (HolderShown(Holder::Modal)) {
        Element* modal = holders_[static_cast<int>(Holder::Modal)];
        if (!InSubtree(target, modal)) {
            target = modal;
        }
    }
    if (!target) {
        return;
    }
    CallScope scope(target);
    switch (event) {
    case KeyEvent::KeyDown:
        target->OnKey(key, data, true);
        break;
    case KeyEvent::KeyUp:
        target->OnKey(key, data, false);
        break;
    case KeyEvent::Char:
        target->OnChar(key, data);
        break;
    case KeyEvent::SysKeyDown:
        target->OnSysKey(key, data, true);
        break;
    case KeyEvent::SysKeyUp:
        target->OnSysKey(key, data, false);
        break;
    }
}

std::intptr_t ElementRoot::RouteImeMessage(std::uint32_t message, std::uintptr_t wparam,
                                           std::intptr_t lparam) {
    // Unlike RouteKey, a shown modal always takes input-method messages, even when the keyboard
    // holder lies inside it.
    Element* target = HolderShown(Holder::Modal) ? holders_[static_cast<int>(Holder::Modal)]
                                                 : holders_[static_cast<int>(Holder::Keyboard)];
    if (!target) {
        return 0;
    }
    CallScope scope(target);
    return target->OnImeMessage(message, wparam, lparam);
}

// ---------------------------------------------------------------- ticking and drawing

void ElementRoot::TickTree(float seconds) {
    TickElement(this, seconds);
}

void ElementRoot::TickElement(Element* element, float seconds) {
    // The walk keeps the element whole; once a handler takes it out of the tree the walk
    // of its children stops.
    CallScope scope(element);
    Watch watch(element);
    // An OnTick that returns false skips the children, but the drag step below still runs.
    if (element->OnTick(seconds) && watch.Get()) {
        element->PrepareChildren();
        // Only children flagged for ticking are visited. The size is read again on every pass of
        // the loop.
        for (std::size_t i = 0; i < element->drawing_list_.size(); ++i) {
            Element* child = element->drawing_list_[i];
            if (child && (child->flags_ & kFlagTicked)) {
                TickElement(child, seconds);
                if (!watch.Get() || element->root_ != this) {
                    return;
                }
            }
        }
    }
    if (!watch.Get() || element->root_ != this) {
        return;
    }
    // A draggable element that holds the left capture follows the mouse minus its grab offset.
    // With offset (10, 5) and the mouse at (250, 120), the element goes to (240, 115).
    if (element->TakesInput() && element->IsDraggable() &&
        captured_[static_cast<int>(MouseButton::Left)] == element) {
        ElementPoint position{last_mouse_.x - element->drag_offset_.x,
                              last_mouse_.y - element->drag_offset_.y};
        if (position.x != element->abs_x_ || position.y != element->abs_y_) {
            element->OnDrag(position);
            if (!watch.Get()) {
                return;
            }
            element->MoveToAbsolute(position.x, position.y);
            element->OnDragMoved();
            if (watch.Get()) {
                // This flag suppresses the Click on the release that ends the drag.
                element->flags2_ |= kFlag2MovedByDrag;
            }
        }
    }
}

void ElementRoot::DrawTree() {
    if (IsVisible()) {
        DrawElement(this);
    }
}

void ElementRoot::DrawElement(Element* element) {
    // An element that moved, resized or appeared has its old and new areas redrawn.
    const ElementRect rect = element->GetRect();
    // covered_ holds the rectangle last drawn. A move or resize marks both the old and the new
    // area for redrawing.
    if (rect != element->covered_) {
        InvalidateScreen(element->covered_);
        InvalidateScreen(rect);
        element->covered_ = rect;
    }
    element->flags_ &= ~kFlagGeometryDirty;
    CallScope scope(element);
    Watch watch(element);
    // A Draw that returns false leaves the children undrawn.
    if (!element->Draw(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top) ||
        !watch.Get()) {
        return;
    }
    element->PrepareChildren();
    for (std::size_t i = 0; i < element->drawing_list_.size(); ++i) {
        Element* child = element->drawing_list_[i];
        // Children are drawn in drawing_list_ order. Entries that are null or not visible are
        // skipped.
        if (child && child->IsVisible()) {
            DrawElement(child);
            if (!watch.Get() || element->root_ != this) {
                return;
            }
        }
    }
}

} // namespace engine
