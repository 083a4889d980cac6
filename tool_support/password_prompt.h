#pragma once

#include <string>

namespace tool_support {

// One line from standard input; on a terminal it is typed without echo after a prompt on
// standard error. Keeps passwords off command lines.
std::string ReadPasswordLine();

} // namespace tool_support
