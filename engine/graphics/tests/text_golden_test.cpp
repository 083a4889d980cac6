// Text rendering against golden images committed in tests/data/golden. They are written
// only on purpose: run with LOBBY_REGENERATE_GOLDEN=1 after checking the new output by eye.
#include "engine/graphics/painter.h"

#include "engine/resources/texture_codecs.h"
#include "engine/testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {
namespace {

const std::string kGoldenDir = std::string(LOBBY_TEST_DATA_DIR) + "/golden/";

void ExpectMatchesGolden(const Painter& painter, const std::string& name) {
    const Texture& pixels = painter.BackBuffer()->Pixels();
    const std::string path = kGoldenDir + name;
    if (const char* regenerate = std::getenv("LOBBY_REGENERATE_GOLDEN");
        regenerate && *regenerate == '1') {
        const auto png = EncodePng24(pixels);
        test::WriteWholeFile(path, std::string(png.begin(), png.end()));
        GTEST_SKIP() << "wrote " << path;
    }
    const std::string bytes = test::ReadWholeFile(path);
    const auto golden =
        LoadTexture(ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_NE(golden, nullptr) << path;
    ASSERT_EQ(golden->Width(), pixels.Width());
    ASSERT_EQ(golden->Height(), pixels.Height());
    int differences = 0;
    for (int y = 0; y < pixels.Height(); ++y) {
        for (int x = 0; x < pixels.Width(); ++x) {
            differences += (pixels.At(x, y) | 0xFF000000u) != golden->At(x, y);
        }
    }
    EXPECT_EQ(differences, 0) << name;
}

// GBK: 中国 (D6D0 B9FA), 第二行 (B5DA B6FE D0D0), 你好 (C4E3 BAC3), 誠 (D55C: trail byte '\').
const char kTwoLines[] = "Ab\xD6\xD0\xB9\xFA 12\n\xB5\xDA\xB6\xFE\xD0\xD0 g\xD5\x5C!";

TEST(TextGolden, LineFeedAndDoubleByteCharacters) {
    Painter painter;
    ASSERT_TRUE(painter.Init(96, 32));
    painter.BeginScene();
    painter.FillRect(nullptr, {0, 0, 96, 32}, 0xFF102040);
    painter.DrawText(nullptr, 3, 2, 0xFFFFFFFF, kTwoLines);
    painter.EndScene(true);
    ExpectMatchesGolden(painter, "text_two_lines.png");
}

TEST(TextGolden, ClippedColouredAndAdditiveText) {
    Painter painter;
    ASSERT_TRUE(painter.Init(96, 32));
    painter.BeginScene();
    painter.FillRect(nullptr, {0, 0, 96, 32}, 0xFF404040);
    const Rect clip{10, 4, 40, 9}; // cuts glyphs on every side
    painter.DrawText(&clip, 6, 2, 0xFFFFD000, "\xC4\xE3\xBA\xC3 clip\xD6\xD0");
    painter.SetBlendMode(1);
    painter.DrawText(nullptr, 2, 18, 0x80FF4040, "\xC4\xE3\xBA\xC3 add");
    painter.SetBlendMode(0);
    painter.DrawText(nullptr, 50, 18, 0x80FFFFFF, "half");
    painter.EndScene(true);
    ExpectMatchesGolden(painter, "text_clipped.png");
}

TEST(TextGolden, LinesStepOneFontHeight) {
    Painter painter;
    ASSERT_TRUE(painter.Init(40, 40));
    painter.BeginScene();
    painter.FillRect(nullptr, {0, 0, 40, 40}, 0xFF000000);
    painter.DrawText(nullptr, 5, 0, 0xFFFFFFFF, "\xD6\xD0\n\xD6\xD0");
    painter.EndScene(true);
    const Texture& px = painter.BackBuffer()->Pixels();
    // Row r of the first line's glyph equals row r + 12 of the second, at the same x.
    int ink = 0;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            EXPECT_EQ(px.At(x, y), px.At(x, y + 12)) << x << "," << y;
            ink += px.At(x, y) == 0xFFFFFFFFu;
        }
    }
    EXPECT_GT(ink, 10);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(px.At(x, 5), 0xFF000000u); // the second line starts again at x = 5
    }
}

} // namespace
} // namespace engine
