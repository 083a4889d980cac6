// Plays a room server with arbitrary input: records of one action byte, a 16-bit length
// and that many bytes. Most actions send a server message of that payload (enciphered
// with the key the room has in force, as a real server would); others send raw bytes, let
// time pass, or close. Whenever the room closes, it connects again. The room must never
// crash and its data must stay consistent: every seat it shows belongs to a known player.
#include "room/core/room_link.h"
#include "room/core/tests/room_test_harness.h"

namespace {

using namespace room;

constexpr std::uint16_t kServerIds[] = {1,     2,     12,    101,   106,   107,   114,
                                        11002, 11004, 11005, 11008, 11009, 11013, 11014,
                                        11015, 11017, 11027, 11028, 11038, 11040, 11042,
                                        11043, 11051, 11053, 11056, 11061, 11063, 11104};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::ManualClock clock(1000);
    room_test::FakeSocket socket;
    RoomEventQueue events;
    RoomLog log("");
    RoomLink link(socket, clock, events, log);
    room_test::ServerSide server;
    RoomEntry entry;
    entry.server_address = "127.0.0.1";
    entry.port_text = "1";
    entry.room_number = 101;
    auto connect = [&] {
        server.Reset();
        link.EnterRoom(entry, kEnterNewConnection);
        socket.connected = true;
        link.OnConnect(&socket, 0);
    };
    connect();
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::uint8_t action = data[at];
        const std::size_t length =
            std::min<std::size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        room_test::Bytes body(data + at + 3, data + at + 3 + length);
        at += 3 + length;
        room_test::Bytes frame;
        if (action < std::size(kServerIds) * 2) {
            const std::uint16_t id = kServerIds[action % std::size(kServerIds)];
            frame = id == kKeyAnswer && !body.empty() &&
                            (body[0] == 16 || body[0] == 24 || body[0] == 32) &&
                            body.size() >= 1u + body[0]
                        ? server.KeyFrame(
                              room_test::Bytes(body.begin() + 1, body.begin() + 1 + body[0]))
                        : server.Frame(id, body);
        } else if (action < 80) {
            frame = body;
        } else if (action < 90) {
            clock.Advance(1000u * (1 + action % 40));
            link.IdleTick();
        } else if (action < 95) {
            link.OnClose(&socket, 0);
        } else {
            link.SeatAction(1, 0);
        }
        socket.inbox.insert(socket.inbox.end(), frame.begin(), frame.end());
        while (!socket.inbox.empty()) {
            link.OnSocketReceive(&socket, 0);
        }
        if (link.step() == STEP_CLOSE) {
            connect();
        }
        events.Drain();
    }
    link.WithModel([](const RoomModel& model) {
        for (std::uint16_t t = 1; t <= model.TableCount(); ++t) {
            const TableEntry* table = model.FindTable(t);
            for (std::uint8_t s = 0; s < table->seats; ++s) {
                const PlayerKey key = table->occupants[s];
                if (key != 0 && key != model.own() && !model.FindPlayer(key)) {
                    __builtin_trap();
                }
            }
        }
        if (model.Order().size() != model.PlayerCount()) {
            __builtin_trap();
        }
        return 0;
    });
    return 0;
}
