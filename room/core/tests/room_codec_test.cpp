/*
 * Tests the room codec against payloads laid by hand. Wire appends typed fields (u8, u16, i32,
 * i64, length-prefixed text, raw bytes, zeros), and Bytes holds a payload for comparison. Decoder
 * tests feed Wire payloads and check the fields read back, and that PayloadError is thrown for any
 * cut-short record and for any count or text past its capacity. Builder tests lay the expected
 * payload with Wire and compare it byte for byte with Sent(...) of the built message, so a change
 * in field order or width in either the codec or Wire shows up here.
 */
#include "room/core/room_codec.h"
#include "room/core/tests/wire_bytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace room;
using namespace room::codec;
using channel::PayloadError;
using room_test::Bytes;
using room_test::Wire;

// Copies the payload of a built message into Bytes so it can be compared with a Wire.
Bytes Sent(const Outgoing& out) {
    return Bytes(out.payload.Payload().begin(), out.payload.Payload().end());
}

// One whole player record in the order DecodePlayerRecord reads it. Only the nickname varies, so
// the cut and length tests can reuse it.
Wire PlayerBytes(std::string_view nickname) {
    Wire w;
    w.i32(1).i32(100001).text("huiyuan").text(nickname).i32(7).u8('1');
    w.i64(5000000000LL).i64(-12).i32(10).i32(3).i32(1).i32(0).i32(2).i32(9);
    w.text("x").u16(2).u16(17).u8(1).u16(0).i32(0x0103).i32(3).i32(0).i32(0).i32(0);
    return w;
}

TEST(RoomCodec, PlayerRecordFieldsInTableOrder) {
    PlayerRecord p = DecodePlayerRecord(PlayerBytes("nick"));
    EXPECT_EQ(p.area, 1);
    EXPECT_EQ(p.id, 100001);
    // The key puts the area in the high 32 bits and the id in the low 32: area 1 and id 100001
    // give (1 << 32) | 100001.
    EXPECT_EQ(p.key(), (1ull << 32) | 100001u);
    EXPECT_EQ(p.nickname, "nick");
    EXPECT_EQ(p.sex, '1');
    EXPECT_EQ(p.wealth, 5000000000LL);
    EXPECT_EQ(p.score, -12);
    EXPECT_EQ(p.wins, 3);
    EXPECT_EQ(p.escapes, 2);
    EXPECT_EQ(p.state, US_READY);
    EXPECT_EQ(p.table, 17);
    EXPECT_EQ(p.seat, 1);
    EXPECT_EQ(p.face, 0x0103);
    EXPECT_EQ(p.member_level, 3);
    EXPECT_FALSE(p.extra.has_value());
    EXPECT_EQ(p.WinRate(), 75);

    // An i64 after the full record is read as the optional extra value; without it, extra stays
    // empty, as checked above.
    Wire withExtra = PlayerBytes("nick");
    withExtra.i64(-5);
    EXPECT_EQ(DecodePlayerRecord(withExtra).extra, -5);
}

// A 20-byte nickname decodes and a 21-byte one throws, so the record allows at most 20 nickname
// bytes.
TEST(RoomCodec, NicknameOfTwentyOneBytesDropsThePlayerRecord) {
    EXPECT_NO_THROW(DecodePlayerRecord(PlayerBytes(std::string(20, 'n'))));
    EXPECT_THROW(DecodePlayerRecord(PlayerBytes(std::string(21, 'n'))), PayloadError);
}

// For each record, the whole payload must decode and every shorter prefix must throw. This shows
// that no decoder reads past the end of its payload or accepts part of a record.
TEST(RoomCodec, EveryCutShortRecordIsADecodingError) {
    struct Case {
        const char* name;
        Bytes whole;
        std::function<void(Payload)> decode;
    };
    // The login answer ends in a notice, so the cuts also pass through every field of the notice.
    const Case cases[] = {
        {"player", PlayerBytes("nick"), [](Payload p) { DecodePlayerRecord(p); }},
        {"table",
         Wire().u16(3).u8(1).u8(0).u8(1).u8(4).text("a").text("").text("c").u8(1).i32(5).i32(6),
         [](Payload p) { DecodeTableRecord(p); }},
        {"state", Wire().u8(1).i32(0).u16(3).u8(2).i32(1).i32(7),
         [](Payload p) { DecodePlayerState(p); }},
        {"login answer", Wire().u8(1).i32(1).i32(7).zeros(32).notice("t", "refused", 10, 0, "", 2),
         [](Payload p) { DecodePlayerLoginAnswer(p); }},
        {"wealth", Wire().u8(0).i32(1).i32(2).i32(3).u8(1).i32(4).u8(1).i32(50).i32(2).u8(0),
         [](Payload p) { DecodeWealthRecord(p); }},
        {"bank", Wire().u8(0).i64(10).i64(20), [](Payload p) { DecodeBankMoveAnswer(p); }},
    };
    for (const Case& c : cases) {
        EXPECT_NO_THROW(c.decode(c.whole)) << c.name;
        // Cuts run from 0 bytes up to one byte short of the whole payload; the Payload views the
        // same data with a shorter length.
        for (std::size_t cut = 0; cut < c.whole.size(); ++cut) {
            Payload shorter(c.whole.data(), cut);
            EXPECT_THROW(c.decode(shorter), PayloadError) << c.name << " cut at " << cut;
        }
    }
}

