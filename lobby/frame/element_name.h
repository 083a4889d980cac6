#pragma once

#include "platform/text/gbk_text.h"

#include <string>
#include <string_view>

namespace lobby {

// The engine names its elements and skins them by GBK bytes; the lobby writes those names
// in UTF-8 and turns them into bytes where it hands them to the engine.
inline std::string ElementName(std::string_view utf8) {
    return platform::GbkText::FromUtf8(utf8).Bytes();
}

} // namespace lobby
