#pragma once

#include <string>

namespace lobby {

// Whether a tool button's target is a web command: a '$', a word and a colon at its
// start (Perl syntax "^\$[\w]+:").
bool IsWebCommandTarget(const std::string& target);

} // namespace lobby
