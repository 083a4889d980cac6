/*
 * Holds the title text and draws it twice over: first in the outline colour, then in the fill
 * colour on top.
 */
#include "login_panel/module/title_text.h"

#include "engine/graphics/painter.h"

namespace ostrel {

void TitleText::SetText(platform::GbkText text) {
    text_ = std::move(text);
    Invalidate(nullptr, false);
}

bool TitleText::Draw(int x, int y, int width, int height) {
    engine::Painter* painter = GetPainter();
    if (!painter || text_.Empty()) {
        return true;
    }
    engine::Rect clip{x, y, width, height};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // The eight offsets around (x, y), leaving out the centre, draw the outline one pixel
            // wide on every side.
            if (dx || dy) {
                painter->DrawText(&clip, x + dx, y + dy, kOutline, text_.Bytes());
            }
        }
    }
    painter->DrawText(&clip, x, y, kFill, text_.Bytes());
    return true;
}

} // namespace ostrel
