#pragma once

#include <string>

namespace platform {

// The folder of the running executable, with a trailing '/'. Relative paths of the
// program are resolved against it.
std::string ProgramFolder();

// The folder of the shared library (or executable) that contains `address`, with a
// trailing '/'. Empty when the address belongs to no loaded object.
std::string ModuleFolderOf(const void* address);

} // namespace platform
