#pragma once

// Drawing of one table of the table view: its pictures, number and seats with the seated
// players, placed by the table's chair layout. The art is handed in as frames, so the same
// code draws the skin's pictures in the room and plain test pictures in tests.

#include "engine/graphics/surface.h"
#include "platform/text/gbk_text.h"
#include "room/window/chair_layout.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {
class Font;
class Painter;
class Texture;
} // namespace engine

namespace room::window {

struct TableArt {
    engine::FrameSource desk;
    engine::FrameSource play;
    engine::FrameSource lock;
    engine::FrameSource seat;
    engine::FrameSource wait;
    engine::FrameSource ready;
    const engine::Font* font = nullptr; // null: the painter's font
};

inline constexpr std::uint32_t kTableNumberColour = 0xFFFFFF00;

struct SeatShown {
    bool occupied = false;
    platform::GbkText nickname; // as the server sent it
    std::int16_t state = 0;
    std::uint32_t name_colour = 0xFF000000;
    engine::FrameSource avatar; // no texture: no avatar
};

struct TableShown {
    std::uint16_t number = 0;
    std::uint8_t state = 0;
    bool locked = false;
    int seats = 0;
    std::array<SeatShown, kMostSeats> seat{};
};

// Draws the table with its top-left corner at (x, y).
void DrawTable(engine::Painter& painter, const engine::Rect* clip, int x, int y,
               const ChairLayout& layout, const TableArt& art, const TableShown& table);

// The nickname as a seat shows it: whole below 11 bytes, otherwise the first whole
// characters past 7 bytes and "..." (a double-byte character is never split).
platform::GbkText SeatNickname(const platform::GbkText& nickname);

// Where an avatar comes from: the resource name and the file (Windows-style path).
struct AvatarSource {
    std::string resource_name;
    std::string file;
};
// `face`: bits 8-15 the set, 0-7 the face, 0 none; `sex`: the character '0' or '1'.
AvatarSource AvatarFor(std::int32_t face, std::uint8_t sex);

// The seat background under a content point of a table, or -1.
int SeatAt(const ChairLayout& layout, const TableArt& art, int seats, int x, int y);

} // namespace room::window
