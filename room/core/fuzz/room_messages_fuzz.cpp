// Every decoder of the room protocol on arbitrary payloads: the first byte picks the
// decoder, the rest is the payload. A decoder may only answer or throw PayloadError.
#include "room/core/room_codec.h"

#include <functional>

namespace {

using room::codec::Payload;

// Holds 36 entries. The first input byte modulo 36 picks one: 0 selects DecodeCipherVersion and 37
// selects DecodeKeepAlive. The entries that decode and then rebuild also run the builders'
// capacity and text-length checks on whatever the decoder accepted.
const std::function<void(Payload)> kDecoders[] = {
    [](Payload p) { room::codec::DecodeCipherVersion(p); },
    [](Payload p) { room::codec::DecodeKeepAlive(p); },
    [](Payload p) { room::codec::DecodeKeyAnswer(p); },
    [](Payload p) { room::codec::DecodeNotice(p); },
    [](Payload p) { room::codec::DecodeBatchMarker(p); },
    [](Payload p) { room::codec::DecodeChatLine(p); },
    [](Payload p) { room::codec::DecodeClientVersionAnswer(p); },
    [](Payload p) { room::codec::DecodePlayerLoginAnswer(p); },
    [](Payload p) { room::codec::DecodeRoomRecord(p); },
    [](Payload p) { room::codec::DecodeClosingText(p); },
    [](Payload p) { room::codec::DecodeJoinRoomAnswer(p); },
    [](Payload p) { room::codec::DecodePlayerRecord(p); },
    [](Payload p) { room::codec::DecodeRoomPlayerCount(p); },
    [](Payload p) { room::codec::DecodeGameStart(p); },
    [](Payload p) { room::codec::DecodeTableRecord(p); },
    [](Payload p) { room::codec::DecodeTableState(p); },
    [](Payload p) { room::codec::DecodeSeatActionAnswer(p); },
    [](Payload p) { room::codec::DecodePlayerState(p); },
    [](Payload p) { room::codec::DecodePlayerNumbers(p); },
    [](Payload p) { room::codec::DecodePlayerLeft(p); },
    [](Payload p) { room::codec::DecodeKickAnswer(p); },
    [](Payload p) { room::codec::DecodeRoomCountChanged(p); },
    [](Payload p) { room::codec::DecodeInvitation(p); },
    [](Payload p) { room::codec::DecodeFlaggedNotice(p); },
    [](Payload p) {
        // What the relay rebuilds from a decoded record must always be buildable.
        room::codec::BuildWealthRecord(room::codec::DecodeWealthRecord(p));
    },
    [](Payload p) { room::codec::BuildPropUseAnswer(room::codec::DecodePropUseAnswer(p)); },
    [](Payload p) { room::codec::BuildPlayerProps(room::codec::DecodePlayerProps(p)); },
    [](Payload p) { room::codec::BuildPlayerPropCounts(room::codec::DecodePlayerPropCounts(p)); },
    [](Payload p) { room::codec::BuildGift(room::codec::DecodeGift(p)); },
    [](Payload p) { room::codec::DecodeBankMoveAnswer(p); },
    [](Payload p) { room::codec::DecodeBankInfoAnswer(p); },
    [](Payload p) { room::codec::DecodeBankTransferAnswer(p); },
    [](Payload p) { room::codec::DecodeBankPasswordAnswer(p); },
    [](Payload p) { room::codec::DecodeGameEnd(p); },
    [](Payload p) { room::codec::DecodeAutoQueueAnswer(p); },
    [](Payload p) { room::codec::DecodeTeamHint(p); },
};

} // namespace

// Each call is independent: the table is the only shared state, and it is never written.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Empty input has no selector byte, so it returns before data[0] is read.
    if (size == 0) {
        return 0;
    }
    const auto& decode = kDecoders[data[0] % std::size(kDecoders)];
    // Only PayloadError is caught; any other exception or crash escapes to the fuzzer and is
    // reported.
    try {
        // The payload is every byte after the selector, so a 1-byte input gives an empty payload.
        decode(Payload(data + 1, size - 1));
    } catch (const channel::PayloadError&) {
    }
    return 0;
}
