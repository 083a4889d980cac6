#pragma once

// A scroll bar: previous and next buttons that step by a line (repeating while held), a
// draggable thumb, and the track between them that pages on a press. Positions are
// integers from 0 to the range. Its animation has the previous button, the thumb and the
// next button in their four states (frames 0 to 11) and, optionally, the track (12).

#include "engine/ui/element.h"
#include "engine/ui/ui_control_skin.h"

namespace engine {

class Button;

inline constexpr int kNotifyScrollHorizontal = 544; // wParam: the position
inline constexpr int kNotifyScrollVertical = 545;

class ScrollBar : public Element {
  public:
    bool CreateScrollBar(std::string_view name, const ControlSkinRecord& record, int length,
                         Element* listener);
    void SetScrollRange(int range, int page, int line);
    // Clamped to 0..range (0 when the range is 0 or the position negative).
    void SetScrollPos(int position);
    int GetScrollPos() const { return position_; }
    int Range() const { return range_; }
    int PageStep() const { return page_; }
    int LineStep() const { return line_; }
    bool IsVertical() const { return record_.vertical != 0; }
    Button* Previous() const { return previous_; }
    Button* Thumb() const { return thumb_; }
    Button* Next() const { return next_; }
    Element* Back() const { return back_; }
    // Length of the thumb's way between the buttons (0 or less: no room for it).
    int TrackLength() const;

    const ElementClassInfo& ClassInfo() const override;
    bool OnCreate(int width, int height, const CreationRecord& record) override;
    bool OnSizing(int& width, int& height) override;
    void OnSize(int width, int height) override;
    void OnLeftButton(int x, int y, MouseAction action) override;
    void OnChildDrag(Element* child, ElementPoint& position) override;
    std::intptr_t OnNotify(Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    void Layout();
    void EnableParts();
    // Moves by a step, clamped; a change is sent to the listener.
    void Step(int delta);
    void ChangePosition(int position);
    int Along(const Element* part) const;  // size along the axis
    int Across(const Element* part) const; // size across it

    ControlSkinRecord record_{1, {}};
    int position_ = 0;
    int line_ = 1;
    int page_ = 10;
    int range_ = 100;
    Element* back_ = nullptr;
    Button* previous_ = nullptr;
    Button* thumb_ = nullptr;
    Button* next_ = nullptr;
    int fixed_coordinate_ = 0;
};

} // namespace engine
