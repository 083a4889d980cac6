/*
 * Turns a GBK name from a key file into a UTF-8 path inside a folder, or into the reason for
 * refusing it. The raw bytes are checked first for emptiness, NUL, a leading separator and a drive
 * prefix. The name is then converted, split into components with "." and empty parts dropped, and
 * refused if any component is "..". PrintableName gives a one-line form of any name for messages.
 */
#include "lobby/update/confined_path.h"

#include "platform/path_mapping.h"
#include "platform/text/code_page.h"

#include <cctype>
#include <cstdio>

namespace lobby::update {
namespace {

ConfinedPath Refused(const char* reason) {
    ConfinedPath result;
    result.refusal = reason;
    return result;
}

// Splits on '/' only and drops empty and "." parts, so "a//./b/" gives {"a", "b"}. An empty path
// gives no components, because the one pass finds end == start.
std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> components;
    std::size_t start = 0;
    // Using <= lets the text after the last '/' be taken; start then becomes size + 1 and the loop
    // ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        // "." names nothing of its own; a name made only of such parts names the folder.
        if (end > start && path.compare(start, end - start, ".") != 0) {
            components.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return components;
}

} // namespace

ConfinedPath ConfineToFolder(const std::string& folder, std::string_view gbkName) {
    if (gbkName.empty()) {
        return Refused("empty name");
    }
    if (gbkName.find('\0') != std::string_view::npos) {
        return Refused("NUL in name");
    }
    // These tests run on the raw bytes, before the separators are normalised, so both '\\' and '/'
    // count as a leading separator.
    if (gbkName.front() == '\\' || gbkName.front() == '/') {
        return Refused("absolute name");
    }
    if (gbkName.size() >= 2 && std::isalpha(static_cast<unsigned char>(gbkName[0])) &&
        gbkName[1] == ':') {
        return Refused("drive name");
    }
    std::optional<std::string> utf8 =
        platform::TryGbkToUtf8(platform::NormaliseSeparators(gbkName));
    if (!utf8) {
        return Refused("name is not GBK text");
    }
    ConfinedPath result;
    result.components = SplitComponents(*utf8);
    // A name made only of separators or "." parts, such as ".\\.", reaches here and is refused
    // like an empty one.
    if (result.components.empty()) {
        return Refused("empty name");
    }
    for (const std::string& component : result.components) {
        if (component == "..") {
            return Refused("name leaves the games folder");
        }
    }
    // A folder of "/p/Games" and the components {"a", "b"} give "/p/Games/a/b"; a folder that
    // already ends in '/' gets no second one.
    result.path = folder;
    if (result.path.empty() || result.path.back() != '/') {
        result.path += '/';
    }
    for (std::size_t i = 0; i < result.components.size(); ++i) {
        result.path += (i ? "/" : "") + result.components[i];
    }
    return result;
}

std::string PrintableName(std::string_view gbkName) {
    std::string text;
    for (char c : platform::GbkToUtf8(gbkName)) {
        unsigned char byte = static_cast<unsigned char>(c);
        // Only ASCII control bytes and DEL are escaped. UTF-8 bytes of 0x80 and above pass
        // through, so Chinese text stays readable.
        if (byte < 0x20 || byte == 0x7F) {
            // Five bytes hold "\x", two hex digits and the terminator; 0x0A becomes "\x0A".
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace lobby::update
