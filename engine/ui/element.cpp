/*
 * Implements the base UI element as a tree. Nodes own their children through unique_ptr, point to
 * their parent without owning it, and share a root pointer that SetRootOfSubtree pushes down the
 * whole subtree. Deletion is deferred while any element of a subtree is inside a call counted by
 * CallScope: the destroying delete only marks the element, and the scope that ends the last call
 * deletes the topmost marked element. Children removed with destroy wait in pending_delete_, and
 * the drawing list is a snapshot of the children that PrepareChildren rebuilds after a change.
 * Window, clock, painter and holder requests go through root_ and do nothing when detached.
 */
#include "engine/ui/element.h"

#include "engine/text/gbk_text.h"
#include "engine/ui/element_picture.h"
#include "engine/ui/element_root.h"

#include <algorithm>

namespace engine {

namespace {

const ElementClassInfo kElementClass{"uiElement", nullptr};

// Cuts to the length GbkCutLength gives for kElementTextCapacity - 1 bytes, the one limit used for
// the name, the second text and the picture name.
std::string LimitedText(std::string_view text) {
    return std::string(text.substr(0, GbkCutLength(text, kElementTextCapacity - 1)));
}

} // namespace

// life_ holds a pointer to this element; the destructor sets it to null, so any copy of life_ sees
// that the element is gone.
Element::Element() : life_(std::make_shared<Element*>(this)) {}

Element::~Element() {
    *life_ = nullptr;
    // A root element does not unregister itself from itself.
    if (root_ && root_ != this) {
        root_->ForgetSubtree(this);
    }
    // Children go first so none of them outlives the data it may look at.
    pending_delete_.clear();
    children_.clear();
}

// ---------------------------------------------------------------- deferred deletion

void Element::operator delete(Element* element, std::destroying_delete_t) {
    // Deleting an element whose subtree is inside a call only marks it; CallScope later reaches
    // DeleteWhenIdle, which comes back here once no call is left.
    if (element->SubtreeInCall()) {
        element->delete_when_idle_ = true;
        return;
    }
    // The storage starts at the most derived object, which only the live object knows.
    void* storage = dynamic_cast<void*>(element);
    element->~Element();
    ::operator delete(storage);
}

// Only attached children are searched, not those waiting in pending_delete_.
bool Element::SubtreeInCall() const {
    if (calls_in_progress_ > 0) {
        return true;
    }
    return std::any_of(children_.begin(), children_.end(),
                       [](const auto& child) { return child->SubtreeInCall(); });
}

// Climbs to the topmost ancestor and deletes it only when marked and idle. Trace: a child notifies
// its parent, whose handler deletes the parent; target_scope ends first, but the child still
// counts a call, so nothing happens; when sender_scope ends the count reaches 0 and the parent is
// deleted.
void Element::DeleteWhenIdle(Element* element) {
    Element* top = element;
    while (top->parent_) {
        top = top->parent_;
    }
    if (top->delete_when_idle_ && !top->SubtreeInCall()) {
        // Deleting through unique_ptr runs the destroying delete again, which now finds no call
        // and destroys.
        std::unique_ptr<Element> owned(top);
    }
}

Element::CallScope::CallScope(Element* element) : element_(element) {
    if (element_) {
        ++element_->calls_in_progress_;
    }
}

Element::CallScope::~CallScope() {
    if (element_ && --element_->calls_in_progress_ == 0) {
        DeleteWhenIdle(element_);
    }
}

// ---------------------------------------------------------------- creation

bool Element::Create(std::string_view name, int width, int height, Element* listener,
                     const void* parameter) {
    // An element is created once; a zero size becomes 1, so Create("x", 0, 5, ...) gives 1 by 5,
    // while a negative size fails.
    if (IsCreated() || name.empty() || width < 0 || height < 0) {
        return false;
    }
    name_ = LimitedText(name);
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    // An element never listens to itself.
    listener_ = listener == this ? nullptr : listener;
    parameter_ = parameter;
    flags_ |= kFlagCreated;
    return true;
}

// ---------------------------------------------------------------- tree

bool Element::AttachChild(Element* child, int x, int y) {
    // Refuses a null or already parented child, the element itself, an ancestor of this element
    // (which would close a loop), and any child OnAddChild vetoes; the default veto refuses while
    // this element is not created.
    if (!child || child == this || child->parent_ || child->IsAncestorOf(this) ||
        Contains(child, false) || !OnAddChild(child, x, y)) {
        return false;
    }
    child->parent_ = this;
    child->SetRootOfSubtree(root_);
    child->x_ = x;
    child->y_ = y;
    child->UpdateAbsolutePositions();
    // First-attach initialisation runs until it succeeds once; on failure parent and root are
    // undone, and a later attach tries again.
    if (!(child->flags_ & kFlagInitialised) && !child->InitialiseOnFirstAttach()) {
        child->parent_ = nullptr;
        child->SetRootOfSubtree(nullptr);
        return false;
    }
    return true;
}

bool Element::InitialiseOnFirstAttach() {
    // OnCreate gets the stored creation data, then OnSize and OnShow the current state; the
    // initialised flag is set only after all three.
    CreationRecord record{parameter_, picture_kind_, picture_name_};
    if (!OnCreate(width_, height_, record)) {
        return false;
    }
    OnSize(width_, height_);
    OnShow(IsVisible());
    flags_ |= kFlagInitialised;
    return true;
}

// Appending puts the child at the end of children_, the end BringToFront moves to; the counter
// makes PrepareChildren rebuild the drawing list.
void Element::AdoptChild(std::unique_ptr<Element> child) {
    Element* raw = child.get();
    children_.push_back(std::move(child));
    ++change_counter_;
    raw->flags_ |= kFlagGeometryDirty;
    raw->InvalidateArea();
}

// pending_delete_ is included so parked children never keep a root their subtree has left.
void Element::SetRootOfSubtree(ElementRoot* root) {
    root_ = root;
    for (auto& child : children_) {
        child->SetRootOfSubtree(root);
    }
    for (auto& child : pending_delete_) {
        child->SetRootOfSubtree(root);
    }
}

std::unique_ptr<Element> Element::RemoveChild(Element* child, bool destroy) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (!child || it == children_.end()) {
        return nullptr;
    }
    // Taken out of the tree first, so handlers called below cannot remove it twice and
    // the walks of this element never reach it again.
    std::unique_ptr<Element> owned = std::move(*it);
    children_.erase(it);
    // The slot is nulled rather than erased, so the drawing list keeps its length until
    // PrepareChildren rebuilds it.
    std::replace(drawing_list_.begin(), drawing_list_.end(), child, static_cast<Element*>(nullptr));
    ++change_counter_;

