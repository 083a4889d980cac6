#pragma once

#include <cstdint>
#include <string_view>

namespace login_panel {

// The client version text "M.Y.Mo.D" packed as M<<22 | Y<<9 | Mo<<5 | D, the form the
// login result record carries. Commas are accepted as separators when dots do not give
// four parts. An invalid text packs to 0.
int32_t VersionNumber(std::string_view version_text);

// The version text that applies when the configuration names none.
inline constexpr std::string_view kDefaultVersionText = "2.2010.1.15";

} // namespace login_panel
