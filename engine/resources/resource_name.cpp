/*
 * Checks and qualifies resource names by stepping through them with platform::GbkCharLength, so
 * only single-byte characters are compared with '.', '/' or '\\' and a double-byte character's
 * trail byte is never taken for one; both loops share that stepping.
 */
#include "engine/resources/resource_name.h"

#include "platform/text/code_page.h"

namespace engine {

bool IsPlainResourceName(std::string_view name) {
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = platform::GbkCharLength(name, at);
        if (length == 1 && (name[at] == '\\' || name[at] == '/' || name[at] == '.')) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string QualifyResourceName(std::string_view name) {
    if (name.empty()) {
        return {};
    }
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = platform::GbkCharLength(name, at);
        if (length == 1 && name[at] == '.') {
            return std::string(name);
        }
        at += length;
    }
    // Reached only when no single-byte '.' was found anywhere, so "Btn" becomes "PUBLIC.Btn",
    // while "Skin.Btn" was returned unchanged above.
    std::string qualified(kPublicNameSpace);
    qualified += '.';
    qualified += name;
    return qualified;
}

} // namespace engine
