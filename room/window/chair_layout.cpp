/*
 * Reads a table's picture layout for one seat count from a "Config\\Chair<n>.ini" file.
 * LoadChairLayouts loads one file per seat count, LoadChairLayout reads one file, and
 * ParseChairLayout turns its [Desk] and [SEAT<i>] keys into points and sizes. Every value goes
 * through ParseLayoutPoint, which clamps each number so later sums stay small. A file that cannot
 * be loaded gives a value-initialised layout instead of an error.
 */
#include "room/window/chair_layout.h"

#include "engine/readers/ini_file.h"
#include "platform/path_mapping.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace room::window {

namespace {

// The bound for each parsed number, in both directions.
constexpr long kLargestCoordinate = 16384;

// A decimal conversion of the text up to the next comma: leading digits count, anything
// else reads 0.
int DecimalField(std::string_view field) {
    // strtol needs a terminated string, which a string_view slice is not.
    std::string text(field);
    errno = 0;
    // strtol skips leading spaces and stops at the first non-digit, so "12px" gives 12 and "px"
    // gives 0; an out-of-range number is still clamped below.
    long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp(value, -kLargestCoordinate, kLargestCoordinate));
}

engine::Point Point(const engine::IniFile& ini, const char* section, const char* key) {
    // A missing key reads as "0,0".
    return ParseLayoutPoint(ini.GetIniValue(section, key, "0,0"));
}

// A size written as "width,height"; a negative side is 0.
engine::Size Size(const engine::IniFile& ini, const char* section, const char* key) {
    const engine::Point sides = Point(ini, section, key);
    // A negative side is raised to 0, so "-5,40" gives 0 by 40.
    return {std::max(sides.x, 0), std::max(sides.y, 0)};
}

} // namespace

// x is the text before the first comma and y the text up to a second comma, so "10,20,30" gives
// 10,20; without a comma y keeps the Point's default.
engine::Point ParseLayoutPoint(std::string_view text) {
    const std::size_t comma = text.find(',');
    engine::Point point;
    point.x = DecimalField(text.substr(0, comma));
    if (comma != std::string_view::npos) {
        std::string_view rest = text.substr(comma + 1);
        point.y = DecimalField(rest.substr(0, rest.find(',')));
    }
    return point;
}

ChairLayout ParseChairLayout(const engine::IniFile& ini) {
    ChairLayout layout;
    layout.size = Size(ini, "Desk", "Rectangle");
    layout.desk = Point(ini, "Desk", "DeskPos");
    layout.play = Point(ini, "Desk", "PlayPos");
    layout.number = Point(ini, "Desk", "NumPos");
    layout.lock = Point(ini, "Desk", "LockPos");
    layout.start_button = Point(ini, "Desk", "StartBtn");
    layout.case_pos = Point(ini, "Desk", "CasePos");
    layout.case_size = Size(ini, "Desk", "CaseSize");
    // A table holds at most kMostSeats seats; the 8-seat file is read but its eighth seat
    // has nowhere to go.
    const long count = ini.GetIniInt("Desk", "SeatCnt", 0);
    // Clamping keeps every index into layout.seats in range, whatever SeatCnt says; a negative
    // count gives no seats.
    layout.seat_count = static_cast<int>(std::clamp<long>(count, 0, kMostSeats));
    for (int i = 0; i < layout.seat_count; ++i) {
        // Seat sections are numbered from 0, so a count of 3 reads SEAT0, SEAT1 and SEAT2.
        const std::string section = "SEAT" + std::to_string(i);
        SeatLayout& seat = layout.seats[i];
        seat.seat = Point(ini, section.c_str(), "Seat");
        seat.head = Point(ini, section.c_str(), "Head");
        seat.name = Point(ini, section.c_str(), "Name");
        seat.wait = Point(ini, section.c_str(), "Wait");
        seat.ready = Point(ini, section.c_str(), "Ready");
        seat.play = Point(ini, section.c_str(), "Play");
    }
    return layout;
}

ChairLayout LoadChairLayout(const std::string& folder, int seats) {
    char name[32];
    // 32 bytes fit the fixed text plus any int.
    std::snprintf(name, sizeof name, "Config\\Chair%d.ini", seats);
    engine::IniFile ini;
    if (!ini.LoadIniFile(platform::MapPath(name, folder), 0)) {
        return {};
    }
    return ParseChairLayout(ini);
}

ChairLayouts LoadChairLayouts(const std::string& folder) {
    ChairLayouts layouts;
    // The array index is the seat count, so layouts[4] comes from Chair4.ini, and each file fails
    // or loads on its own.
    for (int seats = 0; seats < kLayoutFileCount; ++seats) {
        layouts[seats] = LoadChairLayout(folder, seats);
    }
    return layouts;
}

} // namespace room::window
