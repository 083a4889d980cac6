#pragma once

// The look of one table as "Config\\Chair%d.ini" describes it for a seat count: where the
// table's pictures, its number and each seat's pieces sit, relative to the table's
// top-left corner.

#include "engine/graphics/geometry.h"
#include "room/core/room_messages.h"

#include <array>
#include <string>

namespace engine {
class IniFile;
}

namespace room::window {

struct SeatLayout {
    engine::Point seat; // the seat background, the click target
    engine::Point head;
    engine::Point name;
    engine::Point wait;
    engine::Point ready;
    engine::Point play; // read, never placed
};

struct ChairLayout {
    engine::Size size; // Rectangle
    engine::Point desk;
    engine::Point play;
    engine::Point number;
    engine::Point lock;
    engine::Point start_button;
    engine::Point case_pos;
    engine::Size case_size;
    int seat_count = 0; // 0..kMostSeats
    std::array<SeatLayout, kMostSeats> seats{};
};

// Files exist for 0 to 8 seats; a table never has more than kMostSeats.
inline constexpr int kLayoutFileCount = 9;

// One "x,y" value: two decimal numbers before commas; what is missing or not a number is
// 0, and numbers are kept within +-16384 so no later sum can overflow.
engine::Point ParseLayoutPoint(std::string_view text);

// A layout from a parsed file; missing values are 0, SeatCnt is kept within 0..7.
ChairLayout ParseChairLayout(const engine::IniFile& ini);

// Reads "Config\\Chair<seats>.ini" under `folder`; a file that cannot be read gives the
// all-zero layout.
ChairLayout LoadChairLayout(const std::string& folder, int seats);

using ChairLayouts = std::array<ChairLayout, kLayoutFileCount>;
ChairLayouts LoadChairLayouts(const std::string& folder);

} // namespace room::window
