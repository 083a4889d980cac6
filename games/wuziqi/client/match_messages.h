#pragma once

// The game client's side of the Gomoku messages (games/wuziqi/PROTOCOL.md).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wuziqi {

inline constexpr std::uint16_t kGameStartId = 11102;
inline constexpr std::uint16_t kMoveMadeId = 11103;
inline constexpr std::uint16_t kGameOverNoticeId = 11104;
inline constexpr std::uint16_t kGameEventId = 11200;
inline constexpr std::uint16_t kGameActionId = 11200;

inline constexpr std::uint8_t kNoSeat = 255;

struct GameStart {
    std::uint8_t own_seat = 0;
    std::uint8_t black_seat = 0;
    std::int32_t clock_seconds = 0;
    std::array<std::string, 2> names; // GBK
};

struct MoveMade {
    std::uint8_t seat = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint16_t number = 0;
    std::array<std::int32_t, 2> clocks{};
};

enum class EventKind : std::uint8_t {
    kMoveRefused = 1,
    kDrawOffered = 2,
    kDrawDeclined = 3,
    kGameOver = 4,
};

struct GameEvent {
    EventKind kind = EventKind::kMoveRefused;
    std::uint8_t reason = 0;       // kMoveRefused
    std::uint8_t seat = kNoSeat;   // kDrawOffered, kDrawDeclined
    std::uint8_t outcome = 0;      // kGameOver
    std::uint8_t winner = kNoSeat; // kGameOver
    std::vector<std::array<std::uint8_t, 2>> line;
};

// Each gives nothing for a payload that is cut short, too long in a text, or names a seat,
// point or kind that cannot be.
std::optional<GameStart> DecodeGameStart(std::span<const std::uint8_t> payload);
std::optional<MoveMade> DecodeMoveMade(std::span<const std::uint8_t> payload);
std::optional<GameEvent> DecodeGameEvent(std::span<const std::uint8_t> payload);
// The text of the room protocol's notice record (11104), or nothing.
std::optional<std::string> DecodeNoticeText(std::span<const std::uint8_t> payload);
// The result of 114: u8 result, i32 version.
std::optional<std::uint8_t> DecodeVersionAnswer(std::span<const std::uint8_t> payload);

enum class ActionKind : std::uint8_t { kMove = 1, kResign = 2, kOfferDraw = 3, kAnswerDraw = 4 };

std::vector<std::uint8_t> EncodeMove(int x, int y);
std::vector<std::uint8_t> EncodeResign();
std::vector<std::uint8_t> EncodeOfferDraw();
std::vector<std::uint8_t> EncodeAnswerDraw(bool accept);
std::vector<std::uint8_t> EncodeLeaving();
std::vector<std::uint8_t> EncodeClientVersion();

} // namespace wuziqi