    child->InvalidateArea();
    // OnDetach runs while the child still has its parent and root; the listener is cleared along
    // with the parent.
    child->OnDetach(destroy);
    child->parent_ = nullptr;
    child->listener_ = nullptr;
    if (ElementRoot* root = child->root_) {
        root->DropSubtree(child);
    }
    child->SetRootOfSubtree(nullptr);
    // A destroyed child is not freed here but parked until PrepareChildren or this element's
    // destructor clears pending_delete_; the caller then gets null.
    if (destroy) {
        pending_delete_.push_back(std::move(owned));
        return nullptr;
    }
    return owned;
}

void Element::RemoveAllChildren(bool destroy) {
    while (!children_.empty()) {
        std::unique_ptr<Element> child = RemoveChild(children_.back().get(), destroy);
        (void)child; // without destroy the children are deleted here
    }
}

std::unique_ptr<Element> Element::Detach(bool destroy) {
    // Null when there is no parent, when destroying, or when the parent does not hold this
    // element.
    return parent_ ? parent_->RemoveChild(this, destroy) : nullptr;
}

void Element::BringToFront() {
    if (!parent_) {
        return;
    }
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& c) { return c.get() == this; });
    // Rotating by one keeps the others' order: [A, B, C] with B brought to front becomes [A, C,
    // B].
    std::rotate(it, it + 1, siblings.end());
    ++parent_->change_counter_;
    InvalidateArea();
}

