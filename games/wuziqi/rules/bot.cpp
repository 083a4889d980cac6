/*
 * Scores each empty point near the stones by what a stone there would make in the four line
 * directions, for the bot and for its opponent, and plays the highest. Each run is measured as if
 * the point held the stone and is valued by its length and open ends; the values are summed. Equal
 * scores are broken by a small seeded generator, so the same seed and boards give the same
 * choices.
 */
#include "games/wuziqi/rules/bot.h"

#include <cstdlib>

namespace wuziqi {
namespace {

// What one direction through a point would become: the unbroken run including the point
// and how many of its two ends stay open.
struct Run {
    int length = 1;
    int open_ends = 0;
};

// The length starts at 1 for p itself; an end counts as open only when the first point past the
// run is on the board and empty.
Run RunThrough(const Board& board, Point p, Stone stone, int dx, int dy) {
    Run run;
    for (int sign : {1, -1}) {
        Point q{p.x + sign * dx, p.y + sign * dy};
        while (board.At(q) == stone && OnBoard(q)) {
            ++run.length;
            q = Point{q.x + sign * dx, q.y + sign * dy};
        }
        if (board.IsEmpty(q)) {
            ++run.open_ends;
        }
    }
    return run;
}

// Five or more wins outright, and a run closed at both ends is worth nothing. For example, an open
// three scores 50,000 and a three blocked at one end scores 1,000.
std::int64_t RunValue(Run run) {
    if (run.length >= kWinLength) {
        return 100'000'000;
    }
    if (run.open_ends == 0) {
        return 0;
    }
    switch (run.length) {
    case 4:
        return run.open_ends == 2 ? 1'000'000 : 100'000;
    case 3:
        return run.open_ends == 2 ? 50'000 : 1'000;
    case 2:
        return run.open_ends == 2 ? 500 : 50;
    default:
        return run.open_ends == 2 ? 10 : 2;
    }
}

// Only points within two steps of a stone are considered, which keeps the bot's moves near the
// play; off-board points read as empty.
bool HasNeighbour(const Board& board, Point p) {
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if ((dx != 0 || dy != 0) && board.At(Point{p.x + dx, p.y + dy}) != Stone::kNone) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::int64_t PointValue(const Board& board, Point p, Stone stone) {
    std::int64_t value = 0;
    for (const auto& [dx, dy] : kDirections) {
        value += RunValue(RunThrough(board, p, stone, dx, dy));
    }
    return value;
}

std::optional<Point> Bot::ChooseMove(const Board& board, Stone stone) {
    if (board.IsFull()) {
        return std::nullopt;
    }
    if (board.StoneCount() == 0) {
        // The first move of the game goes to the centre, (7, 7).
        return Point{kBoardSize / 2, kBoardSize / 2};
    }
    std::optional<Point> best;
    std::int64_t best_value = -1;
    // The k-th point to tie the best score replaces it with a chance of 1 in k, so each tied point
    // is equally likely to be played.
    int ties = 0;
    for (int y = 0; y < kBoardSize; ++y) {
        for (int x = 0; x < kBoardSize; ++x) {
            Point p{x, y};
            if (!board.IsEmpty(p) || !HasNeighbour(board, p)) {
                continue;
            }
            // Winning now beats everything; stopping the opponent's win comes next, so an
            // attack is worth a little more than the same defence.
            std::int64_t value =
                PointValue(board, p, stone) * 11 / 10 + PointValue(board, p, Opponent(stone));
            // The bot's own five scores at least 100,000,000 * 11 / 10 = 110,000,000, more than
            // the 100,000,000 for blocking the opponent's five alone.
            if (value > best_value) {
                best_value = value;
                best = p;
                ties = 1;
            } else if (value == best_value && NextRandom() % ++ties == 0) {
                best = p;
            }
        }
    }
    // When no empty point lies within two steps of a stone, the first empty point in row order is
    // played.
    if (!best) {
        for (int i = 0; i < kBoardSize * kBoardSize; ++i) {
            Point p{i % kBoardSize, i / kBoardSize};
            if (board.IsEmpty(p)) {
                return p;
            }
        }
    }
    return best;
}

std::uint32_t Bot::NextRandom() {
    // A linear congruential step modulo 2^32; dropping the low eight bits, the least random ones,
    // gives the result.
    seed_ = seed_ * 1664525u + 1013904223u;
    return seed_ >> 8;
}

} // namespace wuziqi
