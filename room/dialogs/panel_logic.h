#pragma once

// The arithmetic and texts of the room's smaller panels, apart from their elements: the
// countdown of the notice box and the invitation pop-up, the progress bar, the find-seat
// choice, the queue hint's line wrapping, the player information lines and the speaker's
// text.

#include "platform/text/gbk_text.h"
#include "room/core/room_messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace room::dialogs {

// ---- notice box and invitation pop-up countdown ----
class Countdown {
  public:
    void SetTimeout(int seconds) {
        timeout_ = seconds;
        deadline_.reset();
    }
    int timeout() const { return timeout_; }
    // Shown at `now` (whole seconds since system start): the deadline follows the time-out.
    void Start(std::int64_t now);
    void Stop() { deadline_.reset(); }
    bool Running() const { return deadline_.has_value(); }
    // A tick: true once now has passed the deadline (the box closes itself, once);
    // otherwise `text` gets "%d秒后关闭" with the seconds left.
    bool Tick(std::int64_t now, std::string* text);

  private:
    int timeout_ = 0;
    std::optional<std::int64_t> deadline_;
};

// The invitation pop-up's buttons and the values they raise with event 16.
enum class InvitationButton { kClose = 1, kLocate = 2, kSitDown = 3, kDecline = 4 };
inline int InvitationEventValue(InvitationButton button) {
    return static_cast<int>(button);
}
// Whether the pop-up stays open after the button (only "定位按钮" keeps it).
inline bool InvitationStaysOpen(InvitationButton button) {
    return button == InvitationButton::kLocate;
}

// ---- progress panel ----
// The bar's width for `count` of `total` with a full width of `fullWidth`; 0 for a total
// of 0 or less, never more than the full width.
int ProgressWidth(std::int64_t count, std::int64_t total, int fullWidth);

// ---- find-seat panel ----
// The choice from the four buttons' states (1, 2, 3, or 0 for the fourth); with none
// ticked, the fourth is the one (and the caller ticks it).
int FindSeatChoice(const bool ticked[4]);

// ---- queue hint ----
// Wraps GBK text into lines of 58 bytes: CR and LF break, other control bytes are dropped,
// a line that holds 57 bytes or more breaks before the next character, and a double-byte
// character is never cut.
platform::GbkText WrapQueueHintText(const platform::GbkText& text);

// ---- player information panel ----
struct PlayerInfoText {
    std::string first, second; // UTF-8
};
PlayerInfoText PlayerInformation(const PlayerRecord& player);

// ---- speaker panel ----
inline constexpr const char* kSpeakerLimitText = "每次使用小喇叭最多可发送 255 个字符。";
inline constexpr std::size_t kSpeakerTextLongest = 1023;
// The text the panel sends (cut to what it copies); the room ignores it when empty.
std::string SpeakerText(std::string_view boxText);

} // namespace room::dialogs
