#pragma once

#include <string>
#include <string_view>

namespace lobby {

// Escapes the five characters that could end a text or an attribute in HTML. GBK-safe:
// none of them is ever a trail byte.
std::string EscapeHtml(std::string_view text);

} // namespace lobby
