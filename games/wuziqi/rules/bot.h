#pragma once

#include "games/wuziqi/rules/board.h"

#include <cstdint>
#include <optional>

namespace wuziqi {

// A quick, sensible opponent: it completes its own five, blocks the opponent's five, makes
// and blocks open fours and threes, and otherwise plays where its lines and the
// opponent's meet. It looks one move ahead only, so it answers at once.
class Bot {
  public:
    explicit Bot(std::uint32_t seed = 1) : seed_(seed) {}
    // The bot's move for `stone`; nothing on a full board.
    std::optional<Point> ChooseMove(const Board& board, Stone stone);

  private:
    std::uint32_t NextRandom();
    std::uint32_t seed_;
};

// How much a stone of `stone` at the empty point `p` would be worth to `stone`.
std::int64_t PointValue(const Board& board, Point p, Stone stone);

} // namespace wuziqi