TEST(RoomCodec, TextLengthForms) {
    // 254 bytes: one length byte; 255: 0xFF and a u16; the room also reads 0xFFFE as the
    // escape to a u32 length.
    Wire oneByte;
    oneByte.u8(0).i32(2).i32(1).i32(7).u8(254).raw(std::string(254, 'a'));
    EXPECT_EQ(DecodeChatLine(oneByte).text.size(), 254u);
    Wire threeBytes;
    threeBytes.u8(0).i32(2).i32(1).i32(7).u8(0xFF).u16(255).raw(std::string(255, 'b'));
    EXPECT_EQ(DecodeChatLine(threeBytes).text.size(), 255u);
    // Both 0xFFFE and 0xFFFF are followed by an i32 length, here 3, and then the text.
    for (std::uint16_t escape : {0xFFFE, 0xFFFF}) {
        Wire wide;
        wide.u8(0).i32(2).i32(1).i32(7).u8(0xFF).u16(escape).i32(3).raw("xyz");
        EXPECT_EQ(DecodeChatLine(wide).text, "xyz") << escape;
    }
    // A 501-byte text throws even though it uses the same u16 form that read 255 bytes above.
    Wire tooLong;
    tooLong.u8(0).i32(2).i32(1).i32(7).u8(0xFF).u16(501).raw(std::string(501, 'c'));
    EXPECT_THROW(DecodeChatLine(tooLong), PayloadError);
    // The text is laid with a length of 5, but the decoded text stops at the NUL and reads "ab".
    Wire embeddedNul;
    embeddedNul.u8(0).i32(2).i32(1).i32(7).text(std::string("ab\0cd", 5));
    EXPECT_EQ(DecodeChatLine(embeddedNul).text, "ab");
}

