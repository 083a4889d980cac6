#pragma once

#include <string>

namespace local_platform {

// Builds the key file of one game for the update servers: a 16-byte header (0x79656B89,
// 16, 0, count), then per file of <gamesFolder>/<keyword> (sorted, recursively) an entry
// of kind 0 with its size, MD5 digest and its name relative to the games folder with
// '\\' separators, in GBK. Empty with `error` set on failure.
std::string BuildKeyFile(const std::string& gamesFolder, const std::string& keyword,
                         std::string* error);

} // namespace local_platform
