#pragma once

#include "engine/ui/element.h"
#include "platform/text/gbk_text.h"

#include <cstdint>
#include <string>

namespace lobby {

// A text drawn with an outline: eight times in the outline colour, shifted one pixel in
// every direction, then once in its own colour. Left-aligned (or centred), vertically
// centred in the element.
class OutlinedText : public engine::Element {
  public:
    void SetText(platform::GbkText text);
    const platform::GbkText& text() const { return text_; }
    void SetColours(std::uint32_t text, std::uint32_t outline);
    void SetCentred(bool on) { centred_ = on; }
    void SetIndent(int pixels) { indent_ = pixels; }
    // The width the text needs, outline included.
    int TextWidth() const;
    bool Draw(int x, int y, int width, int height) override;

  private:
    platform::GbkText text_;
    std::uint32_t colour_ = 0xFFFFFFFF;
    std::uint32_t outline_ = 0xFF010101;
    bool centred_ = false;
    int indent_ = 0;
};

} // namespace lobby
