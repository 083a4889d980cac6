#pragma once

// The launch block: what the room hands a game client through the shared-data block
// named by the launch ticket. 660 bytes, little-endian, every byte zero unless set:
//
//   offset size
//     0     4   i32 660, the block size
//     4     4   i32 0
//     8    32   address text the game client connects to, terminated
//    40    32   port as decimal text, terminated
//    72     4   i32 current room number
//    76     4   i32 own area number
//    80     4   i32 own number id
//    84    64   the launch ticket, terminated
//   148   128   text, left empty
//   276   128   text, left empty
//   404   128   game name, terminated
//   532   128   room name, terminated

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace game_launch {

inline constexpr std::size_t kLaunchBlockSize = 660;
using LaunchBlock = std::array<std::uint8_t, kLaunchBlockSize>;

// Texts are GBK. A text longer than its field is cut to leave room for the terminator.
struct LaunchData {
    std::string address;
    std::string port;
    std::int32_t room_number = 0;
    std::int32_t area_number = 0;
    std::int32_t number_id = 0;
    std::string ticket;
    std::string game_name;
    std::string room_name;
};

LaunchBlock BuildLaunchBlock(const LaunchData& data);

// The game client's side: the block's fields, or nothing when the block is shorter than
// 660 bytes or does not announce that size. Texts end at their terminator or at the end
// of their field, whichever comes first.
std::optional<LaunchData> ReadLaunchBlock(std::span<const std::uint8_t> block);

} // namespace game_launch
