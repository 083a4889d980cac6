/*
 * Checks that bank requests from a BankSession reach the wire as frames through LinkBankSender,
 * and that amounts past the 32-bit range are stopped inside the session. NormalRoom plays a
 * scripted server into a RoomLink until the link reaches its normal step. Sent() then decodes only
 * the frames written since its last call.
 */
#include "room/bank/link_bank_sender.h"

#include "room/core/tests/room_test_harness.h"
#include "room/props/props_file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace room;
using namespace room::bank;
using namespace room_test;

// A room link walked to its normal state by a scripted server.
struct NormalRoom {
    platform::ManualClock clock{1000};
    FakeSocket socket;
    RoomEventQueue events;
    RoomLog log{""};
    RoomLink link{socket, clock, events, log};
    ServerSide server;
    // Position in socket.raw up to which Sent() has already decoded frames.
    std::size_t read = 0;

    NormalRoom() {
        panel::LoginResultRecord login{};
        std::strcpy(login.T1, "player");
        link.SetLogin(login);
        RoomEntry entry;
        entry.server_address = "127.0.0.1";
        entry.port_text = "17101";
        entry.room_number = 101;
        link.EnterRoom(entry, kEnterNewConnection);
        socket.connected = true;
        link.OnConnect(&socket, 0);
        Bytes all;
        auto add = [&](const Bytes& frame) { all.insert(all.end(), frame.begin(), frame.end()); };
        // The server's replies are joined into one inbox, in the order the link takes them while
        // logging in and joining room 101.
        add(server.Frame(kCipherVersion, Wire().i32(1)));
        add(server.KeyFrame(Bytes(16, 0x24)));
        add(server.Frame(kClientVersionAnswer, Wire().u8(0).i32(20081117)));
        add(server.Frame(kPlayerLoginAnswer, Wire().u8(0).i32(1).i32(100001).zeros(32)));
        add(server.Frame(kBatchMarker, Wire().u8(0).u16(11004).u16(1)));
        Wire record;
        record.u8(0).u16(0).u16(0).u16(0).i32(101).text("r").u16(0).u8(0).u8(2).u8(0);
        record.u16(2).u16(2).u16(0).u16(0);
        for (int i = 0; i < 6; ++i) {
            record.text("");
        }
        add(server.Frame(kRoomInfo, record));
        add(server.Frame(kBatchMarker, Wire().u8(1).u16(11004).u16(1)));
        add(server.Frame(kJoinRoomAnswer, Wire().u8(0).u8(0).i32(101)));
        socket.inbox = all;
        // One OnSocketReceive may not consume the whole inbox, so it repeats until the inbox is
        // empty.
        while (!socket.inbox.empty()) {
            link.OnSocketReceive(&socket, 0);
        }
        // Drops the frames the link wrote while logging in, so each test sees only its own frames.
        Sent();
    }
    std::vector<SentFrame> Sent() {
        std::vector<SentFrame> frames;
        for (; read < socket.raw.size(); ++read) {
            frames.push_back(server.Read(socket.raw[read]));
        }
        return frames;
    }
};

TEST(LinkBank, RequestsReachTheServerAndLargeNumbersNever) {
    NormalRoom room;
    ASSERT_EQ(room.link.step(), STEP_NORMAL);
    LinkBankSender sender(room.link);
    BankSession bank(sender);
    // These limits allow 1 to 2147483647 per remittance.
    bank.LoadLimitsAndAsk(props::BankLimitsOf(std::string(
        R"(<p><banklimit remit_left="0" remit_pertime_min="1" remit_pertime_max="2147483647"/></p>)")));
    auto sent = room.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kBankInfo);
    // The info request carries a single zero byte.
    EXPECT_EQ(sent[0].payload, Bytes{0});

    // Both the wallet and the bank balance lie beyond the 32-bit range.
    bank.OnAnswer(kBankInfoAnswer, 0, 5'000'000'000, 9'000'000'000, false);
    // 2147483648 is one past the largest int32, so the deposit returns a message and sends no
    // frame.
    EXPECT_TRUE(bank.Deposit({"2147483648"}).message);
    // 4294979641 is 2^32 + 12345; cut to 32 bits it would read as 12345, so it must be refused
    // rather than sent.
    EXPECT_TRUE(bank.Transfer({"4294979641", "4294979641", "10", "pw"}).message);
    EXPECT_TRUE(room.Sent().empty());

    EXPECT_FALSE(bank.Deposit({"2147483647"}).message);
    sent = room.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kBankMove);
    // A deposit goes out as kBankMove, with a u8 2, the amount as an i32 and an empty text.
    EXPECT_EQ(sent[0].payload, Bytes(Wire().u8(2).i32(2147483647).text("")));
    bank.DismissMessage();
    EXPECT_FALSE(bank.Transfer({"12345", "12345", "10", "pw"}).message);
    sent = room.Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The transfer payload holds the target once, then the amount 10, a zero i32 and the password.
    EXPECT_EQ(sent[0].payload, Bytes(Wire().i32(12345).i32(10).i32(0).text("pw")));
}

} // namespace