// Each lambda lays a record whose counted field holds n items or n bytes. Each pair of cases takes
// the largest n that decodes and n + 1, which must throw: for example, 99 props fit and 100 do
// not.
TEST(RoomCodec, CountsAndRoomsAboveTheirCapacityAreDecodingErrors) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(Payload)> decode;
        bool fits;
    };
    // A u8 prop count, then n pairs of i32, then a closing u8.
    auto wealthWithProps = [](int n) {
        Wire w;
        w.u8(0).i32(1).i32(2).i32(3).u8(0).u8(static_cast<std::uint8_t>(n));
        for (int i = 0; i < n; ++i) {
            w.i32(i).i32(1);
        }
        return w.u8(0);
    };
    auto propsWithIds = [](int n) {
        Wire w;
        w.i32(1).i32(2).i32(0).i32(0).u8(static_cast<std::uint8_t>(n));
        for (int i = 0; i < n; ++i) {
            w.i32(i);
        }
        return w;
    };
    auto countsWith = [](int n) {
        Wire w;
        w.i32(1).i32(2).u8(static_cast<std::uint8_t>(n));
        for (int i = 0; i < n; ++i) {
            w.i32(i).i32(i);
        }
        return w;
    };
    auto invite = [](int n) {
        return Wire()
            .i32(1)
            .i32(2)
            .i32(1)
            .i32(3)
            .i32(1)
            .u16(static_cast<std::uint16_t>(n))
            .raw(std::string(static_cast<std::size_t>(n), 'i'));
    };
    auto teamHint = [](int n) {
        return Wire()
            .u16(1)
            .u16(static_cast<std::uint16_t>(n))
            .raw(std::string(static_cast<std::size_t>(n), 'h'));
    };
    // Every field of the table record is fixed except the last text, so the tail length alone
    // decides the case: 66 bytes fit and 67 throw.
    auto tableTail = [](int n) {
        return Wire().u16(1).u8(0).u8(0).u8(0).u8(2).text("").text("").text("").u8(0).text(
            std::string(static_cast<std::size_t>(n), 't'));
    };
    auto stateTail = [](int n) {
        return Wire().u16(1).u8(0).u8(0).u8(0).text(std::string(static_cast<std::size_t>(n), 't'));
    };
    // The text uses the 0xFF byte plus u16 length form, so lengths above 254 (502 and 503 here)
    // can be written.
    auto propAnswer = [](int n) {
        Wire w;
        w.u8(0).i32(5).i32(0).i32(0).u8(0xFF).u16(static_cast<std::uint16_t>(n));
        return w.raw(std::string(static_cast<std::size_t>(n), 'p'));
    };
    auto gift = [](int n) {
        Wire w;
        w.i32(1).i32(2).i32(1).i32(3).i32(50).i32(1).u8(0xFF).u16(static_cast<std::uint16_t>(n));
        return w.raw(std::string(static_cast<std::size_t>(n), 'g'));
    };
    auto key = [](int n) {
        return Wire()
            .u8(static_cast<std::uint8_t>(n))
            .raw(std::string(static_cast<std::size_t>(n), 'k'));
    };
    const Case cases[] = {
        {"11051 props 99", wealthWithProps(99), [](Payload p) { DecodeWealthRecord(p); }, true},
        {"11051 props 100", wealthWithProps(100), [](Payload p) { DecodeWealthRecord(p); }, false},
        {"11054 ids 10", propsWithIds(10), [](Payload p) { DecodePlayerProps(p); }, true},
        {"11054 ids 11", propsWithIds(11), [](Payload p) { DecodePlayerProps(p); }, false},
        {"11055 counts 10", countsWith(10), [](Payload p) { DecodePlayerPropCounts(p); }, true},
        {"11055 counts 11", countsWith(11), [](Payload p) { DecodePlayerPropCounts(p); }, false},
        {"11042 text 2050", invite(2050), [](Payload p) { DecodeInvitation(p); }, true},
        {"11042 text 2051", invite(2051), [](Payload p) { DecodeInvitation(p); }, false},
        {"11354 data 3072", teamHint(3072), [](Payload p) { DecodeTeamHint(p); }, true},
        {"11354 data 3073", teamHint(3073), [](Payload p) { DecodeTeamHint(p); }, false},
        {"11014 tail 66", tableTail(66), [](Payload p) { DecodeTableRecord(p); }, true},
        {"11014 tail 67", tableTail(67), [](Payload p) { DecodeTableRecord(p); }, false},
        {"11015 tail 66", stateTail(66), [](Payload p) { DecodeTableState(p); }, true},
        {"11015 tail 67", stateTail(67), [](Payload p) { DecodeTableState(p); }, false},
        {"11053 text 502", propAnswer(502), [](Payload p) { DecodePropUseAnswer(p); }, true},
        {"11053 text 503", propAnswer(503), [](Payload p) { DecodePropUseAnswer(p); }, false},
        {"11056 text 502", gift(502), [](Payload p) { DecodeGift(p); }, true},
        {"11056 text 503", gift(503), [](Payload p) { DecodeGift(p); }, false},
        {"12 key 32", key(32), [](Payload p) { DecodeKeyAnswer(p); }, true},
        {"12 key 33", key(33), [](Payload p) { DecodeKeyAnswer(p); }, false},
    };
    // `fits` picks which of the two expectations applies to the case.
    for (const Case& c : cases) {
        if (c.fits) {
            EXPECT_NO_THROW(c.decode(c.bytes)) << c.name;
        } else {
            EXPECT_THROW(c.decode(c.bytes), PayloadError) << c.name;
        }
    }
}

// Join result 1 carries a notice. Its text, seconds, colour and address come back as laid by the
// notice helper.
TEST(RoomCodec, NoticesArePresentOnlyWithTheResultsThatCarryThem) {
    Wire refused;
    refused.u8(1).u8(0).i32(101).notice("标题", "满了", 5, 0xFF00, "http://x/", 2);
    JoinRoomAnswer join = DecodeJoinRoomAnswer(refused);
    ASSERT_TRUE(join.notice);
    EXPECT_EQ(join.notice->text, "满了");
    EXPECT_EQ(join.notice->seconds, 5);
    EXPECT_EQ(join.notice->colour, 0xFF00);
    EXPECT_EQ(join.notice->address, "http://x/");

    // Result 0 with no notice bytes decodes and leaves the notice empty.
    EXPECT_FALSE(DecodeJoinRoomAnswer(Wire().u8(0).u8(2).i32(101)).notice);
    // Result 1 without its notice is a short message.
    EXPECT_THROW(DecodeJoinRoomAnswer(Wire().u8(1).u8(0).i32(101)), PayloadError);
    // The client version answer follows the same rule: result 0 has no notice and result 3 has
    // one.
    EXPECT_FALSE(DecodeClientVersionAnswer(Wire().u8(0).i32(20081117)).notice);
    EXPECT_TRUE(
        DecodeClientVersionAnswer(Wire().u8(3).i32(1).notice("a", "b", 1, 0, "", 2)).notice);
}

