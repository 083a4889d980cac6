/*
 * Checks the texture decoders and encoders against fixture files. Every supported format must
 * decode to the same 5 x 3 ARGB image, and malformed files or headers that lie give null.
 * Texture::Create must keep its size and pitch rules, and written files must decode back to the
 * pixels they came from. Fixture reads a file's bytes from the textures data folder.
 * ExpectTestImage compares a texture with kImage, forcing alpha to 0xFF for formats that store
 * none, and checks that pixels between the width and the pitch stay zero.
 */
#include "engine/resources/texture_codecs.h"

#include "engine/testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Callers assert that the bytes are not empty before decoding, so an unreadable fixture is never
// mistaken for a refused one.
std::vector<std::uint8_t> Fixture(const std::string& name) {
    const std::string bytes =
        test::ReadWholeFile(std::string(LOBBY_TEST_DATA_DIR) + "/textures/" + name);
    return {bytes.begin(), bytes.end()};
}

// The 5 x 3 image of make_fixtures.py as ARGB values (the script lists B, G, R, A).
constexpr std::uint32_t kImage[3][5] = {
    {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x801E140A, 0x00000000},
    {0x04030201, 0xFF463C32, 0xFFFFFFFF, 0x06070809, 0xC8786E64},
    {0xFF0D0C0B, 0x00171615, 0x4021201F, 0xFF2B2A29, 0xFF353433},
};

// kImage is indexed row first, so Expected(3, 0) is 0x801E140A.
std::uint32_t Expected(int x, int y) {
    return kImage[y][x];
}

void ExpectTestImage(const Texture& texture, bool opaque) {
    ASSERT_EQ(texture.Width(), 5);
    ASSERT_EQ(texture.Height(), 3);
    // The pitch counts pixels, not bytes: rows are indexed up to Pitch() below, and a width of 5
    // gives 12.
    EXPECT_EQ(texture.Pitch(), 12);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // For a format without alpha, pixel (0, 1), stored as 0x04030201, is expected as
            // 0xFF030201.
            const std::uint32_t want = opaque ? (Expected(x, y) | 0xFF000000u) : Expected(x, y);
            EXPECT_EQ(texture.At(x, y), want) << "pixel " << x << "," << y;
        }
    }
    // Padding pixels stay cleared.
    for (int y = 0; y < 3; ++y) {
        for (int x = 5; x < texture.Pitch(); ++x) {
            EXPECT_EQ(texture.Row(y)[x], 0u);
        }
    }
}

