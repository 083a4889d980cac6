#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Names of lock files and shared-memory objects become file names in shared folders, so
// they are kept to letters, digits, '.', '_' and '-', never hidden and never a path.
bool IsSafeObjectName(std::string_view name, std::size_t max_size);

} // namespace platform
