#pragma once

#include "engine/ui/element.h"
#include "platform/text/gbk_text.h"

#include <string>

namespace ostrel {

// The dialog's title: white text with a one-pixel dark outline, on one line.
class TitleText : public engine::Element {
  public:
    static constexpr std::uint32_t kOutline = 0xFF010101;
    static constexpr std::uint32_t kFill = 0xFFFFFFFF;

    void SetText(platform::GbkText text);
    const platform::GbkText& text() const { return text_; }
    bool Draw(int x, int y, int width, int height) override;

  private:
    platform::GbkText text_;
};

} // namespace ostrel
