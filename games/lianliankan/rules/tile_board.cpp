/*
 * Keeps the tile grid and the rules for joining two tiles. Kinds are stored row-major in tiles_,
 * with 0 for empty, and Set keeps tiles_left_ in step with every change. FindPath tries a straight
 * line, then one turn, then every two-turn route through the board or its outside ring, using
 * Passable and StraightClear. Match and FindMove are built on FindPath, while Generate and Shuffle
 * redeal until FindMove succeeds or the tries run out. Both draw from the same seeded generator,
 * so a given seed always produces the same deal.
 */
#include "games/lianliankan/rules/tile_board.h"

#include <algorithm>

namespace lianliankan {
namespace {

std::uint32_t Next(std::uint32_t& seed) {
    // A linear congruential step that wraps modulo 2^32 as unsigned arithmetic; the low 8 bits,
    // which cycle with short periods, are dropped.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// Fisher-Yates from the back: each slot swaps with a slot chosen at or before it, and seed
// advances on every draw.
template <typename T> void Deal(std::vector<T>& items, std::uint32_t& seed) {
    for (std::size_t i = items.size(); i > 1; --i) {
        std::swap(items[i - 1], items[Next(seed) % i]);
    }
}

} // namespace

// Negative sizes become zero, which gives an empty board.
TileBoard::TileBoard(int rows, int columns)
    : rows_(std::max(0, rows)), columns_(std::max(0, columns)),
      tiles_(static_cast<std::size_t>(rows_ * columns_), 0) {}

TileBoard TileBoard::Generate(int rows, int columns, int kinds, std::uint32_t seed) {
    TileBoard board(rows, columns);
    std::vector<int> deck;
    // Pairs are added while two more cells fit, so an odd cell count leaves the last cell empty.
    // Kinds cycle 1, 2, ..., kinds, 1, ..., so 96 cells with 16 kinds give each kind 6 tiles.
    for (int i = 0; i + 1 < rows * columns; i += 2) {
        int kind = 1 + (i / 2) % std::max(1, kinds);
        deck.push_back(kind);
        deck.push_back(kind);
    }
    // seed is passed by reference and advanced, so the Shuffle below continues the sequence
    // instead of repeating this deal.
    Deal(deck, seed);
    for (std::size_t i = 0; i < deck.size(); ++i) {
        board.Set(Cell{static_cast<int>(i) / columns, static_cast<int>(i) % columns}, deck[i]);
    }
    if (!board.FindMove()) {
        board.Shuffle(seed);
    }
    return board;
}

std::optional<TileBoard> TileBoard::FromText(std::string_view text) {
    std::vector<std::string_view> lines;
    // Splits on newlines and drops empty lines, so a trailing newline or a blank line adds no row.
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty()) {
            lines.push_back(line);
        }
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    if (lines.empty()) {
        return std::nullopt;
    }
    // The width comes from the first row; a row of any other length makes the whole parse fail.
    TileBoard board(static_cast<int>(lines.size()), static_cast<int>(lines[0].size()));
    for (int row = 0; row < board.rows_; ++row) {
        if (static_cast<int>(lines[row].size()) != board.columns_) {
            return std::nullopt;
        }
        for (int column = 0; column < board.columns_; ++column) {
            char c = lines[row][column];
            board.Set(Cell{row, column}, c == '.' ? 0 : static_cast<unsigned char>(c));
        }
    }
    return board;
}

int TileBoard::At(Cell c) const {
    // Row-major index: cell {2, 3} on a 12-wide board is slot 2 * 12 + 3 = 27.
    return Inside(c) ? tiles_[c.row * columns_ + c.column] : 0;
}

void TileBoard::Set(Cell c, int kind) {
    // The callers in this file pass only inside cells; Match does so after FindPath has checked
    // both ends.
    int& tile = tiles_[c.row * columns_ + c.column];
    // Adds one when an empty cell is filled, subtracts one when a filled cell is emptied, and adds
    // nothing when one tile replaces another.
    tiles_left_ += (kind != 0) - (tile != 0);
    tile = kind;
}

bool TileBoard::Passable(Cell c) const {
    // The ring one cell outside the board counts, since At returns 0 there; anything further out
    // blocks, which keeps every search within rows + 2 by columns + 2 cells.
    if (c.row < -1 || c.row > rows_ || c.column < -1 || c.column > columns_) {
        return false;
    }
    return At(c) == 0;
}

bool TileBoard::StraightClear(Cell a, Cell b) const {
    if (a.row != b.row && a.column != b.column) {
        return false;
    }
    // Unit steps of -1, 0 or 1 toward b. The loop checks only cells strictly between a and b, so
    // the ends themselves may be occupied.
    int dr = (b.row > a.row) - (b.row < a.row);
    int dc = (b.column > a.column) - (b.column < a.column);
    for (Cell c{a.row + dr, a.column + dc}; !(c == b); c = Cell{c.row + dr, c.column + dc}) {
        if (!Passable(c)) {
            return false;
        }
    }
    return true;
}

std::optional<std::vector<Cell>> TileBoard::FindPath(Cell a, Cell b) const {
    // Identical cells, outside cells, empty cells and different kinds are all refused before any
    // search starts.
    if (a == b || !Inside(a) || !Inside(b) || At(a) == 0 || At(a) != At(b)) {
        return std::nullopt;
    }
    if (StraightClear(a, b)) {
        return std::vector<Cell>{a, b};
    }
    // One turn: the corner shares a row with one end and a column with the other.
    for (Cell corner : {Cell{a.row, b.column}, Cell{b.row, a.column}}) {
        // The corner must itself be empty, because StraightClear skips the ends of each leg.
        if (Passable(corner) && StraightClear(a, corner) && StraightClear(corner, b)) {
            return std::vector<Cell>{a, corner, b};
        }
    }
    // Two turns: leave `a` straight along a row or a column to some c1, then turn once.
    std::optional<std::vector<Cell>> best;
    // c1 shares a line with a, c2 shares c1's column or row and also lines up with b; both turning
    // cells must be empty and all three legs clear.
    auto consider = [&](Cell c1, Cell c2) {
        if (!Passable(c1) || !Passable(c2) || !StraightClear(a, c1) || !StraightClear(c1, c2) ||
            !StraightClear(c2, b)) {
            return;
        }
        std::vector<Cell> path{a, c1, c2, b};
        auto length = [](const std::vector<Cell>& p) {
            int total = 0;
            for (std::size_t i = 1; i < p.size(); ++i) {
                total +=
                    std::abs(p[i].row - p[i - 1].row) + std::abs(p[i].column - p[i - 1].column);
            }
            return total;
        };
        // The shortest valid two-turn route, measured in total cell steps, is kept; on a tie the
        // first one found wins.
        if (!best || length(path) < length(*best)) {
            best = path;
        }
    };
    // Columns -1 to columns_ include both ring columns, so a route may leave the board on either
    // side; the row loop below does the same for rows.
    for (int column = -1; column <= columns_; ++column) {
        if (column != a.column) {
            consider(Cell{a.row, column}, Cell{b.row, column});
        }
    }
    for (int row = -1; row <= rows_; ++row) {
        if (row != a.row) {
            consider(Cell{row, a.column}, Cell{row, b.column});
        }
    }
    // Nothing when no route with at most two turns exists.
    return best;
}

std::optional<std::vector<Cell>> TileBoard::Match(Cell a, Cell b) {
    auto path = FindPath(a, b);
    if (path) {
        // Both cells are emptied only after a path is found, so a failed match changes nothing.
        Set(a, 0);
        Set(b, 0);
    }
    return path;
}

std::optional<std::pair<Cell, Cell>> TileBoard::FindMove() const {
    // Pairs are scanned in row-major order and the first that joins is returned; j starts after i
    // so each pair is tried once.
    for (int i = 0; i < rows_ * columns_; ++i) {
        if (tiles_[i] == 0) {
            continue;
        }
        for (int j = i + 1; j < rows_ * columns_; ++j) {
            if (tiles_[j] != tiles_[i]) {
                continue;
            }
            Cell a{i / columns_, i % columns_}, b{j / columns_, j % columns_};
            if (FindPath(a, b)) {
                return std::make_pair(a, b);
            }
        }
    }
    return std::nullopt;
}

void TileBoard::Shuffle(std::uint32_t seed) {
    // Only occupied cells are redealt and empty cells stay empty, so the tile count and the kinds
    // present do not change.
    std::vector<int> occupied;
    std::vector<int> kinds;
    for (int i = 0; i < rows_ * columns_; ++i) {
        if (tiles_[i] != 0) {
            occupied.push_back(i);
            kinds.push_back(tiles_[i]);
        }
    }
    // Up to 100 deals, each reshuffling the previous one with the advancing seed; after that the
    // last deal stays even if it has no move.
    for (int attempt = 0; attempt < 100; ++attempt) {
        Deal(kinds, seed);
        for (std::size_t k = 0; k < occupied.size(); ++k) {
            tiles_[occupied[k]] = kinds[k];
        }
        // An empty board returns at once, since no move can exist.
        if (occupied.empty() || FindMove()) {
            return;
        }
    }
}

} // namespace lianliankan
