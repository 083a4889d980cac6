#pragma once

#include "engine/ui/element.h"

#include <string>

namespace ostrel {

// The dialog's title: white text with a one-pixel dark outline, on one line.
class TitleText : public engine::Element {
  public:
    static constexpr std::uint32_t kOutline = 0xFF010101;
    static constexpr std::uint32_t kFill = 0xFFFFFFFF;

    void SetText(std::string textGbk);
    const std::string& text() const { return text_; }
    bool Draw(int x, int y, int width, int height) override;

  private:
    std::string text_;
};

} // namespace ostrel
