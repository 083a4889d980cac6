/*
 * Drives a GomokuTable directly with two seats named "ab" and "cd" and records every message it
 * sends through the callback as (seat, id, payload). Each test builds a table with Make, calls
 * Start, then feeds OnPlayerMessage, OnPlayerGone and Tick with increasing millisecond times. Take
 * empties the record between steps, so each check sees only what the last step sent. The checks
 * cover the start and move broadcasts, refusals, five in a row, resignations, draw offers,
 * absences, the clock and the bot's moves.
 */
#include "local_platform/rooms/gomoku_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using local_platform::GomokuTable;
using Sent = std::tuple<int, uint16_t, std::string>;

// Each int is narrowed to a char, so a value such as 200 gives the byte 0xC8.
std::string B(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) {
        out.push_back(static_cast<char>(b));
    }
    return out;
}

class GomokuTableTest : public ::testing::Test {
  protected:
    // Seat 0 is never a bot; the flag only decides seat 1, and `clock` is passed as the table's
    // time per player.
    std::unique_ptr<GomokuTable> Make(bool bot_at_seat_1, int clock = 600) {
        return std::make_unique<GomokuTable>(
            std::array<GomokuTable::Seat, 2>{GomokuTable::Seat{"ab", false},
                                             GomokuTable::Seat{"cd", bot_at_seat_1}},
            clock, [this](int seat, uint16_t id, const std::string& payload) {
                sent_.emplace_back(seat, id, payload);
            });
    }
    // std::exchange hands back everything recorded so far and leaves sent_ empty for the next
    // step.
    std::vector<Sent> Take() { return std::exchange(sent_, {}); }
    std::vector<Sent> sent_;
};

TEST_F(GomokuTableTest, StartAndMovesAsWrittenInTheProtocol) {
    auto table = Make(false);
    // Start sends 11102 to both seats with the same payload except the first byte, which is the
    // receiving seat.
    table->Start(0);
    EXPECT_EQ(Take(), (std::vector<Sent>{
                          {0, 11102, B({0x00, 0x00, 0x58, 0x02, 0, 0, 2, 'a', 'b', 2, 'c', 'd'})},
                          {1, 11102, B({0x01, 0x00, 0x58, 0x02, 0, 0, 2, 'a', 'b', 2, 'c', 'd'})},
                      }));
    // Kind 0x01 followed by x and y is a move; seat 0 is the one to move first.
    table->OnPlayerMessage(0, 11200, B({0x01, 7, 7}), 1000);
    const std::string move = B({0x00, 7, 7, 0x01, 0x00, 0x57, 0x02, 0, 0, 0x58, 0x02, 0, 0});
    EXPECT_EQ(Take(), (std::vector<Sent>{{0, 11103, move}, {1, 11103, move}}));
}

TEST_F(GomokuTableTest, IllegalMovesAreRefusedToTheirSenderOnly) {
    auto table = Make(false);
    table->Start(0);
    // One stone at 7,7 leaves seat 1 to move, so seat 0 is now out of turn and 7,7 is taken for
    // the cases below.
    table->OnPlayerMessage(0, 11200, B({0x01, 7, 7}), 10);
    Take();
    struct Case {
        int seat;
        std::string payload;
        int reason;
    };
    // Each case sends its refusal reason to the sender alone; a coordinate of 15 or 200 is refused
    // as off the board.
    const Case cases[] = {
        {0, B({0x01, 8, 8}), 1},  // out of turn
        {1, B({0x01, 7, 7}), 2},  // taken
        {1, B({0x01, 15, 0}), 3}, // off the board
        {1, B({0x01, 0, 200}), 3},
    };
    for (const Case& c : cases) {
        table->OnPlayerMessage(c.seat, 11200, c.payload, 20);
        EXPECT_EQ(Take(), (std::vector<Sent>{{c.seat, 11200, B({0x01, c.reason})}}));
    }
    // None of the refused moves placed a stone, so the count stays at one.
    EXPECT_EQ(table->game().board().StoneCount(), 1);
}

TEST_F(GomokuTableTest, FiveInARowEndsTheGameWithItsLine) {
    auto table = Make(false);
    table->Start(0);
    // Seat 0 fills x 3 to 6 on row 5 and seat 1 fills row 9, which leaves four in a row each and
    // the game still open.
    for (int i = 0; i < 4; ++i) {
        table->OnPlayerMessage(0, 11200, B({0x01, 3 + i, 5}), 100);
        table->OnPlayerMessage(1, 11200, B({0x01, 3 + i, 9}), 100);
    }
    Take();
    // The stone at 7,5 makes five on row 5, from 3 to 7.
    table->OnPlayerMessage(0, 11200, B({0x01, 7, 5}), 100);
    auto sent = Take();
    // The move goes to both seats first, then the game-over notice to both.
    ASSERT_EQ(sent.size(), 4u);
    // The notice holds the winning line's five points in order, 3,5 through 7,5.
    const std::string over = B({0x04, 0x01, 0x00, 0x05, 3, 5, 4, 5, 5, 5, 6, 5, 7, 5});
    EXPECT_EQ(sent[2], (Sent{0, 11200, over}));
    EXPECT_EQ(sent[3], (Sent{1, 11200, over}));
    ASSERT_TRUE(table->result());
    EXPECT_EQ(table->result()->winner, 0);
    // A move after the end is refused to its sender only, with reason 4.
    table->OnPlayerMessage(1, 11200, B({0x01, 1, 1}), 100);
    EXPECT_EQ(Take(), (std::vector<Sent>{{1, 11200, B({0x01, 0x04})}}));
}

