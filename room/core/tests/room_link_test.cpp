/*
 * Tests drive a RoomLink through a fake socket, a manual clock and a scripted ServerSide that
 * builds enciphered server frames and decodes what the link sent. The Room fixture wires these
 * together: Connect enters room 101 on a new connection, Deliver feeds bytes until the inbox is
 * empty, and Sent and SentIds decode each raw send once, in order, and cache it. WholeSession
 * scripts the handshake from cipher version and key through version answer, login, room list, join
 * and the table and player batches. ServerSide keeps key state set by the frames it builds, so a
 * room's own server must have built the session before it can read that room's sends. The tests
 * cover the step machine, time-outs, keep-alive, reconnect throttling, room changes, notices,
 * seat, console and bank actions, proxy files and concurrent access.
 */
#include "platform/text/code_page.h"
#include "room/core/room_console.h"
#include "room/core/room_link.h"
#include "room/core/tests/room_test_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using namespace room;
using namespace room_test;

// Fixed 16-byte key that most tests hand out through the server's key frame; its length is one of
// the accepted ones.
const Bytes kKey16 = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                      0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

// Builds a key of any length from the bytes 0x30, 0x31 and so on, e.g. length 3 gives 0x30 0x31
// 0x32, so HandshakeKeyLengths can try accepted and refused lengths.
Bytes KeyOf(std::size_t length) {
    Bytes key(length);
    for (std::size_t i = 0; i < length; ++i) {
        key[i] = static_cast<std::uint8_t>(0x30 + i);
    }
    return key;
}

RoomEntry Entry(std::int32_t room, std::string port = "17101") {
    RoomEntry e;
    e.server_address = "127.0.0.1";
    e.port_text = std::move(port);
    e.game_name = "xiangqi";
    e.room_name = "room" + std::to_string(room);
    e.game_number = 1;
    e.room_number = room;
    return e;
}

// Serialises one room record with only the room number, table count and seats per table chosen;
// every other field is zero, "r" or one of six empty trailing texts.
Bytes RoomRecordBytes(std::int32_t room, std::uint16_t tables, std::uint16_t seats) {
    Wire w;
    w.u8(0).u16(0).u16(0).u16(0).i32(room).text("r").u16(0).u8(0).u8(2).u8(0);
    w.u16(tables).u16(seats).u16(0).u16(0);
    for (int i = 0; i < 6; ++i) {
        w.text("");
    }
    return w;
}

// A table record with its number and state, idle unless given; the other fields are fixed.
Bytes TableBytes(std::uint16_t table, std::uint8_t state = DS_IDLE) {
    return Wire().u16(table).u8(state).u8(0).u8(0).u8(2).text("").text("").text("").u8(0);
}

// A player record with id, state, table and seat, standing with no table or seat by default; the
// tests look players up as MakePlayerKey(1, id) and the nickname is "nick" plus the id.
Bytes PlayerBytes(std::int32_t id, std::int16_t state = US_STAND, std::uint16_t table = kNoTable,
                  std::uint8_t seat = kNoSeat) {
    Wire w;
    w.i32(1).i32(id).text("acct").text("nick" + std::to_string(id)).i32(0).u8('1');
    w.i64(1000).i64(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).text("");
    w.u16(static_cast<std::uint16_t>(state)).u16(table).u8(seat).u16(0);
    w.i32(0).i32(0).i32(0).i32(0).i32(0);
    return w;
}

// Members are initialised in declaration order, so the socket, clock, event queue and log must
// stay declared above link, which takes them in its constructor.
struct Room {
    // Advance values below are milliseconds, as the thirty- and sixty-second tests show; the clock
    // starts at 1000.
    platform::ManualClock clock{1000};
    FakeSocket socket;
    RoomEventQueue events;
    RoomLog log{""};
    RoomLink link{socket, clock, events, log};
    ServerSide server;
    // Index of the first raw send not yet decoded, so each frame goes through server.Read exactly
    // once and in the order it was sent.
    std::size_t read = 0;
    std::vector<SentFrame> sent;

