/*
 * Walks forward from a known boundary using platform::GbkCharLength, since a character's length is
 * known only from its start.
 */
#include "engine/ui/ui_text.h"

#include "platform/text/code_page.h"

namespace engine {

// Example: with bytes "a", lead, trail and pos 3, the scan visits 0 then 1 and returns 1.
std::size_t GbkPreviousCharStart(std::string_view text, std::size_t pos) {
    if (pos > text.size()) {
        pos = text.size();
    }
    std::size_t start = 0;
    for (std::size_t at = 0; at < pos;) {
        start = at;
        at += platform::GbkCharLength(text, at);
    }
    return start;
}

std::size_t GbkCharCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += platform::GbkCharLength(text, at)) {
        ++count;
    }
    return count;
}

std::size_t GbkAdvance(std::string_view text, std::size_t pos, std::size_t count) {
    while (count-- > 0 && pos < text.size()) {
        pos += platform::GbkCharLength(text, pos);
    }
    return pos;
}

} // namespace engine
