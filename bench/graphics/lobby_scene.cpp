/*
 * Builds a fixed 1024x768 benchmark scene once and replays it into a painter on demand. Helper
 * functions paint every texture procedurally. AddTexture keeps each texture owned by textures_ and
 * returns a raw pointer, and elements_ pairs those pointers with screen rectangles. A seeded
 * generator makes the GBK text lines identical on every run. ToggleButton only swaps one element's
 * texture pointer, so successive recordings differ in that one rectangle.
 */
#include "bench/graphics/lobby_scene.h"

#include <random>

#include "platform/text/code_page.h"

namespace bench {

namespace {

using engine::Rect;
using engine::Texture;

// A vertical gradient, opaque.
std::unique_ptr<Texture> Gradient(int width, int height, std::uint32_t top, std::uint32_t bottom) {
    auto texture = Texture::Create(std::uint32_t(width), std::uint32_t(height));
    for (int y = 0; y < height; ++y) {
        std::uint32_t colour = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = int((top >> shift) & 0xFF), b = int((bottom >> shift) & 0xFF);
            // Interpolates each of the three low bytes on its own between top and bottom. For top
            // 0x203050, bottom 0x101828 and height 768, the low byte at y = 384 is 80 + (40 - 80)
            // * 384 / 768 = 60. Because y never reaches height, the last row stops just short of
            // bottom.
            colour |= std::uint32_t(a + (b - a) * y / height) << shift;
        }
        std::fill_n(texture->Row(y), width, colour);
    }
    return texture;
}

// A skin piece: an opaque body with a soft, partly transparent border of `edge` pixels
// and transparent corners, as the sliced panels and buttons have.
std::unique_ptr<Texture> SkinPiece(int width, int height, std::uint32_t colour, int edge,
                                   std::uint32_t bodyAlpha) {
    auto texture = Texture::Create(std::uint32_t(width), std::uint32_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int distance = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            std::uint32_t alpha = bodyAlpha;
            if (distance < edge) {
                // Alpha ramps up towards the body. With edge 6 and bodyAlpha 230, the outermost
                // ring gets 230 * 1 / 7 = 32 and the sixth ring gets 230 * 6 / 7 = 197.
                alpha = bodyAlpha * std::uint32_t(distance + 1) / std::uint32_t(edge + 1);
            }
            // A pixel inside both an x band and a y band of width edge is a corner, and it is
            // zeroed whatever the ramp gave.
            const bool corner = (x < edge || x >= width - edge) && (y < edge || y >= height - edge);
            texture->Row(y)[x] = corner ? 0 : (alpha << 24) | colour;
        }
    }
    return texture;
}

// An icon: a filled circle with a soft rim on a transparent square.
std::unique_ptr<Texture> Icon(int size, std::uint32_t colour) {
    auto texture = Texture::Create(std::uint32_t(size), std::uint32_t(size));
    // For size 32 the centre is 16 and the radius 15. Pixels with d2 <= 169 are opaque, those with
    // d2 <= 225 form the half-alpha rim, and the rest stay fully transparent.
    const int centre = size / 2, radius = size / 2 - 1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int d2 = (x - centre) * (x - centre) + (y - centre) * (y - centre);
            std::uint32_t alpha = 0;
            if (d2 <= (radius - 2) * (radius - 2)) {
                alpha = 255;
            } else if (d2 <= radius * radius) {
                alpha = 128;
            }
            texture->Row(y)[x] = alpha ? (alpha << 24) | colour : 0;
        }
    }
    return texture;
}

// Lines as the lobby shows them: player names, room names, scores, chat.
const char* const kWords[] = {"玩家",  "Player", "房间", "Room",  "积分",  "1024", "斗地主",
                              "Poker", "在线",   "888",  "象棋",  "Chess", "欢迎", "Hello",
                              "游戏",  "Game",   "桌子", "Table", "等待",  "Ready"};

std::string MixedLine(std::mt19937& random) {
    std::string utf8;
    for (int word = 0; word < 5; ++word) {
        utf8 += kWords[random() % std::size(kWords)];
        utf8 += ' ';
    }
    return platform::Utf8ToGbk(utf8);
}

} // namespace

LobbyScene::LobbyScene() {
    AddElements();
    AddLines();
}

const Texture* LobbyScene::AddTexture(std::unique_ptr<Texture> texture) {
    // The textures live on the heap, so the returned pointer stays valid when textures_ grows and
    // lasts as long as the scene.
    textures_.push_back(std::move(texture));
    return textures_.back().get();
}

void LobbyScene::AddElements() {
    elements_.push_back(
        {AddTexture(Gradient(kWidth, kHeight, 0x203050, 0x101828)), {0, 0, kWidth, kHeight}});
    elements_.push_back({AddTexture(SkinPiece(kWidth, 32, 0x3060A0, 3, 255)), {0, 0, kWidth, 32}});
    const Rect panels[] = {
        {8, 40, 250, 680}, {266, 40, 500, 420}, {266, 468, 500, 252}, {774, 40, 242, 680}};
    for (const Rect& panel : panels) {
        elements_.push_back(
            {AddTexture(SkinPiece(panel.width, panel.height, 0xE8E0D0, 6, 230)), panel});
    }
    button_normal_ = AddTexture(SkinPiece(100, 30, 0x2050C0, 4, 255));
    button_hover_ = AddTexture(SkinPiece(100, 30, 0x4080F0, 4, 255));
    for (int i = 0; i < 12; ++i) {
        elements_.push_back({button_normal_, {276 + (i % 4) * 122, 728 - (i / 4) * 0, 100, 30}});
    }
    // Index of the sixth of the twelve buttons just pushed. Six elements come before them
    // (background, title bar, four panels), so the index is 6 + 5 = 11.
    toggled_element_ = elements_.size() - 12 + 5;
    for (int i = 0; i < 12; ++i) {
        elements_.push_back({AddTexture(Icon(32, 0xC04020 + std::uint32_t(i) * 0x081008)),
                             {16 + (i % 6) * 38, 736 - (i / 6) * 700, 32, 32}});
    }
}

void LobbyScene::AddLines() {
    std::mt19937 random(3);
    const int columns[] = {16, 276, 520, 782};
    for (int i = 0; i < 200; ++i) {
        // 200 lines fill four columns of 50. Rows are 13 pixels apart, so y runs from 80 to 80 +
        // 49 * 13 = 717.
        const int column = i / 50, row = i % 50;
        lines_.push_back({columns[column], 80 + row * 13, column == 1 ? 0xFF000000u : 0xFF204060u,
                          MixedLine(random)});
    }
}

void LobbyScene::Record(engine::Painter& painter) const {
    for (const Element& element : elements_) {
        // Each element is drawn as its whole texture, from (0, 0) to the texture's own size, at
        // the element's top-left corner; the rectangle's width and height are not passed.
        const engine::FrameSource frame{element.texture,           0,  0, element.texture->Width(),
                                        element.texture->Height(), 255};
        painter.DrawFrame(nullptr, element.rect.x, element.rect.y, 0, 0, 0, frame);
    }
    for (const Line& line : lines_) {
        painter.DrawText(nullptr, line.x, line.y, line.colour, line.text);
    }
}

Rect LobbyScene::ToggleButton() {
    Element& button = elements_[toggled_element_];
    // Flips between the two button textures on every call, so consecutive calls alternate the
    // picture. The returned rectangle is the area that changed.
    button.texture = button.texture == button_normal_ ? button_hover_ : button_normal_;
    return button.rect;
}

} // namespace bench
