/*
 * Checks the wire decoders and encoders against bytes written out by hand, so the little-endian
 * layout is pinned down apart from the code that produces it. Each decoder gets one well-formed
 * payload. A table of malformed payloads must then all yield nothing. The encoders are compared
 * with the exact action bytes.
 */
#include "games/wuziqi/client/match_messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MatchMessages, GameStartFromHandWrittenBytes) {
    // own seat 1, Black is seat 0, 600 s, "Bot" and "ab"
    Bytes payload = {0x01, 0x00, 0x58, 0x02, 0x00, 0x00, 0x03, 'B', 'o', 't', 0x02, 'a', 'b'};
    // The clock bytes 0x58, 0x02 read little-endian give 0x0258 = 600; each name is a one-byte
    // length followed by that many bytes.
    auto start = wuziqi::DecodeGameStart(payload);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->own_seat, 1);
    EXPECT_EQ(start->black_seat, 0);
    EXPECT_EQ(start->clock_seconds, 600);
    EXPECT_EQ(start->names[0], "Bot");
    EXPECT_EQ(start->names[1], "ab");
}

TEST(MatchMessages, MoveMadeFromHandWrittenBytes) {
    // seat 0 at (7, 8), move 3, clocks 598 and 590
    Bytes payload = {0x00, 0x07, 0x08, 0x03, 0x00, 0x56, 0x02, 0x00, 0x00, 0x4E, 0x02, 0x00, 0x00};
    // The move number 0x03, 0x00 is 3 as a u16, and the clocks 0x56, 0x02 and 0x4E, 0x02 are 598
    // and 590 as little-endian i32.
    auto move = wuziqi::DecodeMoveMade(payload);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->seat, 0);
    EXPECT_EQ(move->x, 7);
    EXPECT_EQ(move->y, 8);
    EXPECT_EQ(move->number, 3);
    EXPECT_EQ(move->clocks[0], 598);
    EXPECT_EQ(move->clocks[1], 590);
}

TEST(MatchMessages, GameOverWithItsLine) {
    Bytes payload = {0x04, 0x01, 0x00, 0x05, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
    // Kind 4 is game over, followed by outcome 1, winner seat 0, a count of 5 and five (x, y)
    // pairs along the diagonal from (3, 3).
    auto event = wuziqi::DecodeGameEvent(payload);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, wuziqi::EventKind::kGameOver);
    EXPECT_EQ(event->outcome, 1);
    EXPECT_EQ(event->winner, 0);
    ASSERT_EQ(event->line.size(), 5u);
    EXPECT_EQ(event->line[4], (std::array<std::uint8_t, 2>{7, 7}));
}

TEST(MatchMessages, MalformedServerMessagesAreDropped) {
    struct Case {
        const char* name;
        std::uint16_t id;
        Bytes payload;
    };
    // Each case breaks one rule: too few bytes, a seat above 1, a zero clock, a 21-byte name, a
    // coordinate of 15, an unknown or missing event kind, a line of 16 points, or a line shorter
    // than its count says.
    const Case cases[] = {
        {"start cut short", 11102, {0x00, 0x00, 0x58, 0x02}},
        {"start with seat 2", 11102, {0x02, 0x00, 0x58, 0x02, 0x00, 0x00, 0x00, 0x00}},
        {"start with no clock", 11102, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"start with a 21-byte name",
         11102,
         {0x00, 0x00, 0x58, 0x02, 0x00, 0x00, 21,  'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a',
          'a',  'a',  'a',  'a',  'a',  'a',  'a', 'a', 'a', 'a', 'a', 'a', 'a', 0x00}},
        {"move off the board", 11103, {0x00, 15, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"move by seat 3", 11103, {0x03, 1, 1, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"move cut short", 11103, {0x00, 1, 1, 0x01}},
        {"unknown event", 11200, {0x09}},
        {"empty event", 11200, {}},
        {"draw offer by seat 7", 11200, {0x02, 0x07}},
        {"game over with outcome 6", 11200, {0x04, 0x06, 0x00, 0x00}},
        {"game over with winner 2", 11200, {0x04, 0x01, 0x02, 0x00}},
        {"game over with a 16-point line", 11200, {0x04, 0x01, 0x00, 16}},
        {"game over line cut short", 11200, {0x04, 0x01, 0x00, 0x02, 1, 1, 2}},
        {"game over line off the board", 11200, {0x04, 0x01, 0x00, 0x01, 1, 15}},
    };
    for (const Case& c : cases) {
        // The id picks the decoder, so 11200 goes to DecodeGameEvent, and so would any id other
        // than 11102 and 11103.
        bool decoded = c.id == 11102   ? wuziqi::DecodeGameStart(c.payload).has_value()
                       : c.id == 11103 ? wuziqi::DecodeMoveMade(c.payload).has_value()
                                       : wuziqi::DecodeGameEvent(c.payload).has_value();
        EXPECT_FALSE(decoded) << c.name;
    }
}

TEST(MatchMessages, ClientActionsAsWritten) {
    // Each action is its kind byte followed by its arguments as single bytes, so 14 goes out as
    // 0x0E.
    EXPECT_EQ(wuziqi::EncodeMove(7, 14), (Bytes{0x01, 0x07, 0x0E}));
    EXPECT_EQ(wuziqi::EncodeResign(), (Bytes{0x02}));
    EXPECT_EQ(wuziqi::EncodeOfferDraw(), (Bytes{0x03}));
    EXPECT_EQ(wuziqi::EncodeAnswerDraw(true), (Bytes{0x04, 0x01}));
    EXPECT_EQ(wuziqi::EncodeAnswerDraw(false), (Bytes{0x04, 0x00}));
    EXPECT_EQ(wuziqi::EncodeLeaving(), (Bytes{0x00}));
    // The version goes out as a little-endian u32.
    EXPECT_EQ(wuziqi::EncodeClientVersion(), (Bytes{0xDD, 0x69, 0x32, 0x01})); // 20081117
}

TEST(MatchMessages, NoticeTextAndVersionAnswer) {
    // kind 0, title "T", text "over", then the rest of the record
    Bytes notice = {0x00, 0x01, 'T', 0x04, 'o', 'v', 'e', 'r', 48, 0,    0,
                    0,    10,   0,   0,    0,   0,   0,   0,   0,  0x00, 0x02};
    // Only the text is taken, and the title and the bytes after the text are skipped; a title
    // length that runs past the payload (5 against one byte) gives nothing.
    EXPECT_EQ(wuziqi::DecodeNoticeText(notice), "over");
    EXPECT_FALSE(wuziqi::DecodeNoticeText(Bytes{0x00, 0x05, 'T'}));
    // The first byte is the result, and four version bytes must follow it, so two bytes alone give
    // nothing.
    EXPECT_EQ(wuziqi::DecodeVersionAnswer(Bytes{0x00, 0x01, 0xE1, 0xF5, 0x05}), 0);
    EXPECT_FALSE(wuziqi::DecodeVersionAnswer(Bytes{0x00, 0x01}));
}

} // namespace
