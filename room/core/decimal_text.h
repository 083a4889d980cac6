#pragma once

// Decimal numbers as the room's files and boxes hold them, read without the engine so that
// the windowless room (the session, room-probe, the benchmark) can read them too.

#include <cstdint>
#include <string_view>

namespace room {

// Leading blanks and a sign, digits up to the first other character, 0 without digits;
// past the 64-bit range it saturates.
std::int64_t LeadingDecimal(std::string_view text);

} // namespace room
