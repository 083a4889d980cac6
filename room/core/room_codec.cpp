/*
 * Decoders read each message's fields in wire order with a PayloadReader. They check every text
 * length and count against the capacity constants before taking bytes, and throw PayloadError
 * kTextTooLong through OverCapacity. Builders open an Outgoing with the message id and a fixed
 * writer capacity, check field limits, and throw kOverflow. Notices are read only when the result
 * or flag field says they are present. Optional tails are read only while bytes remain. The login
 * builder also packs a fixed block and appends its MD5.
 */
#include "room/core/room_codec.h"

#include <openssl/evp.h>

#include <cstring>

namespace room::codec {
namespace {

using channel::PayloadError;
using channel::PayloadReader;
using channel::PayloadWriter;

// Each limit is the most bytes a field may hold. ReadText rejects longer received texts, and
// WriteLimitedText rejects longer texts being built.
constexpr std::size_t kNoticeTitleLongest = 100;
constexpr std::size_t kNoticeTextLongest = 250;
constexpr std::size_t kNoticeAddressLongest = 100;
constexpr std::size_t kKeyLongest = 32;
constexpr std::size_t kChatTextLongest = 500;
constexpr std::size_t kRoomNameLongest = 50;
constexpr std::size_t kRoomTextLongest = 2000;
constexpr std::size_t kClosingTextLongest = 254;
constexpr std::size_t kAccountLongest = 50;
constexpr std::size_t kNicknameLongest = 20;
constexpr std::size_t kPlayerTextLongest = 20;
// Fields sized with these rooms are limited to one byte less: 66 for table tails and 502 for prop
// texts.
constexpr std::size_t kTableTailRoom = 67;
// Invitations differ by direction: a received text may have up to 2050 bytes, a built one only up
// to 2048.
constexpr std::size_t kInviteTextRoom = 2050;
constexpr std::size_t kInviteTextSent = 2048;
constexpr std::size_t kPropTextRoom = 503;
constexpr std::size_t kTeamHintRoom = 3072;
constexpr std::size_t kWealthList1Most = 10;
constexpr std::size_t kWealthPropsMost = 99;
constexpr std::size_t kWealthList3Most = 10;
constexpr std::size_t kPlayerPropsMost = 10;
constexpr std::size_t kPasswordLongest = 20;
constexpr std::size_t kTablePasswordLongest = 21;

// Limits on received data throw kTextTooLong here, while builders throw kOverflow, so the kind
// shows which direction failed.
[[noreturn]] void OverCapacity(const char* what) {
    throw PayloadError(PayloadError::Kind::kTextTooLong, what);
}

// A count byte followed by that many entries: the count may not pass what the room keeps.
std::size_t ReadCount(PayloadReader& reader, std::size_t most) {
    // The count is a single byte, so at most 255 before the check. It is checked before any
    // resize, so no list grows past its most.
    const std::size_t count = reader.ReadU8();
    if (count > most) {
        OverCapacity("count above its capacity");
    }
    return count;
}

// When present is false, nothing is read and the notice stays empty.
std::optional<Notice> NoticeWhen(PayloadReader& reader, bool present) {
    if (!present) {
        return std::nullopt;
    }
    return ReadNotice(reader);
}

Outgoing Make(std::uint16_t id, std::size_t capacity) {
    return Outgoing{id, PayloadWriter(capacity)};
}

// The check comes before the write, so an over-long text throws without writing any of its bytes.
void WriteLimitedText(PayloadWriter& writer, std::string_view text, std::size_t longest) {
    if (text.size() > longest) {
        throw PayloadError(PayloadError::Kind::kOverflow, "text longer than its field");
    }
    writer.WritePackedString(text);
}

// Writes little-endian: 0x01020304 is stored as 04 03 02 01.
void PutI32(std::uint8_t* at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

// Writes the same little-endian order over 8 bytes.
void PutI64(std::uint8_t* at, std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

} // namespace

// The length uses an escape scheme. A first byte below 0xFF is the length itself. 0xFF means a
// 16-bit length follows, and a 16-bit value of 0xFFFE or 0xFFFF means a 32-bit length follows.
std::string ReadText(PayloadReader& reader, std::size_t longest) {
    std::uint32_t length = reader.ReadU8();
    if (length == 0xFF) {
        length = reader.ReadU16();
        if (length == 0xFFFF || length == 0xFFFE) {
            length = reader.ReadU32();
        }
    }
    // The length is checked before TakeBytes, so an oversized field throws before any of its bytes
    // are consumed.
    if (length > longest) {
        OverCapacity("text longer than its field");
    }
    auto bytes = reader.TakeBytes(length);
    const auto* chars = reinterpret_cast<const char*>(bytes.data());
    // All length bytes are consumed, but the string stops at the first NUL, so the next field is
    // read from the right place.
    return std::string(chars, strnlen(chars, bytes.size()));
}

// The field order here must match WriteNotice, because notices are rebuilt with it.
Notice ReadNotice(PayloadReader& reader) {
    Notice notice;
    notice.kind = reader.ReadU8();
    notice.title = ReadText(reader, kNoticeTitleLongest);
    notice.text = ReadText(reader, kNoticeTextLongest);
    notice.number_a = reader.ReadI32();
    notice.seconds = reader.ReadI32();
    notice.colour = reader.ReadI32();
    notice.address = ReadText(reader, kNoticeAddressLongest);
    notice.action = reader.ReadU8();
    return notice;
}

// Writes the fields in exactly ReadNotice's order. Each text is held to the same limit the decoder
// accepts.
void WriteNotice(PayloadWriter& writer, const Notice& notice) {
    writer.WriteU8(notice.kind);
    WriteLimitedText(writer, notice.title, kNoticeTitleLongest);
    WriteLimitedText(writer, notice.text, kNoticeTextLongest);
    writer.WriteI32(notice.number_a);
    writer.WriteI32(notice.seconds);
    writer.WriteI32(notice.colour);
    WriteLimitedText(writer, notice.address, kNoticeAddressLongest);
    writer.WriteU8(notice.action);
}

std::int32_t DecodeCipherVersion(Payload payload) {
    PayloadReader reader(payload);
    return reader.ReadI32();
}

std::uint16_t DecodeKeepAlive(Payload payload) {
    PayloadReader reader(payload);
    return reader.ReadU16();
}

// The key length comes from a single byte and must not exceed 32; BuildKeyAnswer writes the same
// layout.
std::vector<std::uint8_t> DecodeKeyAnswer(Payload payload) {
    PayloadReader reader(payload);
    const std::size_t length = reader.ReadU8();
    if (length > kKeyLongest) {
        OverCapacity("key longer than 32 bytes");
    }
    auto bytes = reader.TakeBytes(length);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

Notice DecodeNotice(Payload payload) {
    PayloadReader reader(payload);
    return ReadNotice(reader);
}

BatchMarker DecodeBatchMarker(Payload payload) {
    PayloadReader reader(payload);
    BatchMarker marker;
    marker.kind = reader.ReadU8();
    marker.message_id = reader.ReadU16();
    marker.count = reader.ReadU16();
    return marker;
}

ChatMessage DecodeChatLine(Payload payload) {
    PayloadReader reader(payload);
    ChatMessage line;
    line.channel = reader.ReadU8();
    line.colour = reader.ReadI32();
    line.area = reader.ReadI32();
    line.id = reader.ReadI32();
    line.text = ReadText(reader, kChatTextLongest);
    return line;
}

ClientVersionAnswer DecodeClientVersionAnswer(Payload payload) {
    PayloadReader reader(payload);
    ClientVersionAnswer answer;
    answer.result = reader.ReadU8();
    answer.version = reader.ReadI32();
    // A notice follows only for results 1 to 3.
    answer.notice = NoticeWhen(reader, answer.result >= 1 && answer.result <= 3);
    return answer;
}

PlayerLoginAnswer DecodePlayerLoginAnswer(Payload payload) {
    PayloadReader reader(payload);
    PlayerLoginAnswer answer;
    answer.result = reader.ReadU8();
    answer.area = reader.ReadI32();
    answer.id = reader.ReadI32();
    reader.ReadBytes(answer.ticket);
    answer.notice = NoticeWhen(reader, answer.result == 1);
    return answer;
}

RoomRecord DecodeRoomRecord(Payload payload) {
    PayloadReader reader(payload);
    RoomRecord room;
    room.result = reader.ReadU8();
    room.a = reader.ReadU16();
    room.b = reader.ReadU16();
    room.c = reader.ReadU16();
    room.room_number = reader.ReadI32();
    room.name = ReadText(reader, kRoomNameLongest);
    room.kind = reader.ReadU16();
    room.byte1 = reader.ReadU8();
    room.bank_flag = reader.ReadU8();
    room.byte2 = reader.ReadU8();
    room.table_count = reader.ReadU16();
    room.seats_per_table = reader.ReadU16();
    room.word1 = reader.ReadU16();
    room.word2 = reader.ReadU16();
    // Each text of the fixed array is read in turn, and each is limited to 2000 bytes.
    for (std::string& text : room.texts) {
        text = ReadText(reader, kRoomTextLongest);
    }
    room.notice = NoticeWhen(reader, room.result == 1);
    // Bytes left after the notice mark a tail; has_tail records that it was read.
    if (!reader.AtEnd()) {
        room.has_tail = true;
        room.tail_text1 = ReadText(reader, kRoomTextLongest);
        room.tail_word1 = reader.ReadU16();
        room.tail_word2 = reader.ReadU16();
        room.tail_text2 = ReadText(reader, kRoomTextLongest);
    }
    return room;
}

ClosingText DecodeClosingText(Payload payload) {
    PayloadReader reader(payload);
    ClosingText closing;
    closing.unused = reader.ReadI32();
    closing.seconds = reader.ReadI32();
    closing.text = ReadText(reader, kClosingTextLongest);
    return closing;
}

JoinRoomAnswer DecodeJoinRoomAnswer(Payload payload) {
    PayloadReader reader(payload);
    JoinRoomAnswer answer;
    answer.result = reader.ReadU8();
    answer.join_kind = reader.ReadU8();
    answer.room_number = reader.ReadI32();
    answer.notice = NoticeWhen(reader, answer.result == 1);
    return answer;
}

PlayerRecord DecodePlayerRecord(Payload payload) {
    PayloadReader reader(payload);
    PlayerRecord player;
    player.area = reader.ReadI32();
    player.id = reader.ReadI32();
    player.account = ReadText(reader, kAccountLongest);
    player.nickname = ReadText(reader, kNicknameLongest);
    player.value1 = reader.ReadI32();
    player.sex = reader.ReadU8();
    player.wealth = reader.ReadI64();
    player.score = reader.ReadI64();
    player.experience = reader.ReadI32();
    player.wins = reader.ReadI32();
    player.losses = reader.ReadI32();
    player.draws = reader.ReadI32();
    player.escapes = reader.ReadI32();
    player.more = reader.ReadI32();
    player.text2 = ReadText(reader, kPlayerTextLongest);
    player.state = reader.ReadI16();
    player.table = reader.ReadU16();
    player.seat = reader.ReadU8();
    player.word = reader.ReadU16();
    player.face = reader.ReadI32();
    player.member_level = reader.ReadI32();
    player.value3 = reader.ReadI32();
    player.value4 = reader.ReadI32();
    player.value5 = reader.ReadI32();
    // The 64-bit extra is read only when bytes remain; otherwise it keeps its default.
    if (!reader.AtEnd()) {
        player.extra = reader.ReadI64();
    }
    return player;
}

RoomPlayerCount DecodeRoomPlayerCount(Payload payload) {
    PayloadReader reader(payload);
    RoomPlayerCount count;
    count.byte = reader.ReadU8();
    count.room_number = reader.ReadI32();
    count.count = reader.ReadU16();
    return count;
}

// The payload is checked to hold one byte, and the byte is discarded.
void DecodeGameStart(Payload payload) {
    PayloadReader reader(payload);
    reader.ReadU8();
}

TableRecord DecodeTableRecord(Payload payload) {
    PayloadReader reader(payload);
    TableRecord table;
    table.table = reader.ReadU16();
    table.state = reader.ReadU8();
    table.type = reader.ReadU8();
    table.password = reader.ReadU8();
    table.seats = reader.ReadU8();
    for (std::string& text : table.texts) {
        text = ReadText(reader, kRoomTextLongest);
    }
    table.extra_flag = reader.ReadU8();
    // The two extra values are present only when the flag is non-zero.
    if (table.extra_flag != 0) {
        table.extra1 = reader.ReadI32();
        table.extra2 = reader.ReadI32();
    }
    if (!reader.AtEnd()) {
        // The tail is optional and holds at most 66 bytes.
        table.tail = ReadText(reader, kTableTailRoom - 1);
    }
    return table;
}

TableStateRecord DecodeTableState(Payload payload) {
    PayloadReader reader(payload);
    TableStateRecord table;
    table.table = reader.ReadU16();
    table.state = reader.ReadU8();
    table.password = reader.ReadU8();
    table.extra_flag = reader.ReadU8();
    if (table.extra_flag != 0) {
        table.extra1 = reader.ReadI32();
        table.extra2 = reader.ReadI32();
    }
    if (!reader.AtEnd()) {
        table.tail = ReadText(reader, kTableTailRoom - 1);
    }
    return table;
}

ResultWithNotice DecodeSeatActionAnswer(Payload payload) {
    PayloadReader reader(payload);
    ResultWithNotice answer;
    answer.result = reader.ReadU8();
    answer.notice = NoticeWhen(reader, answer.result == 1);
    return answer;
}

PlayerStateRecord DecodePlayerState(Payload payload) {
    PayloadReader reader(payload);
    PlayerStateRecord state;
    state.state = reader.ReadU8();
    state.unused = reader.ReadI32();
    state.table = reader.ReadU16();
    state.seat = reader.ReadU8();
    state.area = reader.ReadI32();
    state.id = reader.ReadI32();
    return state;
}

PlayerNumbers DecodePlayerNumbers(Payload payload) {
    PayloadReader reader(payload);
    PlayerNumbers numbers;
    numbers.wealth = reader.ReadI64();
    numbers.score = reader.ReadI64();
    numbers.experience = reader.ReadI32();
    numbers.wins = reader.ReadI32();
    numbers.losses = reader.ReadI32();
    numbers.draws = reader.ReadI32();
    numbers.escapes = reader.ReadI32();
    numbers.area = reader.ReadI32();
    numbers.id = reader.ReadI32();
    if (!reader.AtEnd()) {
        numbers.has_tail = true;
        numbers.tail1 = reader.ReadI32();
        numbers.tail2 = reader.ReadI32();
    }
    return numbers;
}

PlayerLeft DecodePlayerLeft(Payload payload) {
    PayloadReader reader(payload);
    PlayerLeft left;
    left.unused = reader.ReadI32();
    left.area = reader.ReadI32();
    left.id = reader.ReadI32();
    return left;
}

std::uint8_t DecodeKickAnswer(Payload payload) {
    PayloadReader reader(payload);
    return reader.ReadU8();
}

// The 4-byte body is required but ignored.
void DecodeRoomCountChanged(Payload payload) {
    PayloadReader reader(payload);
    reader.Skip(4);
}

Invitation DecodeInvitation(Payload payload) {
    PayloadReader reader(payload);
    Invitation invitation;
    invitation.sender_area = reader.ReadI32();
    invitation.sender_id = reader.ReadI32();
    invitation.target_area = reader.ReadI32();
    invitation.target_id = reader.ReadI32();
    invitation.kind = reader.ReadI32();
    // Unlike ReadText, this length is always 16 bits. The text is cut at its first NUL, but all
    // length bytes are consumed.
    const std::size_t length = reader.ReadU16();
    if (length > kInviteTextRoom) {
        OverCapacity("invitation text above its room");
    }
    auto bytes = reader.TakeBytes(length);
    const auto* chars = reinterpret_cast<const char*>(bytes.data());
    invitation.text.assign(chars, strnlen(chars, bytes.size()));
    return invitation;
}

FlaggedNotice DecodeFlaggedNotice(Payload payload) {
    PayloadReader reader(payload);
    FlaggedNotice flagged;
    flagged.flag = reader.ReadU8();
    flagged.value = reader.ReadI32();
    flagged.notice = NoticeWhen(reader, flagged.flag == 1);
    return flagged;
}

// Three count-prefixed lists follow the header. A count over its most, such as 11 for list1,
// throws before the list is resized.
WealthRecord DecodeWealthRecord(Payload payload) {
    PayloadReader reader(payload);
    WealthRecord record;
    record.byte = reader.ReadU8();
    record.value1 = reader.ReadI32();
    record.value2 = reader.ReadI32();
    record.value3 = reader.ReadI32();
    record.list1.resize(ReadCount(reader, kWealthList1Most));
    for (std::int32_t& value : record.list1) {
        value = reader.ReadI32();
    }
    record.props.resize(ReadCount(reader, kWealthPropsMost));
    for (IdPair& pair : record.props) {
        pair.first = reader.ReadI32();
        pair.second = reader.ReadI32();
    }
    record.list3.resize(ReadCount(reader, kWealthList3Most));
    for (IdPair& pair : record.list3) {
        pair.first = reader.ReadI32();
        pair.second = reader.ReadI32();
    }
    return record;
}

PropUseAnswer DecodePropUseAnswer(Payload payload) {
    PayloadReader reader(payload);
    PropUseAnswer answer;
    answer.result = reader.ReadU8();
    answer.prop = reader.ReadI32();
    answer.value1 = reader.ReadI32();
    answer.value2 = reader.ReadI32();
    // The text is limited to 502 bytes, the same as in BuildPropUseAnswer, so a decoded text
    // passes that builder's text check.
    answer.text = ReadText(reader, kPropTextRoom - 1);
    return answer;
}

PlayerProps DecodePlayerProps(Payload payload) {
    PayloadReader reader(payload);
    PlayerProps props;
    props.area = reader.ReadI32();
    props.id = reader.ReadI32();
    props.value1 = reader.ReadI32();
    props.value2 = reader.ReadI32();
    props.ids.resize(ReadCount(reader, kPlayerPropsMost));
    for (std::int32_t& id : props.ids) {
        id = reader.ReadI32();
    }
    return props;
}

PlayerPropCounts DecodePlayerPropCounts(Payload payload) {
    PayloadReader reader(payload);
    PlayerPropCounts counts;
    counts.area = reader.ReadI32();
    counts.id = reader.ReadI32();
    counts.counts.resize(ReadCount(reader, kPlayerPropsMost));
    for (IdPair& pair : counts.counts) {
        pair.first = reader.ReadI32();
        pair.second = reader.ReadI32();
    }
    return counts;
}

Gift DecodeGift(Payload payload) {
    PayloadReader reader(payload);
    Gift gift;
    gift.sender_area = reader.ReadI32();
    gift.sender_id = reader.ReadI32();
    gift.receiver_area = reader.ReadI32();
    gift.receiver_id = reader.ReadI32();
    gift.kind = reader.ReadI32();
    gift.count = reader.ReadI32();
    gift.text = ReadText(reader, kPropTextRoom - 1);
    return gift;
}

BankBalances DecodeBankMoveAnswer(Payload payload) {
    PayloadReader reader(payload);
    BankBalances balances;
    balances.result = reader.ReadU8();
    balances.wallet = reader.ReadI64();
    balances.bank = reader.ReadI64();
    return balances;
}

BankBalances DecodeBankInfoAnswer(Payload payload) {
    PayloadReader reader(payload);
    BankBalances balances;
    balances.result = reader.ReadU8();
    balances.wallet = reader.ReadI64();
    balances.bank = reader.ReadI64();
    // no_password is read only when a byte remains after the balances.
    if (!reader.AtEnd()) {
        balances.no_password = reader.ReadU8();
    }
    return balances;
}

BankTransferAnswer DecodeBankTransferAnswer(Payload payload) {
    PayloadReader reader(payload);
    BankTransferAnswer answer;
    answer.result = reader.ReadU8();
    answer.bank = reader.ReadI64();
    return answer;
}

std::uint8_t DecodeBankPasswordAnswer(Payload payload) {
    PayloadReader reader(payload);
    return reader.ReadU8();
}

// A game end uses the notice layout unchanged.
Notice DecodeGameEnd(Payload payload) {
    return DecodeNotice(payload);
}

AutoQueueAnswer DecodeAutoQueueAnswer(Payload payload) {
    PayloadReader reader(payload);
    AutoQueueAnswer answer;
    answer.result = reader.ReadU8();
    answer.value1 = reader.ReadI32();
    answer.value2 = reader.ReadI32();
    answer.notice = NoticeWhen(reader, answer.result == 1);
    return answer;
}

TeamHint DecodeTeamHint(Payload payload) {
    PayloadReader reader(payload);
    TeamHint hint;
    hint.kind = reader.ReadU16();
    // The team hint's 16-bit length is limited to 3072. The data is kept raw, including any NUL
    // bytes.
    const std::size_t length = reader.ReadU16();
    if (length > kTeamHintRoom) {
        OverCapacity("team hint above its room");
    }
    auto bytes = reader.TakeBytes(length);
    hint.data.assign(bytes.begin(), bytes.end());
    return hint;
}

Outgoing BuildCipherVersion(std::int32_t value) {
    Outgoing out = Make(kCipherVersion, 4);
    out.payload.WriteI32(value);
    return out;
}

Outgoing BuildKeepAlive() {
    Outgoing out = Make(kKeepAlive, 2);
    out.payload.WriteU16(kKeepAliveValue);
    return out;
}

// A key request has an empty payload.
Outgoing BuildKeyRequest() {
    return Make(kKeyRequest, 0);
}

Outgoing BuildChatLine(const ChatMessage& line) {
    Outgoing out = Make(kChatLine, kChatLineCapacity);
    out.payload.WriteU8(line.channel);
    out.payload.WriteI32(line.colour);
    out.payload.WriteI32(line.area);
    out.payload.WriteI32(line.id);
    out.payload.WritePackedString(line.text);
    return out;
}

Outgoing BuildClientVersion() {
    Outgoing out = Make(kClientVersion, 4);
    out.payload.WriteI32(kClientVersionValue);
    return out;
}

// Packs the login into a zeroed 116-byte block. Bytes 0 to 3 stay zero, the version goes at 4 and
// n1 at 8. The account starts at 12, and at most 50 bytes ends at 61. The password starts at 63,
// and at most 20 bytes ends at 82. Each n5to8 value goes at 84 + 4 * i.
std::array<std::uint8_t, 116> PlayerLoginBlock(const PlayerLogin& login) {
    if (login.account.size() > kAccountLongest || login.password.size() > kPasswordLongest) {
        throw PayloadError(PayloadError::Kind::kOverflow, "account or password too long");
    }
    // Value-initialisation zeroes every byte the fields leave unwritten, so the digest depends
    // only on the login.
    std::array<std::uint8_t, 116> block{};
    PutI32(&block[4], login.version_number);
    PutI32(&block[8], login.n1);
    std::memcpy(&block[12], login.account.data(), login.account.size());
    std::memcpy(&block[63], login.password.data(), login.password.size());
    for (std::size_t i = 0; i < login.n5to8.size(); ++i) {
        PutI32(&block[84 + 4 * i], login.n5to8[i]);
    }
    return block;
}

Outgoing BuildPlayerLogin(const PlayerLogin& login) {
    const auto block = PlayerLoginBlock(login);
    std::array<std::uint8_t, 16> digest{};
    unsigned int digestLength = 0;
    // The MD5 covers the fixed block, not the packed fields written below. Its 16 bytes are
    // appended after them.
    EVP_Digest(block.data(), block.size(), digest.data(), &digestLength, EVP_md5(), nullptr);
    Outgoing out = Make(kPlayerLogin, kPlayerLoginCapacity);
    // The payload opens with a zero byte, before the same fields the block holds.
    out.payload.WriteU8(0);
    out.payload.WriteI32(login.version_number);
    out.payload.WriteI32(login.n1);
    out.payload.WritePackedString(login.account);
    out.payload.WritePackedString(login.password);
    for (std::int32_t value : login.n5to8) {
        out.payload.WriteI32(value);
    }
    out.payload.WriteBytes(digest);
    return out;
}

Outgoing BuildRoomListRequest(std::int32_t room) {
    // The room number is followed by a zero byte, 5 bytes in all.
    Outgoing out = Make(kRoomListRequest, 5);
    out.payload.WriteI32(room);
    out.payload.WriteU8(0);
    return out;
}

Outgoing BuildJoinRoom(std::int32_t room) {
    Outgoing out = Make(kJoinRoom, 12);
    out.payload.WriteI32(room);
    out.payload.WriteI32(0);
    out.payload.WriteI32(0);
    return out;
}

Outgoing BuildSeatAction(std::uint8_t action, std::uint16_t table, std::uint8_t seat,
                         std::string_view password) {
    Outgoing out = Make(kSeatAction, kSeatActionCapacity);
    out.payload.WriteU8(action);
    out.payload.WriteU16(table);
    out.payload.WriteU8(seat);
    // A table password may hold up to 21 bytes.
    WriteLimitedText(out.payload, password, kTablePasswordLongest);
    return out;
}

// Lays out the 64-byte rule: flags at byte 0, with byte 1 zero. The password (at most 21 bytes)
// runs from byte 2, and bytes 23 to 27 stay zero. The disconnect rate is at 28, then four 64-bit
// limits at 32, 40, 48 and 56, ending at 64.
std::array<std::uint8_t, 64> DeskRuleBytes(const DeskRule& rule) {
    if (rule.password.size() > kTablePasswordLongest) {
        throw PayloadError(PayloadError::Kind::kOverflow, "table password too long");
    }
    std::array<std::uint8_t, 64> bytes{};
    bytes[0] = rule.flags;
    std::memcpy(&bytes[2], rule.password.data(), rule.password.size());
    PutI32(&bytes[28], rule.disconnect_rate);
    PutI64(&bytes[32], rule.min_score);
    PutI64(&bytes[40], rule.max_score);
    PutI64(&bytes[48], rule.min_wealth);
    PutI64(&bytes[56], rule.max_wealth);
    return bytes;
}

Outgoing BuildDeskRule(const DeskRule& rule) {
    Outgoing out = Make(kDeskRule, 64);
    out.payload.WriteBytes(DeskRuleBytes(rule));
    return out;
}

Outgoing BuildKick(std::int32_t area, std::int32_t id) {
    Outgoing out = Make(kKick, kKickCapacity);
    out.payload.WriteI32(area);
    out.payload.WriteI32(id);
    // The kick ends with an empty packed string after the area and id.
    out.payload.WritePackedString("");
    return out;
}

Outgoing BuildInvite(const Invitation& invitation) {
    if (invitation.text.size() > kInviteTextSent) {
        throw PayloadError(PayloadError::Kind::kOverflow, "invitation text too long");
    }
    Outgoing out = Make(kInvite, kInviteCapacity);
    out.payload.WriteI32(invitation.sender_area);
    out.payload.WriteI32(invitation.sender_id);
    out.payload.WriteI32(invitation.target_area);
    out.payload.WriteI32(invitation.target_id);
    out.payload.WriteI32(invitation.kind);
    // The length is written as 16 bits and the raw bytes follow, matching DecodeInvitation's
    // layout; 2048 fits in 16 bits.
    out.payload.WriteU16(static_cast<std::uint16_t>(invitation.text.size()));
    out.payload.WriteBytes(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(invitation.text.data()), invitation.text.size()));
    return out;
}

Outgoing BuildWealthRequest() {
    Outgoing out = Make(kWealthRequest, 4);
    out.payload.WriteI32(0);
    return out;
}

Outgoing BuildUseProp(std::int32_t prop, std::int32_t count, std::string_view target,
                      std::int32_t propValue) {
    Outgoing out = Make(kUseProp, kUsePropCapacity);
    out.payload.WriteI32(prop);
    out.payload.WriteI32(count);
    out.payload.WritePackedString(target);
    out.payload.WriteI32(propValue);
    return out;
}

Outgoing BuildBankMove(std::uint8_t operation, std::int32_t amount, std::string_view password) {
    // The capacity is 26 bytes: the operation, the amount, a length byte and up to 20 password
    // bytes.
    Outgoing out = Make(kBankMove, 1 + 4 + 1 + kPasswordLongest);
    out.payload.WriteU8(operation);
    out.payload.WriteI32(amount);
    WriteLimitedText(out.payload, password, kPasswordLongest);
    return out;
}

Outgoing BuildBankInfo() {
    Outgoing out = Make(kBankInfo, 1);
    out.payload.WriteU8(0);
    return out;
}

Outgoing BuildBankTransfer(std::int32_t account, std::int32_t amount, std::string_view password) {
    // The capacity is 33 bytes: three 32-bit values, a length byte and up to 20 password bytes.
    Outgoing out = Make(kBankTransfer, 12 + 1 + kPasswordLongest);
    out.payload.WriteI32(account);
    out.payload.WriteI32(amount);
    out.payload.WriteI32(0);
    WriteLimitedText(out.payload, password, kPasswordLongest);
    return out;
}

Outgoing BuildBankPassword(std::string_view old_password, std::string_view new_password) {
    // The capacity holds two length-prefixed passwords of up to 20 bytes each, 42 bytes in all.
    Outgoing out = Make(kBankPassword, 2 * (1 + kPasswordLongest));
    WriteLimitedText(out.payload, old_password, kPasswordLongest);
    WriteLimitedText(out.payload, new_password, kPasswordLongest);
    return out;
}

Outgoing BuildGameClientClosed() {
    Outgoing out = Make(kGameClientClosed, 1);
    out.payload.WriteU8(1);
    return out;
}

Outgoing BuildAutoQueue(std::int32_t room) {
    Outgoing out = Make(kAutoQueue, 4);
    out.payload.WriteI32(room);
    return out;
}

// Mirrors DecodeKeyAnswer: one length byte, then at most 32 key bytes.
Outgoing BuildKeyAnswer(std::span<const std::uint8_t> key) {
    if (key.size() > kKeyLongest) {
        throw PayloadError(PayloadError::Kind::kOverflow, "key longer than 32 bytes");
    }
    Outgoing out = Make(kKeyAnswer, 1 + kKeyLongest);
    out.payload.WriteU8(static_cast<std::uint8_t>(key.size()));
    out.payload.WriteBytes(key);
    return out;
}

Outgoing BuildWealthRecord(const WealthRecord& record) {
    // The limits match the decoder's, so any decoded record passes this check. Each size is at
    // most 99 and fits in the count byte written below.
    if (record.list1.size() > kWealthList1Most || record.props.size() > kWealthPropsMost ||
        record.list3.size() > kWealthList3Most) {
        throw PayloadError(PayloadError::Kind::kOverflow, "wealth record above its capacity");
    }
    Outgoing out = Make(kWealthRecord, channel::kMaxPayloadSize);
    out.payload.WriteU8(record.byte);
    out.payload.WriteI32(record.value1);
    out.payload.WriteI32(record.value2);
    out.payload.WriteI32(record.value3);
    out.payload.WriteU8(static_cast<std::uint8_t>(record.list1.size()));
    for (std::int32_t value : record.list1) {
        out.payload.WriteI32(value);
    }
    out.payload.WriteU8(static_cast<std::uint8_t>(record.props.size()));
    for (const IdPair& pair : record.props) {
        out.payload.WriteI32(pair.first);
        out.payload.WriteI32(pair.second);
    }
    out.payload.WriteU8(static_cast<std::uint8_t>(record.list3.size()));
    for (const IdPair& pair : record.list3) {
        out.payload.WriteI32(pair.first);
        out.payload.WriteI32(pair.second);
    }
    return out;
}

Outgoing BuildPropUseAnswer(const PropUseAnswer& answer) {
    Outgoing out = Make(kPropUseAnswer, channel::kMaxPayloadSize);
    out.payload.WriteU8(answer.result);
    out.payload.WriteI32(answer.prop);
    out.payload.WriteI32(answer.value1);
    out.payload.WriteI32(answer.value2);
    // Uses the same 502-byte limit as DecodePropUseAnswer.
    WriteLimitedText(out.payload, answer.text, kPropTextRoom - 1);
    return out;
}

Outgoing BuildPlayerProps(const PlayerProps& props) {
    if (props.ids.size() > kPlayerPropsMost) {
        throw PayloadError(PayloadError::Kind::kOverflow, "props above their capacity");
    }
    Outgoing out = Make(kPlayerProps, channel::kMaxPayloadSize);
    out.payload.WriteI32(props.area);
    out.payload.WriteI32(props.id);
    out.payload.WriteI32(props.value1);
    out.payload.WriteI32(props.value2);
    out.payload.WriteU8(static_cast<std::uint8_t>(props.ids.size()));
    for (std::int32_t id : props.ids) {
        out.payload.WriteI32(id);
    }
    return out;
}

Outgoing BuildPlayerPropCounts(const PlayerPropCounts& counts) {
    if (counts.counts.size() > kPlayerPropsMost) {
        throw PayloadError(PayloadError::Kind::kOverflow, "counts above their capacity");
    }
    Outgoing out = Make(kPlayerPropCounts, channel::kMaxPayloadSize);
    out.payload.WriteI32(counts.area);
    out.payload.WriteI32(counts.id);
    out.payload.WriteU8(static_cast<std::uint8_t>(counts.counts.size()));
    for (const IdPair& pair : counts.counts) {
        out.payload.WriteI32(pair.first);
        out.payload.WriteI32(pair.second);
    }
    return out;
}

// A gift has no count to check; only its text is limited, to 502 bytes, as in DecodeGift.
Outgoing BuildGift(const Gift& gift) {
    Outgoing out = Make(kGift, channel::kMaxPayloadSize);
    out.payload.WriteI32(gift.sender_area);
    out.payload.WriteI32(gift.sender_id);
    out.payload.WriteI32(gift.receiver_area);
    out.payload.WriteI32(gift.receiver_id);
    out.payload.WriteI32(gift.kind);
    out.payload.WriteI32(gift.count);
    WriteLimitedText(out.payload, gift.text, kPropTextRoom - 1);
    return out;
}

} // namespace room::codec
