#pragma once

// The parts that sliders and scroll bars make for themselves from their animation.

#include <string_view>

namespace engine {

class AnimationData;
class Button;
class Element;

struct PartsSize {
    int width;
    int height;
};

// A bar's size: its animation's frame, stretched to `length` along the bar.
PartsSize BarSize(const AnimationData& animation, bool vertical, int length);

// A four-state button showing frames first..first + 3, added to the parent at (0, 0).
Button* AddPartButton(Element& parent, std::string_view name, std::string_view animation,
                      int first_frame);
// The track: one frame, tiled, not taking input, behind the other parts.
Element* AddPartBack(Element& parent, std::string_view animation, int frame);

} // namespace engine