// The record ends after the six empty texts, and decoding it gives has_tail false.
TEST(RoomCodec, RoomRecordWithAndWithoutItsTail) {
    Wire room;
    room.u8(0).u16(1).u16(2).u16(3).i32(101).text("新手房").u16(0).u8(0).u8(2).u8(0);
    room.u16(50).u16(2).u16(0).u16(0);
    for (int i = 0; i < 6; ++i) {
        room.text("");
    }
    RoomRecord r = DecodeRoomRecord(room);
    EXPECT_EQ(r.room_number, 101);
    EXPECT_EQ(r.bank_flag, 2);
    EXPECT_EQ(r.table_count, 50);
    EXPECT_EQ(r.seats_per_table, 2);
    EXPECT_FALSE(r.has_tail);
    // Appending a text, two u16 values and a text turns the tail on. tail_word2 is the second u16
    // (5), and tail_text2 is the last text.
    room.text("t1").u16(4).u16(5).text("t2");
    r = DecodeRoomRecord(room);
    EXPECT_TRUE(r.has_tail);
    EXPECT_EQ(r.tail_word2, 5);
    EXPECT_EQ(r.tail_text2, "t2");
}

// An empty text is written as a single zero length byte: BuildBankMove(2, 500, "") is u8 2, i32
// 500, u8 0. The key request has an empty payload.
TEST(RoomCodec, BuildersLayFieldsAsTheTablesSay) {
    EXPECT_EQ(Sent(BuildCipherVersion()), Bytes(Wire().i32(1)));
    EXPECT_EQ(Sent(BuildKeepAlive()), Bytes(Wire().u16(60)));
    EXPECT_TRUE(Sent(BuildKeyRequest()).empty());
    EXPECT_EQ(Sent(BuildClientVersion()), Bytes(Wire().i32(20081117)));
    EXPECT_EQ(Sent(BuildRoomListRequest(0)), Bytes(Wire().i32(0).u8(0)));
    EXPECT_EQ(Sent(BuildJoinRoom(101)), Bytes(Wire().i32(101).i32(0).i32(0)));
    EXPECT_EQ(Sent(BuildSeatAction(1, 3, 2, "pw")), Bytes(Wire().u8(1).u16(3).u8(2).text("pw")));
    EXPECT_EQ(Sent(BuildKick(1, 7)), Bytes(Wire().i32(1).i32(7).u8(0)));
    EXPECT_EQ(Sent(BuildWealthRequest()), Bytes(Wire().i32(0)));
    EXPECT_EQ(Sent(BuildUseProp(301, 1, "hi", 9)), Bytes(Wire().i32(301).i32(1).text("hi").i32(9)));
    EXPECT_EQ(Sent(BuildBankMove(2, 500, "")), Bytes(Wire().u8(2).i32(500).u8(0)));
    EXPECT_EQ(Sent(BuildBankInfo()), Bytes(Wire().u8(0)));
    EXPECT_EQ(Sent(BuildBankTransfer(100002, 30, "pw")),
              Bytes(Wire().i32(100002).i32(30).i32(0).text("pw")));
    EXPECT_EQ(Sent(BuildBankPassword("", "new")), Bytes(Wire().u8(0).text("new")));
    EXPECT_EQ(Sent(BuildGameClientClosed()), Bytes(Wire().u8(1)));
    EXPECT_EQ(Sent(BuildAutoQueue(0)), Bytes(Wire().i32(0)));
    // The invitation text is written as a u16 length (4) followed by the raw bytes, not in the
    // one-byte length form.
    Invitation invite{1, 2, 1, 3, kInviteToTable, "come"};
    EXPECT_EQ(Sent(BuildInvite(invite)),
              Bytes(Wire().i32(1).i32(2).i32(1).i32(3).i32(1).u16(4).raw("come")));
    ChatMessage chat{2, static_cast<std::int32_t>(0xFF008080), 20090101, 100001, "CHAT:ROOM:hi"};
    EXPECT_EQ(Sent(BuildChatLine(chat)), Bytes(Wire()
                                                   .u8(2)
                                                   .i32(static_cast<std::int32_t>(0xFF008080))
                                                   .i32(20090101)
                                                   .i32(100001)
                                                   .text("CHAT:ROOM:hi")));
}