    // These login fields reappear in the login payload checked by HandshakeVersionResults:
    // version, id, name, password and the four numbers 5 to 8.
    Room() {
        panel::LoginResultRecord login{};
        login.VersionNumber = 20090101;
        login.N1 = 100001;
        std::strcpy(login.T1, "huiyuan");
        std::strcpy(login.password, "demo123");
        login.N5 = 5;
        login.N6 = 6;
        login.N7 = 7;
        login.N8 = 8;
        link.SetLogin(login);
    }
    // Enters the room with a new connection, then reports the socket as connected; the link's
    // first send, id 1, follows from OnConnect.
    void Connect(std::int32_t room = 101) {
        link.EnterRoom(Entry(room), kEnterNewConnection);
        socket.connected = true;
        link.OnConnect(&socket, 0);
    }
    // One OnSocketReceive call need not consume the whole inbox, so it is called until the inbox
    // is empty.
    void Deliver(const Bytes& bytes) {
        socket.inbox.insert(socket.inbox.end(), bytes.begin(), bytes.end());
        while (!socket.inbox.empty()) {
            link.OnSocketReceive(&socket, 0);
        }
    }
    // Decodes only the raw sends added since the last call and returns the cached list of all of
    // them.
    const std::vector<SentFrame>& Sent() {
        for (; read < socket.raw.size(); ++read) {
            sent.push_back(server.Read(socket.raw[read]));
        }
        return sent;
    }
    std::vector<std::uint16_t> SentIds() {
        std::vector<std::uint16_t> ids;
        for (const SentFrame& f : Sent()) {
            ids.push_back(f.id);
        }
        return ids;
    }
    // Drains the whole queue, keeping line texts and notice boxes as "box:" plus the text; other
    // events are dropped, so tests also call this only to clear earlier events.
    std::vector<std::string> Tips() {
        std::vector<std::string> texts;
        for (RoomEvent& e : events.Drain()) {
            if (auto* line = std::get_if<LineEvent>(&e)) {
                texts.push_back(line->line.text);
            } else if (auto* box = std::get_if<NoticeBoxEvent>(&e)) {
                texts.push_back("box:" + box->text.ToUtf8());
            }
        }
        return texts;
    }
};

// The whole conversation up to the normal state with two tables and two players.
Bytes WholeSession(ServerSide& server) {
    Bytes all;
    auto add = [&](const Bytes& frame) { all.insert(all.end(), frame.begin(), frame.end()); };
    // The order matters: each answer is read only in its own step, and the key frame enciphers
    // everything after it.
    add(server.Frame(kCipherVersion, Wire().i32(1)));
    add(server.KeyFrame(kKey16));
    add(server.Frame(kClientVersionAnswer, Wire().u8(0).i32(20081117)));
    // The login answer carries the ticket "TICKET" padded with 26 zeros; the coalesced test checks
    // its first byte.
    add(server.Frame(kPlayerLoginAnswer, Wire().u8(0).i32(1).i32(100001).raw("TICKET").zeros(26)));
    // Each batch is bracketed by a marker with 0 and one with 1, naming 11004, 11014 or 11009 and
    // the record count: 1 room, 2 tables and 2 players.
    add(server.Frame(kBatchMarker, Wire().u8(0).u16(11004).u16(1)));
    add(server.Frame(kRoomInfo, RoomRecordBytes(101, 2, 2)));
    add(server.Frame(kBatchMarker, Wire().u8(1).u16(11004).u16(1)));
    add(server.Frame(kJoinRoomAnswer, Wire().u8(0).u8(0).i32(101)));
    add(server.Frame(kBatchMarker, Wire().u8(0).u16(11014).u16(2)));
    add(server.Frame(kTableInfo, TableBytes(1)));
    add(server.Frame(kTableInfo, TableBytes(2, DS_READY)));
    add(server.Frame(kBatchMarker, Wire().u8(1).u16(11014).u16(2)));
    add(server.Frame(kBatchMarker, Wire().u8(0).u16(11009).u16(2)));
    add(server.Frame(kPlayerInfo, PlayerBytes(7, US_SITDOWN, 2, 1)));
    add(server.Frame(kPlayerInfo, PlayerBytes(100001)));
    add(server.Frame(kBatchMarker, Wire().u8(1).u16(11009).u16(2)));
    return all;
}

// Checks the ids the link sent up to the normal step, then the model: two tables, two players, the
// own player first in the order, player 7 on table 2 seat 1, and table 2 ready.
void ExpectNormalRoom(Room& room) {
    EXPECT_EQ(room.link.step(), STEP_NORMAL);
    EXPECT_EQ(room.SentIds(),
              (std::vector<std::uint16_t>{1, 11, 113, 11001, 11003, 11007, 11050, 11062}));
    room.link.WithModel([](const RoomModel& m) {
        EXPECT_EQ(m.TableCount(), 2);
        EXPECT_EQ(m.PlayerCount(), 2u);
        EXPECT_EQ(m.Order().front(), MakePlayerKey(1, 100001));
        EXPECT_EQ(m.Occupant(2, 1), MakePlayerKey(1, 7));
        EXPECT_EQ(m.FindTable(2)->state, DS_READY);
        return 0;
    });
}

