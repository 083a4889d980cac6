// Draws the game tree's sixteen-pixel node pictures, "ICO/TreeNode/0.BMP" to "12.BMP":
// 24-bit bitmaps whose black pixels are transparent, in the skin's colours.
//
//   tree_node_icons <output folder>
//
// 0 area, 1 area (open), 2 folder, 3 room-module group, 4 group (open), 5-10 game marks
// in the accent colours, 11 a game without its own icon, 12 a room.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Width and height of every picture, in pixels.
constexpr int kSize = 16;

struct Colour {
    std::uint8_t r, g, b;
};
constexpr Colour kBlue{0x2f, 0x6f, 0xd6};
constexpr Colour kLightBlue{0x9d, 0xb8, 0xe8};
constexpr Colour kAmber{0xe8, 0xa3, 0x3d};
constexpr Colour kLightAmber{0xf6, 0xd3, 0x8f};
constexpr Colour kGreen{0x2d, 0xa4, 0x4e};
constexpr Colour kWhite{0xff, 0xff, 0xff};
constexpr Colour kGrey{0x57, 0x60, 0x6a};
constexpr Colour kRed{0xcf, 0x22, 0x2e};
constexpr Colour kPurple{0x82, 0x50, 0xdf};

// A 16 by 16 canvas that starts all black; drawing calls overwrite pixels in order, so later
// shapes cover earlier ones.
class Picture {
  public:
    Picture() : pixels_(kSize * kSize, Colour{0, 0, 0}) {}
    // Points outside the canvas are dropped, so shapes may overhang the edges.
    void Set(int x, int y, Colour c) {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) {
            pixels_[y * kSize + x] = c;
        }
    }
    void Fill(int x0, int y0, int x1, int y1, Colour c) { // inclusive corners
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                Set(x, y, c);
            }
        }
    }
    // A pixel is painted when its centre lies within r of the given centre. For Disc(8, 8, 6.6),
    // pixel 14 in row 8 has its centre 6.5 and 0.5 away, about 6.52, so it is painted.
    void Disc(double cx, double cy, double r, Colour c) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) {
                    Set(x, y, c);
                }
            }
        }
    }
    // Writes an uncompressed 24-bit BMP with rows stored bottom-up. It has a 14-byte file header
    // and a 40-byte info header, 54 bytes in all, then the pixel rows, with every field
    // little-endian.
    bool Save(const std::string& path) const {
        const int row = kSize * 3; // 48: already a multiple of 4
        // 768 bytes of pixels, so the file is 822 bytes.
        const std::uint32_t data = row * kSize;
        std::vector<std::uint8_t> out;
        auto u16 = [&](std::uint32_t v) {
            out.push_back(v & 0xFF);
            out.push_back((v >> 8) & 0xFF);
        };
        auto u32 = [&](std::uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        out.push_back('B');
        out.push_back('M');
        u32(54 + data);
        u32(0);
        // Pixel data starts right after the two headers.
        u32(54);
        u32(40);
        u32(kSize);
        // A positive height tells readers the rows are stored bottom-up, as the loop below writes
        // them.
        u32(kSize);
        u16(1);
        // One plane, 24 bits per pixel.
        u16(24);
        // No compression, then the image size, the two resolution fields and two zero colour-count
        // fields.
        u32(0);
        u32(data);
        u32(2835);
        u32(2835);
        u32(0);
        u32(0);
        for (int y = kSize - 1; y >= 0; --y) { // bottom-up
            for (int x = 0; x < kSize; ++x) {
                const Colour c = pixels_[y * kSize + x];
                // BMP stores each pixel as blue, green, red.
                out.push_back(c.b);
                out.push_back(c.g);
                out.push_back(c.r);
            }
        }
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(out.data()),
                   static_cast<std::streamsize>(out.size()));
        // False if opening or writing the file failed.
        return static_cast<bool>(file);
    }

  private:
    std::vector<Colour> pixels_;
};

// A globe: the area of games.
Picture Area(bool open) {
    // Two discs make a ring around a lighter face, and the cross drawn last cuts through both;
    // open swaps in the darker pair of colours.
    Picture p;
    p.Disc(8, 8, 6.6, open ? kBlue : kLightBlue);
    p.Disc(8, 8, 5.2, open ? kLightBlue : kWhite);
    p.Fill(7, 2, 8, 13, open ? kBlue : kLightBlue);
    p.Fill(2, 7, 13, 8, open ? kBlue : kLightBlue);
    return p;
}

// The tab and body are drawn in the back colour. When closed, the front covers the body below row
// 5; when open, it is shifted right and down, out to the edge.
Picture Folder(bool open, Colour back, Colour front) {
    Picture p;
    p.Fill(1, 3, 6, 4, back);
    p.Fill(1, 4, 14, 13, back);
    if (open) {
        p.Fill(3, 7, 15, 13, front);
    } else {
        p.Fill(1, 6, 14, 13, front);
    }
    return p;
}

// A game pad with a coloured button.
Picture Game(Colour body, Colour mark) {
    // A rectangle with two round grips, a white cross on the left, and on the right a diamond of
    // two mark pixels and two white ones.
    Picture p;
    p.Fill(2, 5, 13, 11, body);
    p.Disc(3.5, 9.5, 2.6, body);
    p.Disc(12.5, 9.5, 2.6, body);
    p.Fill(4, 7, 6, 7, kWhite);
    p.Fill(5, 6, 5, 8, kWhite);
    p.Set(10, 7, mark);
    p.Set(12, 7, mark);
    p.Set(11, 6, kWhite);
    p.Set(11, 8, kWhite);
    return p;
}

// A table with two seats: a room.
Picture Room() {
    Picture p;
    p.Disc(8, 8, 4.2, kGreen);
    p.Disc(8, 8, 2.2, kWhite);
    p.Fill(1, 6, 2, 10, kGrey);
    p.Fill(13, 6, 14, 10, kGrey);
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tree_node_icons <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The array index becomes the file name, so this order fixes which picture each number names.
    const Picture pictures[13] = {
        Area(false),
        Area(true),
        Folder(false, kAmber, kLightAmber),
        Folder(false, kBlue, kLightBlue),
        Folder(true, kBlue, kLightBlue),
        Game(kBlue, kAmber),
        Game(kGreen, kWhite),
        Game(kAmber, kWhite),
        Game(kRed, kWhite),
        Game(kPurple, kWhite),
        Game(kGrey, kWhite),
        Game(kBlue, kWhite),
        Room(),
    };
    // Stops at the first file that cannot be written; files already written stay.
    for (int n = 0; n < 13; ++n) {
        const std::string path = folder + "/" + std::to_string(n) + ".BMP";
        if (!pictures[n].Save(path)) {
            std::fprintf(stderr, "tree_node_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
