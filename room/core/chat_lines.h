#pragma once

// The coloured lines the room adds to its chat view: system tips, console output, notice
// lines and the server's chat lines (107). Texts here are UTF-8; a "%" in a received text
// is shown as it is.

#include "room/core/room_messages.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace room {

enum class LineKind { kSystemTip, kColouredTip, kConsoleOutput, kNotice, kChat };

struct ChatLine {
    LineKind kind = LineKind::kSystemTip;
    std::string text; // UTF-8, as shown
    std::uint32_t argb = 0;
};

inline constexpr std::uint32_t kSystemTipColour = 0xFFFF0000;
inline constexpr std::uint32_t kConsoleColour = 0xFF808080;

// Chat channels of 107.
enum ChatChannel : std::uint8_t {
    kChannelUser = 0,
    kChannelTable = 1,
    kChannelRoom = 2,
    kChannelServer = 3,
    kChannelGame = 4,
    kChannelAll = 5,
};

ChatLine SystemTip(std::string_view text);
ChatLine ColouredTip(std::uint32_t argb, std::string_view text);
ChatLine ConsoleOutput(std::string_view text, const std::tm& localTime);
ChatLine NoticeLine(std::string_view title, std::string_view text, std::int32_t colour);
std::uint32_t ChatColour(std::int32_t index);

// What a received 107 adds (texts converted from GBK): nothing for the quiet channels and
// for empty texts. `errorLog` receives the line for channels 6 and above.
std::optional<ChatLine> ReceivedChatLine(const ChatMessage& message, std::string* errorLog);

// Whether a line adds anything at all: a colour without alpha or an empty text adds nothing.
inline bool Shows(const ChatLine& line) {
    return (line.argb >> 24) != 0 && !line.text.empty();
}

} // namespace room
