/*
 * Drives RoomActions end to end over a RoomLink on a fake socket. LinkedRoom logs in and feeds a
 * scripted server's frames: the handshake, the room record, the join answer and two players. Each
 * test then acts and checks the frames sent, the room data, and what the window or the event queue
 * showed. RecordingWindow stands in for the window half of LinkActionsPort and records only the
 * calls the tests check. Sent and Drain each return only what is new since their previous call.
 */
#include "room/actions/link_actions_port.h"
#include "room/actions/tests/memory_friend_store.h"

#include "platform/text/code_page.h"
#include "room/core/tests/room_test_harness.h"
#include "room/props/props_file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace room;
using namespace room::actions;
using namespace room_test;

// The window's half of the port, recording what it was asked to show.
class RecordingWindow : public LinkActionsPort {
  public:
    using LinkActionsPort::LinkActionsPort;
    void OpenPasswordBox(std::uint16_t t, std::uint8_t s) override {
        shown.push_back("password box " + std::to_string(t) + ":" + std::to_string(s));
    }
    void OpenShop() override { shown.push_back("shop"); }
    void LocateSeat(std::uint16_t t, std::uint8_t s) override {
        shown.push_back("locate " + std::to_string(t) + ":" + std::to_string(s));
    }
    void SelectPlayer(PlayerKey) override {}
    void ShowPlayerInformation(PlayerKey) override {}
    void OpenFindUserPanel() override {}
    void FindUserTip(std::string_view) override {}
    void ShowSpeakerPanel(std::string_view) override {}
    bool InvitationOpenFrom(PlayerKey) override { return false; }
    void ShowInvitation(PlayerKey, std::uint16_t t, std::string_view) override {
        shown.push_back("popup " + std::to_string(t));
    }
    void CloseInvitations() override {}
    void PlaySound(const char*) override {}
    // A redraw is recorded by player id, so a friend mark change on player 7 shows as "row 7".
    void RedrawPlayer(PlayerKey p) override { shown.push_back("row " + std::to_string(KeyId(p))); }

    std::vector<std::string> shown;
};

// The fields follow the player record's wire layout. Besides the id, only state, table and seat
// vary, and the nickname is "nick" plus the id.
Bytes PlayerBytes(std::int32_t id, std::int16_t state, std::uint16_t table, std::uint8_t seat) {
    Wire w;
    w.i32(1).i32(id).text("acct").text("nick" + std::to_string(id)).i32(0).u8('1');
    w.i64(1000).i64(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).text("");
    w.u16(static_cast<std::uint16_t>(state)).u16(table).u8(seat).u16(0);
    w.i32(0).i32(0).i32(0).i32(0).i32(0);
    return w;
}

struct LinkedRoom {
    platform::ManualClock clock{1000};
    FakeSocket socket;
    RoomEventQueue events;
    RoomLog log{""};
    // Members are built in declaration order, so the socket, clock, events and log that link
    // refers to exist before it, and link exists before window and actions.
    RoomLink link{socket, clock, events, log};
    ServerSide server;
    std::size_t read = 0;
    RecordingWindow window{link, events};
    MemoryFriendStore store;
    props::PropsRecords props;
    RoomActions actions{window, &store, props};

    LinkedRoom() {
        panel::LoginResultRecord login{};
        std::strcpy(login.T1, "player");
        std::strcpy(login.password, "pw");
        link.SetLogin(login);
        RoomEntry entry;
        entry.server_address = "127.0.0.1";
        entry.port_text = "17101";
        entry.room_number = 101;
        // The room is entered before OnConnect, and all scripted answers are then delivered as one
        // buffer in the order built below.
        link.EnterRoom(entry, kEnterNewConnection);
        socket.connected = true;
        link.OnConnect(&socket, 0);
        Bytes all;
        auto add = [&](const Bytes& frame) { all.insert(all.end(), frame.begin(), frame.end()); };
        const Bytes key(16, 0x42);
        add(server.Frame(kCipherVersion, Wire().i32(1)));
        add(server.KeyFrame(key));
        add(server.Frame(kClientVersionAnswer, Wire().u8(0).i32(20081117)));
        add(server.Frame(kPlayerLoginAnswer, Wire().u8(0).i32(1).i32(100001).zeros(32)));
        add(server.Frame(kBatchMarker, Wire().u8(0).u16(11004).u16(1)));
        Wire roomRecord;
        roomRecord.u8(0).u16(0).u16(0).u16(0).i32(101).text("r").u16(0).u8(0).u8(2).u8(0);
        roomRecord.u16(3).u16(2).u16(0).u16(0);
        for (int i = 0; i < 6; ++i) {
            roomRecord.text("");
        }
        add(server.Frame(kRoomInfo, roomRecord));
        add(server.Frame(kBatchMarker, Wire().u8(1).u16(11004).u16(1)));
        add(server.Frame(kJoinRoomAnswer, Wire().u8(0).u8(0).i32(101)));
        add(server.Frame(kBatchMarker, Wire().u8(0).u16(11009).u16(2)));
        // Player 7 sits at table 2 seat 1, and the own player 100001 stands without a seat.
        add(server.Frame(kPlayerInfo, PlayerBytes(7, US_SITDOWN, 2, 1)));
        add(server.Frame(kPlayerInfo, PlayerBytes(100001, US_STAND, kNoTable, kNoSeat)));
        add(server.Frame(kBatchMarker, Wire().u8(1).u16(11009).u16(2)));
        Deliver(all);
        // This key matches the id 100001 given in the login answer above.
        actions.SetOwn(MakePlayerKey(1, 100001));
        actions.SetCatalogue(*props::ParsePropsCatalogue(
            R"(<p><propslist><props id="1" name="rose" propsid="50" price="10"/></propslist></p>)"));
        // Drops the setup's frames and events, so each test sees only its own.
        Sent();
        Drain();
    }
    void Deliver(const Bytes& bytes) {
        socket.inbox.insert(socket.inbox.end(), bytes.begin(), bytes.end());
        // OnSocketReceive is called until the fake socket's inbox has been consumed.
        while (!socket.inbox.empty()) {
            link.OnSocketReceive(&socket, 0);
        }
    }
    // What the room sent since the last call.
    std::vector<SentFrame> Sent() {
        std::vector<SentFrame> frames;
        // read counts the raw writes already decoded, so earlier frames are not returned twice.
        for (; read < socket.raw.size(); ++read) {
            frames.push_back(server.Read(socket.raw[read]));
        }
        return frames;
    }
    // The window's drain of the queue: the answers the actions follow, and the lines.
    std::vector<std::string> Drain() {
        std::vector<std::string> lines;
        for (RoomEvent& e : events.Drain()) {
            // As the window would, seat answers go back to the actions and wealth records to the
            // props. Chat lines are returned as text, and notice boxes are marked with "box:".
            if (auto* seat = std::get_if<SeatAnswerEvent>(&e)) {
                actions.OnSeatAnswer(seat->result);
            } else if (auto* wealth = std::get_if<WealthEvent>(&e)) {
                props.ApplyWealth(wealth->record);
            } else if (auto* line = std::get_if<LineEvent>(&e)) {
                lines.push_back(line->line.text);
            } else if (auto* box = std::get_if<NoticeBoxEvent>(&e)) {
                lines.push_back("box:" + box->text.ToUtf8());
            }
        }
        return lines;
    }
    PlayerKey Occupant(std::uint16_t t, std::uint8_t s) {
        return link.WithModel([&](const RoomModel& m) { return m.Occupant(t, s); });
    }
};