void Element::SendToBack() {
    if (!parent_) {
        return;
    }
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& c) { return c.get() == this; });
    // [A, B, C] with C sent to back becomes [C, A, B].
    std::rotate(siblings.begin(), it, it + 1);
    ++parent_->change_counter_;
    InvalidateArea();
}

bool Element::IsAncestorOf(const Element* element) const {
    // Strict: the walk starts at the element's parent, so an element is not its own ancestor.
    for (const Element* p = element ? element->parent_ : nullptr; p; p = p->parent_) {
        if (p == this) {
            return true;
        }
    }
    return false;
}

// Null gives the first child; the last child, or one not held, gives null, which ends an
// iteration.
Element* Element::GetNextChild(const Element* element) const {
    if (!element) {
        return children_.empty() ? nullptr : children_.front().get();
    }
    for (std::size_t i = 0; i + 1 < children_.size(); ++i) {
        if (children_[i].get() == element) {
            return children_[i + 1].get();
        }
    }
    return nullptr;
}

bool Element::Contains(const Element* element, bool deep) const {
    if (!element) {
        return false;
    }
    if (deep) {
        return IsAncestorOf(element);
    }
    return element->parent_ == this;
}

bool Element::SetListener(Element* listener) {
    if (listener == this) {
        return false;
    }
    listener_ = listener;
    return true;
}

// ---------------------------------------------------------------- geometry

void Element::UpdateAbsolutePositions() {
    // Relies on the parent's absolute position being current; the recursion then updates every
    // descendant.
    int base_x = parent_ ? parent_->abs_x_ : 0;
    int base_y = parent_ ? parent_->abs_y_ : 0;
    abs_x_ = base_x + x_;
    abs_y_ = base_y + y_;
    flags_ |= kFlagGeometryDirty;
    for (auto& child : children_) {
        child->UpdateAbsolutePositions();
    }
}

bool Element::MoveTo(int x, int y) {
    // OnMoving gets x and y by reference, so it may change the target or refuse the move.
    if (!OnMoving(x, y)) {
        return false;
    }
    x_ = x;
    y_ = y;
    UpdateAbsolutePositions();
    OnMove(x, y);
    return true;
}

bool Element::MoveToAbsolute(int x, int y) {
    // Converts to parent-relative: with the parent at absolute (100, 50), MoveToAbsolute(130, 70)
    // calls MoveTo(30, 20).
    int base_x = parent_ ? parent_->abs_x_ : 0;
    int base_y = parent_ ? parent_->abs_y_ : 0;
    return MoveTo(x - base_x, y - base_y);
}

void Element::CenterHorizontally(const Element* reference, int offset) {
    // Without a reference the root is used; with neither there is no move.
    const Element* ref = reference ? reference : static_cast<const Element*>(root_);
    if (!ref) {
        return;
    }
    // A reference at absolute x 0 and 800 wide centres a 200-wide element at 300; an odd
    // difference is divided toward zero.
    MoveToAbsolute(ref->abs_x_ + (ref->width_ - width_) / 2 + offset, abs_y_);
}

void Element::CenterVertically(const Element* reference, int offset) {
    const Element* ref = reference ? reference : static_cast<const Element*>(root_);
    if (!ref) {
        return;
    }
    MoveToAbsolute(abs_x_, ref->abs_y_ + (ref->height_ - height_) / 2 + offset);
}

bool Element::SetSize(int width, int height) {
    if (!OnSizing(width, height)) {
        return false;
    }
    // A non-positive dimension keeps its current value, so SetSize(0, 40) changes only the height.
    if (width > 0) {
        width_ = width;
    }
    if (height > 0) {
        height_ = height;
    }
    flags_ |= kFlagGeometryDirty;
    OnSize(width_, height_);
    return true;
}

bool Element::Show(bool visible) {
    // Hooks and repaint run only on a real change; the result is the new state.
    if (visible != IsVisible()) {
        flags_ = visible ? (flags_ | kFlagVisible) : (flags_ & ~kFlagVisible);
        OnShow(visible);
        Invalidate(nullptr, true);
    }
    return IsVisible();
}

