// The entry burst of a room of 1000 tables and 5000 players, as enciphered frames, applied
// by the room core (deframed, deciphered, decoded, applied to the model and the player
// order, events queued), next to merely deframing and deciphering the same bytes in the
// same run: goal at most 5 times the reference. Then steady churn of player state changes:
// the processor time of 200 changes, as a share of one core for one second: goal under 1%.

#include "bench/side_by_side.h"
#include "channel/frame_assembler.h"
#include "room/core/room_link.h"
#include "room/core/tests/room_test_harness.h"
#include "room/session/room_session.h"

#include <cstdio>

namespace {

using namespace room;
using namespace room_test;

constexpr int kTables = 1000;
constexpr int kSeats = 5;
constexpr int kPlayers = 5000;
constexpr std::int32_t kOwnId = 100001;
// The same 16-byte key is sent in the session's key frame and given to the plain cipher.
const Bytes kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Writes one player record field by field in wire order. The values vary with the id: for id
// 200004 they are 201004, 200004%977 = 696, and 1 because the id is a multiple of 7.
Bytes PlayerBytes(std::int32_t id, std::int16_t state, std::uint16_t table, std::uint8_t seat) {
    Wire w;
    w.i32(1).i32(id).text("account" + std::to_string(id)).text("nick" + std::to_string(id));
    w.i32(0).u8('1').i64(1000 + id).i64(id % 977).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6);
    w.text("").u16(static_cast<std::uint16_t>(state)).u16(table).u8(seat).u16(0);
    w.i32(0x0101).i32(id % 7 == 0 ? 1 : 0).i32(0).i32(0).i32(0);
    return w;
}

// Appends a whole frame's bytes to the stream.
void Append(Bytes& all, const Bytes& frame) {
    all.insert(all.end(), frame.begin(), frame.end());
}

// The handshake up to the join answer, then the entry burst; `burstStart` marks where the
// burst begins.
Bytes Session(std::size_t& burstStart) {
    ServerSide server;
    Bytes all;
    Append(all, server.Frame(kCipherVersion, Wire().i32(1)));
    // The key goes in the second frame. DeframeAndDecipher therefore sets kKey after its second
    // frame when reading this stream.
    Append(all, server.KeyFrame(kKey));
    Append(all, server.Frame(kClientVersionAnswer, Wire().u8(0).i32(20081117)));
    Append(all, server.Frame(kPlayerLoginAnswer, Wire().u8(0).i32(1).i32(kOwnId).zeros(32)));
    // The room info is bracketed by two markers with the same numbers, the first starting with
    // byte 0 and the last with byte 1; the table and player batches below follow the same pattern.
    Append(all, server.Frame(kBatchMarker, Wire().u8(0).u16(11004).u16(1)));
    Wire room;
    room.u8(0).u16(0).u16(0).u16(0).i32(901).text("big").u16(0).u8(0).u8(2).u8(0);
    // Declares 1000 tables of 5 seats, the counts the check after delivery expects.
    room.u16(kTables).u16(kSeats).u16(0).u16(0);
    for (int i = 0; i < 6; ++i) {
        room.text("");
    }
    Append(all, server.Frame(kRoomInfo, room));
    Append(all, server.Frame(kBatchMarker, Wire().u8(1).u16(11004).u16(1)));
    Append(all, server.Frame(kJoinRoomAnswer, Wire().u8(0).u8(0).i32(901)));
    // Marks where the burst begins. Only the bytes from here on go into the printed burst size.
    burstStart = all.size();
    Append(all, server.Frame(kBatchMarker, Wire().u8(0).u16(11014).u16(kTables)));
    for (int t = 1; t <= kTables; ++t) {
        Append(all, server.Frame(kTableInfo, Wire()
                                                 .u16(static_cast<std::uint16_t>(t))
                                                 .u8(1)
                                                 .u8(0)
                                                 .u8(0)
                                                 .u8(kSeats)
                                                 .text("")
                                                 .text("")
                                                 .text("")
                                                 .u8(0)));
    }
    Append(all, server.Frame(kBatchMarker, Wire().u8(1).u16(11014).u16(kTables)));
    Append(all, server.Frame(kBatchMarker, Wire().u8(0).u16(11009).u16(kPlayers)));
    for (int i = 0; i < kPlayers; ++i) {
        // Player 0 is the own id 100001; the others are 200001 to 204999.
        const std::int32_t id = i == 0 ? kOwnId : 200000 + i;
        const int seat = i % (kTables * kSeats);
        // Player 0 and every fourth player stand; the rest are seated by index. For example, i = 7
        // gets table 1+7/5 = 2, seat 7%5 = 2, while i = 8 stands with kNoTable and kNoSeat.
        const bool seated = i % 4 != 0 && i != 0;
        Append(all,
               server.Frame(
                   kPlayerInfo,
                   PlayerBytes(id, seated ? US_SITDOWN : US_STAND,
                               seated ? static_cast<std::uint16_t>(1 + seat / kSeats) : kNoTable,
                               seated ? static_cast<std::uint8_t>(seat % kSeats) : kNoSeat)));
    }
    Append(all, server.Frame(kBatchMarker, Wire().u8(1).u16(11009).u16(kPlayers)));
    return all;
}

