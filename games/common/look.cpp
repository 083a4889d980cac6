/*
 * Draws the game windows' shapes with the engine painter. FillRoundRect builds rounded rectangles
 * from one-pixel rows, MakeDisc renders a shaded, anti-aliased disc into a new texture pixel by
 * pixel, and ClockText formats seconds. FlatButton repaints through Invalidate whenever its
 * enabled state, label or hover state changes, and calls its click handler only while enabled.
 */
#include "games/common/look.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace games {
namespace {

// How far a corner row of a rounded rectangle is inset.
int CornerInset(int row, int radius) {
    // Samples the row's centre against a circle whose centre sits radius rows down. With radius 6,
    // row 0 gives dy 5.5, dx √5.75≈2.40 and inset 4; row 5 gives inset 0.
    double dy = radius - row - 0.5;
    double dx = std::sqrt(std::max(0.0, radius * radius - dy * dy));
    return static_cast<int>(std::lround(radius - dx));
}

std::uint8_t Channel(std::uint32_t colour, int shift) {
    return static_cast<std::uint8_t>((colour >> shift) & 0xFF);
}

// Blends each 8-bit channel, alpha included, linearly: t 0 gives a, t 1 gives b. For example, 0x00
// and 0xFF at t 0.5 round to 0x80.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16, 24}) {
        double value = Channel(a, shift) * (1 - t) + Channel(b, shift) * t;
        out |= static_cast<std::uint32_t>(std::lround(value)) << shift;
    }
    return out;
}

} // namespace

void FillRoundRect(engine::Painter& painter, const engine::Rect& rect, int radius,
                   std::uint32_t fill, std::uint32_t border) {
    // The radius is capped at half the smaller side: a 20×8 rect asked for radius 6 gets 4.
    radius = std::min({radius, rect.width / 2, rect.height / 2});
    std::uint32_t outer = border != 0 ? border : fill;
    for (int row = 0; row < radius; ++row) {
        int inset = CornerInset(row, radius);
        int width = rect.width - 2 * inset;
        painter.FillRect(nullptr, {rect.x + inset, rect.y + row, width, 1}, outer);
        painter.FillRect(nullptr, {rect.x + inset, rect.y + rect.height - 1 - row, width, 1},
                         outer);
    }
    // With a border, the whole shape is first painted in the border colour. The recursive call
    // then paints the fill one pixel smaller with radius minus one, leaving a one-pixel outline.
    // It passes border 0, so recursion stops there.
    painter.FillRect(nullptr, {rect.x, rect.y + radius, rect.width, rect.height - 2 * radius},
                     outer);
    if (border == 0) {
        return;
    }
    engine::Rect inner{rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2};
    FillRoundRect(painter, inner, std::max(0, radius - 1), fill, 0);
}

std::unique_ptr<engine::Texture> MakeDisc(int diameter, std::uint32_t centre, std::uint32_t edge,
                                          std::uint32_t rim) {
    auto texture = engine::Texture::Create(diameter, diameter);
    if (!texture) {
        return nullptr;
    }
    // Pixel centres are taken at +0.5 so the disc is symmetric.
    double radius = diameter / 2.0;
    // The light falls from the upper left.
    double light_x = radius * 0.65, light_y = radius * 0.6;
    for (int y = 0; y < diameter; ++y) {
        std::uint32_t* row = texture->Row(y);
        for (int x = 0; x < diameter; ++x) {
            double dx = x + 0.5 - radius, dy = y + 0.5 - radius;
            double distance = std::sqrt(dx * dx + dy * dy);
            // Coverage is 1 well inside, the fraction of the last pixel near the edge (distance
            // radius−0.3 gives 0.3), and 0 outside, where the pixel is left fully transparent.
            double coverage = std::clamp(radius - distance, 0.0, 1.0);
            if (coverage <= 0) {
                row[x] = 0;
                continue;
            }
            double lx = x + 0.5 - light_x, ly = y + 0.5 - light_y;
            // Shade grows with distance from the light point relative to 1.6 radii. With diameter
            // 20 the light is at (6.5, 6), so the far corner of the disc clamps to 1 and takes the
            // full edge colour.
            double shade = std::clamp(std::sqrt(lx * lx + ly * ly) / (radius * 1.6), 0.0, 1.0);
            std::uint32_t colour = Mix(centre, edge, shade);
            // Pixels within 1.5 of the edge take 60% of the rim colour.
            if (distance > radius - 1.5) {
                colour = Mix(colour, rim, 0.6);
            }
            // Coverage scales the colour's own alpha, so a translucent colour stays translucent.
            auto alpha = static_cast<std::uint32_t>(std::lround(coverage * Channel(colour, 24)));
            row[x] = (colour & 0x00FFFFFF) | (alpha << 24);
        }
    }
    return texture;
}

std::string ClockText(int seconds) {
    seconds = std::max(0, seconds);
    char text[16];
    // Minutes wrap at 100 to keep two digits: 125 gives "02:05" and 6005 gives "00:05".
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60 % 100, seconds % 60);
    return text;
}

void FlatButton::SetEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        Invalidate(nullptr, false);
    }
}

void FlatButton::SetLabel(std::string label) {
    if (label_ != label) {
        label_ = std::move(label);
        Invalidate(nullptr, false);
    }
}

// Without a font the measured size is zero, so the text's origin lands at the button's centre.
bool FlatButton::Draw(int x, int y, int width, int height) {
    engine::Painter& painter = *GetRoot()->GetPainter();
    std::uint32_t fill = !enabled_ ? colours::kDisabled
                         : hover_  ? colours::kAccentHover
                                   : colours::kAccent;
    FillRoundRect(painter, {x, y, width, height}, kCornerRadius, fill);
    const engine::Font* font = painter.GetFont();
    engine::TextSize size = font ? font->Measure(label_) : engine::TextSize{};
    painter.DrawText(nullptr, x + (width - size.width) / 2, y + (height - size.height) / 2,
                     colours::kSurface, label_);
    return true;
}

void FlatButton::OnMouseEnter() {
    hover_ = true;
    Invalidate(nullptr, false);
}

void FlatButton::OnMouseLeave() {
    hover_ = false;
    Invalidate(nullptr, false);
}

// Only a completed click counts, and never while disabled.
void FlatButton::OnLeftButton(int x, int y, engine::MouseAction action) {
    if (action == engine::MouseAction::Click && enabled_ && on_click_) {
        on_click_();
    }
}

} // namespace games
