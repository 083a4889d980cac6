#pragma once

// A slider: a draggable thumb on a track, giving a float value between a minimum and a
// maximum. Its animation has the thumb's four states (frames 0 to 3) and, optionally, the
// track (frame 4). Dragging the thumb sends the value to the listener.

#include "engine/ui/element.h"
#include "engine/ui/ui_control_skin.h"

namespace engine {

class Button;

inline constexpr int kNotifySliderHorizontal = 546; // wParam: value cut to an integer,
inline constexpr int kNotifySliderVertical = 547;   // lParam: pointer to the float value

class Slider : public Element {
  public:
    // Fails without the animation; the length along the axis is at least the animation's.
    bool CreateSlider(std::string_view name, const ControlSkinRecord& record, int length,
                      Element* listener);
    // The smaller bound becomes the minimum; the value is clamped again.
    void SetRange(float a, float b);
    // Clamped into the range; a value that is not a number is ignored.
    void SetValue(float value);
    float GetValue() const { return value_; }
    float Minimum() const { return minimum_; }
    float Maximum() const { return maximum_; }
    bool IsVertical() const { return record_.vertical != 0; }
    Button* Thumb() const { return thumb_; }
    Element* Back() const { return back_; }

    const ElementClassInfo& ClassInfo() const override;
    bool OnCreate(int width, int height, const CreationRecord& record) override;
    bool OnSizing(int& width, int& height) override;
    void OnSize(int width, int height) override;
    void OnChildDrag(Element* child, ElementPoint& position) override;
    std::intptr_t OnNotify(Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    void Layout();
    int TrackLength() const;

    ControlSkinRecord record_;
    float minimum_ = 0.0f;
    float maximum_ = 100.0f;
    float value_ = 0.0f;
    Element* back_ = nullptr;
    Button* thumb_ = nullptr;
    int fixed_coordinate_ = 0;
};

} // namespace engine
