/*
 * Implements the Surface's retained drawing. Each Record call validates its arguments, merges its
 * clip with the surface clip, cuts its bounds to what can show, and stores a per-kind record plus
 * a Command that names the record by index. Render replays every command, in record order, over
 * each dirty rectangle through Execute, which calls the immediate drawing functions with the area
 * they must stay inside. Frames and glyphs go through BlendFrame, which tiles a frame over larger
 * targets and hands contiguous spans to the blend module, while fills, lines and outlines store
 * colours directly. Records and commands stay valid until ClearCommands drops them together.
 */
#include "engine/graphics/surface.h"

#include <cstdlib>

#include "engine/graphics/glyph_font.h"

namespace engine {

namespace {

Rect LineBounds(int x1, int y1, int x2, int y2) {
    // Endpoints are inclusive, hence the +1: (5,2) to (1,2) gives {1, 2, 5, 1}.
    return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1};
}

// Floor modulo: tiles are anchored at the drawing position, whatever part is redrawn.
int WrapOffset(int distance, int period) {
    // C++ % keeps the sign of the dividend, so a negative remainder is shifted up: -3 with period
    // 10 gives 7.
    const int r = distance % period;
    return r < 0 ? r + period : r;
}

} // namespace

std::unique_ptr<Surface> Surface::Create(int width, int height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    auto pixels = Texture::Create(std::uint32_t(width), std::uint32_t(height));
    if (!pixels) {
        return nullptr;
    }
    auto surface = std::unique_ptr<Surface>(new Surface(std::move(pixels)));
    // Marking everything dirty makes the first Render draw every pixel of the fresh texture.
    surface->InvalidateAll();
    return surface;
}

bool Surface::Resize(int width, int height) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    // An unchanged size keeps the content and marks nothing dirty.
    if (width == Width() && height == Height()) {
        return true;
    }
    auto pixels = Texture::Create(std::uint32_t(width), std::uint32_t(height));
    if (!pixels) {
        return false;
    }
    pixels_ = std::move(pixels);
    // The old dirty rectangles belong to the old size, so they are dropped before the new full
    // rectangle is added.
    dirty_.Clear();
    InvalidateAll();
    return true;
}

void Surface::ClearCommands() {
    // The stores are cleared together because each command's index points into one of them and
    // text records hold offsets into text_store_.
    commands_.clear();
    images_.clear();
    texts_.clear();
    shapes_.clear();
    customs_.clear();
    text_store_.clear();
}

bool Surface::CombinedClip(const Rect* clip, Rect& combined) const {
    // An empty clip means no clip on either side, so a missing or empty call clip takes the
    // surface clip as it is, which may itself be empty.
    if (!clip || clip->Empty()) {
        combined = clip_;
        return true;
    }
    if (clip_.Empty()) {
        combined = *clip;
        return true;
    }
    // With both clips set, the result is their overlap, and false when they do not meet, which the
    // Record calls treat as a valid call that draws nothing.
    combined = Intersect(clip_, *clip);
    return !combined.Empty();
}

void Surface::Push(CommandType type, const Rect& clip, const Rect& bounds, std::size_t index) {
    // The blend mode is captured at record time, so a later SetBlendMode leaves recorded commands
    // unchanged; the index is narrowed to 32 bits.
    commands_.push_back({type, blend_mode_, clip, bounds, std::uint32_t(index)});
}

bool Surface::RecordFrame(const Rect* clip, int x, int y, int width, int height, std::uint32_t tint,
                          const FrameSource& frame) {
    if (!frame.texture || frame.alpha == 0 || frame.x < 0 || frame.y < 0 || frame.width <= 0 ||
        frame.height <= 0) {
        return false;
    }
    // A source rectangle reaching past the texture is cut to it: the pixels beyond are not
    // the texture's.
    FrameSource source = frame;
    // A 64-pixel-wide texture with frame.x 60 and width 10 gives width 4; frame.x at or past 64
    // leaves zero or less and is rejected below.
    source.width = std::min(source.width, frame.texture->Width() - frame.x);
    source.height = std::min(source.height, frame.texture->Height() - frame.y);
    if (source.width <= 0 || source.height <= 0) {
        return false;
    }
    Rect combined;
    if (!CombinedClip(clip, combined)) {
        return true;
    }
    // A 0 in either size means the frame is drawn at its own size; only a fully given size is
    // checked for negative values.
    const bool sized = width != 0 && height != 0;
    if (sized && (width < 0 || height < 0)) {
        return false;
    }
    // bounds is the whole drawn rectangle, tiled when larger than the frame, while the command's
    // bounds are only its part on the surface and inside the clip.
    const Rect bounds{x, y, sized ? width : source.width, sized ? height : source.height};
    Rect visible = Intersect(bounds, FullRect());
    if (!combined.Empty()) {
        visible = Intersect(visible, combined);
    }
    if (visible.Empty()) {
        return true;
    }
    // The record keeps the full rectangle so tiling stays anchored at (x, y) during replay, and it
    // stores the tint with the frame alpha already folded in.
    images_.push_back({source, bounds.x, bounds.y, bounds.width, bounds.height,
                       blend::EffectiveTint(tint, frame.alpha)});
    Push(CommandType::Image, combined, visible, images_.size() - 1);
    return true;
}

