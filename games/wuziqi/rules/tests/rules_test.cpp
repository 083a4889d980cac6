/*
 * Checks the gomoku rules of Game and the move choice of Bot. Rule tests drive a Game through
 * Play, Resign, TimeOut and AgreeDraw, then read back outcome, winner, winning_line, turn and the
 * board. PlayLines plays one colour's stones and gives the other colour harmless answers, and Line
 * builds straight runs of points. Bot tests load positions through Board::FromText by way of
 * FromRows, and accept a move only if it is one of the listed points, under several seeds.
 */
#include "games/wuziqi/rules/bot.h"
#include "games/wuziqi/rules/game.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using wuziqi::Board;
using wuziqi::Game;
using wuziqi::MoveResult;
using wuziqi::Outcome;
using wuziqi::Point;
using wuziqi::Stone;

// Plays Black's stones of `black` in turn with White's of `white` (White answering far
// away when it runs out), from an empty game.
Game PlayLines(const std::vector<Point>& black, const std::vector<Point>& white) {
    Game game;
    std::size_t spare = 0;
    // The loop stops as soon as the game is over, so stones in `black` after the deciding one are
    // never played.
    for (std::size_t i = 0; i < black.size() && !game.Over(); ++i) {
        EXPECT_EQ(game.Play(Stone::kBlack, black[i]), MoveResult::kAccepted) << i;
        // Checked again after Black's move because a Play into an ended game answers kGameOver,
        // not kAccepted, and would fail the expectation below.
        if (game.Over()) {
            break;
        }
        // Spare answers every other point of the bottom rows: never a line of White's own.
        int spot = 2 * static_cast<int>(spare++);
        // A spare point uses x = spot % 14 and y = 14 - 2 * (spot / 14). Spare 0 gives (0,14),
        // spare 1 gives (2,14) and spare 7 gives (0,12). Both coordinates are always even, so no
        // two spare stones ever touch in any direction.
        Point w = i < white.size() ? white[i] : Point{spot % 14, 14 - 2 * (spot / 14)};
        EXPECT_EQ(game.Play(Stone::kWhite, w), MoveResult::kAccepted) << i;
    }
    return game;
}

// Builds `count` points from start, stepping (dx,dy) each time. For example, Line({3,7},1,0,5)
// runs from (3,7) to (7,7), and dy = -1 makes y fall by one per step.
std::vector<Point> Line(Point start, int dx, int dy, int count) {
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        points.push_back(Point{start.x + i * dx, start.y + i * dy});
    }
    return points;
}

// Only Black's stones are listed. A five must end the game with Black as winner and exactly five
// points in winning_line, while a four, a gap or a bent last stone leaves the game kPlaying.
TEST(GomokuRules, FiveOrMoreInAnUnbrokenLineWinInEveryDirection) {
    struct Case {
        const char* name;
        std::vector<Point> black;
        Outcome outcome;
    };
    const Case cases[] = {
        {"across", Line({3, 7}, 1, 0, 5), Outcome::kFive},
        {"down", Line({0, 0}, 0, 1, 5), Outcome::kFive},
        {"diagonal", Line({10, 2}, 1, 1, 5), Outcome::kFive},
        {"anti-diagonal", Line({4, 10}, 1, -1, 5), Outcome::kFive},
        {"across at the right edge", Line({10, 3}, 1, 0, 5), Outcome::kFive},
        {"down to the bottom edge", Line({13, 9}, 0, 1, 5), Outcome::kFive},
        {"four only", Line({3, 7}, 1, 0, 4), Outcome::kPlaying},
        {"closed last into the middle", {{3, 5}, {4, 5}, {6, 5}, {7, 5}, {5, 5}}, Outcome::kFive},
        {"broken five is not five", {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {8, 5}}, Outcome::kPlaying},
        {"bent line is not five", {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 6}}, Outcome::kPlaying},
    };
    for (const Case& c : cases) {
        Game game = PlayLines(c.black, {});
        EXPECT_EQ(game.outcome(), c.outcome) << c.name;
        if (c.outcome == Outcome::kFive) {
            EXPECT_EQ(game.winner(), Stone::kBlack) << c.name;
            EXPECT_EQ(game.winning_line().size(), 5u) << c.name;
        }
    }
}

TEST(GomokuRules, SixInARowWinsAndTheWholeLineIsReported) {
    // Five stones with a gap, then the stone that joins them into six.
    std::vector<Point> black = {{2, 4}, {3, 4}, {4, 4}, {6, 4}, {7, 4}, {5, 4}};
    // Placing (5,4) last joins 2..4 and 6..7 into six in a row, and winning_line must hold all six
    // points, (2,4) to (7,4), not just five of them.
    Game game = PlayLines(black, {});
    EXPECT_EQ(game.outcome(), Outcome::kFive);
    EXPECT_EQ(game.winner(), Stone::kBlack);
    EXPECT_EQ(game.winning_line(), Line({2, 4}, 1, 0, 6));
}

