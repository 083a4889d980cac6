/*
 * Accepts a name only if every byte is one of the allowed ASCII characters and the size limit
 * holds.
 */
#include "platform/object_name.h"

namespace platform {

bool IsSafeObjectName(std::string_view name, std::size_t max_size) {
    // A leading '.' is refused, so ".", ".." and hidden names never pass; max_size counts bytes,
    // not characters.
    if (name.empty() || name.size() > max_size || name.front() == '.') {
        return false;
    }
    for (char c : name) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

} // namespace platform