void Element::SetTiled(bool on) {
    flags_ = on ? (flags_ | kFlagTiled) : (flags_ & ~kFlagTiled);
    InvalidateArea();
}

void Element::SetDraggable(bool on) {
    flags2_ = on ? (flags2_ | kFlag2Draggable) : (flags2_ & ~kFlag2Draggable);
}

void Element::SetTakesInput(bool on) {
    flags_ = on ? (flags_ | kFlagTakesInput) : (flags_ & ~kFlagTakesInput);
}

void Element::SetReportsPointed(bool on) {
    flags2_ = on ? (flags2_ | kFlag2ReportsPointed) : (flags2_ & ~kFlag2ReportsPointed);
}

void Element::SetCustomHitTest(bool on) {
    flags_ = on ? (flags_ | kFlagCustomHitTest) : (flags_ & ~kFlagCustomHitTest);
}

void Element::SetTicked(bool on) {
    flags_ = on ? (flags_ | kFlagTicked) : (flags_ & ~kFlagTicked);
}

void Element::InvalidateArea() {
    if (!root_) {
        return;
    }
    // Both covered_ and the current rectangle are repainted.
    root_->InvalidateScreen(covered_);
    root_->InvalidateScreen(GetRect());
}

void Element::Invalidate(const ElementRect* rect, bool recursive) {
    if (root_) {
        root_->InvalidateScreen(rect ? *rect : GetRect());
        root_->InvalidateScreen(covered_);
    }
    flags_ |= kFlagGeometryDirty;
    if (recursive) {
        for (auto& child : children_) {
            child->Invalidate(nullptr, true);
        }
    }
}

ElementRect Element::GetRect() const {
    return {abs_x_, abs_y_, abs_x_ + width_, abs_y_ + height_};
}