// A room session wired to a fake socket and a manual clock starting at 1000. The constructor logs
// in, enters room 901, then marks the socket connected and calls OnConnect; Enter comes first so
// the session is waiting for that connection.
struct LiveRoom {
    platform::ManualClock clock{1000};
    FakeSocket socket;
    std::unique_ptr<session::RoomSession> room;
    LiveRoom() {
        session::RoomSessionSetup setup;
        setup.clock = &clock;
        room =
            session::RoomSession::Open([this](std::int32_t) { return &socket; }, std::move(setup));
        room->SetLogin(panel::LoginRecordFor(kOwnId, platform::GbkText::FromBytes("bench"), {}));
        RoomEntry entry;
        entry.server_address = "127.0.0.1";
        entry.port_text = "1";
        entry.room_number = 901;
        room->Enter(entry, kEnterNewConnection);
        socket.connected = true;
        link().OnConnect(&socket, 0);
    }
    RoomLink& link() { return room->link(); }
    std::vector<RoomEvent> TakeEvents() { return room->TakeEvents(); }
    void Deliver(const Bytes& bytes) {
        socket.inbox = bytes;
        // The receive handler is called until the fake socket's inbox is empty, so the whole
        // stream is applied before Deliver returns.
        while (!socket.inbox.empty()) {
            link().OnSocketReceive(&socket, 0);
        }
    }
};

// Only what any reader of these frames must do: cut them and decipher them.
std::size_t DeframeAndDecipher(const Bytes& bytes, bool keyAfterSecond) {
    channel::FrameAssembler frames;
    channel::ChannelCipher cipher;
    std::size_t count = 0;
    // Feeds the bytes in 16384-byte chunks, with a shorter last chunk: 40000 bytes go in as 16384,
    // 16384 and 7232. A frame split across chunks stays in the assembler until it is complete.
    for (std::size_t at = 0; at < bytes.size(); at += 16384) {
        frames.Append(std::span<const std::uint8_t>(
            bytes.data() + at, std::min<std::size_t>(16384, bytes.size() - at)));
        channel::FrameView frame;
        while (frames.Next(frame) == channel::FrameAssembler::Status::kFrame) {
            cipher.Decipher(frame.payload);
            // With keyAfterSecond set, the cipher uses kKey from the third frame on.
            if (++count == 2 && keyAfterSecond) {
                cipher.SetKey(kKey);
            }
        }
    }
    return count;
}

} // namespace

