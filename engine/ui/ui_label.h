#pragma once

// A line (or lines) of GBK text, measured with its font; with auto-size the label takes
// the size of its text.

#include "engine/ui/element.h"

#include <string>

namespace engine {

class Font;

class Label : public Element {
  public:
    // Null empties the text.
    void SetText(const char* text);
    void SetText(std::string_view text);
    const std::string& GetText() const { return text_; }
    void SetAutoSize(bool on);
    void SetTextColor(std::uint32_t colour);
    // Horizontal: 0 centre, 1 right, other left. Vertical: 0 centre, 1 bottom, other top.
    void SetAlignment(int horizontal, int vertical);
    void SetFont(const Font* font);
    int TextWidth() const { return text_width_; }
    int TextHeight() const { return text_height_; }

    const ElementClassInfo& ClassInfo() const override;
    bool OnCreate(int width, int height, const CreationRecord& record) override;
    bool Draw(int x, int y, int width, int height) override;

  private:
    const Font* EffectiveFont() const;
    void Measure();

    int text_width_ = 0;
    int text_height_ = 0;
    bool auto_size_ = true;
    std::uint32_t colour_ = 0xFFFFFFFFu;
    const Font* font_ = nullptr;
    int horizontal_ = -1;
    int vertical_ = -1;
    std::string text_;
};

} // namespace engine
