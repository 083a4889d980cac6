/*
 * Keeps the label's text and its measured size, taken from the label's own font or, failing that,
 * the painter's. Measure is retried from OnCreate and Draw because no font may be reachable before
 * the label is in a window. With auto-size on, each successful measurement resizes the element to
 * the text. Setters that change the look invalidate the area, and Draw aligns the text inside the
 * rectangle it is given and then restores the painter's font.
 */
#include "engine/ui/ui_label.h"

#include "engine/graphics/glyph_font.h"
#include "engine/graphics/painter.h"

namespace engine {

namespace {
const ElementClassInfo kLabelClass{"uiLabel", nullptr};
} // namespace

const ElementClassInfo& Label::ClassInfo() const {
    return kLabelClass;
}

const Font* Label::EffectiveFont() const {
    if (font_) {
        return font_;
    }
    const Painter* painter = GetPainter();
    return painter ? painter->GetFont() : nullptr;
}

// Empty text leaves the stored size untouched, which is why SetText zeroes it first; SetSize runs
// only after a real measurement.
void Label::Measure() {
    if (text_.empty()) {
        return;
    }
    const Font* font = EffectiveFont();
    if (!font) {
        return; // measured again once the label is in a window
    }
    const TextSize size = font->Measure(text_);
    text_width_ = size.width;
    text_height_ = size.height;
    if (auto_size_) {
        SetSize(text_width_, text_height_);
    }
}

void Label::SetText(const char* text) {
    SetText(std::string_view(text ? text : ""));
}

// Invalidated both before and after, so the old area and the area after an auto-size resize are
// both redrawn.
void Label::SetText(std::string_view text) {
    InvalidateArea();
    text_.assign(text);
    if (text_.empty()) {
        text_width_ = text_height_ = 0;
    }
    Measure();
    InvalidateArea();
}

void Label::SetAutoSize(bool on) {
    auto_size_ = on;
    Measure();
}

void Label::SetTextColor(std::uint32_t colour) {
    colour_ = colour;
    InvalidateArea();
}

void Label::SetAlignment(int horizontal, int vertical) {
    horizontal_ = horizontal;
    vertical_ = vertical;
    InvalidateArea();
}

void Label::SetFont(const Font* font) {
    font_ = font;
    InvalidateArea();
    Measure();
}

bool Label::OnCreate(int width, int height, const CreationRecord& record) {
    if (!Element::OnCreate(width, height, record)) {
        return false;
    }
    Measure();
    return true;
}

bool Label::Draw(int x, int y, int width, int height) {
    Element::Draw(x, y, width, height);
    Painter* painter = GetPainter();
    if (text_.empty() || !painter) {
        return true;
    }
    // A non-empty text with no size has not been measured yet, for example because no font was
    // reachable when the text was set.
    if (text_width_ == 0 && text_height_ == 0) {
        Measure();
    }
    int tx = x;
    // Example: a width of 100 with text 60 wide gives x + 20 centred and x + 40 right-aligned;
    // text wider than the box gives a negative offset and the clip trims it.
    if (horizontal_ == 0) {
        tx += (width - text_width_) / 2;
    } else if (horizontal_ == 1) {
        tx += width - text_width_;
    }
    int ty = y;
    if (vertical_ == 0) {
        ty += (height - text_height_) / 2;
    } else if (vertical_ == 1) {
        ty += height - text_height_;
    }
    const Rect clip{x, y, width, height};
    // SetFont hands back the painter's previous font, which is put back so later drawing is
    // unaffected.
    const Font* previous = painter->SetFont(EffectiveFont());
    painter->DrawText(&clip, tx, ty, colour_, text_);
    painter->SetFont(previous);
    return true;
}

} // namespace engine
