/*
 * Referees one two-seat gomoku game on top of wuziqi::Game, with a countdown clock for each seat
 * and a bot for seats marked as one. Player actions arrive through OnPlayerMessage and departures
 * through OnPlayerGone. Tick must be called regularly to end games on time and to let a bot move
 * once its think delay has passed. Every message goes out through ToSeat, which drops those for
 * bot seats, and Finish broadcasts the outcome once the game is over. Seat 0 plays Black and seat
 * 1 White.
 */
#include "local_platform/rooms/gomoku_table.h"

#include "local_platform/wire.h"
#include "platform/text/code_page.h"

#include <algorithm>

namespace local_platform {
namespace {

// Sent as the winner in the game-over event when no seat won.
constexpr uint8_t kNoSeat = 255;

// An event code is the first byte of a kGameEvent payload; an action code is the first byte of a
// kGameAction payload from a player.
enum EventKind : uint8_t { kRefused = 1, kDrawOffered = 2, kDrawDeclined = 3, kOver = 4 };
enum ActionKind : uint8_t { kMove = 1, kResign = 2, kOfferDraw = 3, kAnswerDraw = 4 };

wuziqi::Stone StoneOf(int seat) {
    return seat == 0 ? wuziqi::Stone::kBlack : wuziqi::Stone::kWhite;
}

} // namespace

GomokuTable::GomokuTable(std::array<Seat, 2> seats, int clock_seconds, Send send, uint32_t seed)
    : seats_(std::move(seats)), send_(std::move(send)),
      bot_(seed), clock_ms_{int64_t{clock_seconds} * 1000, int64_t{clock_seconds} * 1000} {}

void GomokuTable::Start(uint64_t now_ms) {
    started_ = true;
    turn_started_ = now_ms;
    // Each seat gets its own start message whose first byte names its seat; player names are cut
    // to 20 bytes.
    for (int seat = 0; seat < 2; ++seat) {
        PayloadWriter start;
        start.U8(static_cast<uint8_t>(seat));
        start.U8(0); // Black's seat
        // Sends Black's clock in whole seconds, which at the start equals White's.
        start.I32(static_cast<int32_t>(clock_ms_[0] / 1000));
        start.Text(seats_[0].name.substr(0, 20));
        start.Text(seats_[1].name.substr(0, 20));
        ToSeat(seat, kGameStart, start.bytes());
    }
    // Schedules the bot's first move; Tick acts on it only when the seat to move is a bot.
    bot_moves_at_ = now_ms + kBotThinkMs;
}

int GomokuTable::SeatToMove() const {
    return game_.turn() == wuziqi::Stone::kBlack ? 0 : 1;
}

void GomokuTable::OnPlayerMessage(int seat, uint16_t id, std::string_view payload,
                                  uint64_t now_ms) {
    // Ignores messages before Start, messages from bot or out-of-range seats, and messages with
    // another id; a truncated payload is ignored as well.
    if (!started_ || seat < 0 || seat > 1 || seats_[seat].bot || id != kGameAction) {
        return;
    }
    PayloadReader reader(payload);
    auto kind = reader.U8();
    if (!kind) {
        return;
    }
    switch (*kind) {
    case kMove: {
        auto x = reader.U8();
        auto y = reader.U8();
        if (x && y) {
            Play(seat, wuziqi::Point{*x, *y}, now_ms);
        }
        return;
    }
    case kResign:
        if (!game_.Over()) {
            ChargeClock(now_ms);
            game_.Resign(StoneOf(seat));
            Finish();
        }
        return;
    case kOfferDraw: {
        if (game_.Over() || draw_offer_from_ >= 0) {
            return;
        }
        int other = 1 - seat;
        // An offer to a bot is declined at once and not recorded, and only the offering seat hears
        // about it.
        if (seats_[other].bot) {
            // The bot plays on.
            PayloadWriter declined;
            declined.U8(kDrawDeclined);
            declined.U8(static_cast<uint8_t>(other));
            ToSeat(seat, kGameEvent, declined.bytes());
            return;
        }
        // Only one offer can be pending: a new offer is ignored while this is set, and an accepted
        // move or an answer clears it.
        draw_offer_from_ = seat;
        PayloadWriter offered;
        offered.U8(kDrawOffered);
        offered.U8(static_cast<uint8_t>(seat));
        ToAll(kGameEvent, offered.bytes());
        return;
    }
    case kAnswerDraw: {
        auto accept = reader.U8();
        // Only the seat opposite the pending offerer may answer; any accept byte other than 1
        // declines.
        if (!accept || game_.Over() || draw_offer_from_ != 1 - seat) {
            return;
        }
        draw_offer_from_ = -1;
        if (*accept == 1) {
            game_.AgreeDraw();
            Finish();
            return;
        }
        PayloadWriter declined;
        declined.U8(kDrawDeclined);
        declined.U8(static_cast<uint8_t>(seat));
        ToAll(kGameEvent, declined.bytes());
        return;
    }
    default:
        return;
    }
}

void GomokuTable::OnPlayerGone(int seat, uint64_t now_ms) {
    if (!started_ || game_.Over() || seat < 0 || seat > 1) {
        return;
    }
    // Leaving mid-game counts as resigning; nothing happens before the start or after the end.
    ChargeClock(now_ms);
    game_.Resign(StoneOf(seat));
    Finish();
}

void GomokuTable::Play(int seat, wuziqi::Point point, uint64_t now_ms) {
    if (game_.Over()) {
        Refuse(seat, wuziqi::MoveResult::kGameOver);
        return;
    }
    // A move that arrives after the mover's time has run out is not played. Tick ends the game on
    // time instead, and the sender gets no refusal.
    if (MsLeft(SeatToMove(), now_ms) <= 0) {
        // The clock ran out before the move arrived.
        Tick(now_ms);
        return;
    }
    // The clock is charged only for an in-turn move onto an empty point, so an out-of-turn or
    // occupied click does not restart the mover's turn timer.
    if (seat == SeatToMove() && game_.board().IsEmpty(point)) {
        ChargeClock(now_ms);
    }
    wuziqi::MoveResult result = game_.Play(StoneOf(seat), point);
    if (result != wuziqi::MoveResult::kAccepted) {
        Refuse(seat, result);
        return;
    }
    draw_offer_from_ = -1;
    PayloadWriter move;
    move.U8(static_cast<uint8_t>(seat));
    move.U8(static_cast<uint8_t>(point.x));
    move.U8(static_cast<uint8_t>(point.y));
    // The broadcast carries the move count and both clocks in whole seconds, clamped at zero.
    move.U16(static_cast<uint16_t>(game_.moves().size()));
    move.I32(static_cast<int32_t>(std::max<int64_t>(0, clock_ms_[0]) / 1000));
    move.I32(static_cast<int32_t>(std::max<int64_t>(0, clock_ms_[1]) / 1000));
    ToAll(kMoveMade, move.bytes());
    if (game_.Over()) {
        Finish();
    } else {
        bot_moves_at_ = now_ms + kBotThinkMs;
    }
}

void GomokuTable::Refuse(int seat, wuziqi::MoveResult why) {
    PayloadWriter refused;
    refused.U8(kRefused);
    refused.U8(static_cast<uint8_t>(why));
    ToSeat(seat, kGameEvent, refused.bytes());
}

// The seat to move pays for the time since its turn began.
void GomokuTable::ChargeClock(uint64_t now_ms) {
    // Elapsed time counts as 0 when now_ms is earlier than turn_started_. For example, a turn
    // begun at 10000 ms and charged at 13500 ms deducts 3500 ms, and the next turn starts at
    // 13500.
    clock_ms_[SeatToMove()] -= static_cast<int64_t>(now_ms - std::min(now_ms, turn_started_));
    turn_started_ = now_ms;
}

int64_t GomokuTable::MsLeft(int seat, uint64_t now_ms) const {
    // The waiting seat's stored clock is exact; for the mover, the running turn is also
    // subtracted, without changing any state.
    int64_t left = clock_ms_[seat];
    if (seat == SeatToMove()) {
        left -= static_cast<int64_t>(now_ms - std::min(now_ms, turn_started_));
    }
    return left;
}

void GomokuTable::Tick(uint64_t now_ms) {
    if (!started_ || game_.Over()) {
        return;
    }
    int mover = SeatToMove();
    // Time-out is checked before any bot move; the clock is pinned to 0 so later reports never
    // show a negative value.
    if (MsLeft(mover, now_ms) <= 0) {
        clock_ms_[mover] = 0;
        game_.TimeOut(StoneOf(mover));
        Finish();
        return;
    }
    if (seats_[mover].bot && now_ms >= bot_moves_at_) {
        // If ChooseMove finds no point, the bot tries again on the next Tick.
        if (auto point = bot_.ChooseMove(game_.board(), StoneOf(mover))) {
            Play(mover, *point, now_ms);
        }
    }
}

void GomokuTable::Finish() {
    PayloadWriter over;
    over.U8(kOver);
    over.U8(static_cast<uint8_t>(game_.outcome()));
    std::optional<Result> decided = result();
    // The winner's seat, or kNoSeat for a game with no winner; the winning line follows, capped at
    // kBoardSize points, each sent as x then y.
    over.U8(decided && decided->winner >= 0 ? static_cast<uint8_t>(decided->winner) : kNoSeat);
    const auto& line = game_.winning_line();
    size_t count = std::min<size_t>(line.size(), wuziqi::kBoardSize);
    over.U8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        over.U8(static_cast<uint8_t>(line[i].x));
        over.U8(static_cast<uint8_t>(line[i].y));
    }
    ToAll(kGameEvent, over.bytes());
}

