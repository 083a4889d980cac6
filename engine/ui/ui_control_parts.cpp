/*
 * Builds child elements for the parts of sliders and scroll bars from an animation, and computes a
 * bar's size. When creation fails the new element is discarded and nullptr is returned. Otherwise
 * ownership passes to the parent through AddChild, and the returned pointer refers to the parent's
 * child.
 */
#include "engine/ui/ui_control_parts.h"

#include "engine/resources/animation_data.h"
#include "engine/ui/ui_button.h"

#include <algorithm>
#include <memory>

namespace engine {

Button* AddPartButton(Element& parent, std::string_view name, std::string_view animation,
                      int first_frame) {
    auto button = std::make_unique<Button>();
    // Creates the button with four frames starting at first_frame.
    if (!button->CreateFromAnimation(name, animation, first_frame, 4, 0, 0, nullptr)) {
        return nullptr;
    }
    return parent.AddChild(std::move(button), 0, 0);
}

Element* AddPartBack(Element& parent, std::string_view animation, int frame) {
    auto back = std::make_unique<Element>();
    if (!back->CreateFromAnimation("SBACK", animation, frame, 1, 0, 0, nullptr)) {
        return nullptr;
    }
    Element* added = parent.AddChild(std::move(back), 0, 0);
    // The track settings are applied only when AddChild returned an element.
    if (added) {
        added->SetTakesInput(false);
        added->SetTiled(true);
        added->SendToBack();
    }
    return added;
}

PartsSize BarSize(const AnimationData& animation, bool vertical, int length) {
    PartsSize size{animation.Width(), animation.Height()};
    if (vertical) {
        // Length only enlarges the bar along its axis. A 16x40 frame with vertical length 200
        // gives 16x200; with length 10 it stays 16x40.
        size.height = std::max(size.height, length);
    } else {
        size.width = std::max(size.width, length);
    }
    return size;
}

} // namespace engine
