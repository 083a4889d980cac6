/*
 * Holds the client's copy of one game, built only from server messages, and turns the player's
 * clicks into action payloads. OnMessage decodes each message by id and passes it to OnStart,
 * OnMove or OnEvent; the action methods check the current phase and flags and return either
 * encoded bytes or nothing. Every public method takes mutex_, because the link thread writes while
 * the window thread reads. The private helpers assume the lock is already held. Each change goes
 * through Changed, which replaces the status text and bumps version_ so readers can tell that
 * something changed.
 */
#include "games/wuziqi/client/match.h"

#include "games/common/game_link.h"
#include "platform/text/code_page.h"

namespace wuziqi {
namespace {

// Status and result texts are kept in GBK, so each UTF-8 literal is converted when it is used.
std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

} // namespace

void Match::OnConnected() {
    std::lock_guard lock(mutex_);
    phase_ = Phase::kWaiting;
    Changed(Gbk("等待对局开始…"));
}

// now is taken when the message arrives, and clocks_at_ is set from it, so a clock counts down
// from that moment.
void Match::OnMessage(std::uint16_t id, std::span<const std::uint8_t> payload,
                      MatchClock::time_point now) {
    std::lock_guard lock(mutex_);
    switch (id) {
    case kGameStartId:
        if (auto start = DecodeGameStart(payload)) {
            OnStart(*start, now);
        }
        break;
    case kMoveMadeId:
        if (auto move = DecodeMoveMade(payload)) {
            OnMove(*move, now);
        }
        break;
    case kGameEventId:
        if (auto event = DecodeGameEvent(payload)) {
            OnEvent(*event);
        }
        break;
    case kGameOverNoticeId:
        // A notice is ignored once the game is over, so the result text stays on screen. Empty
        // text is ignored too.
        if (auto text = DecodeNoticeText(payload);
            text && phase_ != Phase::kOver && !text->empty()) {
            Changed(*text);
        }
        break;
    case games::kVersionAnswerId:
        // A nonzero answer means the server refused this client version, so the match closes. A
        // zero answer changes nothing.
        if (auto result = DecodeVersionAnswer(payload); result && *result != 0) {
            phase_ = Phase::kClosed;
            Changed(Gbk("服务器拒绝了游戏程序的版本。"));
        }
        break;
    default:
        break;
    }
}

void Match::OnLinkClosed() {
    std::lock_guard lock(mutex_);
    // Once the game is decided, a closing link leaves both the Over phase and the result text as
    // they are.
    if (phase_ == Phase::kOver) {
        return;
    }
    phase_ = Phase::kClosed;
    Changed(Gbk("与房间的连接已断开。"));
}

void Match::OnFailure(const std::string& status_gbk) {
    std::lock_guard lock(mutex_);
    phase_ = Phase::kClosed;
    Changed(status_gbk);
}

void Match::OnStart(const GameStart& start, MatchClock::time_point now) {
    // Every per-game field is reset, so a second GameStart starts clean. Black moves first.
    board_ = Board{};
    last_move_.reset();
    winning_line_.clear();
    names_ = start.names;
    clocks_ = {start.clock_seconds, start.clock_seconds};
    clocks_at_ = now;
    own_seat_ = start.own_seat;
    black_seat_ = start.black_seat;
    turn_seat_ = start.black_seat;
    draw_offered_to_me_ = my_draw_offer_open_ = move_pending_ = false;
    phase_ = Phase::kPlaying;
    Changed(TurnText());
}

void Match::OnMove(const MoveMade& move, MatchClock::time_point now) {
    // Moves outside play or from the seat not on turn are dropped. So is a move that Place
    // refuses. None of these bump the version.
    if (phase_ != Phase::kPlaying || move.seat != turn_seat_) {
        return;
    }
    Point p{move.x, move.y};
    if (!board_.Place(p, StoneOf(move.seat))) {
        return;
    }
    last_move_ = p;
    // The server's clocks replace the local ones, and clocks_at_ restarts the countdown base for
    // View.
    clocks_ = move.clocks;
    clocks_at_ = now;
    // Seats are 0 or 1, so 1 minus the seat flips the turn: seat 0 gives 1, and seat 1 gives 0.
    turn_seat_ = static_cast<std::uint8_t>(1 - move.seat);
    // A move answers any open draw offer.
    draw_offered_to_me_ = my_draw_offer_open_ = false;
    // Any accepted move clears the pending flag, so the player can click again once the server has
    // answered.
    move_pending_ = false;
    Changed(TurnText());
}

void Match::OnEvent(const GameEvent& event) {
    switch (event.kind) {
    case EventKind::kMoveRefused:
        move_pending_ = false;
        Changed(Gbk("这一步不合规则，请重新落子。"));
        break;
    case EventKind::kDrawOffered:
        // The server echoes our own offer back; that echo is ignored here because OfferDraw has
        // already set my_draw_offer_open_.
        if (event.seat != own_seat_) {
            draw_offered_to_me_ = true;
            Changed(Gbk("对手提出和棋。"));
        }
        break;
    case EventKind::kDrawDeclined:
        my_draw_offer_open_ = false;
        draw_offered_to_me_ = false;
        // If our side is the one that declined, the status goes back to the turn text.
        Changed(event.seat == own_seat_ ? TurnText() : Gbk("对手拒绝了和棋。"));
        break;
    case EventKind::kGameOver:
        phase_ = Phase::kOver;
        // kNoSeat as the turn stops the countdown in View and makes Move refuse.
        turn_seat_ = kNoSeat;
        winning_line_.clear();
        for (const auto& point : event.line) {
            winning_line_.push_back(Point{point[0], point[1]});
        }
        draw_offered_to_me_ = my_draw_offer_open_ = false;
        Changed(ResultText(event));
        break;
    }
}

std::string Match::ResultText(const GameEvent& event) const {
    // With no winner, outcome 2 gives the full-board draw text, and any other outcome gives the
    // agreed-draw text.
    if (event.winner == kNoSeat) {
        return Gbk(event.outcome == 2 ? "棋盘已满，和棋。" : "双方同意和棋。");
    }
    bool won = event.winner == own_seat_;
    // Outcomes 1, 3 and 5 have their own wording. Any other outcome with a winner falls back to a
    // plain win or loss.
    switch (event.outcome) {
    case 1:
        return Gbk(won ? "五子连珠，你赢了！" : "对手五子连珠，你输了。");
    case 3:
        return Gbk(won ? "对手认输，你赢了！" : "你认输了。");
    case 5:
        return Gbk(won ? "对手超时，你赢了！" : "你超时了，对局结束。");
    default:
        return Gbk(won ? "你赢了！" : "你输了。");
    }
}

std::string Match::TurnText() const {
    return Gbk(turn_seat_ == own_seat_ ? "轮到你落子。" : "等待对手落子…");
}

Stone Match::StoneOf(std::uint8_t seat) const {
    // Any seat other than the black seat maps to white.
    return seat == black_seat_ ? Stone::kBlack : Stone::kWhite;
}

std::optional<std::vector<std::uint8_t>> Match::Move(Point p) {
    std::lock_guard lock(mutex_);
    // move_pending_ blocks a second click until the server answers. The empty-point check only
    // looks at the local board.
    if (phase_ != Phase::kPlaying || turn_seat_ != own_seat_ || move_pending_ ||
        !board_.IsEmpty(p)) {
        return std::nullopt;
    }
    move_pending_ = true;
    return EncodeMove(p.x, p.y);
}

std::optional<std::vector<std::uint8_t>> Match::Resign() {
    std::lock_guard lock(mutex_);
    // Resigning is allowed at any time during play, whether or not it is the player's turn.
    if (phase_ != Phase::kPlaying) {
        return std::nullopt;
    }
    return EncodeResign();
}

std::optional<std::vector<std::uint8_t>> Match::OfferDraw() {
    std::lock_guard lock(mutex_);
    // No offer is sent while our own offer is still open or while we owe an answer to the
    // opponent's offer.
    if (phase_ != Phase::kPlaying || my_draw_offer_open_ || draw_offered_to_me_) {
        return std::nullopt;
    }
    my_draw_offer_open_ = true;
    Changed(Gbk("已提出和棋，等待对手答复…"));
    return EncodeOfferDraw();
}

std::optional<std::vector<std::uint8_t>> Match::AnswerDraw(bool accept) {
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::kPlaying || !draw_offered_to_me_) {
        return std::nullopt;
    }
    // The incoming offer is cleared right away; the server's reply then decides the game.
    draw_offered_to_me_ = false;
    Changed(TurnText());
    return EncodeAnswerDraw(accept);
}