// The whole session arrives in one receive; send 2 carries the client version, send 4 the room
// list request and send 5 the join for room 101 with two zeros.
TEST(RoomLink, WholeSessionCoalescedInOneReceive) {
    Room room;
    room.Connect();
    room.Deliver(WholeSession(room.server));
    ExpectNormalRoom(room);
    const auto& sent = room.Sent();
    EXPECT_EQ(sent[2].payload, Bytes(Wire().i32(20081117)));
    EXPECT_EQ(sent[4].payload, Bytes(Wire().i32(0).u8(0)));
    EXPECT_EQ(sent[5].payload, Bytes(Wire().i32(101).i32(0).i32(0)));
    EXPECT_EQ(room.link.ticket()[0], 'T');
    bool entered = false;
    // Entry must be reported as applied once, with the room number and the table and player counts
    // the batches delivered.
    for (RoomEvent& e : room.events.Drain()) {
        if (auto* applied = std::get_if<EntryAppliedEvent>(&e)) {
            entered = true;
            EXPECT_EQ(applied->room, 101);
            EXPECT_EQ(applied->tables, 2u);
            EXPECT_EQ(applied->players, 2u);
        }
    }
    EXPECT_TRUE(entered);
}

// Splits the session at every byte into two receives so every frame boundary is cut once; the full
// check runs only when split % 97 == 1, i.e. at 1, 98, 195 and so on, to keep the run short.
TEST(RoomLink, WholeSessionSplitAtEveryByte) {
    ServerSide script;
    const Bytes session = WholeSession(script);
    for (std::size_t split = 1; split < session.size(); split += 1) {
        Room room;
        room.Connect();
        WholeSession(room.server); // the same key changes on the reading side
        room.Deliver(Bytes(session.begin(), session.begin() + static_cast<std::ptrdiff_t>(split)));
        room.Deliver(Bytes(session.begin() + static_cast<std::ptrdiff_t>(split), session.end()));
        ASSERT_EQ(room.link.step(), STEP_NORMAL) << "split at " << split;
        if (split % 97 == 1) {
            ExpectNormalRoom(room);
        }
    }
}

// Key lengths 16, 24 and 32 move on to the client version step with a third send; 20 closes after
// sends 1 and 11 only.
TEST(RoomLink, HandshakeKeyLengths) {
    for (std::size_t length : {16u, 24u, 32u, 20u}) {
        Room room;
        room.Connect();
        room.Deliver(room.server.Frame(kCipherVersion, Wire().i32(1)));
        room.Deliver(room.server.KeyFrame(KeyOf(length)));
        if (length == 20) {
            EXPECT_EQ(room.link.step(), STEP_CLOSE);
            EXPECT_EQ(room.SentIds(), (std::vector<std::uint16_t>{1, 11}));
        } else {
            EXPECT_EQ(room.link.step(), STEP_CLIENT_VER) << length;
            ASSERT_EQ(room.Sent().size(), 3u);
            // Enciphered with the new key: the server reads it back with that key.
            EXPECT_EQ(room.Sent()[2].payload, Bytes(Wire().i32(20081117))) << length;
        }
    }
}

// Results 0 and 1 go on to the login send; 2 and 3 close and raise lobby notification kind 6 with
// first 1; 9 closes with no notification. Results 1 to 3 carry a notice frame.
TEST(RoomLink, HandshakeVersionResults) {
    const PlayerLogin login{20090101, 100001, "huiyuan", "demo123", {5, 6, 7, 8}};
    const Bytes digest = {0x69, 0x63, 0x5c, 0x80, 0xaa, 0x41, 0xdb, 0xda,
                          0xc8, 0x1c, 0xf0, 0xe3, 0x0f, 0x5f, 0x01, 0xe8};
    Wire loginBytes;
    // Expected login payload: a leading 0, the fixture's login fields and a 16-byte digest
    // appended raw.
    loginBytes.u8(0).i32(20090101).i32(100001).text("huiyuan").text("demo123");
    loginBytes.i32(5).i32(6).i32(7).i32(8).raw(std::string(digest.begin(), digest.end()));
    struct Case {
        std::uint8_t result;
        bool goes_on;
        bool lobby_kind6;
    };
    for (Case c : {Case{0, true, false}, Case{1, true, false}, Case{2, false, true},
                   Case{3, false, true}, Case{9, false, false}}) {
        Room room;
        room.Connect();
        room.Deliver(room.server.Frame(kCipherVersion, Wire().i32(1)));
        room.Deliver(room.server.KeyFrame(kKey16));
        Wire answer;
        answer.u8(c.result).i32(20081117);
        if (c.result >= 1 && c.result <= 3) {
            answer.notice("t", "x", 10, 0, "", 2);
        }
        room.Deliver(room.server.Frame(kClientVersionAnswer, answer));
        bool notified = false;
        for (RoomEvent& e : room.events.Drain()) {
            if (auto* n = std::get_if<LobbyNotificationEvent>(&e)) {
                notified |= n->kind == 6 && n->first == 1;
            }
        }
        EXPECT_EQ(notified, c.lobby_kind6) << int(c.result);
        if (c.goes_on) {
            EXPECT_EQ(room.link.step(), STEP_PLAYER_CONNECT) << int(c.result);
            ASSERT_EQ(room.Sent().size(), 4u);
            EXPECT_EQ(room.Sent()[3].id, kPlayerLogin);
            EXPECT_EQ(room.Sent()[3].payload, Bytes(loginBytes));
        } else {
            EXPECT_EQ(room.link.step(), STEP_CLOSE) << int(c.result);
            EXPECT_EQ(room.Sent().size(), 3u);
        }
    }
    (void)login;
}