bool Surface::RecordText(const Rect* clip, int x, int y, std::uint32_t colour, const Font* font,
                         std::string_view text) {
    // Only a colour of exactly 0 is rejected; other colours with alpha 0 are recorded and then
    // skipped in Text.
    if (colour == 0 || text.empty() || !font) {
        return false;
    }
    Rect combined;
    if (!CombinedClip(clip, combined)) {
        return true;
    }
    const TextSize size = font->Measure(text);
    // Glyphs may reach a little outside the measured box (accents, descenders), so the
    // bounds get a margin of one line in every direction.
    const int margin = font->Height();
    // With font height 16 and text at (100, 50) measuring 80x16, the bounds are {84, 34, 112, 48}.
    const Rect bounds{x - margin, y - margin, size.width + 2 * margin, size.height + 2 * margin};
    // Visibility on the surface is judged by the unpadded box, so text that only its margin would
    // bring onto the surface records nothing.
    if (Intersect(Rect{x, y, size.width, size.height}, FullRect()).Empty()) {
        return true;
    }
    Rect visible = Intersect(bounds, FullRect());
    if (!combined.Empty()) {
        visible = Intersect(visible, combined);
    }
    if (visible.Empty()) {
        return true;
    }
    // The text is copied into text_store_ and addressed by offset and length, so the caller's
    // string need not outlive the call and growth of the store does not break earlier records.
    texts_.push_back({font, x, y, colour, text_store_.size(), text.size()});
    text_store_.append(text);
    Push(CommandType::Text, combined, visible, texts_.size() - 1);
    return true;
}

bool Surface::RecordFill(const Rect* clip, const Rect& rect, std::uint32_t colour) {
    return RecordShape(CommandType::Fill, clip, rect, colour);
}

bool Surface::RecordOutline(const Rect* clip, const Rect& rect, std::uint32_t colour) {
    // An outline with no width or height is invalid, while a fill of such a rectangle is accepted
    // and simply records nothing.
    if (rect.width <= 0 || rect.height <= 0) {
        return false;
    }
    return RecordShape(CommandType::Outline, clip, rect, colour);
}

// A filled or outlined rectangle, kept only where the target and its clip can show it.
bool Surface::RecordShape(CommandType type, const Rect* clip, const Rect& rect,
                          std::uint32_t colour) {
    Rect combined;
    if (!CombinedClip(clip, combined)) {
        return true;
    }
    Rect visible = Intersect(rect, FullRect());
    if (!combined.Empty()) {
        visible = Intersect(visible, combined);
    }
    if (visible.Empty()) {
        return true;
    }
    // For fills and outlines, ShapeRecord's x1..y2 hold x, y, width and height; Execute reads them
    // back as a Rect.
    shapes_.push_back({rect.x, rect.y, rect.width, rect.height, colour});
    Push(type, combined, visible, shapes_.size() - 1);
    return true;
}

bool Surface::RecordLine(const Rect* clip, int x1, int y1, int x2, int y2, std::uint32_t colour) {
    Rect combined;
    if (!CombinedClip(clip, combined)) {
        return true;
    }
    Rect visible = Intersect(LineBounds(x1, y1, x2, y2), FullRect());
    if (!combined.Empty()) {
        visible = Intersect(visible, combined);
    }
    if (visible.Empty()) {
        return true;
    }
    // For lines the same fields hold the two endpoints.
    shapes_.push_back({x1, y1, x2, y2, colour});
    Push(CommandType::Line, combined, visible, shapes_.size() - 1);
    return true;
}

