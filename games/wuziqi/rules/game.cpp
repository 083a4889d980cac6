/*
 * Referees one game. Play checks a move in order against the game's end, the turn, the board's
 * bounds and occupied points, and only a placed stone changes state. The ending calls record the
 * outcome once.
 */
#include "games/wuziqi/rules/game.h"

namespace wuziqi {

// A game that is already over reports kGameOver even to the wrong side; every rejection leaves the
// board, the moves and the turn unchanged.
MoveResult Game::Play(Stone mover, Point p) {
    if (Over()) {
        return MoveResult::kGameOver;
    }
    if (mover != turn_) {
        return MoveResult::kNotYourTurn;
    }
    if (!OnBoard(p)) {
        return MoveResult::kOffBoard;
    }
    if (!board_.Place(p, mover)) {
        return MoveResult::kOccupied;
    }
    moves_.push_back(p);
    // Five is checked before a full board, so a stone that fills the last point and makes five
    // counts as a win; the turn passes only while the game goes on.
    winning_line_ = board_.WinningLine(p);
    if (!winning_line_.empty()) {
        End(Outcome::kFive, mover);
    } else if (board_.IsFull()) {
        End(Outcome::kFullBoard, Stone::kNone);
    } else {
        turn_ = Opponent(mover);
    }
    return MoveResult::kAccepted;
}

// Ignored once the game is over or for kNone, so the first ending stands.
void Game::Resign(Stone loser) {
    if (!Over() && loser != Stone::kNone) {
        End(Outcome::kResigned, Opponent(loser));
    }
}

void Game::AgreeDraw() {
    if (!Over()) {
        End(Outcome::kDrawAgreed, Stone::kNone);
    }
}

void Game::TimeOut(Stone loser) {
    if (!Over() && loser != Stone::kNone) {
        End(Outcome::kTimeOut, Opponent(loser));
    }
}

void Game::End(Outcome outcome, Stone winner) {
    outcome_ = outcome;
    winner_ = winner;
}

} // namespace wuziqi
