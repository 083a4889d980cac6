#pragma once

// A window's place and size as `xdotool getwindowgeometry --shell` prints them.

#include <cstdio>
#include <sstream>
#include <string>

namespace lobby_test {

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// Fields missing from `shell` stay 0.
inline Geometry ParseWindowGeometry(const std::string& shell) {
    Geometry g;
    std::istringstream lines(shell);
    for (std::string line; std::getline(lines, line);) {
        std::sscanf(line.c_str(), "X=%d", &g.x);
        std::sscanf(line.c_str(), "Y=%d", &g.y);
        std::sscanf(line.c_str(), "WIDTH=%d", &g.width);
        std::sscanf(line.c_str(), "HEIGHT=%d", &g.height);
    }
    return g;
}

} // namespace lobby_test
