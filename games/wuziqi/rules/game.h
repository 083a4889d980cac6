#pragma once

#include "games/wuziqi/rules/board.h"

#include <vector>

namespace wuziqi {

enum class MoveResult : std::uint8_t {
    kAccepted = 0,
    kNotYourTurn = 1,
    kOccupied = 2,
    kOffBoard = 3,
    kGameOver = 4,
};

enum class Outcome : std::uint8_t {
    kPlaying = 0,
    kFive = 1,      // the mover made five or more in a row
    kFullBoard = 2, // a draw: no point left
    kResigned = 3,  // the loser gave up
    kDrawAgreed = 4,
    kTimeOut = 5, // the loser's clock ran out
};

// One game between Black and White: whose turn it is, every move checked against the
// rules, and how the game ended.
class Game {
  public:
    MoveResult Play(Stone mover, Point p);
    void Resign(Stone loser);
    void AgreeDraw();
    void TimeOut(Stone loser);

    const Board& board() const { return board_; }
    Stone turn() const { return turn_; }
    Outcome outcome() const { return outcome_; }
    bool Over() const { return outcome_ != Outcome::kPlaying; }
    // The winner once the game is over; kNone for a draw.
    Stone winner() const { return winner_; }
    const std::vector<Point>& winning_line() const { return winning_line_; }
    const std::vector<Point>& moves() const { return moves_; }

  private:
    void End(Outcome outcome, Stone winner);

    Board board_;
    Stone turn_ = Stone::kBlack;
    Outcome outcome_ = Outcome::kPlaying;
    Stone winner_ = Stone::kNone;
    std::vector<Point> winning_line_;
    std::vector<Point> moves_;
};

} // namespace wuziqi
