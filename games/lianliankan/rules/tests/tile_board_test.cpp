/*
 * Checks TileBoard using boards written as text, where each letter is a kind and '.' is an empty
 * cell. The tests cover the path finder's 2-to-4-point paths and its refusals, that a match
 * removes exactly two tiles, that generated boards hold only even counts and can be played to the
 * end, and that shuffling keeps the tiles and yields a move.
 */
#include "games/lianliankan/rules/tile_board.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using lianliankan::Cell;
using lianliankan::TileBoard;

TEST(TileBoard, PathsOfAtMostThreeSegments) {
    struct Case {
        const char* name;
        const char* board;
        Cell a, b;
        int corners; // path points, 0: no path
    };
    // Several cases rely on the outside ring: in "around the top edge" the two A tiles sit on a
    // full top row and can only join through row -1, which gives a four-point path.
    const Case cases[] = {
        {"neighbours", "AA..\n....\n....\n", {0, 0}, {0, 1}, 2},
        {"straight across a gap", "A..A\nBBBB\nCCCC\n", {0, 0}, {0, 3}, 2},
        {"straight down a gap", "ABC\n.BC\nABC\n", {0, 0}, {2, 0}, 2},
        {"one turn", "A..\n...\nBBA\n", {0, 0}, {2, 2}, 3},
        {"one turn blocked, two turns open", "A..\n..B\nB.A\n", {0, 0}, {2, 2}, 4},
        {"two turns inside", "A.BB\nB..A\n", {0, 0}, {1, 3}, 4},
        {"around the top edge", "ABA\nCCC\nDDD\n", {0, 0}, {0, 2}, 4},
        {"around the left edge", "AB\nCC\nAB\n", {0, 0}, {2, 0}, 4},
        {"around the bottom edge", "CCC\nDDD\nABA\n", {2, 0}, {2, 2}, 4},
        {"walled in", "EEEE\nEABE\nEBAE\nEEEE\n", {1, 1}, {2, 2}, 0},
        {"three turns is too many", "A.BB\nBB.B\nBB.A\n", {0, 0}, {2, 3}, 0},
        {"different kinds", "AB\n..\n", {0, 0}, {0, 1}, 0},
        {"the same tile", "A.\n.A\n", {0, 0}, {0, 0}, 0},
        {"an empty cell", "A.\n.A\n", {0, 1}, {1, 0}, 0},
        {"off the board", "A.\n.A\n", {0, 0}, {5, 5}, 0},
    };
    for (const Case& c : cases) {
        auto board = TileBoard::FromText(c.board);
        ASSERT_TRUE(board) << c.name;
        auto path = board->FindPath(c.a, c.b);
        if (c.corners == 0) {
            EXPECT_FALSE(path) << c.name;
            continue;
        }
        ASSERT_TRUE(path) << c.name;
        // Only the number of points is compared, not their positions, since a two-turn path may
        // take more than one route.
        EXPECT_EQ(static_cast<int>(path->size()), c.corners) << c.name;
        EXPECT_EQ(path->front(), c.a) << c.name;
        EXPECT_EQ(path->back(), c.b) << c.name;
        for (std::size_t i = 1; i < path->size(); ++i) {
            const Cell& p = (*path)[i - 1];
            const Cell& q = (*path)[i];
            // Each consecutive pair of points must share a row or a column, so every segment is
            // straight.
            EXPECT_TRUE(p.row == q.row || p.column == q.column) << c.name << " segment " << i;
        }
    }
}

TEST(TileBoard, AMatchRemovesBothTilesAndAFailedOneNothing) {
    auto board = TileBoard::FromText("A.B\nB.A\n");
    ASSERT_TRUE(board);
    // A failed match must leave the tile count untouched.
    EXPECT_FALSE(board->Match({0, 0}, {0, 2})) << "different kinds";
    EXPECT_EQ(board->TilesLeft(), 4);
    EXPECT_TRUE(board->Match({0, 0}, {1, 2}));
    EXPECT_EQ(board->TilesLeft(), 2);
    EXPECT_EQ(board->At({0, 0}), 0);
    EXPECT_TRUE(board->Match({0, 2}, {1, 0}));
    EXPECT_TRUE(board->Cleared());
    EXPECT_FALSE(board->FindMove());
}

TEST(TileBoard, AGeneratedBoardHasPairsAndAMoveAndCanBeCleared) {
    for (std::uint32_t seed : {1u, 42u, 9999u}) {
        TileBoard board = TileBoard::Generate(8, 12, 16, seed);
        // 8 * 12 = 96 cells, all of them filled.
        EXPECT_EQ(board.TilesLeft(), 96);
        std::map<int, int> counts;
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 12; ++column) {
                ++counts[board.At({row, column})];
            }
        }
        // No cell of a generated board is empty.
        EXPECT_EQ(counts.count(0), 0u);
        for (const auto& [kind, count] : counts) {
            EXPECT_EQ(count % 2, 0) << "kind " << kind;
        }
        // Playing whatever move exists, shuffling when none does, clears the board.
        for (int step = 0; step < 500 && !board.Cleared(); ++step) {
            auto move = board.FindMove();
            if (!move) {
                // step is added to the seed so repeated shuffles differ; the 500-step bound ends
                // the loop, and a board that has not cleared fails the check below.
                board.Shuffle(seed + step);
                continue;
            }
            ASSERT_TRUE(board.Match(move->first, move->second));
        }
        EXPECT_TRUE(board.Cleared()) << "seed " << seed;
    }
}

TEST(TileBoard, ShuffleKeepsTheTilesAndFindsAMove) {
    auto board = TileBoard::FromText("AB\nBA\n");
    ASSERT_TRUE(board);
    // Each pair sits on a diagonal with no empty inner cell, so joining it would need three turns
    // through the ring.
    ASSERT_FALSE(board->FindMove()) << "stuck as dealt";
    board->Shuffle(3);
    std::map<int, int> counts;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            ++counts[board->At({row, column})];
        }
    }
    // Kinds read from text are the characters' codes, so 'A' counts the A tiles.
    EXPECT_EQ(counts['A'], 2);
    EXPECT_EQ(counts['B'], 2);
    EXPECT_TRUE(board->FindMove());
    // A shorter second row makes FromText return nothing.
    EXPECT_FALSE(TileBoard::FromText("AB\nA\n"));
}

} // namespace