TEST(GomokuRules, WhiteWinsWithItsOwnFive) {
    // Black's stones stand two apart in column 0, so they never form a line. White's diagonal from
    // (5,5) to (9,9) completes on White's fifth move, before Black's sixth stone is played.
    Game game = PlayLines({{0, 0}, {0, 2}, {0, 4}, {0, 6}, {0, 8}, {0, 10}}, Line({5, 5}, 1, 1, 5));
    EXPECT_EQ(game.outcome(), Outcome::kFive);
    EXPECT_EQ(game.winner(), Stone::kWhite);
}

TEST(GomokuRules, IllegalMovesAreRefusedAndChangeNothing) {
    Game game;
    ASSERT_EQ(game.Play(Stone::kBlack, {7, 7}), MoveResult::kAccepted);
    struct Case {
        Stone mover;
        Point point;
        MoveResult result;
    };
    // After Black's stone at (7,7) it is White's turn. Black moving again and kNone both count as
    // not the mover's turn, and 15 or -1 on either axis is off the board.
    const Case cases[] = {
        {Stone::kBlack, {8, 8}, MoveResult::kNotYourTurn},
        {Stone::kNone, {8, 8}, MoveResult::kNotYourTurn},
        {Stone::kWhite, {7, 7}, MoveResult::kOccupied},
        {Stone::kWhite, {15, 0}, MoveResult::kOffBoard},
        {Stone::kWhite, {0, -1}, MoveResult::kOffBoard},
        {Stone::kWhite, {-1, 3}, MoveResult::kOffBoard},
        {Stone::kWhite, {3, 15}, MoveResult::kOffBoard},
    };
    // Every refused move must leave exactly one stone on the board and White still to move.
    for (const Case& c : cases) {
        EXPECT_EQ(game.Play(c.mover, c.point), c.result) << c.point.x << "," << c.point.y;
        EXPECT_EQ(game.board().StoneCount(), 1);
        EXPECT_EQ(game.turn(), Stone::kWhite);
    }
    // Resigning hands the game to the other colour. After that, Play answers kGameOver, and a
    // later AgreeDraw leaves the outcome as it was.
    game.Resign(Stone::kWhite);
    EXPECT_EQ(game.outcome(), Outcome::kResigned);
    EXPECT_EQ(game.winner(), Stone::kBlack);
    EXPECT_EQ(game.Play(Stone::kWhite, {8, 8}), MoveResult::kGameOver);
    game.AgreeDraw();
    EXPECT_EQ(game.outcome(), Outcome::kResigned) << "an ended game stays ended";
}

TEST(GomokuRules, AFullBoardWithoutFiveIsADraw) {
    // Pairs of one colour, shifted by one point every row: no line reaches five anywhere.
    Game game;
    std::vector<Point> black, white;
    for (int y = 0; y < wuziqi::kBoardSize; ++y) {
        for (int x = 0; x < wuziqi::kBoardSize; ++x) {
            // (x + 2y) / 2 equals x/2 + y with x/2 rounded down. Columns therefore pair up as 0-1,
            // 2-3 and so on, and each row swaps the colours of the row above. For example, (0,0)
            // and (1,0) are Black, while (0,1) and (1,1) are White.
            bool is_black = ((x + 2 * y) / 2) % 2 == 0;
            (is_black ? black : white).push_back(Point{x, y});
        }
    }
    // The pattern has one more black point than white, as a full game must.
    ASSERT_EQ(black.size(), white.size() + 1);
    // Points are played in row order, Black then White. The pattern holds no five, so no move ends
    // the game early, and Black's last stone fills the board.
    for (std::size_t i = 0; i < black.size(); ++i) {
        ASSERT_EQ(game.Play(Stone::kBlack, black[i]), MoveResult::kAccepted) << i;
        if (i < white.size()) {
            ASSERT_EQ(game.Play(Stone::kWhite, white[i]), MoveResult::kAccepted) << i;
        }
    }
    EXPECT_TRUE(game.board().IsFull());
    EXPECT_EQ(game.outcome(), Outcome::kFullBoard);
    EXPECT_EQ(game.winner(), Stone::kNone);
}

TEST(GomokuRules, DrawsAndTimeOutsEndTheGame) {
    // A game can end before any move: an agreed draw has no winner, and a player who times out
    // loses to the other colour.
    Game draw;
    draw.AgreeDraw();
    EXPECT_EQ(draw.outcome(), Outcome::kDrawAgreed);
    EXPECT_EQ(draw.winner(), Stone::kNone);
    Game late;
    late.TimeOut(Stone::kBlack);
    EXPECT_EQ(late.outcome(), Outcome::kTimeOut);
    EXPECT_EQ(late.winner(), Stone::kWhite);
}

