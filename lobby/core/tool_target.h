#pragma once

#include <string>

namespace lobby {

// Whether a tool button's target is a web command: a '$', a word and a colon at its
// start (Perl syntax "^\$[\w]+:").
bool IsWebCommandTarget(const std::string& target);

// Whether a text is an http or https address, the only kind the lobby hands to the
// user's browser.
bool IsWebAddress(const std::string& text);

} // namespace lobby