// Result 0 goes on to the room list request; every other result closes with one box. Only result 1
// takes its text from the server's notice, sent as GBK; the others use texts of the link's own.
TEST(RoomLink, HandshakeLoginResults) {
    struct Case {
        std::uint8_t result;
        const char* text;
    };
    for (Case c : {Case{0, nullptr}, Case{1, "服务器说不"}, Case{51, "玩家中心拒绝该帐号登录!"},
                   Case{62, "您已进入其它游戏房间,请先关闭后再进入该房间!"}, Case{66, "区号错误!"},
                   Case{99, "获取玩家数据未知错误!"}}) {
        Room room;
        room.Connect();
        room.Deliver(room.server.Frame(kCipherVersion, Wire().i32(1)));
        room.Deliver(room.server.KeyFrame(kKey16));
        room.Deliver(room.server.Frame(kClientVersionAnswer, Wire().u8(0).i32(20081117)));
        room.Tips();
        Wire answer;
        // Status, 1, the own id and 32 zero bytes make a login answer with no ticket text.
        answer.u8(c.result).i32(1).i32(100001).zeros(32);
        if (c.result == 1) {
            answer.notice("t", platform::Utf8ToGbk(c.text), 10, 0, "", 2);
        }
        room.Deliver(room.server.Frame(kPlayerLoginAnswer, answer));
        if (!c.text) {
            EXPECT_EQ(room.link.step(), STEP_ROOM_INFO);
            EXPECT_EQ(room.Sent().back().id, kRoomListRequest);
            continue;
        }
        EXPECT_EQ(room.link.step(), STEP_CLOSE) << int(c.result);
        EXPECT_EQ(room.Tips(), std::vector<std::string>{std::string("box:") + c.text});
    }
}

// Join answers of kind 0 to 2 reach the normal step and end with the bank info request; kind 3
// closes with the join as the last send.
TEST(RoomLink, JoinKindsAboveTwoAreFailedJoins) {
    for (std::uint8_t kind : {0, 1, 2, 3}) {
        Room room;
        room.Connect();
        room.Deliver(room.server.Frame(kCipherVersion, Wire().i32(1)));
        room.Deliver(room.server.KeyFrame(kKey16));
        room.Deliver(room.server.Frame(kClientVersionAnswer, Wire().u8(0).i32(20081117)));
        room.Deliver(
            room.server.Frame(kPlayerLoginAnswer, Wire().u8(0).i32(1).i32(100001).zeros(32)));
        room.Deliver(room.server.Frame(kBatchMarker, Wire().u8(0).u16(11004).u16(1)));
        room.Deliver(room.server.Frame(kRoomInfo, RoomRecordBytes(101, 2, 2)));
        room.Deliver(room.server.Frame(kBatchMarker, Wire().u8(1).u16(11004).u16(1)));
        room.Deliver(room.server.Frame(kJoinRoomAnswer, Wire().u8(0).u8(kind).i32(101)));
        if (kind <= 2) {
            EXPECT_EQ(room.link.step(), STEP_NORMAL) << int(kind);
            EXPECT_EQ(room.SentIds().back(), kBankInfo);
        } else {
            EXPECT_EQ(room.link.step(), STEP_CLOSE);
            EXPECT_EQ(room.SentIds().back(), kJoinRoom);
        }
    }
}