bool Surface::RecordCustom(const Rect* clip, int x, int y, CustomDrawing* drawing) {
    if (!drawing) {
        return false;
    }
    Rect combined;
    if (!CombinedClip(clip, combined)) {
        return true;
    }
    // A custom drawing's extent is unknown, so its bounds are the whole clip, or the whole surface
    // when unclipped.
    const Rect visible = combined.Empty() ? FullRect() : Intersect(combined, FullRect());
    if (visible.Empty()) {
        return true;
    }
    // Only the raw pointer is kept and it is called during Render, so the object must stay alive
    // until the commands are cleared.
    customs_.push_back({drawing, x, y});
    Push(CommandType::Custom, combined, visible, customs_.size() - 1);
    return true;
}

void Surface::Render() {
    // A suspended surface draws nothing and forgets its dirty region.
    if (activity_ == SurfaceActivity::Suspended) {
        dirty_.Clear();
        return;
    }
    // A clear colour is a one-shot request: it dirties and fills the whole surface, then resets to
    // 0, and 0 also stands for no pending clear.
    if (clear_colour_ != 0) {
        InvalidateAll();
        Fill(FullRect(), FullRect(), clear_colour_);
        clear_colour_ = 0;
    }
    if (dirty_.Empty() || commands_.empty()) {
        return;
    }
    // Commands replay in record order within each dirty rectangle, so later ones cover earlier
    // ones; each is cut to its bounds inside that rectangle. Render leaves the dirty region set,
    // and ClearDirty empties it.
    for (const Rect& region : dirty_.Rects()) {
        for (const Command& command : commands_) {
            const Rect area = Intersect(region, command.bounds);
            if (!area.Empty()) {
                Execute(command, area);
            }
        }
    }
}

void Surface::Execute(const Command& command, const Rect& area) {
    switch (command.type) {
    case CommandType::Image: {
        const ImageRecord& r = images_[command.index];
        // The frame alpha comes from the stored frame, and the tint is the record's folded one.
        blend::Params params{command.mode, r.frame.alpha, r.tint};
        BlendFrame(area, r.x, r.y, r.width, r.height, r.frame, params);
        break;
    }
    case CommandType::Text: {
        const TextRecord& r = texts_[command.index];
        Text(area, r.x, r.y, r.colour, command.mode, *r.font,
             std::string_view(text_store_).substr(r.offset, r.length));
        break;
    }
    case CommandType::Fill: {
        const ShapeRecord& r = shapes_[command.index];
        // The rectangle is rebuilt from fields that hold x, y, width and height.
        Fill(area, {r.x1, r.y1, r.x2, r.y2}, r.colour);
        break;
    }
    case CommandType::Outline: {
        const ShapeRecord& r = shapes_[command.index];
        Outline(area, {r.x1, r.y1, r.x2, r.y2}, r.colour);
        break;
    }
    case CommandType::Line: {
        const ShapeRecord& r = shapes_[command.index];
        Line(area, r.x1, r.y1, r.x2, r.y2, r.colour);
        break;
    }
    case CommandType::Custom: {
        const CustomRecord& r = customs_[command.index];
        r.drawing->Draw(*this, r.x, r.y, area);
        break;
    }
    }
}

