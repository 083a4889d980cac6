/*
 * Builds the chat view's lines. Tips and notices get a bracketed prefix and an opaque colour, and
 * console lines get a clock stamp. A received 107 is routed first by a case-insensitive text
 * prefix and then by its channel. Shows filters out empty text.
 */
#include "room/core/chat_lines.h"

#include "platform/text/code_page.h"

#include <cstdio>
#include <strings.h>

namespace room {
namespace {

constexpr char kTipFormat[] = "【系统提示】";
constexpr std::string_view kRoomPrefix = "CHAT:ROOM:";
constexpr std::string_view kServerPrefix = "CHAT:SERVER:";

// The size check runs first, so strncasecmp only ever compares bytes that exist within the view.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

} // namespace

ChatLine SystemTip(std::string_view text) {
    return ChatLine{LineKind::kSystemTip, std::string(kTipFormat) + std::string(text),
                    kSystemTipColour};
}

ChatLine ColouredTip(std::uint32_t argb, std::string_view text) {
    // The alpha byte is forced to 0xFF, so a caller passing 0xRRGGBB still gets a visible line.
    return ChatLine{LineKind::kColouredTip, std::string(kTipFormat) + std::string(text),
                    argb | 0xFF000000u};
}

ChatLine ConsoleOutput(std::string_view text, const std::tm& localTime) {
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d]", localTime.tm_hour, localTime.tm_min,
                  localTime.tm_sec);
    // "[hh:mm:ss]" is 10 characters plus its terminator, which fits in the 16-byte stamp.
    return ChatLine{LineKind::kConsoleOutput, stamp + std::string(text), kConsoleColour};
}

ChatLine NoticeLine(std::string_view title, std::string_view text, std::int32_t colour) {
    // The signed colour is reinterpreted as unsigned and then forced opaque, so even a negative
    // value shows.
    return ChatLine{LineKind::kNotice, "【" + std::string(title) + "】" + std::string(text),
                    static_cast<std::uint32_t>(colour) | 0xFF000000u};
}

// Indexes 1 to 4 each have their own colour, 5 to 10 share one, and 11 to 13 share another. Every
// other index, including 0 and negative values, gives opaque black.
std::uint32_t ChatColour(std::int32_t index) {
    if (index == 1) {
        return 0xFFFF0000;
    }
    if (index == 2) {
        return 0xFF009600;
    }
    if (index == 3) {
        return 0xFF900000;
    }
    if (index == 4) {
        return 0xFFFFB000;
    }
    if (index >= 5 && index <= 10) {
        return 0xFF0000FF;
    }
    if (index >= 11 && index <= 13) {
        return 0xFFAA0000;
    }
    return 0xFF000000;
}

std::optional<ChatLine> ReceivedChatLine(const ChatMessage& message, std::string* errorLog) {
    const std::string_view text = message.text;
    // Prefixed texts are checked before the channel, so they take their fixed colour whatever the
    // channel is; the prefix is removed before conversion.
    if (StartsWithIgnoringCase(text, kRoomPrefix)) {
        ChatLine line{LineKind::kChat, platform::GbkToUtf8(text.substr(kRoomPrefix.size())),
                      0xFFFF0000};
        return Shows(line) ? std::optional(line) : std::nullopt;
    }
    if (StartsWithIgnoringCase(text, kServerPrefix)) {
        ChatLine line{LineKind::kChat, platform::GbkToUtf8(text.substr(kServerPrefix.size())),
                      0xFF800000};
        return Shows(line) ? std::optional(line) : std::nullopt;
    }
    // Only the room and server channels get a line. User, table, game and all-channel messages
    // fall through and produce nothing.
    if (message.channel == kChannelRoom || message.channel == kChannelServer) {
        ChatLine line{LineKind::kChat, platform::GbkToUtf8(text), ChatColour(message.colour)};
        return Shows(line) ? std::optional(line) : std::nullopt;
    }
    // For channels 6 and above, errorLog is written only when the caller passes it; in every other
    // case it is left untouched.
    if (message.channel > kChannelAll && errorLog) {
        char head[96];
        std::snprintf(head, sizeof head, "CHAT:ERROR,0x%08x,AREAID:%d,NUMID:%d,MSG:",
                      static_cast<std::uint32_t>(message.colour), message.area, message.id);
        *errorLog = head + platform::GbkToUtf8(text);
    }
    return std::nullopt;
}

} // namespace room
