#pragma once

// The server side of one Gomoku game at a table of a room server: it starts the game,
// checks every move, runs the clocks, plays the bot's seat and decides the result. Its
// messages are written from games/wuziqi/PROTOCOL.md with the platform's own payload
// writer and reader (the client has its own).

#include "games/wuziqi/rules/bot.h"
#include "games/wuziqi/rules/game.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace local_platform {

class GomokuTable {
  public:
    static constexpr uint16_t kGameStart = 11102;
    static constexpr uint16_t kMoveMade = 11103;
    static constexpr uint16_t kGameEvent = 11200;
    static constexpr uint16_t kGameAction = 11200;
    static constexpr uint16_t kLeaving = 11101;
    static constexpr uint16_t kClientGone = 11105;
    // The bot thinks this long before it moves (well inside a second).
    static constexpr uint64_t kBotThinkMs = 400;

    struct Seat {
        std::string name; // GBK
        bool bot = false;
    };
    struct Result {
        wuziqi::Outcome outcome = wuziqi::Outcome::kPlaying;
        int winner = -1; // seat, -1 for a draw
    };
    // A message to the real player at `seat`.
    using Send = std::function<void(int seat, uint16_t id, const std::string& payload)>;

    // Seat 0 plays Black and moves first.
    GomokuTable(std::array<Seat, 2> seats, int clock_seconds, Send send, uint32_t seed = 1);

    // Tells each real player the game has begun.
    void Start(uint64_t now_ms);
    // A game client's message, forwarded by the player's room. Anything malformed or out
    // of place is refused or dropped; nothing else changes.
    void OnPlayerMessage(int seat, uint16_t id, std::string_view payload, uint64_t now_ms);
    // The player's game client went away in the middle of the game: that seat loses.
    void OnPlayerGone(int seat, uint64_t now_ms);
    // The bot's move when its think time is up, and the clocks.
    void Tick(uint64_t now_ms);

    bool Over() const { return game_.Over(); }
    std::optional<Result> result() const;
    const wuziqi::Game& game() const { return game_; }
    // The result as a line for the game end notice (GBK).
    std::string ResultText() const;

  private:
    int SeatToMove() const;
    void Play(int seat, wuziqi::Point point, uint64_t now_ms);
    void Refuse(int seat, wuziqi::MoveResult why);
    void ChargeClock(uint64_t now_ms);
    void Finish();
    void ToSeat(int seat, uint16_t id, const std::string& payload);
    void ToAll(uint16_t id, const std::string& payload);
    // What is left on a seat's clock, its running turn counted.
    int64_t MsLeft(int seat, uint64_t now_ms) const;

    std::array<Seat, 2> seats_;
    Send send_;
    wuziqi::Game game_;
    wuziqi::Bot bot_;
    std::array<int64_t, 2> clock_ms_;
    uint64_t turn_started_ = 0;
    bool started_ = false;
    int draw_offer_from_ = -1;
    uint64_t bot_moves_at_ = 0;
};

} // namespace local_platform