// Frames for later steps arrive while the cipher version is awaited: neither the step nor the
// player count changes, and the awaited frame is still read afterwards.
TEST(RoomLink, AnswersOutOfTheirStepAreDropped) {
    Room room;
    room.Connect();
    // A join answer while the cipher version is awaited changes nothing.
    room.Deliver(room.server.Frame(kJoinRoomAnswer, Wire().u8(0).u8(0).i32(101)));
    EXPECT_EQ(room.link.step(), STEP_ENCRYPT_VER);
    room.Deliver(room.server.Frame(kPlayerInfo, PlayerBytes(5)));
    EXPECT_EQ(room.link.WithModel([](const RoomModel& m) { return m.PlayerCount(); }), 0u);
    room.Deliver(room.server.Frame(kCipherVersion, Wire().i32(1)));
    EXPECT_EQ(room.link.step(), STEP_ENCRYPT_KEY);
}

// Without Connect the link stays in the close step and a notice yields no events.
TEST(RoomLink, NothingIsReadInStepZero) {
    Room room;
    room.socket.connected = true;
    room.Deliver(room.server.Frame(kNotice, Wire().notice("t", "x", 10, 0, "", 3)));
    EXPECT_TRUE(room.events.Drain().empty());
    EXPECT_EQ(room.link.step(), STEP_CLOSE);
}

// A player record three bytes short is dropped without closing, so the count stays at two.
TEST(RoomLink, OversizeFrameEndsTheLinkAndTruncatedMessageIsDropped) {
    Room room;
    room.Connect();
    room.Deliver(WholeSession(room.server));
    ASSERT_EQ(room.link.step(), STEP_NORMAL);
    Bytes cut = PlayerBytes(9);
    cut.resize(cut.size() - 3);
    room.Deliver(room.server.Frame(kPlayerInfo, cut));
    EXPECT_EQ(room.link.step(), STEP_NORMAL);
    EXPECT_EQ(room.link.WithModel([](const RoomModel& m) { return m.PlayerCount(); }), 2u);
    // 16384 bytes are fine (an unknown id), 16385 end the link.
    room.Deliver(room.server.Frame(60000, Bytes(16384, 0)));
    EXPECT_EQ(room.link.step(), STEP_NORMAL);
    // A header for one byte more than the largest accepted frame.
    Bytes oversize = {0x01, 0x40, 0x09, 0x2B};
    room.Deliver(oversize);
    EXPECT_EQ(room.link.step(), STEP_CLOSE);
}

// Idle ticks before the normal step send nothing; in it the first tick sends a keep-alive with
// payload 60, a tick 59 s later sends none and one at 60 s sends the next.
TEST(RoomLink, KeepAliveOnlyInTheNormalStepAndEverySixtySeconds) {
    Room room;
    room.Connect();
    room.link.IdleTick();
    room.clock.Advance(20000);
    room.link.IdleTick();
    EXPECT_EQ(room.SentIds(), (std::vector<std::uint16_t>{1}));
    room.Deliver(WholeSession(room.server));
    const std::size_t before = room.Sent().size();
    room.link.IdleTick();
    ASSERT_EQ(room.Sent().size(), before + 1);
    EXPECT_EQ(room.Sent().back().id, kKeepAlive);
    EXPECT_EQ(room.Sent().back().payload, Bytes(Wire().u16(60)));
    room.clock.Advance(59000);
    room.link.IdleTick();
    EXPECT_EQ(room.Sent().size(), before + 1);
    room.clock.Advance(1000);
    room.link.IdleTick();
    EXPECT_EQ(room.Sent().size(), before + 2);
    // No login time-out once in the normal state.
    room.clock.Advance(120000);
    room.link.IdleTick();
    EXPECT_EQ(room.link.step(), STEP_NORMAL);
}

// At each login step 30999 ms without an answer still waits and 31999 ms closes with a time-out
// tip.
TEST(RoomLink, LoginTimesOutAfterThirtySecondsAtAnyStep) {
    for (int stallAt : {STEP_ENCRYPT_VER, STEP_ENCRYPT_KEY, STEP_CLIENT_VER}) {
        Room room;
        room.Connect();
        if (stallAt >= STEP_ENCRYPT_KEY) {
            room.Deliver(room.server.Frame(kCipherVersion, Wire().i32(1)));
        }
        if (stallAt >= STEP_CLIENT_VER) {
            room.Deliver(room.server.KeyFrame(kKey16));
        }
        ASSERT_EQ(room.link.step(), stallAt);
        room.Tips();
        room.clock.Advance(30999);
        room.link.IdleTick();
        EXPECT_EQ(room.link.step(), stallAt);
        room.clock.Advance(1000);
        room.link.IdleTick();
        EXPECT_EQ(room.link.step(), STEP_CLOSE);
        EXPECT_EQ(room.Tips(),
                  std::vector<std::string>{"【系统提示】登录超时，请关闭房间后重新进入！"});
    }
}