TEST_F(GomokuTableTest, ResignationsDrawsAndAbsencesDecideTheGame) {
    {
        auto table = Make(false);
        table->Start(0);
        // Seat 1 is not the one to move at the start, yet its resignation still ends the game.
        table->OnPlayerMessage(1, 11200, B({0x02}), 5);
        EXPECT_EQ(table->result()->winner, 0);
        EXPECT_EQ(table->result()->outcome, wuziqi::Outcome::kResigned);
    }
    {
        auto table = Make(false);
        table->Start(0);
        Take();
        // Kind 0x03 offers a draw; both seats are told which seat made the offer.
        table->OnPlayerMessage(0, 11200, B({0x03}), 5);
        EXPECT_EQ(Take(),
                  (std::vector<Sent>{{0, 11200, B({0x02, 0x00})}, {1, 11200, B({0x02, 0x00})}}));
        // The offering seat answering its own offer is ignored and the game goes on.
        table->OnPlayerMessage(0, 11200, B({0x04, 0x01}), 5); // not one's own offer
        EXPECT_FALSE(table->Over());
        table->OnPlayerMessage(1, 11200, B({0x04, 0x00}), 5);
        EXPECT_EQ(Take(),
                  (std::vector<Sent>{{0, 11200, B({0x03, 0x01})}, {1, 11200, B({0x03, 0x01})}}));
        // A new offer from seat 1 that seat 0 accepts ends the game as a draw, with no winning
        // seat.
        table->OnPlayerMessage(1, 11200, B({0x03}), 5);
        table->OnPlayerMessage(0, 11200, B({0x04, 0x01}), 5);
        EXPECT_EQ(table->result()->winner, -1);
        EXPECT_EQ(table->result()->outcome, wuziqi::Outcome::kDrawAgreed);
    }
    {
        auto table = Make(false);
        table->Start(0);
        // A seat that leaves loses the game to the other one.
        table->OnPlayerGone(0, 5);
        EXPECT_EQ(table->result()->winner, 1);
    }
}

TEST_F(GomokuTableTest, AClockThatRunsOutLoses) {
    // With a 60 s clock, seat 0 moves at 30'000 and seat 1's time then runs out 60'000 ms later,
    // at 90'000; 89'999 is one millisecond short.
    auto table = Make(false, 60);
    table->Start(0);
    table->OnPlayerMessage(0, 11200, B({0x01, 7, 7}), 30'000);
    table->Tick(89'999);
    EXPECT_FALSE(table->Over());
    table->Tick(90'000);
    ASSERT_TRUE(table->Over());
    EXPECT_EQ(table->result()->outcome, wuziqi::Outcome::kTimeOut);
    EXPECT_EQ(table->result()->winner, 0);
}

TEST_F(GomokuTableTest, TheBotAnswersWithinASecondAndStopsAStraightRow) {
    // The bot sits in seat 1, so the player in seat 0 moves first.
    auto table = Make(true);
    table->Start(0);
    uint64_t now = 0;
    int x = 0;
    for (int turn = 0; turn < 12 && !table->Over(); ++turn) {
        // The player pushes one row, skipping points the bot has taken.
        while (table->game().board().At({x, 0}) != wuziqi::Stone::kNone) {
            ++x;
        }
        table->OnPlayerMessage(0, 11200, B({0x01, x, 0}), now);
        Take();
        // One millisecond before kBotThinkMs has passed, the bot has sent nothing yet.
        table->Tick(now + GomokuTable::kBotThinkMs - 1);
        EXPECT_TRUE(Take().empty()) << "thinks first";
        now += GomokuTable::kBotThinkMs;
        table->Tick(now);
        // A bot move that ends the game would also bring the game-over notice, so the
        // single-message checks below are skipped then.
        if (table->Over()) {
            break;
        }
        auto sent = Take();
        // Only seat 0 is sent the bot's move; the bot's own seat gets nothing.
        ASSERT_EQ(sent.size(), 1u) << "turn " << turn;
        EXPECT_EQ(std::get<0>(sent[0]), 0);
        EXPECT_EQ(std::get<1>(sent[0]), 11103);
        EXPECT_EQ(std::get<2>(sent[0])[0], 1) << "the bot's seat moved";
    }
    auto result = table->result();
    // The twelve turns can run out with no result, which also passes.
    EXPECT_TRUE(!result || result->winner != 0) << "a straight row never wins against the bot";
}

TEST_F(GomokuTableTest, MalformedOrForeignMessagesChangeNothing) {
    auto table = Make(true);
    table->Start(0);
    Take();
    // An empty payload, an unknown kind, a move without y, an answer without a value, a move from
    // the bot's seat, a seat 2 that does not exist and a different message id all send nothing and
    // place no stone.
    table->OnPlayerMessage(0, 11200, "", 1);
    table->OnPlayerMessage(0, 11200, B({0x09}), 1);
    table->OnPlayerMessage(0, 11200, B({0x01, 7}), 1);
    table->OnPlayerMessage(0, 11200, B({0x04}), 1);
    table->OnPlayerMessage(1, 11200, B({0x01, 7, 7}), 1); // the bot's seat
    table->OnPlayerMessage(2, 11200, B({0x01, 7, 7}), 1);
    table->OnPlayerMessage(0, 11103, B({0x01, 7, 7}), 1);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(table->game().board().StoneCount(), 0);
}

} // namespace
