/*
 * Converts between the server's Gomoku payloads and the client's structs. Each decoder reads
 * fields in order through a PayloadReader inside Guarded, which turns any PayloadError into
 * nothing. After reading, the decoder checks seats, board points and ranges, and any failed check
 * also yields nothing. The encoders build the action payloads that Match hands back to the window.
 */
#include "games/wuziqi/client/match_messages.h"

#include "channel/payload_reader.h"
#include "channel/payload_writer.h"
#include "games/common/game_link.h"
#include "games/wuziqi/rules/board.h"

namespace wuziqi {
namespace {

// Upper bound passed to ReadPackedString for each player name.
constexpr std::size_t kMaxNameLength = 20;

// The return type wraps whatever decode returns in an optional. A decode that itself returns an
// optional produces a nested optional, which DecodeGameEvent flattens.
template <typename Decode>
auto Guarded(std::span<const std::uint8_t> payload, Decode decode)
    -> std::optional<decltype(decode(std::declval<channel::PayloadReader&>()))> {
    try {
        channel::PayloadReader reader(payload);
        return decode(reader);
    } catch (const channel::PayloadError&) {
        return std::nullopt;
    }
}

bool ValidSeat(std::uint8_t seat) {
    // Only 0 and 1 are seats; kNoSeat fails this check.
    return seat <= 1;
}

std::vector<std::uint8_t> Bytes(const channel::PayloadWriter& writer) {
    auto payload = writer.Payload();
    return {payload.begin(), payload.end()};
}

} // namespace

std::optional<GameStart> DecodeGameStart(std::span<const std::uint8_t> payload) {
    auto start = Guarded(payload, [](channel::PayloadReader& reader) {
        GameStart start;
        start.own_seat = reader.ReadU8();
        start.black_seat = reader.ReadU8();
        start.clock_seconds = reader.ReadI32();
        start.names[0] = reader.ReadPackedString(kMaxNameLength);
        start.names[1] = reader.ReadPackedString(kMaxNameLength);
        return start;
    });
    // A start with a seat outside 0..1 or a clock of zero or less is rejected as a whole.
    if (start && (!ValidSeat(start->own_seat) || !ValidSeat(start->black_seat) ||
                  start->clock_seconds <= 0)) {
        return std::nullopt;
    }
    return start;
}

std::optional<MoveMade> DecodeMoveMade(std::span<const std::uint8_t> payload) {
    auto move = Guarded(payload, [](channel::PayloadReader& reader) {
        MoveMade move;
        move.seat = reader.ReadU8();
        move.x = reader.ReadU8();
        move.y = reader.ReadU8();
        move.number = reader.ReadU16();
        move.clocks[0] = reader.ReadI32();
        move.clocks[1] = reader.ReadI32();
        return move;
    });
    // The point must lie on the board before Match passes it to Board::Place.
    if (move && (!ValidSeat(move->seat) || !OnBoard(Point{move->x, move->y}))) {
        return std::nullopt;
    }
    return move;
}

std::optional<GameEvent> DecodeGameEvent(std::span<const std::uint8_t> payload) {
    auto event = Guarded(payload, [](channel::PayloadReader& reader) -> std::optional<GameEvent> {
        GameEvent event;
        std::uint8_t kind = reader.ReadU8();
        // Kind 1 carries a reason, kinds 2 and 3 carry a seat, and kind 4 carries the result. Any
        // other kind is rejected.
        switch (kind) {
        case 1:
            event.reason = reader.ReadU8();
            break;
        case 2:
        case 3:
            event.seat = reader.ReadU8();
            if (!ValidSeat(event.seat)) {
                return std::nullopt;
            }
            break;
        case 4: {
            event.outcome = reader.ReadU8();
            event.winner = reader.ReadU8();
            std::uint8_t count = reader.ReadU8();
            // The outcome must be 1 to 5 and the winner a seat or kNoSeat. At most kBoardSize line
            // points are accepted.
            if (event.outcome < 1 || event.outcome > 5 ||
                (!ValidSeat(event.winner) && event.winner != kNoSeat) || count > kBoardSize) {
                return std::nullopt;
            }
            for (int i = 0; i < count; ++i) {
                std::uint8_t x = reader.ReadU8();
                std::uint8_t y = reader.ReadU8();
                if (!OnBoard(Point{x, y})) {
                    return std::nullopt;
                }
                event.line.push_back({x, y});
            }
            break;
        }
        default:
            return std::nullopt;
        }
        // The wire number is cast straight to EventKind.
        event.kind = static_cast<EventKind>(kind);
        return event;
    });
    // The outer empty value comes from a PayloadError and the inner one from a failed check; both
    // become nothing.
    return event ? *event : std::nullopt;
}

std::optional<std::string> DecodeNoticeText(std::span<const std::uint8_t> payload) {
    return Guarded(payload, [](channel::PayloadReader& reader) {
        // A leading byte and a string of up to 100 bytes are skipped; only the second string, of
        // up to 250 bytes, is returned.
        reader.ReadU8();
        reader.ReadPackedString(100);
        return reader.ReadPackedString(250);
    });
}

std::optional<std::uint8_t> DecodeVersionAnswer(std::span<const std::uint8_t> payload) {
    return Guarded(payload, [](channel::PayloadReader& reader) {
        std::uint8_t result = reader.ReadU8();
        // The trailing I32 is read and discarded, so a payload too short for it fails as a whole.
        reader.ReadI32();
        return result;
    });
}

std::vector<std::uint8_t> EncodeMove(int x, int y) {
    channel::PayloadWriter writer(3);
    writer.WriteU8(static_cast<std::uint8_t>(ActionKind::kMove));
    writer.WriteU8(static_cast<std::uint8_t>(x));
    writer.WriteU8(static_cast<std::uint8_t>(y));
    return Bytes(writer);
}

std::vector<std::uint8_t> EncodeResign() {
    return {static_cast<std::uint8_t>(ActionKind::kResign)};
}

std::vector<std::uint8_t> EncodeOfferDraw() {
    return {static_cast<std::uint8_t>(ActionKind::kOfferDraw)};
}

std::vector<std::uint8_t> EncodeAnswerDraw(bool accept) {
    // The answer byte is 1 to accept and 0 to decline.
    return {static_cast<std::uint8_t>(ActionKind::kAnswerDraw),
            accept ? std::uint8_t{1} : std::uint8_t{0}};
}

std::vector<std::uint8_t> EncodeLeaving() {
    // The leaving payload is a single zero byte.
    return {0};
}

std::vector<std::uint8_t> EncodeClientVersion() {
    channel::PayloadWriter writer(4);
    writer.WriteI32(games::kClientVersion);
    return Bytes(writer);
}

} // namespace wuziqi
