/*
 * Reads the fixed 396-byte queue hint record from raw message bytes. It holds little-endian u32
 * fields at offsets 0, 4 and 136, and two texts: 128 bytes at offset 8 and 256 bytes at offset
 * 140. Both texts are cut at their first NUL and never take their field's last byte. The file also
 * maps a message kind and sub-kind to the room's step, and formats the speaker-count text.
 */
#include "room/actions/queue_hint_record.h"

#include "room/core/text_format.h"

#include <cstring>

namespace room::actions {

namespace {

// Little-endian: bytes 01 00 00 00 give 1. The caller must keep at+3 inside the span.
std::uint32_t U32At(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 |
           static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// The text of a fixed field up to its first NUL, and never its last byte: that one is
// the terminator whether the sender wrote it or not.
platform::GbkText TextAt(std::span<const std::uint8_t> data, std::size_t at, std::size_t room) {
    const auto* begin = reinterpret_cast<const char*>(data.data() + at);
    // Bounding by room - 1 means a field with no NUL still yields at most 127 or 255 bytes.
    const std::size_t length = strnlen(begin, room - 1);
    return platform::GbkText::FromBytes(std::string(begin, length));
}

} // namespace

std::optional<QueueHintRecord> ReadQueueHintRecord(std::span<const std::uint8_t> data) {
    // One size check covers every fixed offset below; 140 + 256 ends exactly at 396.
    if (data.size() < QueueHintRecord::kSize) {
        return std::nullopt;
    }
    QueueHintRecord record;
    record.show = static_cast<std::int32_t>(U32At(data, 0));
    record.first_colour = U32At(data, 4);
    record.first_text = TextAt(data, 8, QueueHintRecord::kFirstTextRoom);
    record.second_colour = U32At(data, 136);
    record.second_text = TextAt(data, 140, QueueHintRecord::kSecondTextRoom);
    return record;
}

QueueHintStep QueueHintStepOf(std::uint16_t kind, std::uint16_t subKind) {
    // Any kind but 1 is ignored before the sub-kind is looked at.
    if (kind != 1) {
        return QueueHintStep::kIgnore;
    }
    switch (subKind) {
    case 0:
        return QueueHintStep::kHide;
    case 1:
        return QueueHintStep::kShow;
    case 2:
        return QueueHintStep::kStoreAndShow;
    default:
        return QueueHintStep::kIgnore;
    }
}

std::optional<std::string> SpeakerCountText(std::int32_t speakers) {
    // A count of zero or below gives nothing, and the caller shows kNoSpeakerText instead.
    if (speakers <= 0) {
        return std::nullopt;
    }
    return Format("你目前还剩下%d个小喇叭。", speakers);
}

} // namespace room::actions