// Connect is the first attempt; 1500 ms later a retry is refused with a tip giving the 3.5 s left
// as 4, and at 5000 ms it connects again.
TEST(RoomLink, ThrottledReconnectWaitsFiveSecondsFromTheAttempt) {
    Room room;
    room.Connect();
    room.Tips();
    room.clock.Advance(1500);
    room.link.ThrottledReconnect();
    EXPECT_EQ(room.Tips(), std::vector<std::string>{"【系统提示】重连房间过快，请在4秒后再试！"});
    EXPECT_EQ(room.socket.connects.size(), 1u);
    room.clock.Advance(3500);
    room.link.ThrottledReconnect();
    EXPECT_EQ(room.socket.connects.size(), 2u);
    // Once in the normal state the throttle no longer applies.
    room.socket.connected = true;
    // The new connection starts a new cipher, so the server script starts over before the session
    // is replayed.
    room.server.Reset();
    room.link.OnConnect(&room.socket, 0);
    room.Deliver(WholeSession(room.server));
    ASSERT_EQ(room.link.step(), STEP_NORMAL);
    room.link.ThrottledReconnect();
    EXPECT_EQ(room.socket.connects.size(), 3u);
}

// Entering the current room only tips; room 102 on the same server is joined on the open
// connection, and a join for a room missing from the list closes.
TEST(RoomLink, ChangeRoomOnTheSameServerAndOnAnother) {
    Room room;
    room.Connect();
    room.Deliver(WholeSession(room.server));
    ASSERT_EQ(room.link.step(), STEP_NORMAL);
    room.Tips();
    room.link.EnterRoom(Entry(101), 0);
    EXPECT_EQ(room.Tips(), std::vector<std::string>{"【系统提示】你当前正在本房间！"});

    // Same server: 7 -> 6 -> 7 on the same connection.
    const std::size_t before = room.Sent().size();
    room.link.EnterRoom(Entry(102), 0);
    EXPECT_EQ(room.link.step(), STEP_JOIN_ROOM);
    ASSERT_EQ(room.Sent().size(), before + 1);
    EXPECT_EQ(room.Sent().back().payload, Bytes(Wire().i32(102).i32(0).i32(0)));
    room.Deliver(room.server.Frame(kJoinRoomAnswer, Wire().u8(0).u8(1).i32(102)));
    // Room 102 was never in the list: a failed join, not a room with stale tables.
    EXPECT_EQ(room.link.step(), STEP_CLOSE);

    // Another server: a new connection.
    Room other;
    other.Connect();
    other.Deliver(WholeSession(other.server));
    // A different port makes NeedsNewConnection true, so the link connects to the new address,
    // empties the model and stays closed until that connection reports in.
    other.link.EnterRoom(Entry(201, "17102"), NeedsNewConnection(Entry(101), Entry(201, "17102"))
                                                  ? kEnterNewConnection
                                                  : 0);
    EXPECT_EQ(other.socket.connects.back(), "127.0.0.1:17102");
    EXPECT_EQ(other.link.step(), STEP_CLOSE);
    EXPECT_EQ(other.link.WithModel([](const RoomModel& m) { return m.PlayerCount(); }), 0u);
}

// A room change while login answers are awaited sends nothing and tips that login is in progress.
TEST(RoomLink, EnterDuringLoginSendsNothing) {
    Room room;
    room.Connect();
    room.Tips();
    room.link.EnterRoom(Entry(102), 0);
    EXPECT_EQ(room.SentIds(), (std::vector<std::uint16_t>{1}));
    auto tips = room.Tips();
    ASSERT_FALSE(tips.empty());
    EXPECT_EQ(tips.front(), "【系统提示】登录中，正在等待回应，请稍候！");
}

// The first send after the cipher version fails, and the link closes in the same receive.
TEST(RoomLink, FailedSendClosesAtOnce) {
    Room room;
    room.Connect();
    room.socket.fail_sends = true;
    room.Deliver(room.server.Frame(kCipherVersion, Wire().i32(1)));
    EXPECT_EQ(room.link.step(), STEP_CLOSE);
}

