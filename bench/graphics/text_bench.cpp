// 10,000 Chinese characters drawn from a warm glyph cache, against the same characters
// drawn by a fresh font that must render each glyph on first use.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/graphics/bench_timer.h"
#include "engine/graphics/glyph_font.h"
#include "engine/graphics/painter.h"
#include "engine/graphics/surface.h"

namespace {

constexpr int kCharacters = 10000;
constexpr int kPerLine = 80;

// GBK lines of the frequent level-one characters (lead bytes 0xB0-0xD7), so the run uses
// a few thousand distinct glyphs as a chat or player list would over time.
std::vector<std::string> ChineseLines() {
    std::vector<std::string> lines(kCharacters / kPerLine);
    int lead = 0xB0, trail = 0xA1;
    for (std::string& line : lines) {
        for (int i = 0; i < kPerLine; ++i) {
            line += char(lead);
            line += char(trail);
            if (++trail > 0xFE || (lead == 0xD7 && trail > 0xF9)) {
                trail = 0xA1;
                lead = lead == 0xD7 ? 0xB0 : lead + 1;
            }
        }
    }
    return lines;
}

void DrawAll(engine::Surface& surface, const engine::Font& font,
             const std::vector<std::string>& lines) {
    const engine::Rect area = surface.FullRect();
    int y = 0;
    for (const std::string& line : lines) {
        surface.Text(area, 0, y, 0xFF000000u, engine::blend::Mode::Normal, font, line);
        y = (y + font.Height()) % (area.height - font.Height());
    }
}

} // namespace

int main() {
    auto surface = engine::Surface::Create(1024, 768);
    const auto lines = ChineseLines();
    auto warm = engine::Font::Create(engine::Painter::kDefaultFaceName,
                                     engine::Painter::kDefaultFontHeight, 400);
    if (!warm) {
        std::fprintf(stderr, "text_bench: no font\n");
        return 1;
    }
    std::printf("text_bench: %d Chinese characters (%zu lines of %d) in %s; 7 alternating rounds "
                "of thread processor time\n",
                kCharacters, lines.size(), kPerLine, warm->FaceFile().c_str());
    DrawAll(*surface, *warm, lines);
    const bench::Paired paired =
        bench::ComparePaired([&] { DrawAll(*surface, *warm, lines); },
                             [&] {
                                 auto fresh =
                                     engine::Font::Create(engine::Painter::kDefaultFaceName,
                                                          engine::Painter::kDefaultFontHeight, 400);
                                 DrawAll(*surface, *fresh, lines);
                             },
                             7, 100);
    bench::PrintComparison("10,000 characters, warm glyph cache", paired, "cold cache");
    std::printf("per character, warm: %s\n", bench::FormatNanos(paired.ours / kCharacters).c_str());
    return 0;
}
