/*
 * Drives Match through its message handler with hand-built server payloads, and checks what the
 * player may send back and what View shows. Time is passed in explicitly, so the clock test needs
 * no waiting. Tests that do not care about clocks leave the time argument off.
 */
#include "games/wuziqi/client/match.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using wuziqi::Match;
using wuziqi::Phase;
using wuziqi::Point;

// Own seat 1, Black at seat 0, a 60 s clock and the names "Bot" and "me", so the player is White
// and moves second.
const Bytes kStartAsWhite = {0x01, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x03,
                             'B',  'o',  't',  0x02, 'm',  'e'};

Bytes MoveBytes(std::uint8_t seat, std::uint8_t x, std::uint8_t y, std::uint16_t number) {
    // Only the low byte of the move number is written, so this holds for numbers up to 255; the
    // clocks are 50 s for seat 0 and 55 s for seat 1.
    return {seat, x, y, static_cast<std::uint8_t>(number), 0x00, 50, 0, 0, 0, 55, 0, 0, 0};
}

TEST(Match, PlaysOnlyOnItsTurnAndOnlyOnEmptyPoints) {
    Match match;
    auto t0 = wuziqi::MatchClock::now();
    match.OnConnected();
    // Before a game start, every action is refused.
    EXPECT_FALSE(match.Move({7, 7})) << "no game yet";
    match.OnMessage(wuziqi::kGameStartId, kStartAsWhite, t0);
    EXPECT_EQ(match.View(t0).phase, Phase::kPlaying);
    EXPECT_EQ(match.View(t0).names[1], "me");
    EXPECT_FALSE(match.MyTurn()) << "Black moves first";
    EXPECT_FALSE(match.Move({7, 7}));

    match.OnMessage(wuziqi::kMoveMadeId, MoveBytes(0, 7, 7, 1), t0);
    EXPECT_TRUE(match.MyTurn());
    EXPECT_FALSE(match.Move({7, 7})) << "taken";
    auto move = match.Move({8, 8});
    ASSERT_TRUE(move);
    EXPECT_EQ(*move, (Bytes{0x01, 8, 8}));
    // Once a move is sent, further moves are held back until the server confirms or refuses it.
    EXPECT_FALSE(match.Move({9, 9})) << "one move in flight at a time";

    // Refused: the player may try again.
    match.OnMessage(wuziqi::kGameEventId, Bytes{0x01, 0x02}, t0);
    // A refusal (kind 1, reason 2) frees the player to send again.
    EXPECT_TRUE(match.Move({9, 9}));
    match.OnMessage(wuziqi::kMoveMadeId, MoveBytes(1, 9, 9, 2), t0);
    EXPECT_FALSE(match.MyTurn());
    EXPECT_EQ(match.View(t0).board.At({9, 9}), wuziqi::Stone::kWhite);
    EXPECT_EQ(match.View(t0).last_move, (Point{9, 9}));
}

TEST(Match, TheClockOfTheSeatToMoveRunsDown) {
    Match match;
    auto t0 = wuziqi::MatchClock::now();
    match.OnMessage(wuziqi::kGameStartId, kStartAsWhite, t0);
    // Only Black's clock runs before the first move: 60 - 12 = 48, while White's stays at 60.
    auto view = match.View(t0 + std::chrono::seconds(12));
    EXPECT_EQ(view.seconds_left[0], 48);
    EXPECT_EQ(view.seconds_left[1], 60);
    match.OnMessage(wuziqi::kMoveMadeId, MoveBytes(0, 1, 1, 1), t0);
    // Black's move resets the clocks to the server's 50 and 55. White's 55 then runs for 100 s and
    // is held at 0.
    view = match.View(t0 + std::chrono::seconds(100));
    EXPECT_EQ(view.seconds_left[0], 50);
    EXPECT_EQ(view.seconds_left[1], 0) << "never below zero";
}

TEST(Match, MovesOutOfTurnFromTheServerAreIgnored) {
    Match match;
    match.OnMessage(wuziqi::kGameStartId, kStartAsWhite);
    std::uint64_t before = match.version();
    // White sending move 1 is out of turn, and the next payload is cut short; neither changes the
    // version or the board.
    match.OnMessage(wuziqi::kMoveMadeId, MoveBytes(1, 3, 3, 1));
    match.OnMessage(wuziqi::kMoveMadeId, Bytes{0x00, 0x01});
    EXPECT_EQ(match.version(), before);
    EXPECT_EQ(match.View().board.StoneCount(), 0);
}

TEST(Match, DrawOffersAndTheEndOfTheGame) {
    Match match;
    match.OnMessage(wuziqi::kGameStartId, kStartAsWhite);
    EXPECT_FALSE(match.AnswerDraw(true)) << "nothing offered";
    // Seat 0 is the opponent here, so the offer is made to the player.
    match.OnMessage(wuziqi::kGameEventId, Bytes{0x02, 0x00});
    EXPECT_TRUE(match.View().draw_offered_to_me);
    EXPECT_FALSE(match.OfferDraw()) << "answer the open offer first";
    EXPECT_EQ(match.AnswerDraw(false), (Bytes{0x04, 0x00}));
    ASSERT_EQ(match.OfferDraw(), (Bytes{0x03}));
    EXPECT_FALSE(match.OfferDraw());

    // A game over with winner seat 1 and an empty line closes the player's own open offer and
    // stops further actions.
    match.OnMessage(wuziqi::kGameEventId, Bytes{0x04, 0x03, 0x01, 0x00});
    auto view = match.View();
    EXPECT_EQ(view.phase, Phase::kOver);
    EXPECT_FALSE(view.my_draw_offer_open);
    EXPECT_FALSE(match.Resign());
    match.OnLinkClosed();
    EXPECT_EQ(match.View().phase, Phase::kOver) << "the room closes the link after the end";
}

TEST(Match, ALinkLostMidGameEndsTheGameForThePlayer) {
    Match match;
    match.OnMessage(wuziqi::kGameStartId, kStartAsWhite);
    // Losing the link while playing moves the match to kClosed rather than kOver.
    match.OnLinkClosed();
    EXPECT_EQ(match.View().phase, Phase::kClosed);
    EXPECT_FALSE(match.Resign());
}

} // namespace
