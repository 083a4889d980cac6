/*
 * Shortens a room tab caption by whole GBK characters. For example, six double-byte characters (12
 * bytes) keep 2+2+2+2=8 bytes, because the loop stops once length exceeds 7, and then get "..."
 * appended.
 */
#include "lobby/rooms/tab_caption.h"

#include "platform/text/code_page.h"

namespace lobby::rooms {

platform::GbkText CutTabCaption(const platform::GbkText& caption) {
    const std::string& gbkCaption = caption.Bytes();
    constexpr std::size_t kWholeBelow = 11;
    constexpr std::size_t kCutAfter = 7;
    if (gbkCaption.size() < kWholeBelow) {
        return caption;
    }
    std::size_t length = 0;
    while (length <= kCutAfter && length < gbkCaption.size()) {
        length += platform::GbkCharLength(gbkCaption, length);
    }
    return platform::GbkText::FromBytes(gbkCaption.substr(0, length) + "...");
}

} // namespace lobby::rooms
