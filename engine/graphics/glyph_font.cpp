/*
 * Opens a face with FreeType after fontconfig locates it, and renders GBK character codes as 1-bit
 * textures. Create walks a list of candidate families and prefers a bitmap strike of the requested
 * height. It then sets the size and derives the ascent and advances. GetGlyph converts each code
 * to Unicode, renders it once under the lock, and keeps it in 256-slot pages. Measure reuses
 * WalkText and Advance, so measuring and drawing step through text the same way.
 */
#include "engine/graphics/glyph_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <strings.h>

#include <vector>

namespace engine {

struct Font::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face belongs to the library, so it must be released before the library is.
    ~Face() {
        if (face) {
            FT_Done_Face(face);
        }
        if (library) {
            FT_Done_FreeType(library);
        }
    }
};

namespace {

struct FaceLocation {
    std::string file;
    int index = 0;
};

// The face fontconfig picks for a family, when the family it picks is really that one
// (fontconfig always answers with something).
bool MatchFamily(const std::string& family, int pixelHeight, bool acceptSubstitute,
                 FaceLocation& location) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) {
        return false;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelHeight);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        return false;
    }
    // With acceptSubstitute the family check is skipped and whatever fontconfig returns is taken.
    bool found = acceptSubstitute;
    FcChar8* matchedFamily = nullptr;
    for (int i = 0;
         !found && FcPatternGetString(match, FC_FAMILY, i, &matchedFamily) == FcResultMatch; ++i) {
        found = strcasecmp(reinterpret_cast<const char*>(matchedFamily), family.c_str()) == 0;
    }
    FcChar8* file = nullptr;
    int index = 0;
    if (found && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // When FC_INDEX is absent, index stays 0, the first face in the file.
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        location = {reinterpret_cast<const char*>(file), index};
    } else {
        found = false;
    }
    FcPatternDestroy(match);
    return found;
}

int StrikeIndex(FT_Face face, int pixelHeight) {
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        // y_ppem is in 26.6 fixed point, so adding 32 and shifting rounds to whole pixels. For
        // example, 768 gives 12.
        if ((face->available_sizes[i].y_ppem + 32) >> 6 == pixelHeight) {
            return i;
        }
    }
    return -1;
}

// Families tried in order: the one asked for, then faces that carry a 12-pixel bitmap
// strike and the glyphs of the GBK repertoire, which is what the classic Chinese UI
// font looks like at this size.
std::vector<std::string> CandidateFamilies(const std::string& requested) {
    std::vector<std::string> families{requested};
    if (requested == "宋体" || strcasecmp(requested.c_str(), "SimSun") == 0) {
        families.insert(families.end(), {"SimSun", "NSimSun"});
    }
    families.insert(families.end(), {"WenQuanYi Zen Hei Sharp", "WenQuanYi Bitmap Song",
                                     "AR PL UMing CN", "AR PL UMing TW"});
    return families;
}

std::uint32_t FirstCodePoint(const std::string& utf8) {
    if (utf8.empty()) {
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    if (p[0] < 0x80) {
        return p[0];
    }
    // The lead byte gives the count of continuation bytes. The mask keeps its payload bits: 0x1F
    // for one extra byte, 0x0F for two, 0x07 for three. For example, C3 A9 gives (0x03 << 6) |
    // 0x29 = 0xE9.
    const int extra = p[0] >= 0xF0 ? 3 : p[0] >= 0xE0 ? 2 : 1;
    if (utf8.size() < std::size_t(extra) + 1) {
        return 0;
    }
    std::uint32_t cp = p[0] & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    return cp;
}

// The Unicode character of a GBK character code.
std::uint32_t CodePointOf(std::uint32_t code) {
    if (code < 0x80) {
        return code;
    }
    std::string gbk;
    // A double-byte code is split back into lead byte then trail byte, the order WalkText packed
    // them in.
    if (code > 0xFF) {
        gbk.push_back(char(code >> 8));
    }
    gbk.push_back(char(code & 0xFF));
    const auto utf8 = platform::TryGbkToUtf8(gbk);
    // A failed conversion gives 0, which Render treats as no glyph.
    return utf8 ? FirstCodePoint(*utf8) : 0;
}

} // namespace

