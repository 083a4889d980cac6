#pragma once

// Builders and decoders of every room message, over the project's bounded payload reader
// and writer. A decoder throws channel::PayloadError when the payload is short, a text
// is longer than its field, or a count or "room for" field passes its capacity; the
// caller drops that one message and the link stays up.

#include "channel/payload_reader.h"
#include "channel/payload_writer.h"
#include "room/core/room_messages.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace room::codec {

using Payload = std::span<const std::uint8_t>;

// One message ready to be sealed: its id and its payload, in a buffer of its own.
struct Outgoing {
    std::uint16_t id = 0;
    channel::PayloadWriter payload;
};

// Texts of the room: a PackedString whose u16 form also takes 0xFFFE as the escape to a
// u32 length. Stored up to the first NUL, as the fixed fields of the protocol would hold it.
std::string ReadText(channel::PayloadReader& reader, std::size_t longest);
Notice ReadNotice(channel::PayloadReader& reader);
void WriteNotice(channel::PayloadWriter& writer, const Notice& notice);

// Server -> room.
std::int32_t DecodeCipherVersion(Payload payload);
std::uint16_t DecodeKeepAlive(Payload payload);
std::vector<std::uint8_t> DecodeKeyAnswer(Payload payload); // at most 32 bytes
Notice DecodeNotice(Payload payload);
BatchMarker DecodeBatchMarker(Payload payload);
ChatMessage DecodeChatLine(Payload payload);
ClientVersionAnswer DecodeClientVersionAnswer(Payload payload);
PlayerLoginAnswer DecodePlayerLoginAnswer(Payload payload);
RoomRecord DecodeRoomRecord(Payload payload);
ClosingText DecodeClosingText(Payload payload);
JoinRoomAnswer DecodeJoinRoomAnswer(Payload payload);
PlayerRecord DecodePlayerRecord(Payload payload);
RoomPlayerCount DecodeRoomPlayerCount(Payload payload);
void DecodeGameStart(Payload payload); // at least one byte
TableRecord DecodeTableRecord(Payload payload);
TableStateRecord DecodeTableState(Payload payload);
ResultWithNotice DecodeSeatActionAnswer(Payload payload);
PlayerStateRecord DecodePlayerState(Payload payload);
PlayerNumbers DecodePlayerNumbers(Payload payload);
PlayerLeft DecodePlayerLeft(Payload payload);
std::uint8_t DecodeKickAnswer(Payload payload);
void DecodeRoomCountChanged(Payload payload); // at least four bytes
Invitation DecodeInvitation(Payload payload);
FlaggedNotice DecodeFlaggedNotice(Payload payload);
WealthRecord DecodeWealthRecord(Payload payload);
PropUseAnswer DecodePropUseAnswer(Payload payload);
PlayerProps DecodePlayerProps(Payload payload);
PlayerPropCounts DecodePlayerPropCounts(Payload payload);
Gift DecodeGift(Payload payload);
BankBalances DecodeBankMoveAnswer(Payload payload); // 11061
BankBalances DecodeBankInfoAnswer(Payload payload); // 11063
BankTransferAnswer DecodeBankTransferAnswer(Payload payload);
std::uint8_t DecodeBankPasswordAnswer(Payload payload);
Notice DecodeGameEnd(Payload payload); // 11104
AutoQueueAnswer DecodeAutoQueueAnswer(Payload payload);
TeamHint DecodeTeamHint(Payload payload);

// Room -> server. Each builder refuses (PayloadError kOverflow) what passes the message's
// largest payload, so nothing is sent.
Outgoing BuildCipherVersion(std::int32_t value = kCipherVersionValue);
Outgoing BuildKeepAlive();
Outgoing BuildKeyRequest();
Outgoing BuildChatLine(const ChatMessage& line);
Outgoing BuildClientVersion();
// 11001 with the MD5 digest of its 116-byte block.
Outgoing BuildPlayerLogin(const PlayerLogin& login);
std::array<std::uint8_t, 116> PlayerLoginBlock(const PlayerLogin& login);
Outgoing BuildRoomListRequest(std::int32_t room);
Outgoing BuildJoinRoom(std::int32_t room);
Outgoing BuildSeatAction(std::uint8_t action, std::uint16_t table, std::uint8_t seat,
                         std::string_view password);
Outgoing BuildDeskRule(const DeskRule& rule);
std::array<std::uint8_t, 64> DeskRuleBytes(const DeskRule& rule);
Outgoing BuildKick(std::int32_t area, std::int32_t id);
Outgoing BuildInvite(const Invitation& invitation);
Outgoing BuildWealthRequest();
Outgoing BuildUseProp(std::int32_t prop, std::int32_t count, std::string_view target,
                      std::int32_t propValue);
Outgoing BuildBankMove(std::uint8_t operation, std::int32_t amount, std::string_view password);
Outgoing BuildBankInfo();
Outgoing BuildBankTransfer(std::int32_t account, std::int32_t amount, std::string_view password);
Outgoing BuildBankPassword(std::string_view old_password, std::string_view new_password);
Outgoing BuildGameClientClosed();
Outgoing BuildAutoQueue(std::int32_t room);

// Relay channel -> game client: the answers the room gives itself and the server records
// it passes on rebuilt from what it decoded.
Outgoing BuildKeyAnswer(std::span<const std::uint8_t> key);
Outgoing BuildWealthRecord(const WealthRecord& record);
Outgoing BuildPropUseAnswer(const PropUseAnswer& answer);
Outgoing BuildPlayerProps(const PlayerProps& props);
Outgoing BuildPlayerPropCounts(const PlayerPropCounts& counts);
Outgoing BuildGift(const Gift& gift);

} // namespace room::codec
