#pragma once

#include <string>
#include <string_view>

namespace engine {

// The default name space of resource names.
inline constexpr std::string_view kPublicNameSpace = "PUBLIC";

// A name without '.' belongs to the default name space ("DEFAULT" is "PUBLIC.DEFAULT");
// a name with a '.' is already qualified. Empty for an empty name.
std::string QualifyResourceName(std::string_view name);

// Name spaces and resource names in descriptions may not hold '\\', '/' or '.'. GBK
// double-byte characters are skipped whole, so a trail byte 0x5C is no backslash.
bool IsPlainResourceName(std::string_view name);

} // namespace engine