TEST(TextureDecoders, DecodeEveryFormatFromFixtures) {
    struct Case {
        const char* file;
        TextureFileFormat format;
        bool opaque;
    };
    const Case cases[] = {
        {"raw_zlib.qim", TextureFileFormat::Raw, false},
        {"raw_plain.qim", TextureFileFormat::Raw, false},
        {"rgba.png", TextureFileFormat::Png, false},
        {"rgb24.bmp", TextureFileFormat::Bmp, true},
        {"bgra32_top_down.bmp", TextureFileFormat::Bmp, false},
        {"bgra32.tga", TextureFileFormat::Tga, false},
        {"bgra32_top_down.tga", TextureFileFormat::Tga, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = Fixture(c.file);
        ASSERT_FALSE(bytes.empty());
        // The format is detected from the bytes; both raw files, zlib and plain storage, sniff as
        // Raw.
        EXPECT_EQ(SniffTextureFormat(bytes), c.format);
        const auto texture = LoadTexture(bytes);
        ASSERT_NE(texture, nullptr);
        ExpectTestImage(*texture, c.opaque);
    }
}

TEST(TextureDecoders, GreyPngBecomesOpaqueGrey) {
    const auto texture = LoadTexture(Fixture("gray.png"));
    ASSERT_NE(texture, nullptr);
    // Each grey level is copied into R, G and B with full alpha: 0x80 becomes 0xFF808080.
    EXPECT_EQ(texture->At(0, 0), 0xFF000000u);
    EXPECT_EQ(texture->At(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(texture->At(0, 1), 0xFF808080u);
    EXPECT_EQ(texture->At(1, 1), 0xFF404040u);
}

TEST(TextureDecoders, JpegDecodesToOpaqueColour) {
    const auto texture = LoadTexture(Fixture("red16.jpg"));
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->Width(), 16);
    ASSERT_EQ(texture->Height(), 16);
    const std::uint32_t p = texture->At(7, 9);
    EXPECT_EQ(p >> 24, 0xFFu);
    // JPEG is lossy, so each channel may differ from (200, 40, 40) by up to 3.
    EXPECT_NEAR(int((p >> 16) & 0xFF), 200, 3);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 40, 3);
    EXPECT_NEAR(int(p & 0xFF), 40, 3);
}

TEST(TextureDecoders, EmptyStorageGivesClearedTexture) {
    // A raw file with no pixel data still decodes, and every pixel reads as zero.
    const auto texture = LoadTexture(Fixture("raw_empty.qim"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->At(0, 0), 0u);
    EXPECT_EQ(texture->At(4, 2), 0u);
}

TEST(TextureDecoders, MalformedFilesAreRefused) {
    const char* files[] = {
        "bad_8bit.bmp",     "bad_size_field.bmp",    "bad_truncated.png",  "bad_truncated.jpg",
        "bad_24bit.tga",    "bad_short.tga",         "bad_pitch.qim",      "bad_header47.qim",
        "bad_overflow.qim", "bad_short_inflate.qim", "bad_long_plain.qim", "bad_length_field.qim",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const auto bytes = Fixture(file);
        ASSERT_FALSE(bytes.empty());
        // Each of these must give null rather than a partial texture.
        EXPECT_EQ(LoadTexture(bytes), nullptr);
    }
}

TEST(TextureDecoders, HeadersThatOverflowOrLieAreRefused) {
    // A bitmap whose dimensions would overflow 32-bit size arithmetic, with a size field
    // that agrees with the (tiny) data: refused without allocating.
    std::vector<std::uint8_t> bmp(54 + 16, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = 54;
    bmp[14] = 40;
    // At 32 bits per pixel one row is 0x40000001 * 4 = 0x100000004 bytes, which wraps to 4 in 32
    // bits; four rows wrap to 16, exactly the image size written at offset 34.
    const std::uint32_t width = 0x40000001, height = 4;
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = std::uint8_t(width >> (8 * i));
        bmp[22 + i] = std::uint8_t(height >> (8 * i));
    }
    bmp[28] = 32;
    bmp[34] = 16;
    EXPECT_EQ(LoadTexture(bmp), nullptr);

    // Too short for a header of any format.
    const auto png = Fixture("rgba.png");
    // Every prefix of 0 to 7 bytes of a valid PNG is refused, which is shorter than the 8-byte PNG
    // signature.
    for (std::size_t n = 0; n < 8; ++n) {
        EXPECT_EQ(LoadTexture(ByteSpan(png.data(), n)), nullptr) << n;
    }
    // Four bytes that match no known header are refused.
    EXPECT_EQ(LoadTexture(std::vector<std::uint8_t>{'X', 'Y', 'Z', 'W'}), nullptr);
}

TEST(TextureDecoders, TextureSizeRules) {
    EXPECT_EQ(Texture::Create(0, 5), nullptr);
    EXPECT_EQ(Texture::Create(5, 0), nullptr);
    EXPECT_EQ(Texture::Create(Texture::kMaxDimension + 1, 1), nullptr);
    // Each side is allowed on its own, but the product of both is still refused.
    EXPECT_EQ(Texture::Create(Texture::kMaxDimension, Texture::kMaxDimension), nullptr);
    const auto t = Texture::Create(5, 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Pitch(), 12);
    // Widths 5 and 8 both give a pitch of 12, and width 1 gives 8.
    EXPECT_EQ(Texture::Create(8, 1)->Pitch(), 12);
    EXPECT_EQ(Texture::Create(1, 1)->Pitch(), 8);
}

TEST(TextureWriters, WrittenFilesDecodeToTheSamePixels) {
    auto texture = Texture::Create(7, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            // Red and green grow with x and y, and blue with x * y, so a mix-up of rows, columns
            // or channels changes some pixel.
            texture->Row(y)[x] = 0xFF000000u | std::uint32_t(x * 36) << 16 |
                                 std::uint32_t(y * 50) << 8 | std::uint32_t(x * y * 7);
        }
    }
    texture->Row(2)[3] = 0x12345678; // alpha survives only in the raw format

    const auto raw = DecodeRawTexture(EncodeRawTexture(*texture, RawStorage::Zlib));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->At(3, 2), 0x12345678u);
    const auto plain = DecodeRawTexture(EncodeRawTexture(*texture, RawStorage::Plain));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->At(6, 4), texture->At(6, 4));

    for (const auto& bytes : {EncodeBmp24(*texture), EncodePng24(*texture)}) {
        const auto decoded = LoadTexture(bytes);
        ASSERT_NE(decoded, nullptr);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                EXPECT_EQ(decoded->At(x, y), texture->At(x, y) | 0xFF000000u);
            }
        }
    }
    // JPEG is lossy, so only the size is checked.
    const auto jpeg = LoadTexture(EncodeJpeg24(*texture, 100));
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->Width(), 7);

    // Targa screenshots are 24-bit, which the texture reader does not take; check the
    // header and one pixel by hand.
    const auto tga = EncodeTga24(*texture);
    // 18 header bytes plus 3 bytes for each of the 7 x 5 pixels gives 123.
    ASSERT_EQ(tga.size(), 18u + 7 * 5 * 3);
    // Image type 2 is uncompressed true colour; bytes 12 and 14 are the low bytes of width and
    // height, byte 16 is the bits per pixel, and bit 0x20 of byte 17 marks the first row as the
    // top one.
    EXPECT_EQ(tga[2], 2);
    EXPECT_EQ(tga[12], 7);
    EXPECT_EQ(tga[14], 5);
    EXPECT_EQ(tga[16], 24);
    EXPECT_EQ(tga[17] & 0x20, 0x20);
    const std::uint32_t p = texture->At(1, 0);
    // Pixels are stored blue, green, red, so the second pixel starts at offset 18 + 3 with its
    // blue byte and holds red at 18 + 5.
    EXPECT_EQ(tga[18 + 3], std::uint8_t(p));
    EXPECT_EQ(tga[18 + 5], std::uint8_t(p >> 16));
}

} // namespace
} // namespace engine
