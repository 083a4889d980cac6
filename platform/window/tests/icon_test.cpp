#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct IconDeleter {
    void operator()(IconTag* icon) const { DestroyIcon(icon); }
};
using IconPtr = std::unique_ptr<IconTag, IconDeleter>;

// A 2 × 2 icon file of 32-bit pixels, written out by hand: the directory, one entry, the
// bitmap header (height doubled for the mask), the pixel rows bottom-up as B G R A, then
// the mask rows (each padded to four bytes), all zero.
const std::vector<std::uint8_t> kTwoByTwoIcon = {
    0x00, 0x00, 0x01, 0x00, 0x01, 0x00,             // reserved, type 1, 1 image
    0x02, 0x02, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00, // 2 × 2, planes 1, 32 bits
    0x40, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, // 64 bytes at offset 22
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, // header size 40, width 2
    0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00, // height 4, planes, bits
    0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, // no compression, 24 bytes
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // resolutions
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // colours used, important
    0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, // bottom row: blue, green
    0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, // top row: red, clear
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // mask
};

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

bool Decode(const IconPtr& icon, Decoded* out) {
    return IconPixels(icon.get(), &out->width, &out->height, &out->pixels);
}

TEST(Icons, IcoPixelsComeOutTopDownWithTheirAlpha) {
    IconPtr icon(LoadIconFromMemory(kTwoByTwoIcon.data(), kTwoByTwoIcon.size()));
    ASSERT_TRUE(icon);
    Decoded decoded;
    ASSERT_TRUE(Decode(icon, &decoded));
    EXPECT_EQ(decoded.width, 2);
    EXPECT_EQ(decoded.height, 2);
    // 0xAARRGGBB: red, clear / blue, green.
    EXPECT_EQ(decoded.pixels,
              (std::vector<std::uint32_t>{0xFFFF0000u, 0x00000000u, 0xFF0000FFu, 0xFF00FF00u}));
}

TEST(Icons, PngFilesLoadOpaqueWhenTheyHaveNoAlpha) {
    IconPtr icon(LoadIconFromFile(std::string(LOBBY_SOURCE_DIR) +
                                  "/engine/ui/tests/data/sliced_panel_2.png"));
    ASSERT_TRUE(icon);
    Decoded decoded;
    ASSERT_TRUE(Decode(icon, &decoded));
    EXPECT_EQ(decoded.width, 110);
    EXPECT_EQ(decoded.height, 60);
    ASSERT_EQ(decoded.pixels.size(), 110u * 60u);
    for (std::uint32_t pixel : decoded.pixels) {
        ASSERT_EQ(pixel >> 24, 0xFFu);
    }
}

TEST(Icons, DamagedOrMissingPicturesGiveNoIcon) {
    std::vector<std::uint8_t> truncated(kTwoByTwoIcon.begin(), kTwoByTwoIcon.begin() + 40);
    std::vector<std::uint8_t> garbage(64, 0xA5);
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* bytes;
    };
    const Case cases[] = {{"truncated icon", &truncated}, {"garbage", &garbage}};
    for (const Case& c : cases) {
        EXPECT_FALSE(IconPtr(LoadIconFromMemory(c.bytes->data(), c.bytes->size()))) << c.what;
    }
    EXPECT_FALSE(IconPtr(LoadIconFromMemory(nullptr, 0)));
    EXPECT_FALSE(IconPtr(LoadIconFromFile("/nonexistent/icon.png")));
    Decoded decoded;
    EXPECT_FALSE(Decode(IconPtr(), &decoded));
}

} // namespace
