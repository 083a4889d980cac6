#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole content of a file, or no value when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& nativePath);

// Replaces (or creates) a file so that readers see either the old or the new content,
// never a part: the data go to a temporary file in the same folder, are flushed, and the
// temporary file is renamed over the target. `mode` applies to a new file and to the
// replacement. On failure the old file is untouched and the temporary file removed.
bool WriteFileAtomic(const std::string& nativePath, std::string_view data, mode_t mode = 0644);

// Creates a folder and its missing parents; true when the folder exists afterwards.
bool MakeDirs(const std::string& nativePath);

} // namespace platform
