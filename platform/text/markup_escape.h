#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text that came from a player, a server or a file, made safe to place between HTML or XML
// tags and inside quoted attribute values: & < > " ' become entities. Bytes of other
// characters (GBK or UTF-8 alike) pass unchanged, since none of them is one of these five.
std::string EscapeMarkup(std::string_view text);

} // namespace platform