MatchView Match::View(MatchClock::time_point now) const {
    std::lock_guard lock(mutex_);
    MatchView view;
    view.phase = phase_;
    view.board = board_;
    view.last_move = last_move_;
    view.winning_line = winning_line_;
    view.names = names_;
    view.seconds_left = clocks_;
    // Only the seat on turn counts down, and the index guard skips kNoSeat. duration_cast
    // truncates: 300 seconds stored and 42.7 seconds elapsed shows 258. The result never goes
    // below 0.
    if (phase_ == Phase::kPlaying && turn_seat_ <= 1) {
        auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - clocks_at_).count();
        int& running = view.seconds_left[turn_seat_];
        running = std::max(0, running - static_cast<int>(elapsed));
    }
    view.own_seat = own_seat_;
    view.black_seat = black_seat_;
    view.turn_seat = turn_seat_;
    view.draw_offered_to_me = draw_offered_to_me_;
    view.my_draw_offer_open = my_draw_offer_open_;
    view.status = status_;
    view.version = version_;
    return view;
}

bool Match::MyTurn() const {
    std::lock_guard lock(mutex_);
    // Returns false while our move is waiting for the server, so the bot does not move twice.
    return phase_ == Phase::kPlaying && turn_seat_ == own_seat_ && !move_pending_;
}

bool Match::Over() const {
    std::lock_guard lock(mutex_);
    return phase_ == Phase::kOver;
}

std::uint64_t Match::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

void Match::Changed(std::string status) {
    // The version rises on every change, even when the new text is the same as the old.
    status_ = std::move(status);
    ++version_;
}

} // namespace wuziqi
