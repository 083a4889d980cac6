#pragma once

// Texts of the room window are written here in UTF-8 and shown in GBK, the engine's code
// page.

#include "platform/text/code_page.h"

#include <string>

namespace room::elements {

inline std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

} // namespace room::elements
