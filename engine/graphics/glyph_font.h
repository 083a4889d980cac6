#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/resources/texture.h"
#include "platform/text/code_page.h"

namespace engine {

// One cached character: a 1-bit bitmap as a texture (set pixels 0xFF000000, others 0)
// and where it sits relative to the pen position and the top of the line.
struct Glyph {
    std::unique_ptr<Texture> image; // null for a character with no ink (a space)
    int offset_x = 0;
    int offset_y = 0;
};

struct TextSize {
    int width = 0;
    int height = 0;
};

// A font and its glyph cache. Texts are GBK: a lead byte 0x81-0xFE with a valid trail
// byte is one double-byte character, coded lead * 256 + trail. Glyphs are rendered once,
// in 1-bit without smoothing, and kept for the life of the font; the cache has its own
// lock because windows drawn by different threads may share a font.
class Font {
  public:
    // `faceName` is GBK ("宋体" for the engine's default font). Fontconfig picks the face;
    // a face with a bitmap strike of the requested height is preferred, so glyphs stay
    // crisp. Null when no face can be opened.
    static std::unique_ptr<Font> Create(std::string_view faceName, int pixelHeight, int weight);
    ~Font();

    int Height() const { return height_; }
    int SingleAdvance() const { return single_advance_; }
    int DoubleAdvance() const { return double_advance_; }
    int CharSpacing() const { return char_spacing_; }
    int LineSpacing() const { return line_spacing_; }
    // The file of the face in use (for diagnostics).
    const std::string& FaceFile() const { return face_file_; }

    // The glyph of a character code, rendered on first use. Never null.
    const Glyph& GetGlyph(std::uint32_t code) const;
    int Advance(std::uint32_t code) const {
        return (code <= 128 ? single_advance_ : double_advance_) + char_spacing_;
    }
    // Width of the longest line and height of all lines.
    TextSize Measure(std::string_view text) const;

    // Walks a GBK text: `newLine` for each line feed or carriage return, `character` with
    // the code of every other character (control characters included).
    template <typename NewLine, typename Character>
    static void WalkText(std::string_view text, NewLine&& newLine, Character&& character) {
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            if (lead == '\n' || lead == '\r') {
                newLine();
                ++i;
            } else if (platform::IsGbkLeadByte(lead) && i + 1 < text.size() &&
                       platform::IsGbkTrailByte(static_cast<unsigned char>(text[i + 1]))) {
                character(std::uint32_t(lead) * 256 + static_cast<unsigned char>(text[i + 1]));
                i += 2;
            } else {
                character(std::uint32_t(lead));
                ++i;
            }
        }
    }

  private:
    struct Face;
    static constexpr std::size_t kPageSize = 256;
    struct GlyphPage {
        std::array<Glyph, kPageSize> glyphs;
        std::array<bool, kPageSize> rendered{};
    };

    Font() = default;
    Glyph Render(std::uint32_t code) const;

    std::unique_ptr<Face> face_;
    std::string face_file_;
    int height_ = 12;
    int ascent_ = 10;
    int single_advance_ = 6;
    int double_advance_ = 12;
    int char_spacing_ = 0;
    int line_spacing_ = 0;

    mutable std::mutex lock_;
    // Pages of 256 slots, made on first use: a font that shows only Latin text keeps one.
    mutable std::array<std::unique_ptr<GlyphPage>, 256> pages_;
};

} // namespace engine