std::unique_ptr<Font> Font::Create(std::string_view faceName, int pixelHeight, int weight) {
    if (pixelHeight <= 0 || !FcInit()) {
        return nullptr;
    }
    const std::string requested = platform::GbkToUtf8(faceName);
    auto font = std::unique_ptr<Font>(new Font());
    font->face_ = std::make_unique<Face>();
    Face& face = *font->face_;
    // On this and every later failure, dropping `font` runs Face's destructor, which frees what
    // was opened so far.
    if (FT_Init_FreeType(&face.library) != 0) {
        return nullptr;
    }

    const std::vector<std::string> families = CandidateFamilies(requested);
    FaceLocation chosen;
    bool haveFace = false;
    for (const std::string& family : families) {
        FaceLocation location;
        // The first pass accepts only a true family match. A substitute is tried only in the
        // fallback below.
        if (!MatchFamily(family, pixelHeight, false, location)) {
            continue;
        }
        FT_Face candidate = nullptr;
        if (FT_New_Face(face.library, location.file.c_str(), location.index, &candidate) != 0) {
            continue;
        }
        // A face outside the requested family must bring a bitmap strike of this height.
        if (family != requested && StrikeIndex(candidate, pixelHeight) < 0) {
            FT_Done_Face(candidate);
            continue;
        }
        face.face = candidate;
        chosen = location;
        haveFace = true;
        break;
    }
    // No candidate qualified, so whatever fontconfig substitutes for the requested family is
    // taken, with or without a strike.
    if (!haveFace) {
        FaceLocation location;
        if (!MatchFamily(requested, pixelHeight, true, location) ||
            FT_New_Face(face.library, location.file.c_str(), location.index, &face.face) != 0) {
            return nullptr;
        }
        chosen = location;
    }
    const int strike = StrikeIndex(face.face, pixelHeight);
    // A matching strike is selected as is. Otherwise the outline is scaled to the height.
    const FT_Error sizeError = strike >= 0 ? FT_Select_Size(face.face, strike)
                                           : FT_Set_Pixel_Sizes(face.face, 0, FT_UInt(pixelHeight));
    if (sizeError != 0) {
        return nullptr;
    }
    (void)weight; // the classic UI font has one weight; bold is never asked for
    font->face_file_ = chosen.file;
    font->height_ = pixelHeight;
    // The top of the line is the top of a full-height Chinese character, so lines of text
    // one font height apart neither overlap nor leave a gap.
    font->ascent_ = pixelHeight - pixelHeight / 6;
    if (FT_Load_Char(face.face, 0x4E2D, FT_LOAD_DEFAULT) == 0 &&
        face.face->glyph->metrics.height > 0) {
        // horiBearingY is 26.6 fixed point. Adding 63 rounds up, so 600 units give 10 pixels.
        font->ascent_ = int((face.face->glyph->metrics.horiBearingY + 63) >> 6);
    }
    // Advances are fixed: half the height for single-byte codes and the full height for
    // double-byte codes.
    font->single_advance_ = pixelHeight / 2;
    font->double_advance_ = pixelHeight;
    return font;
}

Font::~Font() = default;

Glyph Font::Render(std::uint32_t code) const {
    Glyph glyph;
    const std::uint32_t codePoint = CodePointOf(code);
    FT_Face face = face_->face;
    if (codePoint == 0 ||
        FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) !=
            0) {
        return glyph;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    glyph.offset_x = face->glyph->bitmap_left;
    // bitmap_top is measured up from the baseline, so this turns it into an offset down from the
    // line top.
    glyph.offset_y = ascent_ - face->glyph->bitmap_top;
    glyph.image = Texture::Create(bitmap.width, bitmap.rows);
    if (!glyph.image) {
        return glyph;
    }
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        // pitch is signed, so the ptrdiff_t product also steps correctly through a bitmap stored
        // bottom-up.
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        std::uint32_t* out = glyph.image->Row(int(y));
        for (unsigned x = 0; x < bitmap.width; ++x) {
            // A MONO bitmap packs 8 pixels per byte, most significant bit first. Any grey bitmap
            // is thresholded at 128.
            const bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                 ? (row[x / 8] & (0x80 >> (x % 8)))
                                 : row[x] >= 128;
            out[x] = set ? 0xFF000000u : 0u;
        }
    }
    return glyph;
}

const Glyph& Font::GetGlyph(std::uint32_t code) const {
    static const Glyph kNoGlyph;
    if (code >= 65535) {
        return kNoGlyph;
    }
    std::lock_guard guard(lock_);
    // The code is split into a page and a slot. For example, 0xB0A1 goes to page 0xB0, slot 0xA1.
    // Codes below 65535 keep the page index within 0-255.
    auto& page = pages_[code >> 8];
    if (!page) {
        page = std::make_unique<GlyphPage>();
    }
    const std::size_t slot = code & 0xFF;
    // A separate flag is needed because a glyph with no image is a valid cached result, and would
    // otherwise be rendered again on every call.
    if (!page->rendered[slot]) {
        page->glyphs[slot] = Render(code);
        page->rendered[slot] = true;
    }
    // The reference outlives the lock because pages are never freed and a rendered slot is never
    // written again.
    return page->glyphs[slot];
}

TextSize Font::Measure(std::string_view text) const {
    int lineWidth = 0, widest = 0, lines = 1;
    WalkText(
        text,
        [&] {
            widest = std::max(widest, lineWidth);
            lineWidth = 0;
            ++lines;
        },
        [&](std::uint32_t code) {
            // Control characters take no width.
            if (code >= 32) {
                lineWidth += Advance(code);
            }
        });
    widest = std::max(widest, lineWidth);
    // For example, two lines at height 12 with spacing 0 give 12 + 1 * 12 = 24.
    return {widest, height_ + (lines - 1) * (height_ + line_spacing_)};
}

} // namespace engine
