/*
 * Packs LaunchData into the fixed 660-byte block and reads it back, using little-endian i32
 * helpers and NUL-terminated text fields at fixed offsets. BuildLaunchBlock starts from all zeros,
 * so every byte it does not set stays zero, including the unused text fields. ReadLaunchBlock
 * checks the length and the size word before reading any field.
 */
#include "game_launch/launch_block.h"

#include <algorithm>
#include <cstring>

namespace game_launch {
namespace {

struct Field {
    std::size_t offset;
    std::size_t width;
};

constexpr Field kAddress{8, 32};
constexpr Field kPort{40, 32};
constexpr std::size_t kRoomNumber = 72;
constexpr std::size_t kAreaNumber = 76;
constexpr std::size_t kNumberId = 80;
constexpr Field kTicket{84, 64};
constexpr Field kGameName{404, 128};
constexpr Field kRoomName{532, 128};

void PutI32(LaunchBlock& block, std::size_t offset, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        block[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

std::int32_t GetI32(std::span<const std::uint8_t> block, std::size_t offset) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= static_cast<std::uint32_t>(block[offset + i]) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

void PutText(LaunchBlock& block, Field field, const std::string& text) {
    // At most width − 1 bytes are copied so that the zeroed last byte stays a terminator, and a
    // text with an embedded NUL is cut at that NUL. For example, a 40-byte address becomes 31
    // bytes in its 32-byte field.
    std::size_t length = std::min(text.size(), field.width - 1);
    length = std::min(length, std::strlen(text.c_str()));
    std::memcpy(block.data() + field.offset, text.data(), length);
}

std::string GetText(std::span<const std::uint8_t> block, Field field) {
    const auto* start = reinterpret_cast<const char*>(block.data() + field.offset);
    // strnlen stops at the end of the field, so a field with no NUL yields all of its bytes (32
    // for the address) without reading into the next field.
    return std::string(start, strnlen(start, field.width));
}

} // namespace

LaunchBlock BuildLaunchBlock(const LaunchData& data) {
    LaunchBlock block{};
    PutI32(block, 0, static_cast<std::int32_t>(kLaunchBlockSize));
    PutText(block, kAddress, data.address);
    PutText(block, kPort, data.port);
    PutI32(block, kRoomNumber, data.room_number);
    PutI32(block, kAreaNumber, data.area_number);
    PutI32(block, kNumberId, data.number_id);
    PutText(block, kTicket, data.ticket);
    PutText(block, kGameName, data.game_name);
    PutText(block, kRoomName, data.room_name);
    return block;
}

std::optional<LaunchData> ReadLaunchBlock(std::span<const std::uint8_t> block) {
    // The length check comes first because GetI32 does no bounds check; the last field ends
    // exactly at byte 660.
    if (block.size() < kLaunchBlockSize ||
        GetI32(block, 0) != static_cast<std::int32_t>(kLaunchBlockSize)) {
        return std::nullopt;
    }
    LaunchData data;
    data.address = GetText(block, kAddress);
    data.port = GetText(block, kPort);
    data.room_number = GetI32(block, kRoomNumber);
    data.area_number = GetI32(block, kAreaNumber);
    data.number_id = GetI32(block, kNumberId);
    data.ticket = GetText(block, kTicket);
    data.game_name = GetText(block, kGameName);
    data.room_name = GetText(block, kRoomName);
    return data;
}

} // namespace game_launch
