/*
 * Number reading and writing that does not depend on the process locale. Both parsers skip the
 * same six blank characters and read as far as the text allows. ParseLeadingDouble hands the text
 * to strtod_l under a lazily made "C" locale. FormatFixed6 uses std::to_chars, which ignores the
 * locale.
 */
#include "engine/text/number_text.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace engine {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

} // namespace

long ParseLeadingLong(std::string_view text, long fallback) {
    text = SkipBlanks(text);
    if (text.empty()) {
        return fallback;
    }
    // A sign with no digits after it gives 0, not fallback: "-x" reads as 0.
    bool negative = text.front() == '-';
    if (text.front() == '+' || text.front() == '-') {
        text.remove_prefix(1);
    }
    unsigned long magnitude = 0;
    // A negative value may reach one more than LONG_MAX, because LONG_MIN's magnitude is the
    // larger.
    const unsigned long limit = negative ? static_cast<unsigned long>(LONG_MAX) + 1 : LONG_MAX;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        unsigned digit = static_cast<unsigned>(c - '0');
        // Pins magnitude at limit once another digit would pass it, and keeps it there. With limit
        // 9223372036854775807 and magnitude 922337203685477580, digit 8 gives (limit - 8) / 10 =
        // 922337203685477579, which is smaller, so magnitude becomes limit.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (!negative) {
        return static_cast<long>(magnitude);
    }
    // Only a negative value at or past LONG_MIN reaches limit, and negating that in long would
    // overflow.
    return magnitude == limit ? LONG_MIN : -static_cast<long>(magnitude);
}

double ParseLeadingDouble(std::string_view text, double fallback) {
    text = SkipBlanks(text);
    if (text.empty()) {
        return fallback;
    }
    // strtod with the "C" locale: atof's grammar and rounding, '.' whatever LC_NUMERIC says.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    // strtod needs a NUL-terminated string, and a string_view need not be one.
    std::string terminated(text);
    // If newlocale failed, the plain strtod falls back to the current locale.
    if (c_locale == locale_t{}) {
        return std::strtod(terminated.c_str(), nullptr);
    }
    return strtod_l(terminated.c_str(), nullptr, c_locale);
}

std::string FormatLong(long value) {
    return std::to_string(value);
}

std::string FormatFixed6(double value) {
    char text[400];
    // 400 bytes fit any double in fixed notation with six decimals, which is at most 309 integer
    // digits plus sign, point and decimals.
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (error != std::errc()) {
        return "0.000000";
    }
    return std::string(text, end);
}

} // namespace engine