TEST(LinkActions, SitFromThePickedSeatAndARefusalGivesItBack) {
    LinkedRoom room;
    ASSERT_EQ(room.link.step(), STEP_NORMAL);
    // Table 1 seat 0 is free and the own player stands, so PickSeat sends a sit.
    ASSERT_TRUE(room.actions.PickSeat(1, 0));
    auto sent = room.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kSeatAction);
    // Action 1 (sit), table 1 as u16, seat 0, and a final 0 byte.
    EXPECT_EQ(sent[0].payload, Bytes(Wire().u8(1).u16(1).u8(0).u8(0)));
    // The seat already shows the own player before any answer arrives.
    EXPECT_EQ(room.Occupant(1, 0), MakePlayerKey(1, 100001));
    // Result 1 is a refusal, so the seat shown early is freed and the pending action ends.
    room.Deliver(
        room.server.Frame(kSeatActionAnswer, Wire().u8(1).notice("t", "seat taken", 10, 0, "", 2)));
    room.Drain();
    EXPECT_EQ(room.Occupant(1, 0), 0u);
    EXPECT_FALSE(room.actions.seats().pending());

    // Watching a player who is only seated is refused here, as a notice.
    EXPECT_FALSE(room.actions.PickSeat(2, 1));
    EXPECT_TRUE(room.Sent().empty());
    EXPECT_EQ(room.Drain(), std::vector<std::string>{"box:该玩家未在游戏状态中!"});
}

TEST(LinkActions, StartSendsActionThreeOnTheOwnSeat) {
    LinkedRoom room;
    // This state frame puts the own player at table 3 seat 1.
    room.Deliver(room.server.Frame(kPlayerState,
                                   Wire().u8(US_SITDOWN).i32(0).u16(3).u8(1).i32(1).i32(100001)));
    ASSERT_TRUE(room.actions.Start());
    auto sent = room.Sent();
    ASSERT_EQ(sent.size(), 1u);
    // Action 3 on the own table 3, seat 1.
    EXPECT_EQ(sent[0].payload, Bytes(Wire().u8(3).u16(3).u8(1).u8(0)));
}

TEST(LinkActions, ARoseGoesToThePlayerAsAPropUse) {
    LinkedRoom room;
    // 11051: byte, gold, charm, value, no list1, one prop (50 x 2), no list3.
    room.Deliver(room.server.Frame(
        kWealthRecord, Wire().u8(0).i32(30).i32(4).i32(0).u8(0).u8(1).i32(50).i32(2).u8(0)));
    room.Drain();
    // One of the two owned roses is used, so nothing is bought.
    room.actions.CardItem(kItemRose, MakePlayerKey(1, 7));
    auto sent = room.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kUseProp);
    // Catalogue prop 50, count 1, then the target text for player 1:7.
    EXPECT_EQ(sent[0].payload, Bytes(Wire().i32(50).i32(1).text("areaid=1;numid=7;").i32(1)));
}

TEST(LinkActions, FriendMarksReachTheRoomDataAndTipsTheChat) {
    LinkedRoom room;
    // Adding a friend writes mark 1 into the room model and redraws only that player's row.
    room.actions.CardItem(kItemAddFriend, MakePlayerKey(1, 7));
    EXPECT_EQ(room.link.WithModel([](const RoomModel& m) {
        return m.FindPlayer(MakePlayerKey(1, 7))->friend_mark;
    }),
              1);
    EXPECT_EQ(room.window.shown, std::vector<std::string>{"row 7"});
    // Inviting player 7 sends one frame and queues a system tip naming the player.
    room.actions.CardItem(kItemInvite, MakePlayerKey(1, 7));
    auto sent = room.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload, Bytes(Wire().i32(1).i32(100001).i32(1).i32(7).i32(1).u16(0)));
    EXPECT_EQ(room.Drain(), std::vector<std::string>{"【系统提示】你邀请了nick7与你同桌。"});
}

} // namespace