void Surface::BlendFrame(const Rect& area, int x, int y, int width, int height,
                         const FrameSource& frame, const blend::Params& params) {
    // A non-positive size means the frame's own size; Text relies on this by passing 0, 0.
    if (width <= 0 || height <= 0) {
        width = frame.width;
        height = frame.height;
    }
    const Rect target = Intersect(Intersect(Rect{x, y, width, height}, area), FullRect());
    if (target.Empty()) {
        return;
    }
    // These offsets locate the first target pixel inside the repeating tile: a 32-wide frame drawn
    // at x 10, with the area starting at 50, gives 40 mod 32 = 8.
    const int firstColumn = WrapOffset(target.x - x, frame.width);
    const int firstRow = WrapOffset(target.y - y, frame.height);
    if (firstColumn + target.width <= frame.width && firstRow + target.height <= frame.height) {
        // Within one tile, as every frame drawn at its own size is: one block.
        const blend::Block block{pixels_->Row(target.y) + target.x,
                                 std::size_t(pixels_->Pitch()),
                                 frame.texture->Row(frame.y + firstRow) + frame.x + firstColumn,
                                 std::size_t(frame.texture->Pitch()),
                                 std::size_t(target.width),
                                 std::size_t(target.height)};
        blend::BlendBlock(block, params);
        return;
    }
    for (int row = target.y; row < target.Bottom(); ++row) {
        // Each row wraps on its own, so rows past the frame's height restart at frame.y.
        const int sourceRow = frame.y + WrapOffset(row - y, frame.height);
        const std::uint32_t* source = frame.texture->Row(sourceRow) + frame.x;
        std::uint32_t* out = pixels_->Row(row);
        int column = target.x;
        int offset = firstColumn;
        while (column < target.Right()) {
            // Runs split at tile edges: with firstColumn 8, frame width 32 and target width 60,
            // the runs are 24, 32 and 4 pixels, each later run starting at offset 0.
            const int run = std::min(frame.width - offset, target.Right() - column);
            blend::BlendRow(out + column, source + offset, std::size_t(run), params);
            column += run;
            offset = 0;
        }
    }
}

void Surface::Fill(const Rect& area, const Rect& rect, std::uint32_t colour) {
    const Rect target = Intersect(Intersect(rect, area), FullRect());
    for (int row = target.y; row < target.Bottom(); ++row) {
        // Fill writes the colour as it is, alpha included, with no blending and whatever the blend
        // mode.
        std::fill_n(pixels_->Row(row) + target.x, target.width, colour);
    }
}

void Surface::Line(const Rect& area, int x1, int y1, int x2, int y2, std::uint32_t colour) {
    const Rect limit = Intersect(area, FullRect());
    // Integer Bresenham with dy kept negative, plotting both endpoints: from (0,0) to (3,1) it
    // plots (0,0), (1,0), (2,1) and (3,1).
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (int x = x1, y = y1;;) {
        // Each point is tested against the limit, so a line running off the surface or area loses
        // only the points outside.
        if (limit.Contains(x, y)) {
            pixels_->Row(y)[x] = colour;
        }
        if (x == x2 && y == y2) {
            break;
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void Surface::Outline(const Rect& area, const Rect& rect, std::uint32_t colour) {
    // Edges run on the last column and row inside the rectangle; corners are written twice, which
    // plain stores make harmless.
    const int right = rect.Right() - 1, bottom = rect.Bottom() - 1;
    Line(area, rect.x, rect.y, right, rect.y, colour);
    Line(area, right, rect.y, right, bottom, colour);
    Line(area, right, bottom, rect.x, bottom, colour);
    Line(area, rect.x, bottom, rect.x, rect.y, colour);
}

void Surface::Text(const Rect& area, int x, int y, std::uint32_t colour, blend::Mode mode,
                   const Font& font, std::string_view text) {
    // A colour with alpha 0 draws nothing.
    if ((colour >> 24) == 0) {
        return;
    }
    // The colour is passed as the tint, so glyph images act as masks painted in its RGB with its
    // alpha, at full frame alpha.
    const blend::Params params{mode, 255, colour};
    int penX = x, lineY = y;
    const int lineStep = font.Height() + font.LineSpacing();
    Font::WalkText(
        text,
        [&] {
            // The first callback starts a new line: the pen returns to x and moves down by the
            // font height plus the line spacing.
            penX = x;
            lineY += lineStep;
        },
        [&](std::uint32_t code) {
            // Codes below 32 neither draw nor advance the pen.
            if (code < 32) {
                return;
            }
            // Lines that cannot reach the area are skipped, allowing a line step and a height of
            // slack for glyph offsets; the pen still advances below, so later glyphs stay in
            // place.
            if (lineY < area.Bottom() && lineY + lineStep + font.Height() > area.y) {
                const Glyph& glyph = font.GetGlyph(code);
                if (glyph.image) {
                    const FrameSource source{glyph.image.get(),     0,  0, glyph.image->Width(),
                                             glyph.image->Height(), 255};
                    // A size of 0, 0 makes BlendFrame draw the glyph at its own size, cut to the
                    // area.
                    BlendFrame(area, penX + glyph.offset_x, lineY + glyph.offset_y, 0, 0, source,
                               params);
                }
            }
            penX += font.Advance(code);
        });
}

} // namespace engine
