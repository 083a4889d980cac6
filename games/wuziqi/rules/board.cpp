/*
 * Holds a 15 by 15 grid of stones with a running count. On top of it sit a measure of the unbroken
 * line through a point along one direction and the list of stones in a winning line. FromText
 * builds a board from a character picture, for setting up positions.
 */
#include "games/wuziqi/rules/board.h"

namespace wuziqi {

// IsEmpty also rejects off-board points, so one check covers both; the count grows only when a
// stone is really placed.
bool Board::Place(Point p, Stone stone) {
    if (stone == Stone::kNone || !IsEmpty(p)) {
        return false;
    }
    points_[p.y][p.x] = stone;
    ++stones_;
    return true;
}

// Clearing an empty or off-board point leaves the count alone, which keeps it equal to the number
// of stones.
void Board::Clear(Point p) {
    if (OnBoard(p) && points_[p.y][p.x] != Stone::kNone) {
        points_[p.y][p.x] = Stone::kNone;
        --stones_;
    }
}

int Board::LineLength(Point p, int dx, int dy) const {
    Stone stone = At(p);
    if (stone == Stone::kNone) {
        return 0;
    }
    int length = 1;
    // Counts outward both ways from p: with stones from (3, 3) to (7, 7) and p at (5, 5) along (1,
    // 1), that is 1 + 2 + 2 = 5.
    for (int sign : {1, -1}) {
        Point q{p.x + sign * dx, p.y + sign * dy};
        while (OnBoard(q) && At(q) == stone) {
            ++length;
            q = Point{q.x + sign * dx, q.y + sign * dy};
        }
    }
    return length;
}

std::vector<Point> Board::WinningLine(Point p) const {
    Stone stone = At(p);
    if (stone == Stone::kNone) {
        return {};
    }
    for (const auto& [dx, dy] : kDirections) {
        if (LineLength(p, dx, dy) < kWinLength) {
            continue;
        }
        Point start = p;
        // At gives kNone off the board, so both walks stop at the edge without a bounds check. The
        // first direction in kDirections order with a long enough line is used, and every stone of
        // it is kept, so six in a row gives six points.
        while (At(Point{start.x - dx, start.y - dy}) == stone) {
            start = Point{start.x - dx, start.y - dy};
        }
        std::vector<Point> line;
        for (Point q = start; At(q) == stone; q = Point{q.x + dx, q.y + dy}) {
            line.push_back(q);
        }
        return line;
    }
    return {};
}

std::optional<Board> Board::FromText(std::string_view text) {
    Board board;
    int index = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t') {
            continue;
        }
        if (index >= kBoardSize * kBoardSize) {
            return std::nullopt;
        }
        // Characters fill the grid row by row, so the 16th non-blank character, index 15, is (0,
        // 1).
        Point p{index % kBoardSize, index / kBoardSize};
        if (c == 'X') {
            // Each index is a fresh point, so Place cannot fail here.
            board.Place(p, Stone::kBlack);
        } else if (c == 'O') {
            board.Place(p, Stone::kWhite);
        } else if (c != '.') {
            return std::nullopt;
        }
        ++index;
    }
    if (index != kBoardSize * kBoardSize) {
        return std::nullopt;
    }
    return board;
}

} // namespace wuziqi
