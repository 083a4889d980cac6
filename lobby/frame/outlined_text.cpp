/*
 * Keeps a text and its two colours, and paints the text with a one-pixel outline using the
 * painter's current font. The setters only store values and invalidate the element, so the next
 * Draw picks them up.
 */
#include "lobby/frame/outlined_text.h"

#include "engine/graphics/glyph_font.h"
#include "engine/graphics/painter.h"

namespace lobby {

void OutlinedText::SetText(platform::GbkText text) {
    text_ = std::move(text);
    Invalidate(nullptr, false);
}

void OutlinedText::SetColours(std::uint32_t text, std::uint32_t outline) {
    colour_ = text;
    outline_ = outline;
    Invalidate(nullptr, false);
}

int OutlinedText::TextWidth() const {
    engine::Painter* painter = const_cast<OutlinedText*>(this)->GetPainter();
    if (painter == nullptr || painter->GetFont() == nullptr) {
        return 0;
    }
    // The 2 extra pixels cover the outline's one-pixel shift to the left and right. With no
    // painter or no font the width is 0.
    return painter->GetFont()->Measure(text_.Bytes()).width + 2;
}

bool OutlinedText::Draw(int x, int y, int width, int height) {
    engine::Element::Draw(x, y, width, height);
    engine::Painter* painter = GetPainter();
    if (text_.Empty() || painter == nullptr || painter->GetFont() == nullptr) {
        return true;
    }
    const engine::TextSize size = painter->GetFont()->Measure(text_.Bytes());
    // Example: with width 100 and a 60-pixel text, centring gives tx = x + 20. Otherwise the text
    // starts indent_ + 1 in, leaving room for the left outline pixel.
    const int tx = x + (centred_ ? (width - size.width) / 2 : indent_ + 1);
    const int ty = y + (height - size.height) / 2;
    const engine::Rect clip{x, y, width, height};
    // The eight neighbour copies go first so the final copy in colour_ lands on top; every copy is
    // clipped to the element's rectangle.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) {
                painter->DrawText(&clip, tx + dx, ty + dy, outline_, text_.Bytes());
            }
        }
    }
    painter->DrawText(&clip, tx, ty, colour_, text_.Bytes());
    return true;
}

} // namespace lobby
