#pragma once

#include <string>
#include <string_view>

namespace engine {

// Joins a relative path onto a base folder as text, without touching the disk:
// - a relative path with a drive ("C:...") comes back unchanged;
// - the separator of the result is '\\' when either text holds one, otherwise '/';
// - a base "X:..." keeps its drive in front; a base without a trailing separator gets one;
// - a relative path that begins with a separator starts from the root of the base;
// - ".." removes the base's last folder (when there is none, or it is "..", the ".." is
//   kept), "." is dropped, anything else is appended.
// GBK texts: a trail byte 0x5C is never taken for a separator.
std::string CombinePath(std::string_view relative, std::string_view base);

} // namespace engine
