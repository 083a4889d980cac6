/*
 * Reads a leading decimal the way strtoll would, without the engine. It skips leading blanks and
 * takes an optional sign, then accumulates digits into an unsigned magnitude. The magnitude is
 * clamped to the limit of the sign, so overflow gives INT64_MAX or INT64_MIN instead of wrapping.
 */
#include "room/core/decimal_text.h"

#include <cstdint>

namespace room {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

std::int64_t LeadingDecimal(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(INT64_MAX) + 1
                                         : static_cast<std::uint64_t>(INT64_MAX);
    std::uint64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The check clamps before multiplying. For positive input with magnitude
        // 922337203685477580 and digit 8: (limit - 8) / 10 is 922337203685477579, which is
        // smaller, so the result clamps to INT64_MAX. For negative input the limit is one higher,
        // so the same digits reach exactly 2^63.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (!negative) {
        return static_cast<std::int64_t>(magnitude);
    }
    // 2^63 cannot be negated as an int64, so that single case returns INT64_MIN directly.
    return magnitude == limit ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
}

} // namespace room
