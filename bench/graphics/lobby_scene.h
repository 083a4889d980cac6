#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/geometry.h"
#include "engine/graphics/painter.h"
#include "engine/resources/texture.h"

namespace bench {

// A typical lobby screen at 1024x768: 30 textured elements (background, title bar,
// panels, buttons, icons) and 200 lines of mixed Chinese and Latin text.
class LobbyScene {
  public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    LobbyScene();

    // Records the whole scene into an open scene of `painter`.
    void Record(engine::Painter& painter) const;
    // Gives the 100x30 button its other picture and returns its rectangle.
    engine::Rect ToggleButton();

    int ElementCount() const { return int(elements_.size()); }
    int TextLineCount() const { return int(lines_.size()); }

  private:
    struct Element {
        const engine::Texture* texture;
        engine::Rect rect;
    };
    struct Line {
        int x, y;
        std::uint32_t colour;
        std::string text; // GBK
    };

    const engine::Texture* AddTexture(std::unique_ptr<engine::Texture> texture);
    void AddElements();
    void AddLines();

    std::vector<std::unique_ptr<engine::Texture>> textures_;
    std::vector<Element> elements_;
    std::vector<Line> lines_;
    std::size_t toggled_element_ = 0;
    const engine::Texture* button_normal_ = nullptr;
    const engine::Texture* button_hover_ = nullptr;
};

} // namespace bench