std::optional<GomokuTable::Result> GomokuTable::result() const {
    if (!game_.Over()) {
        return std::nullopt;
    }
    Result result;
    result.outcome = game_.outcome();
    // Black maps to seat 0, White to seat 1 and no winner to -1, matching StoneOf.
    result.winner = game_.winner() == wuziqi::Stone::kNone    ? -1
                    : game_.winner() == wuziqi::Stone::kBlack ? 0
                                                              : 1;
    return result;
}

std::string GomokuTable::ResultText() const {
    auto decided = result();
    if (!decided) {
        return {};
    }
    // Results are GBK texts: a game with no winner gets one fixed text; otherwise the winner's
    // name is followed by a text chosen by the outcome.
    if (decided->winner < 0) {
        return platform::Utf8ToGbk("本局和棋。");
    }
    std::string winner = seats_[decided->winner].name;
    switch (decided->outcome) {
    case wuziqi::Outcome::kFive:
        return winner + platform::Utf8ToGbk(" 五子连珠，获胜！");
    case wuziqi::Outcome::kResigned:
        return winner + platform::Utf8ToGbk(" 获胜，对手认输。");
    case wuziqi::Outcome::kTimeOut:
        return winner + platform::Utf8ToGbk(" 获胜，对手超时。");
    default:
        return winner + platform::Utf8ToGbk(" 获胜。");
    }
}

void GomokuTable::ToSeat(int seat, uint16_t id, const std::string& payload) {
    // Bot seats receive nothing, and nothing is sent without a send callback.
    if (!seats_[seat].bot && send_) {
        send_(seat, id, payload);
    }
}

void GomokuTable::ToAll(uint16_t id, const std::string& payload) {
    // Seat 0 is always sent to before seat 1.
    ToSeat(0, id, payload);
    ToSeat(1, id, payload);
}

} // namespace local_platform
