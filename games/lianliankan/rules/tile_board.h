#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The tile-matching board: two tiles of the same kind are removed together when a path of
// at most three straight segments joins them through empty cells. The path may run
// around the board's outside, one cell beyond its edges.
namespace lianliankan {

struct Cell {
    int row = 0;
    int column = 0;
    bool operator==(const Cell&) const = default;
};

class TileBoard {
  public:
    TileBoard(int rows, int columns);

    // A full board of `kinds` kinds, each appearing an even number of times, in an order
    // made from `seed`. Needs an even number of cells.
    static TileBoard Generate(int rows, int columns, int kinds, std::uint32_t seed);
    // Rows of characters: '.' empty, any other character a kind. Nothing on ragged rows.
    static std::optional<TileBoard> FromText(std::string_view text);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // 0 for an empty cell or one outside the board.
    int At(Cell c) const;
    int TilesLeft() const { return tiles_left_; }
    bool Cleared() const { return tiles_left_ == 0; }

    // The corners of the path joining two different tiles of one kind (both ends
    // included, 2 to 4 points, in board coordinates where -1 and rows/columns are the
    // outside ring); nothing when they cannot be joined.
    std::optional<std::vector<Cell>> FindPath(Cell a, Cell b) const;
    // Removes the pair when it can be joined; the path drawn, or nothing.
    std::optional<std::vector<Cell>> Match(Cell a, Cell b);
    // A pair that can be joined now, or nothing.
    std::optional<std::pair<Cell, Cell>> FindMove() const;
    // Deals the remaining tiles again over the occupied cells, until a move exists (or
    // a bounded number of tries has passed).
    void Shuffle(std::uint32_t seed);

  private:
    bool Inside(Cell c) const {
        return c.row >= 0 && c.row < rows_ && c.column >= 0 && c.column < columns_;
    }
    // Empty or on the outside ring.
    bool Passable(Cell c) const;
    bool StraightClear(Cell a, Cell b) const;
    void Set(Cell c, int kind);

    int rows_;
    int columns_;
    std::vector<int> tiles_;
    int tiles_left_ = 0;
};

} // namespace lianliankan
