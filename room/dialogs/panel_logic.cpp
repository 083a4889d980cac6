/*
 * Pure helpers with no element state, used by the panels. They cover the countdown's deadline
 * arithmetic, the progress bar's width, the find-seat choice, GBK line wrapping, the player
 * information texts and the cut of the speaker text. Only the countdown keeps state between calls:
 * its deadline, set by Start and cleared by Stop, SetTimeout or expiry.
 */
#include "room/dialogs/panel_logic.h"

#include "platform/text/code_page.h"
#include "room/core/text_format.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <utility>

namespace room::dialogs {

void Countdown::Start(std::int64_t now) {
    // A time-out of 0 or less sets no deadline, so Running() is false and Tick never fires. For
    // example, now 100 with a time-out of 10 gives a deadline of 110.
    deadline_ = timeout_ > 0 ? std::optional<std::int64_t>(now + timeout_) : std::nullopt;
}

bool Countdown::Tick(std::int64_t now, std::string* text) {
    if (!deadline_) {
        return false;
    }
    // The test is strictly greater. With a deadline of 110, a tick at 110 still shows "0秒后关闭" and
    // a tick at 111 closes. The reset makes the true come only once.
    if (now > *deadline_) {
        deadline_.reset();
        return true;
    }
    if (text) {
        *text = Format("%d秒后关闭", static_cast<int>(*deadline_ - now));
    }
    return false;
}

int ProgressWidth(std::int64_t count, std::int64_t total, int fullWidth) {
    if (total <= 0 || count <= 0 || fullWidth <= 0) {
        return 0;
    }
    // For example, a count of 30 of 120 with a full width of 360 gives 90. A count above the total
    // is clamped to the full width, and fractions are truncated.
    const double width = static_cast<double>(count) / static_cast<double>(total) * fullWidth;
    return static_cast<int>(std::min(width, static_cast<double>(fullWidth)));
}

// Only the first three entries are read, and the first ticked one wins. ticked[3] is never looked
// at, so 0 stands for it.
int FindSeatChoice(const bool ticked[4]) {
    for (int i = 0; i < 3; ++i) {
        if (ticked[i]) {
            return i + 1;
        }
    }
    return 0;
}

platform::GbkText WrapQueueHintText(const platform::GbkText& text) {
    const std::string_view gbk = text.Bytes();
    constexpr std::size_t kBreakAt = 57;
    std::string out;
    std::size_t line = 0;
    for (std::size_t at = 0; at < gbk.size();) {
        const auto byte = static_cast<unsigned char>(gbk[at]);
        // CR and LF each become one LF and reset the byte count, so CRLF gives two line breaks.
        if (byte == '\r' || byte == '\n') {
            out += '\n';
            line = 0;
            ++at;
            continue;
        }
        // Other control bytes are dropped and do not count toward the line.
        if (byte < 0x20) {
            ++at;
            continue;
        }
        // The break is tested before each character is appended. A line at 56 bytes therefore
        // still takes a whole double-byte character, and the break comes before the character
        // after it.
        if (line >= kBreakAt) {
            out += '\n';
            line = 0;
        }
        const std::size_t n = platform::GbkCharLength(gbk, at);
        out.append(gbk.substr(at, n));
        line += n;
        at += n;
    }
    return platform::GbkText::FromBytes(std::move(out));
}

PlayerInfoText PlayerInformation(const PlayerRecord& p) {
    PlayerInfoText text;
    text.first =
        Format("用户昵称：%s\n\n数字帐号：%d\n\n会员标志：%s",
               platform::GbkToUtf8(p.nickname).c_str(), p.id, p.member_level > 0 ? "会员" : "普通");
    text.second = Format("积分：%" PRId64 "  财富：%" PRId64
                         "\n\n胜：%d 平：%d 负：%d\n\n胜率：%d%% 逃跑：%d",
                         p.score, p.wealth, p.wins, p.draws, p.losses, p.WinRate(), p.escapes);
    return text;
}

// Whole characters are kept while the byte total stays at or below 1023. The character that would
// cross the limit is left out, so a double-byte character is never split. Empty input gives an
// empty string.
std::string SpeakerText(std::string_view boxText) {
    std::size_t n = 0;
    while (n < boxText.size()) {
        const std::size_t next = n + platform::GbkCharLength(boxText, n);
        if (next > kSpeakerTextLongest) {
            break;
        }
        n = next;
    }
    return std::string(boxText.substr(0, n));
}

} // namespace room::dialogs
