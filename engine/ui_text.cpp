/*
 * Each function walks forward one GbkCharLength at a time from byte 0 or from a given position, so
 * pos must already be a character boundary. A lead byte with no valid trail after it, including
 * one at the very end, counts as one single-byte character.
 */
#include "engine/ui_text.h"

namespace engine {

std::size_t GbkCharLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) {
        return 0;
    }
    // Example: 0x81 followed by 0x30 fails the trail test, so each byte is its own character.
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (IsGbkLeadByte(lead) && pos + 1 < text.size() &&
        IsGbkTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
        return 2;
    }
    return 1;
}

// A position past the end is treated as the end; a position of 0 returns 0.
std::size_t GbkPreviousCharStart(std::string_view text, std::size_t pos) {
    if (pos > text.size()) {
        pos = text.size();
    }
    std::size_t start = 0;
    for (std::size_t at = 0; at < pos;) {
        start = at;
        at += GbkCharLength(text, at);
    }
    return start;
}

// Example: "a" followed by a two-byte character with max_bytes 2 returns 1, since taking the
// character would end at byte 3.
std::size_t GbkPrefixLength(std::string_view text, std::size_t max_bytes) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t next = at + GbkCharLength(text, at);
        if (next > max_bytes) {
            break;
        }
        at = next;
    }
    return at;
}

std::size_t GbkCharCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += GbkCharLength(text, at)) {
        ++count;
    }
    return count;
}

// Stops at the end of the text, and a count of 0 returns pos unchanged.
std::size_t GbkAdvance(std::string_view text, std::size_t pos, std::size_t count) {
    while (count-- > 0 && pos < text.size()) {
        pos += GbkCharLength(text, pos);
    }
    return pos;
}

} // namespace engine
