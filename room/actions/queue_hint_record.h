#pragma once

// The 396-byte record that the queue hint panel shows, kept from message 11354. The
// stored copy is always whole and its texts always end inside their fields, whatever the
// server sent.

#include "platform/text/gbk_text.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace room::actions {

struct QueueHintRecord {
    static constexpr std::size_t kSize = 396;
    static constexpr std::size_t kFirstTextRoom = 128;
    static constexpr std::size_t kSecondTextRoom = 256;

    std::int32_t show = 0;
    std::uint32_t first_colour = 0;
    platform::GbkText first_text; // at most 127 bytes
    std::uint32_t second_colour = 0;
    platform::GbkText second_text; // at most 255 bytes
};

// Nothing when fewer than 396 bytes came: a short record would be read past its end.
std::optional<QueueHintRecord> ReadQueueHintRecord(std::span<const std::uint8_t> data);

// What the room does with a queue hint message of kind 1.
enum class QueueHintStep { kHide, kShow, kStoreAndShow, kIgnore };
QueueHintStep QueueHintStepOf(std::uint16_t kind, std::uint16_t subKind);

// Command 1037: the speaker panel's text when the player owns speakers, else nothing (the
// room then shows kNoSpeakerText as a red system tip).
std::optional<std::string> SpeakerCountText(std::int32_t speakers);
inline constexpr const char* kNoSpeakerText = "你已经没有小喇叭道具了，请先去商城购买后再使用！";

} // namespace room::actions
