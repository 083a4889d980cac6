/*
 * Cuts the panel's skin into pieces: Draw collects each frame's source size, asks SlicedPieceRects
 * where each piece goes, and draws frame i into piece i. It falls back to plain element drawing
 * when there is no picture or painter, or when the frame count gives no layout.
 */
#include "engine/ui/ui_sliced_panel.h"

#include "engine/graphics/painter.h"
#include "engine/ui/element_picture.h"
#include "engine/ui/ui_control_math.h"

#include <utility>

namespace engine {

namespace {
const ElementClassInfo kSlicedPanelClass{"uiSlicedPanel", nullptr};
} // namespace

const ElementClassInfo& SlicedPanel::ClassInfo() const {
    return kSlicedPanelClass;
}

// std::exchange returns the old flag; the area is invalidated even when the value does not change.
bool SlicedPanel::SetVertical(bool on) {
    InvalidateArea();
    return std::exchange(vertical_, on);
}

bool SlicedPanel::Draw(int x, int y, int width, int height) {
    const ElementPicture* picture = Picture();
    Painter* painter = GetPainter();
    if (!picture || !painter) {
        return Element::Draw(x, y, width, height);
    }
    // sizes is indexed by frame, so the piece at index i is always drawn with frame i.
    std::vector<PieceSize> sizes;
    for (int i = 0; i < picture->FrameCount(); ++i) {
        const FrameSource& source = picture->Frame(i)->source;
        sizes.push_back({source.width, source.height});
    }
    const std::vector<PieceRect> pieces = SlicedPieceRects(x, y, width, height, vertical_, sizes);
    if (pieces.empty()) {
        return Element::Draw(x, y, width, height);
    }
    // An empty clip counts as no clipping; otherwise a panel wholly outside it is skipped, still
    // reporting success.
    const Rect clip = painter->GetClip();
    if (!clip.Empty() && !Overlaps(clip, Rect{x, y, width, height})) {
        return true;
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const PieceRect& piece = pieces[i];
        // Pieces with no area are not drawn.
        if (piece.width > 0 && piece.height > 0) {
            painter->DrawFrame(nullptr, piece.x, piece.y, piece.width, piece.height, 0,
                               picture->Frame(static_cast<int>(i))->source);
        }
    }
    return true;
}

} // namespace engine
