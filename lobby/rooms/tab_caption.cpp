#include "lobby/rooms/tab_caption.h"

#include "platform/text/code_page.h"

namespace lobby::rooms {

std::string CutTabCaption(const std::string& gbkCaption) {
    constexpr std::size_t kWholeBelow = 11;
    constexpr std::size_t kCutAfter = 7;
    if (gbkCaption.size() < kWholeBelow) {
        return gbkCaption;
    }
    std::size_t length = 0;
    while (length <= kCutAfter && length < gbkCaption.size()) {
        length += platform::GbkCharLength(gbkCaption, length);
    }
    return gbkCaption.substr(0, length) + "...";
}

} // namespace lobby::rooms
