/*
 * Packs a dotted or comma-separated four-part version text into one integer after checking each
 * part's range. It splits on dots first, falls back to commas, parses each part as a whole decimal
 * and returns 0 on any failure.
 */
#include "login_panel/version_number.h"

#include <charconv>
#include <optional>
#include <vector>

namespace login_panel {
namespace {

// Always gives at least one part: "" gives one empty part and "a..b" gives an empty middle part,
// which Decimal later refuses.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::optional<int64_t> Decimal(std::string_view part) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars accepts a leading '-', so "-1" parses and is then refused by the range check;
    // '+', spaces and trailing text are refused here.
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

int32_t VersionNumber(std::string_view version_text) {
    auto parts = Split(version_text, '.');
    // Commas are tried only when dots give fewer than four parts, so "2.2010.1.15.9" is refused
    // rather than split again.
    if (parts.size() < 4) {
        parts = Split(version_text, ',');
    }
    if (parts.size() != 4) {
        return 0;
    }
    auto major = Decimal(parts[0]);
    auto year = Decimal(parts[1]);
    auto month = Decimal(parts[2]);
    auto day = Decimal(parts[3]);
    if (!major || !year || !month || !day) {
        return 0;
    }
    // The ranges fit each part in its own bits, 2 for major, 13 for year, 4 for month and 5 for
    // day, so the fields never overlap and the result stays below 2^24.
    if (*major < 0 || *major > 3 || *year < 2000 || *year > 8191 || *month < 1 || *month > 12 ||
        *day < 1 || *day > 31) {
        return 0;
    }
    return static_cast<int32_t>((*major << 22) | (*year << 9) | (*month << 5) | *day);
}

} // namespace login_panel
