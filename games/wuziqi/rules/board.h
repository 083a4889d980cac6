#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The Gomoku board and its rules: 15 x 15 points, Black moves first, five or more stones
// of one colour in an unbroken line (across, down or along either diagonal) win, and a
// full board without such a line is a draw. Six or more in a row win as well: the free
// style, which keeps the rule the same for both colours and easy to check.
namespace wuziqi {

inline constexpr int kBoardSize = 15;
inline constexpr int kWinLength = 5;

enum class Stone : std::uint8_t { kNone = 0, kBlack = 1, kWhite = 2 };

inline Stone Opponent(Stone stone) {
    return stone == Stone::kBlack ? Stone::kWhite : Stone::kBlack;
}

struct Point {
    int x = 0; // column, 0 at the left
    int y = 0; // row, 0 at the top
    bool operator==(const Point&) const = default;
};

inline bool OnBoard(Point p) {
    return p.x >= 0 && p.x < kBoardSize && p.y >= 0 && p.y < kBoardSize;
}

class Board {
  public:
    Stone At(Point p) const { return OnBoard(p) ? points_[p.y][p.x] : Stone::kNone; }
    bool IsEmpty(Point p) const { return OnBoard(p) && At(p) == Stone::kNone; }
    // Puts a stone on an empty point of the board; false (and nothing changes) otherwise.
    bool Place(Point p, Stone stone);
    void Clear(Point p);
    int StoneCount() const { return stones_; }
    bool IsFull() const { return stones_ == kBoardSize * kBoardSize; }

    // The longest unbroken line of the stone at `p` through `p` along (dx, dy) and back.
    int LineLength(Point p, int dx, int dy) const;
    // The stones of a line of five or more through `p`, in order; empty when there is none.
    std::vector<Point> WinningLine(Point p) const;

    // Reads 15 rows of 15 characters ('.' empty, 'X' black, 'O' white; blanks between
    // rows are skipped). Nothing on any other character or count.
    static std::optional<Board> FromText(std::string_view text);

  private:
    std::array<std::array<Stone, kBoardSize>, kBoardSize> points_{};
    int stones_ = 0;
};

// The four line directions.
inline constexpr std::array<std::array<int, 2>, 4> kDirections{{{1, 0}, {0, 1}, {1, 1}, {1, -1}}};

} // namespace wuziqi
