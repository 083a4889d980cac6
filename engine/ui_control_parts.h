#pragma once

// The parts that sliders and scroll bars make for themselves from their animation.

#include <string_view>

namespace engine {

class Button;
class Element;

// A four-state button showing frames first..first + 3, added to the parent at (0, 0).
Button* AddPartButton(Element& parent, std::string_view name, std::string_view animation,
                      int first_frame);
// The track: one frame, tiled, not taking input, behind the other parts.
Element* AddPartBack(Element& parent, std::string_view animation, int frame);

} // namespace engine