bool Element::IsShownInTree() const {
    // Shown only when this element and every ancestor are visible.
    for (const Element* e = this; e; e = e->parent_) {
        if (!e->IsVisible()) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- names and data

void Element::SetSecondText(std::string_view text) {
    second_text_ = LimitedText(text);
}

CursorHandle Element::SetElementCursor(CursorHandle cursor) {
    // Returns the previous cursor.
    return std::exchange(cursor_, cursor);
}

void Element::SetPictureName(PictureKind kind, std::string_view name) {
    picture_kind_ = kind;
    picture_name_ = LimitedText(name);
}

// ---------------------------------------------------------------- picture

void Element::SetPictureFrames(std::vector<PictureFrame> frames, int width, int height, bool clip,
                               PictureKind kind, std::string_view name, bool resize) {
    if (!picture_) {
        picture_ = std::make_unique<ElementPicture>();
    }
    picture_->Reset(std::move(frames), width, height, clip);
    SetPictureName(kind, name);
    // SetSize ignores non-positive sizes, so a zero frame size leaves the element's size as it
    // was.
    if (resize) {
        SetSize(width, height);
    }
    InvalidateArea();
}

void Element::ClearPicture() {
    // The old area is repainted before the picture goes.
    if (picture_) {
        InvalidateArea();
    }
    picture_.reset();
    picture_kind_ = PictureKind::None;
    picture_name_.clear();
}

int Element::FrameCount() const {
    return picture_ ? picture_->FrameCount() : 0;
}

void Element::SetPlayMode(int repeat, int speed, bool silent) {
    if (picture_) {
        picture_->SetPlayMode(repeat, speed, silent);
    }
}

void Element::ShowFrame(int index, bool suppress_sound) {
    if (picture_) {
        picture_->SetFrame(index, suppress_sound, false);
    }
}

int Element::CurrentFrame() const {
    return picture_ ? picture_->Current() : -1;
}

// ---------------------------------------------------------------- motion

void Element::MoveSmoothly(int x, int y, int steps, bool append) {
    // Queues relative steps; with append the start is the position after the queued steps. From x
    // 0 to 10 in 3 steps gives 3, 3, 3, the remainder 1, then {0, 0}; -10 gives -3 three times and
    // -1. The final empty step reports the end one advance after arrival, and a target already
    // reached queues only that.
    if (steps <= 0) {
        return;
    }
    if (!append) {
        motion_.clear();
    }
    int start_x = x_;
    int start_y = y_;
    for (const ElementPoint& step : motion_) {
        start_x += step.x;
        start_y += step.y;
    }
    if (x == start_x && y == start_y) {
        motion_.push_back({0, 0});
        return;
    }
    const int dx = x - start_x;
    const int dy = y - start_y;
    for (int i = 0; i < steps; ++i) {
        motion_.push_back({dx / steps, dy / steps});
    }
    if (dx % steps != 0 || dy % steps != 0) {
        motion_.push_back({dx % steps, dy % steps});
    }
    motion_.push_back({0, 0});
}

// Takes one queued step per call; OnTick calls it once per tick.
void Element::AdvanceMotion() {
    if (motion_.empty()) {
        return;
    }
    ElementPoint step = motion_.front();
    motion_.erase(motion_.begin());
    MoveTo(x_ + step.x, y_ + step.y);
    if (motion_.empty()) {
        OnMotionEnd();
    }
}

// ---------------------------------------------------------------- window operations

void Element::CloseWindow() {
    if (root_) {
        root_->WindowClose();
    }
}

void Element::StartWindowDrag() {
    if (root_) {
        root_->WindowStartDrag();
    }
}

void Element::ShowWindow(bool on) {
    if (root_) {
        root_->WindowShow(on);
    }
}

void Element::MinimizeWindow() {
    if (root_) {
        root_->WindowMinimize();
    }
}

void Element::MoveWindow(int x, int y, int width, int height, bool client) {
    if (root_) {
        root_->WindowMove(x, y, width, height, client);
    }
}

ElementPoint Element::GetWindowSize() const {
    return root_ ? root_->WindowSize() : ElementPoint{};
}

Painter* Element::GetPainter() const {
    return root_ ? root_->GetPainter() : nullptr;
}

bool Element::SoundsMuted() const {
    return root_ && root_->MutesFrameSounds();
}

std::uint32_t Element::NowMilliseconds() const {
    // A detached element falls back to the steady clock.
    return root_ ? root_->ClockMilliseconds() : ElementRoot::SteadyMilliseconds();
}

// ---------------------------------------------------------------- holders

Element* Element::SetHolder(Holder holder) {
    return root_ ? root_->SetHolderTo(this, holder) : nullptr;
}

void Element::ClearHolder(Holder holder) {
    if (root_) {
        root_->ClearHolderSlot(holder);
    }
}

Element* Element::GetHolder(Holder holder) const {
    return root_ ? root_->Holding(holder) : nullptr;
}

// ---------------------------------------------------------------- notifications

std::intptr_t Element::Notify(int code, std::uintptr_t wparam, std::intptr_t lparam) {
    Element* target = EffectiveListener();
    if (!target) {
        return 0;
    }
    // Both scopes keep sender and listener from being freed if the handler deletes either; the
    // order in which they end is traced at DeleteWhenIdle.
    CallScope sender_scope(this);
    CallScope target_scope(target);
    return target->OnNotify(this, code, wparam, lparam);
}

void Element::NotifyButton(int code, int x, int y, MouseAction action) {
    // The mouse action goes in wparam and the packed local point in lparam.
    Notify(code, static_cast<std::uintptr_t>(action), PackLocalPoint(x, y));
}

// ---------------------------------------------------------------- default virtual operations

const ElementClassInfo& Element::ClassInfo() const {
    return kElementClass;
}

Element* Element::HitTestCustom(int x, int y) {
    return this;
}

bool Element::OnCreate(int width, int height, const CreationRecord& record) {
    return OnCreateSize(width, height);
}

bool Element::OnCreateSize(int width, int height) {
    return true;
}

bool Element::OnAddChild(Element* child, int x, int y) {
    return IsCreated();
}

bool Element::OnTick(float seconds) {
    // Advance returning true means the animation ended, which is reported before the motion step.
    if (picture_ && picture_->Advance(SoundsMuted())) {
        OnAnimationEnd();
    }
    AdvanceMotion();
    return true;
}

bool Element::Draw(int x, int y, int width, int height) {
    Painter* painter = GetPainter();
    if (picture_ && painter) {
        picture_->Draw(*this, *painter, x, y, width, height);
    }
    return true;
}

bool Element::OnMoving(int& x, int& y) {
    return true;
}
bool Element::OnSizing(int& width, int& height) {
    return true;
}
void Element::OnMove(int x, int y) {}

void Element::OnSize(int width, int height) {
    // The default passes the new size to every child's OnParentSize.
    for (auto& child : children_) {
        child->OnParentSize(width, height);
    }
}

void Element::OnMotionEnd() {
    Notify(kNotifyMotionEnd, 0, 0);
}
void Element::OnAnimationEnd() {
    Notify(kNotifyAnimationEnd, 0, 0);
}
void Element::OnMouseEnter() {
    Notify(kNotifyMouseEnter, 0, 0);
}
void Element::OnMouseLeave() {
    Notify(kNotifyMouseLeave, 0, 0);
}
void Element::OnMouseMove(unsigned keys, int x, int y) {}

void Element::OnLeftButton(int x, int y, MouseAction action) {
    NotifyButton(kNotifyLeftButton, x, y, action);
}

void Element::OnRightButton(int x, int y, MouseAction action) {
    NotifyButton(kNotifyRightButton, x, y, action);
}

void Element::OnMiddleButton(int x, int y, MouseAction action) {
    NotifyButton(kNotifyMiddleButton, x, y, action);
}

void Element::OnMouseWheel(int x, int y, bool up) {
    if (Element* listener = EffectiveListener()) {
        // Adds this element's x_ and y_ to the point before passing it on.
        listener->OnMouseWheel(x + x_, y + y_, up);
    }
}

void Element::OnDrag(ElementPoint& position) {
    if (Element* listener = EffectiveListener()) {
        listener->OnChildDrag(this, position);
    }
}

void Element::OnDragMoved() {
    if (Element* listener = EffectiveListener()) {
        listener->OnChildDragMoved(this);
    }
}

void Element::OnDragEnd() {
    if (Element* listener = EffectiveListener()) {
        listener->OnChildDragEnd(this);
    }
}

void Element::OnShow(bool visible) {}
void Element::OnDetach(bool deleting) {}
void Element::OnHolderChange(Holder holder, bool gained) {}
void Element::OnSysKey(unsigned key, std::uint32_t data, bool down) {}
void Element::OnKey(unsigned key, std::uint32_t data, bool down) {}
void Element::OnChar(unsigned code, std::uint32_t data) {}
void Element::OnParentSize(int width, int height) {}
void Element::OnChildDrag(Element* child, ElementPoint& position) {}
void Element::OnChildDragMoved(Element* child) {}
void Element::OnChildDragEnd(Element* child) {}
void Element::OnPointedElement(Element* element) {}

std::intptr_t Element::OnNotify(Element* sender, int code, std::uintptr_t wparam,
                                std::intptr_t lparam) {
    return 0;
}

std::intptr_t Element::OnImeMessage(std::uint32_t message, std::uintptr_t wparam,
                                    std::intptr_t lparam) {
    return 0;
}

std::intptr_t Element::WindowMessage(std::uint32_t message, std::uintptr_t wparam,
                                     std::intptr_t lparam) {
    // Without a root the message yields 0.
    return root_ ? root_->HandleOwnMessage(message, wparam, lparam) : 0;
}

std::intptr_t Element::OnWindowDestroy() {
    return 0;
}

// ---------------------------------------------------------------- tree walks

void Element::PrepareChildren() {
    // The snapshot is rebuilt only after a change to children_, dropping the null slots
    // RemoveChild left. Clearing pending_delete_ frees children removed with destroy; one still
    // inside a call is only marked and is deleted when its last CallScope ends.
    if (change_counter_ != 0) {
        drawing_list_.clear();
        for (auto& child : children_) {
            drawing_list_.push_back(child.get());
        }
        change_counter_ = 0;
    }
    pending_delete_.clear();
}

} // namespace engine