// Action 3 shows a chat line with the title in brackets and the colour made opaque, 0x00FF00
// becoming 0xFF00FF00; action 1 opens only the https address and the file address yields no event;
// action 0 shows a closing box and closes the link.
TEST(RoomLink, NoticesByAction) {
    Room room;
    room.Connect();
    room.Deliver(WholeSession(room.server));
    room.events.Drain();
    room.Deliver(room.server.Frame(kNotice, Wire().notice("标题", "chat", 10, 0x00FF00, "", 3)));
    room.Deliver(
        room.server.Frame(kNotice, Wire().notice("t", "x", 10, 0, "file:///etc/passwd", 1)));
    room.Deliver(
        room.server.Frame(kNotice, Wire().notice("t", "x", 10, 0, "https://a.example/", 1)));
    room.Deliver(room.server.Frame(kNotice, Wire().notice("t", "bye", 7, 0, "", 0)));
    std::vector<std::string> seen;
    for (RoomEvent& e : room.events.Drain()) {
        if (auto* line = std::get_if<LineEvent>(&e)) {
            seen.push_back("line:" + line->line.text);
            EXPECT_EQ(line->line.argb, 0xFF00FF00u);
        } else if (auto* open = std::get_if<OpenAddressEvent>(&e)) {
            seen.push_back("open:" + open->address);
        } else if (auto* box = std::get_if<NoticeBoxEvent>(&e)) {
            seen.push_back("box:" + box->text.ToUtf8() + (box->closing ? " closing" : ""));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"line:【" + platform::GbkToUtf8("标题") + "】chat",
                                              "open:https://a.example/", "box:bye closing"}));
    EXPECT_EQ(room.link.step(), STEP_CLOSE);
}

// The sit shows the own player in the seat before the answer; a refusal clears it again.
TEST(RoomLink, RefusedSitUndoesTheSeatShownAtOnce) {
    Room room;
    room.Connect();
    room.Deliver(WholeSession(room.server));
    ASSERT_TRUE(room.link.SeatAction(1, 0));
    EXPECT_EQ(room.Sent().back().payload, Bytes(Wire().u8(1).u16(1).u8(0).u8(0)));
    EXPECT_EQ(room.link.WithModel([](const RoomModel& m) { return m.Occupant(1, 0); }),
              MakePlayerKey(1, 100001));
    room.Deliver(
        room.server.Frame(kSeatActionAnswer, Wire().u8(1).notice("t", "no", 10, 0, "", 2)));
    EXPECT_EQ(room.link.WithModel([](const RoomModel& m) { return m.Occupant(1, 0); }), 0u);
    // Watching a seated player who is not playing is refused locally.
    const std::size_t before = room.Sent().size();
    // Seat 1 of table 2 holds player 7, who sits but does not play, so this request is refused
    // without a send.
    EXPECT_FALSE(room.link.SeatAction(2, 1));
    EXPECT_EQ(room.Sent().size(), before);
}

// The console's START is the table's start command: action 3 on the own seat, only while
// the own player sits and is not ready yet.
TEST(RoomLink, ConsoleStartSendsTheStartActionOnlyWhenSeated) {
    // Stub window: START needs no window calls.
    struct NoWindow : ConsoleWindow {
        void HideConsole() override {}
        bool ToggleTextConsole() override { return false; }
        void ToggleDebug() override {}
        void ClearChat() override {}
        void Locate(std::uint16_t, std::uint8_t) override {}
    } window;
    Room room;
    room.Connect();
    room.Deliver(WholeSession(room.server));
    RoomConsole console(room.link, window);
    const struct {
        std::int16_t state;
        const char* output;
        bool sent;
    } cases[] = {
        {US_STAND, "START: NOT SENT.", false},
        {US_READY, "START: NOT SENT.", false},
        {US_SITDOWN, "START: SENT.", true},
    };
    // Each case first delivers an own player record with the given state, at table 1 seat 0 unless
    // standing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        room.Deliver(room.server.Frame(
            kPlayerInfo, PlayerBytes(100001, c.state, c.state == US_STAND ? kNoTable : 1,
                                     c.state == US_STAND ? kNoSeat : 0)));
        const std::size_t before = room.Sent().size();
        EXPECT_EQ(console.Run("START").output, std::vector<std::string>{c.output});
        ASSERT_EQ(room.Sent().size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(room.Sent().back().id, kSeatAction);
            EXPECT_EQ(room.Sent().back().payload, Bytes(Wire().u8(3).u16(1).u8(0).u8(0)));
        }
    }
}

// Amounts must fit a signed 32-bit value and be above zero and targets must fit 32 bits; refused
// calls send nothing, while 2147483647 is sent as is.
TEST(RoomLink, BankAmountsOutsideThirtyTwoBitsAreRefusedLocally) {
    Room room;
    room.Connect();
    room.Deliver(WholeSession(room.server));
    const std::size_t before = room.Sent().size();
    EXPECT_FALSE(room.link.BankMove(kBankDeposit, 2147483648LL, ""));
    EXPECT_FALSE(room.link.BankMove(kBankDeposit, 0, ""));
    EXPECT_FALSE(room.link.BankTransfer(4294967296LL + 12345, 10, ""));
    EXPECT_FALSE(room.link.BankTransfer(100002, -1, ""));
    EXPECT_EQ(room.Sent().size(), before);
    EXPECT_TRUE(room.link.BankTransfer(100002, 2147483647LL, "pw"));
    EXPECT_EQ(room.Sent().back().payload,
              Bytes(Wire().i32(100002).i32(2147483647).i32(0).text("pw")));
}

