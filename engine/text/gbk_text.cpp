/*
 * Byte-level helpers for GBK text that always step by whole characters, using
 * platform::GbkCharLength, so that a trail byte is never treated as an ASCII letter or slash.
 * GbkCutLength trims its prefix through GbkCompleteLength, and the case helpers change only
 * one-byte characters.
 */
#include "engine/text/gbk_text.h"

#include "platform/text/code_page.h"

namespace engine {
namespace {

using platform::GbkCharLength;

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

// Stops only when a lead byte is the very last byte. For example, with "ab" plus a lead byte (size
// 3), at goes 0, 1, 2, finds the lone lead at 2 and returns 2.
std::size_t GbkCompleteLength(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (platform::IsGbkLeadByte(static_cast<unsigned char>(text[at])) &&
            at + 1 == text.size()) {
            break;
        }
        at += GbkCharLength(text, at);
    }
    return at;
}

std::size_t GbkCutLength(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // The cut may split a two-byte character. For example, with 'a' then a two-byte character and
    // limit 2, the prefix ends on the lead byte and the result is 1.
    return GbkCompleteLength(text.substr(0, limit));
}

std::string GbkUpperAscii(std::string_view text) {
    std::string result(text);
    for (std::size_t at = 0; at < result.size();) {
        std::size_t length = GbkCharLength(result, at);
        // Only one-byte characters are upper-cased. A trail byte may lie in 'a'..'z' and must stay
        // as it is.
        if (length == 1) {
            result[at] = UpperAscii(result[at]);
        }
        at += length;
    }
    return result;
}

int GbkCompareNoCase(std::string_view left, std::string_view right) {
    std::size_t at = 0;
    while (at < left.size() && at < right.size()) {
        // Both sides walk in step while they are equal, so a byte that is a trail byte on
        // one side is a trail byte on the other.
        bool single = GbkCharLength(left, at) == 1;
        unsigned char a = static_cast<unsigned char>(single ? UpperAscii(left[at]) : left[at]);
        unsigned char b = static_cast<unsigned char>(single ? UpperAscii(right[at]) : right[at]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
        if (!single) {
            // The right text ends on a lone lead byte, so left is taken as greater.
            if (at + 1 >= right.size()) {
                return 1;
            }
            unsigned char ta = static_cast<unsigned char>(left[at + 1]);
            unsigned char tb = static_cast<unsigned char>(right[at + 1]);
            if (ta != tb) {
                return ta < tb ? -1 : 1;
            }
            at += 2;
        } else {
            at += 1;
        }
    }
    // A common prefix puts the shorter text first, so "AB" against "abc" gives -1.
    if (left.size() == right.size()) {
        return 0;
    }
    return left.size() < right.size() ? -1 : 1;
}

std::string SlashesToBackslashes(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c == '/') {
            c = '\\';
        }
    }
    return result;
}

} // namespace engine
