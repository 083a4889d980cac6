#pragma once

// The game tree on a screenshot of the lobby's window: whether the first room of the second
// game (五子棋, whose expander is at 42,202) is shown, by the green of its room mark. A lobby
// still busy with its start can open the game only after a double click meant for the room
// has gone to the row that lay there before, so tests wait for the row first.

#include "engine/resources/texture.h"
#include "engine/resources/texture_codecs.h"
#include "lobby/tests/e2e/window_geometry.h"
#include "test_support/spawn_logged.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace lobby_test {

// Pixels of the room mark's green in the first room's row; -1 without a screenshot.
inline int FirstRoomMarkPixels(const Geometry& g, const std::string& stage,
                               const std::string& scratch) {
    const std::string shot = scratch + "tree.png";
    test_support::RunLogged({stage + "/tools/screen-capture", shot, std::to_string(g.x),
                             std::to_string(g.y), std::to_string(g.width),
                             std::to_string(g.height)},
                            scratch + "tree.log");
    std::ifstream in(shot, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto picture = engine::DecodePng(
        engine::ByteSpan(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    if (!picture || picture->Width() < 92 || picture->Height() < 231) {
        return -1;
    }
    constexpr std::uint32_t kRoomGreen = 0x2DA44E;
    int pixels = 0;
    for (int y = 214; y < 231; ++y) {
        for (int x = 66; x < 92; ++x) {
            const std::uint32_t p = picture->Row(y)[x];
            bool near = true;
            for (int shift = 0; shift <= 16; shift += 8) {
                near = near && std::abs(static_cast<int>(p >> shift & 0xFF) -
                                        static_cast<int>(kRoomGreen >> shift & 0xFF)) <= 12;
            }
            pixels += near;
        }
    }
    return pixels;
}

inline bool WaitForFirstRoomRow(const Geometry& g, const std::string& stage,
                                const std::string& scratch) {
    for (int i = 0; i < 50; ++i) {
        if (FirstRoomMarkPixels(g, stage, scratch) >= 10) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace lobby_test