// Only a file whose size equals the length word at offset 8, 276, is applied; 275 and 277 leave
// the proxy off.
TEST(RoomLink, ProxyFileIsAppliedOnlyWhenExact) {
    for (std::size_t size : {275u, 276u, 277u}) {
        const std::string path = ::testing::TempDir() + "/lobby.pxy";
        std::string bytes(size, '\0');
        // Stores a 32-bit value little-endian at the given offset.
        auto word = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
            }
        };
        word(0, 0x59585089);
        word(4, 0x20090615);
        word(8, 276);
        // Type at 16, then host, port, user and password texts at 18, 82, 146 and 210, 64 bytes
        // apart.
        bytes[16] = 1;
        std::memcpy(&bytes[18], "proxy.local", 11);
        std::memcpy(&bytes[82], "1080", 4);
        std::memcpy(&bytes[146], "user", 4);
        std::memcpy(&bytes[210], "secret", 6);
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        platform::ManualClock clock;
        FakeSocket socket;
        RoomEventQueue events;
        std::vector<std::string> logged;
        RoomLog log("");
        log.SetEcho([&](std::string_view line) { logged.emplace_back(line); });
        RoomLinkOptions options;
        options.proxy_file = path;
        RoomLink link(socket, clock, events, log, options);
        link.EnterRoom(Entry(101), kEnterNewConnection);
        if (size == 276) {
            EXPECT_EQ(socket.proxy_type, 1);
            EXPECT_EQ(socket.proxy_host, "proxy.local");
            EXPECT_EQ(socket.proxy_port, 1080);
            EXPECT_EQ(socket.proxy_password, "secret");
        } else {
            EXPECT_EQ(socket.proxy_type, 0) << size;
        }
        // No logged line may contain the proxy password.
        for (const std::string& line : logged) {
            EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        }
    }
}

} // namespace

namespace {

using namespace room;
using namespace room_test;

// The network thread applies player churn while the window's thread drains events, reads
// the room's data and sends; run under ThreadSanitizer in CI.
TEST(RoomLinkThreads, NetworkThreadAppliesWhileTheWindowReadsAndSends) {
    Room room;
    room.Connect();
    room.Deliver(WholeSession(room.server));
    ASSERT_EQ(room.link.step(), STEP_NORMAL);
    std::vector<Bytes> churn;
    // 2000 frames cycle over 50 ids, adding, changing and removing players in turn so the model
    // keeps changing.
    for (int i = 0; i < 2000; ++i) {
        const std::int32_t id = 1000 + i % 50;
        churn.push_back(
            i % 3 == 0   ? room.server.Frame(kPlayerInfo, PlayerBytes(id))
            : i % 3 == 1 ? room.server.Frame(kPlayerState, Wire()
                                                               .u8(1)
                                                               .i32(0)
                                                               .u16(1)
                                                               .u8(static_cast<std::uint8_t>(i % 2))
                                                               .i32(1)
                                                               .i32(id))
                         : room.server.Frame(kPlayerLeft, Wire().i32(0).i32(1).i32(id)));
    }
    // The fake socket is not shared: the network thread owns the inbox, the window only
    // sends, which the link serialises; sends are counted by the socket under the link's lock.
    std::atomic<bool> done{false};
    std::thread network([&] {
        for (const Bytes& frame : churn) {
            room.socket.inbox.insert(room.socket.inbox.end(), frame.begin(), frame.end());
            while (!room.socket.inbox.empty()) {
                room.link.OnSocketReceive(&room.socket, 0);
            }
        }
        done = true;
    });
    std::size_t events = 0;
    int reads = 0;
    // At least one pass even when the network thread is done before this thread starts.
    do {
        events += room.events.Drain().size();
        reads += room.link.WithModel([](const RoomModel& m) {
            // Counts passes where the order is empty or starts with the own player, so the read
            // always runs its lambda under the link.
            return m.Order().empty() || m.Order().front() == m.own() ? 1 : 0;
        });
        room.link.RequestWealth();
        // Idle ticks and wealth requests send from this thread while the network thread receives.
        room.link.IdleTick();
    } while (!done);
    network.join();
    events += room.events.Drain().size();
    EXPECT_GT(events, 0u);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(room.link.step(), STEP_NORMAL);
}

} // namespace
