/*
 * Builds the payload bytes of room protocol messages with PayloadWriter, writing each field in the
 * fixed order of its record. Fields the room servers do not fill are written as zeros or empty
 * texts so the layout stays complete. Each function returns the bytes as a string, ready to be
 * framed and sent.
 */
#include "local_platform/rooms/room_payloads.h"

#include "local_platform/wire.h"

namespace local_platform::room_wire {

std::string Notice(const std::string& titleGbk, const std::string& textGbk, int32_t seconds,
                   int32_t colour, uint8_t action) {
    PayloadWriter w;
    // The kind is always 0; after the colour the address is always an empty text.
    w.U8(0);
    w.Text(titleGbk);
    w.Text(textGbk);
    // The A field is always written as 48.
    w.I32(48);
    w.I32(seconds);
    w.I32(colour);
    w.Text("");
    w.U8(action);
    return w.bytes();
}

std::string TeamHint(HintStep step, const std::string& firstGbk, uint32_t first_colour,
                     const std::string& secondGbk, uint32_t second_colour) {
    PayloadWriter data;
    // The sub-kind leads the data in every case; for kHide nothing follows it, so the data is 2
    // bytes.
    data.U16(static_cast<uint16_t>(step));
    if (step != HintStep::kHide) {
        // Each text goes into a fixed-size field: cut to room - 1 bytes and padded with zeros to
        // room, so at least one zero always ends it. For example, a 200-byte text in the 128-byte
        // field keeps 127 bytes plus one zero.
        auto field = [&](const std::string& text, size_t room) {
            std::string bytes = text.substr(0, room - 1);
            bytes.resize(room, '\0');
            data.Bytes(bytes);
        };
        // The show flag is always 1 here; the record is 4 + 4 + 128 + 4 + 256 = 396 bytes.
        data.I32(1);
        data.U32(first_colour);
        field(firstGbk, 128);
        data.U32(second_colour);
        field(secondGbk, 256);
    }
    PayloadWriter w;
    // The wrapper is kind 1, then the data's length as a u16 (at most 398, so it fits), then the
    // data.
    w.U16(1);
    w.U16(static_cast<uint16_t>(data.bytes().size()));
    w.Bytes(data.bytes());
    return w.bytes();
}

std::string Invitation(int32_t fromArea, int32_t fromId, int32_t toArea, int32_t toId,
                       int32_t kind) {
    PayloadWriter w;
    w.I32(fromArea);
    w.I32(fromId);
    w.I32(toArea);
    w.I32(toId);
    w.I32(kind);
    w.U16(0);
    return w.bytes();
}

std::string PlayerInfo(const PlayerFields& p) {
    PayloadWriter w;
    w.I32(p.area);
    w.I32(p.id);
    w.Text(p.account);
    w.Text(p.nickname);
    // The zeros and the empty text between the named fields are unused slots of the player record,
    // kept so the later fields land where the record puts them.
    w.I32(0);
    w.U8(p.sex);
    w.I64(p.wealth);
    w.I64(p.score);
    for (int32_t v : {p.experience, p.wins, p.losses, p.draws, p.escapes, 0}) {
        w.I32(v);
    }
    w.Text("");
    w.I16(p.state);
    w.U16(p.table);
    w.U8(p.seat);
    w.U16(0);
    for (int32_t v : {p.face, p.member, 0, 0, 0}) {
        w.I32(v);
    }
    return w.bytes();
}

std::string PlayerState(const PlayerFields& p) {
    PayloadWriter w;
    // The state is narrowed from int16 to one byte in this record.
    w.U8(static_cast<uint8_t>(p.state));
    w.I32(0);
    w.U16(p.table);
    w.U8(p.seat);
    w.I32(p.area);
    w.I32(p.id);
    return w.bytes();
}

std::string PlayerNumbers(const PlayerFields& p) {
    PayloadWriter w;
    w.I64(p.wealth);
    w.I64(p.score);
    for (int32_t v : {p.experience, p.wins, p.losses, p.draws, p.escapes}) {
        w.I32(v);
    }
    w.I32(p.area);
    w.I32(p.id);
    return w.bytes();
}

std::string PlayerLeft(const PlayerFields& p) {
    PayloadWriter w;
    w.I32(0);
    w.I32(p.area);
    w.I32(p.id);
    return w.bytes();
}

std::string TableInfo(uint16_t table, uint8_t state, uint8_t seats, bool locked) {
    PayloadWriter w;
    w.U16(table);
    w.U8(state);
    w.U8(0);
    w.U8(locked ? 1 : 0);
    w.U8(seats);
    w.Text("");
    w.Text("");
    w.Text("");
    w.U8(0);
    return w.bytes();
}

std::string TableState(uint16_t table, uint8_t state, bool locked) {
    PayloadWriter w;
    w.U16(table);
    w.U8(state);
    w.U8(locked ? 1 : 0);
    w.U8(0);
    return w.bytes();
}

std::string Batch(uint8_t kind, uint16_t id, uint16_t count) {
    PayloadWriter w;
    w.U8(kind);
    w.U16(id);
    w.U16(count);
    return w.bytes();
}

std::string Chat(uint8_t channel, int32_t colour_index, int32_t area, int32_t id,
                 const std::string& textGbk) {
    PayloadWriter w;
    w.U8(channel);
    w.I32(colour_index);
    w.I32(area);
    w.I32(id);
    w.Text(textGbk);
    return w.bytes();
}

} // namespace local_platform::room_wire
