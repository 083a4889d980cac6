#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lobby::update {

// Where a name from a key file may land: a native path inside `folder`, or why not.
struct ConfinedPath {
    std::string path;                    // native, UTF-8; empty when refused
    std::vector<std::string> components; // the name's components, UTF-8
    std::string refusal;                 // empty when accepted

    bool accepted() const { return refusal.empty(); }
};

// Places a GBK name with '\\' (or '/') separators inside `folder` (native, with or
// without a trailing '/'). Refused: an empty name (it would name the folder itself), a
// NUL byte, an absolute name, a drive name, a ".." component, and bytes that are not GBK.
ConfinedPath ConfineToFolder(const std::string& folder, std::string_view gbkName);

// A GBK name made safe to print on one line: UTF-8, control bytes written as \xNN.
std::string PrintableName(std::string_view gbkName);

} // namespace lobby::update
