#pragma once

#include "games/wuziqi/client/match_messages.h"
#include "games/wuziqi/rules/board.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wuziqi {

using MatchClock = std::chrono::steady_clock;

enum class Phase { kConnecting, kWaiting, kPlaying, kOver, kClosed };

// What the window shows, taken at one moment.
struct MatchView {
    Phase phase = Phase::kConnecting;
    Board board;
    std::optional<Point> last_move;
    std::vector<Point> winning_line;
    std::array<std::string, 2> names;  // GBK, by seat
    std::array<int, 2> seconds_left{}; // by seat, counting down on the seat to move
    std::uint8_t own_seat = 0;
    std::uint8_t black_seat = 0;
    std::uint8_t turn_seat = kNoSeat;
    bool draw_offered_to_me = false;
    bool my_draw_offer_open = false;
    std::string status; // GBK
    std::uint64_t version = 0;
};

// The client's picture of one Gomoku game, built from what the server says; the server
// alone decides what is legal. Called from the link's thread and the window's threads.
class Match {
  public:
    void OnConnected();
    // A server message; malformed ones are dropped.
    void OnMessage(std::uint16_t id, std::span<const std::uint8_t> payload,
                   MatchClock::time_point now = MatchClock::now());
    void OnLinkClosed();
    void OnFailure(const std::string& status_gbk);

    // The player's actions: the payload of 11200 to send, or nothing when the action is
    // not open now (not the player's turn, a taken point, a game not running).
    std::optional<std::vector<std::uint8_t>> Move(Point p);
    std::optional<std::vector<std::uint8_t>> Resign();
    std::optional<std::vector<std::uint8_t>> OfferDraw();
    std::optional<std::vector<std::uint8_t>> AnswerDraw(bool accept);

    MatchView View(MatchClock::time_point now = MatchClock::now()) const;
    bool MyTurn() const;
    bool Over() const;
    std::uint64_t version() const;

  private:
    void Changed(std::string status);
    void OnStart(const GameStart& start, MatchClock::time_point now);
    void OnMove(const MoveMade& move, MatchClock::time_point now);
    void OnEvent(const GameEvent& event);
    std::string ResultText(const GameEvent& event) const;
    std::string TurnText() const;
    Stone StoneOf(std::uint8_t seat) const;

    mutable std::mutex mutex_;
    Phase phase_ = Phase::kConnecting;
    Board board_;
    std::optional<Point> last_move_;
    std::vector<Point> winning_line_;
    std::array<std::string, 2> names_;
    std::array<int, 2> clocks_{};
    MatchClock::time_point clocks_at_{};
    std::uint8_t own_seat_ = 0;
    std::uint8_t black_seat_ = 0;
    std::uint8_t turn_seat_ = kNoSeat;
    bool draw_offered_to_me_ = false;
    bool my_draw_offer_open_ = false;
    bool move_pending_ = false;
    std::string status_;
    std::uint64_t version_ = 1;
};

} // namespace wuziqi