int main() {
    std::size_t burstStart = 0;
    const Bytes session = Session(burstStart);
    {
        // Applies the session once before any timing and exits with 1 unless the link reached
        // STEP_NORMAL with 1000 tables and 5000 players. This means no time is printed for a burst
        // that did not apply.
        LiveRoom check;
        check.Deliver(session);
        const auto counts = check.link().WithModel(
            [](const RoomModel& m) { return std::pair(m.TableCount(), m.PlayerCount()); });
        if (check.link().step() != STEP_NORMAL || counts.first != kTables ||
            counts.second != static_cast<std::size_t>(kPlayers)) {
            std::printf("the entry burst did not apply (step %d, %u tables, %zu players)\n",
                        check.link().step(), counts.first, counts.second);
            return 1;
        }
    }
    // The results go into a volatile sink so the measured work still has to be done.
    volatile std::size_t sink = 0;
    const auto applied = [&](long count) {
        for (long i = 0; i < count; ++i) {
            // A fresh room on each pass means the burst is always applied to an empty room.
            // Setting the room up and the handshake frames are part of the timed work.
            LiveRoom room;
            room.Deliver(session);
            sink = sink + room.TakeEvents().size();
        }
    };
    const auto deframed = [&](long count) {
        for (long i = 0; i < count; ++i) {
            sink = sink + DeframeAndDecipher(session, true);
        }
    };
    const bench::SideBySide burst = bench::RoundTimer(9, 3).Compare(applied, deframed);
    // For example, 12 ms applied against 3 ms deframed gives 4x, which meets the goal.
    const double times = burst.measured_ns / burst.reference_ns;
    std::printf("entry burst, %d tables and %d players (%zu bytes): applied %.2f ms, "
                "deframe+decipher %.2f ms, %.2fx the reference (goal <= 5x) %s\n",
                kTables, kPlayers, session.size() - burstStart, burst.measured_ns / 1e6,
                burst.reference_ns / 1e6, times, times <= 5 ? "met" : "MISSED");

    // Steady churn: 200 state changes (sit, ready, stand) across the full room.
    LiveRoom live;
    live.Deliver(session);
    // The entry burst's events are taken and dropped, so the churn passes count only their own
    // events.
    live.TakeEvents();
    ServerSide server;
    // The key frame's bytes are discarded; the call is made on this ServerSide before the churn
    // frames are built from it.
    server.KeyFrame(kKey);
    Bytes churn;
    for (int i = 0; i < 200; ++i) {
        // Spreads the changes over ids 200001 to 204999: (i*37)%4999 + 200001, e.g. i = 2 gives
        // 200075.
        const std::int32_t id = 200000 + 1 + (i * 37) % (kPlayers - 1);
        // States cycle 0, 1, 2. State 0 sends no table or seat; the others seat the player by id,
        // e.g. id 200075 gives seat 75, so table 16, seat 0.
        const int state = i % 3;
        Wire w;
        w.u8(static_cast<std::uint8_t>(state)).i32(0);
        if (state == 0) {
            w.u16(kNoTable).u8(kNoSeat);
        } else {
            const int seat = (id - 200000) % (kTables * kSeats);
            w.u16(static_cast<std::uint16_t>(1 + seat / kSeats))
                .u8(static_cast<std::uint8_t>(seat % kSeats));
        }
        w.i32(1).i32(id);
        Append(churn, server.Frame(kPlayerState, w));
    }
    // Sorting by state first means each change also has to move the player within the sorted
    // order.
    live.link().SortPlayers(SortColumn::kState, SortDirection::kAscending);
    const auto changes = [&](long count) {
        for (long i = 0; i < count; ++i) {
            live.Deliver(churn);
            sink = sink + live.TakeEvents().size();
        }
    };
    const auto plain = [&](long count) {
        for (long i = 0; i < count; ++i) {
            sink = sink + DeframeAndDecipher(churn, false);
        }
    };
    const bench::SideBySide steady = bench::RoundTimer(21, 20).Compare(changes, plain);
    // The measured time is taken as a share of one second: 2,000,000 ns gives 2e6/1e9*100 = 0.2%.
    const double share = steady.measured_ns / 1e9 * 100.0;
    std::printf("steady churn, 200 player state changes a second in that room (sorted by "
                "state): %.3f ms of processor time a second = %.3f%% of one core (goal < 1%%) %s; "
                "deframe+decipher alone %.3f ms\n",
                steady.measured_ns / 1e6, share, share < 1.0 ? "met" : "MISSED",
                steady.reference_ns / 1e6);
    return 0;
}
