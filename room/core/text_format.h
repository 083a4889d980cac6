#pragma once

#include <string>

namespace room {

// printf into a string. The format is always one of the room's own texts; outside text
// goes in as a "%s" argument, never as the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace room