TEST(GomokuRules, BoardTextsOfTheWrongShapeAreRefused) {
    // Only texts of exactly 225 characters, 15 by 15, are accepted. A 'Z' is refused even at the
    // right length.
    EXPECT_FALSE(Board::FromText("X"));
    EXPECT_FALSE(Board::FromText(std::string(226, '.')));
    EXPECT_FALSE(Board::FromText(std::string(224, '.') + "Z"));
    EXPECT_TRUE(Board::FromText(std::string(225, '.')));
}

// Joins the rows top to bottom into one text, so row k gives y = k and a character's place in the
// row gives x. A refused text fails the test and yields a default Board.
Board FromRows(const std::vector<std::string>& rows) {
    std::string text;
    for (const auto& row : rows) {
        text += row;
    }
    auto board = Board::FromText(text);
    EXPECT_TRUE(board);
    return board.value_or(Board{});
}

TEST(GomokuBot, CompletesBlocksAndAttacksWhereItMust) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Stone bot;
        std::vector<Point> answers; // any of these
    };
    // 'O' stones are White's and 'X' stones Black's, as the answers show. In the first case, row 5
    // "....OOOO" puts White on (4,5) to (7,5), so (3,5) or (8,5) makes White's five.
    const std::vector<Case> cases = {
        {"completes its own five rather than block",
         {"...............", "...............", "...............", "...............",
          "...............", "....OOOO.......", "...............", "....XXXX.......",
          "...............", "...............", "...............", "...............",
          "...............", "...............", "..............."},
         Stone::kWhite,
         {{3, 5}, {8, 5}}},
        {"blocks a four closed at one end",
         {"...............", "...............", "...............", "...............",
          "...............", "...............", "...O...........", "....X..........",
          ".....X.........", "......X........", ".......X.......", "...........O...",
          "...............", "...............", "..............."},
         Stone::kWhite,
         {{8, 11}}},
        {"blocks one end of an open four",
         {"...............", "...............", "...............", "...............",
          "...............", "...............", "...............", "......O.O......",
          "...XXXX........", "...............", "...............", "...............",
          "...............", "...............", "..............."},
         Stone::kWhite,
         {{2, 8}, {7, 8}}},
        {"fills the gap of a broken four",
         {"...............", "...............", "...............", "...............",
          "...............", "...............", "...............", "......O.O......",
          "..XX.XX........", "...............", "...............", "...............",
          "...............", "...............", "..............."},
         Stone::kWhite,
         {{4, 8}}},
        {"blocks an open four in a column",
         {"...............", "...............", "...............", "...............",
          ".......X.......", ".......X......O", ".......X......O", ".......X.......",
          "...............", "...............", "...............", "...............",
          "...............", "...............", "..............."},
         Stone::kWhite,
         {{7, 3}, {7, 8}}},
        {"blocks an open three",
         {"...............", "...............", "...............", "...............",
          "...............", "...............", "......X........", ".......X.......",
          "........X......", "...............", "...............", "...............",
          "..........O....", "...........O...", "..............."},
         Stone::kWhite,
         {{5, 5}, {9, 9}}},
        {"makes an open four from an open three when nothing threatens",
         {"...............", "...............", "...............", "...............",
          "...............", "...............", "...............", "....XXX........",
          "...............", "...............", ".O.............", "...............",
          "...............", "...............", "..............."},
         Stone::kBlack,
         {{3, 7}, {7, 7}}},
    };
    for (const Case& c : cases) {
        // Each position is tried with three seeds, so a pass cannot come from one seed's choice
        // alone.
        for (std::uint32_t seed : {1u, 2u, 77u}) {
            wuziqi::Bot bot(seed);
            auto move = bot.ChooseMove(FromRows(c.rows), c.bot);
            ASSERT_TRUE(move) << c.name;
            bool expected = false;
            for (Point answer : c.answers) {
                expected = expected || *move == answer;
            }
            EXPECT_TRUE(expected) << c.name << ": played " << move->x << "," << move->y;
        }
    }
}

TEST(GomokuBot, OpensInTheCentreAndOnlyEverPlaysEmptyPoints) {
    wuziqi::Bot bot(5);
    Game game;
    // On an empty board the bot's first move is the centre point (7,7).
    EXPECT_EQ(*bot.ChooseMove(game.board(), Stone::kBlack), (Point{7, 7}));
    // Bot against bot to the end: every move legal, and the game ends.
    wuziqi::Bot other(9);
    // Each bot is asked for the side to move, and a refused move stops the test. The game must
    // end, since at most 225 moves fill the board.
    while (!game.Over()) {
        auto& player = game.turn() == Stone::kBlack ? bot : other;
        auto move = player.ChooseMove(game.board(), game.turn());
        ASSERT_TRUE(move);
        ASSERT_EQ(game.Play(game.turn(), *move), MoveResult::kAccepted);
    }
    EXPECT_NE(game.outcome(), Outcome::kPlaying);
}

} // namespace