// Limits seen here: a seat password of 21 bytes builds and 22 throws, and invitation text of 2048
// bytes builds and 2049 throws.
TEST(RoomCodec, BuildersRefuseWhatPassesTheirLargestPayload) {
    EXPECT_NO_THROW(BuildSeatAction(1, 1, 0, std::string(21, 'p')));
    EXPECT_THROW(BuildSeatAction(1, 1, 0, std::string(22, 'p')), PayloadError);
    Invitation invite{1, 2, 1, 3, kInviteToTable, std::string(2048, 'x')};
    EXPECT_NO_THROW(BuildInvite(invite));
    invite.text.push_back('x');
    EXPECT_THROW(BuildInvite(invite), PayloadError);
    EXPECT_THROW(BuildUseProp(301, 1, std::string(600, 'x'), 0), PayloadError);
    EXPECT_THROW(BuildBankMove(1, 1, std::string(21, 'p')), PayloadError);
    // A 51-byte account throws, and so does a 21-byte password once the account is short.
    PlayerLogin login{1, 2, std::string(51, 'a'), "pw", {}};
    EXPECT_THROW(BuildPlayerLogin(login), PayloadError);
    login.account = "a";
    login.password = std::string(21, 'p');
    EXPECT_THROW(BuildPlayerLogin(login), PayloadError);
}

TEST(RoomCodec, PlayerLoginCarriesTheDigestOfItsBlock) {
    PlayerLogin login{20090101, 100001, "huiyuan", "demo123", {5, 6, 7, 8}};
    // The MD5 of the 116-byte block: byte 0 zero, 4..11 the two numbers, 12..62 the
    // account, 63..83 the password, 84..99 N5..N8, the rest zero.
    const Bytes digest = {0x69, 0x63, 0x5c, 0x80, 0xaa, 0x41, 0xdb, 0xda,
                          0xc8, 0x1c, 0xf0, 0xe3, 0x0f, 0x5f, 0x01, 0xe8};
    // The expected payload is the login fields in order followed by the 16 digest bytes. A change
    // to any field, or to the block the digest covers, changes those last 16 bytes.
    Wire expected;
    expected.u8(0).i32(20090101).i32(100001).text("huiyuan").text("demo123");
    expected.i32(5).i32(6).i32(7).i32(8);
    expected.raw(std::string(digest.begin(), digest.end()));
    EXPECT_EQ(Sent(BuildPlayerLogin(login)), Bytes(expected));
}

TEST(RoomCodec, DeskRuleIsSixtyFourBytesAtTheirOffsets) {
    DeskRule rule;
    rule.flags = kRuleLocked | kRulePassword | kRuleMinScore;
    rule.password = "abc";
    rule.disconnect_rate = 20;
    rule.min_score = -100;
    // The sizes add up to 64: flags 1 + 1 zero byte + 22 password bytes (3 used, 19 zero) + 4 zero
    // bytes + i32 rate 4 + i64 min score 8 + three i64 zeros 24.
    Wire expected;
    expected.u8(0x13).u8(0).raw("abc").zeros(22 - 3).zeros(4).i32(20).i64(-100).i64(0).i64(0).i64(
        0);
    // The length is checked first, so a wrong expectation fails on size before the byte
    // comparison.
    ASSERT_EQ(expected.bytes().size(), 64u);
    EXPECT_EQ(Sent(BuildDeskRule(rule)), Bytes(expected));
}

// The rebuilt records must lay the same fields the decoders read, so a relayed record reads back
// unchanged.
TEST(RoomCodec, RelayRebuildsReadBackTheSameRecords) {
    WealthRecord wealth;
    wealth.value1 = 500;
    wealth.value2 = 12;
    wealth.props = {{50, 3}, {301, 2}};
    Outgoing out = BuildWealthRecord(wealth);
    EXPECT_EQ(
        Sent(out),
        Bytes(
            Wire().u8(0).i32(500).i32(12).i32(0).u8(0).u8(2).i32(50).i32(3).i32(301).i32(2).u8(0)));
    // In the payload, kGiftRose is written as the i32 50.
    Gift gift{1, 2, 1, 3, kGiftRose, 4, "x"};
    EXPECT_EQ(Sent(BuildGift(gift)),
              Bytes(Wire().i32(1).i32(2).i32(1).i32(3).i32(50).i32(4).text("x")));
    // Only the first three of the 16 key bytes are set, and the rest are zero. The built answer is
    // 17 bytes: a u8 length and the 16 key bytes, the layout the "12 key" cases decode.
    const std::uint8_t key[16] = {1, 2, 3};
    EXPECT_EQ(Sent(BuildKeyAnswer(key)).size(), 17u);
}

} // namespace
