/*
 * Joins a relative path onto a base as text only: the base becomes a Folders list, each segment of
 * the relative path up to its last separator edits that list, and the list is written back with
 * the remaining piece appended. Separators are found by stepping over whole GBK characters.
 */
#include "engine/files/combine_path.h"

#include "platform/text/code_page.h"

#include <vector>

namespace engine {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool HasDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':';
}

// Positions of the separators of a GBK text (trail bytes skipped).
std::vector<std::size_t> SeparatorPositions(std::string_view text) {
    std::vector<std::size_t> positions;
    for (std::size_t at = 0; at < text.size();) {
        // Only single-byte characters can be separators; the returned length steps past both bytes
        // of a two-byte character, so its second byte is never compared.
        std::size_t length = platform::GbkCharLength(text, at);
        if (length == 1 && IsSeparator(text[at])) {
            positions.push_back(at);
        }
        at += length;
    }
    return positions;
}

bool HoldsBackslash(std::string_view text) {
    for (std::size_t at : SeparatorPositions(text)) {
        if (text[at] == '\\') {
            return true;
        }
    }
    return false;
}

std::string WithSeparator(std::string text, char separator) {
    for (std::size_t at : SeparatorPositions(text)) {
        text[at] = separator;
    }
    return text;
}

// The base as a list of folder names plus whether it starts at a root.
struct Folders {
    bool rooted = false;
    std::vector<std::string> names;

    // A leading ".." has nothing to cancel, so it is kept: {} becomes {".."}, {".."} becomes
    // {"..",".."}, and {"data","maps"} becomes {"data"}.
    void Up() {
        if (names.empty() || names.back() == "..") {
            names.push_back("..");
        } else {
            names.pop_back();
        }
    }
    std::string Text(char separator) const {
        // Every name is followed by a separator, so a base without a trailing one gains it:
        // {"data","maps"} with '/' gives "data/maps/".
        std::string text = rooted ? std::string(1, separator) : std::string();
        for (const std::string& name : names) {
            text += name + separator;
        }
        return text;
    }
};

// Splits a base into its folders; empty pieces (doubled separators) are kept so that the
// text comes back as written.
Folders SplitBase(std::string_view base) {
    Folders folders;
    std::size_t start = 0;
    std::vector<std::size_t> separators = SeparatorPositions(base);
    // A separator at position 0 marks a rooted base; removing it keeps the loop below from
    // producing an empty first name.
    if (!separators.empty() && separators.front() == 0) {
        folders.rooted = true;
        start = 1;
        separators.erase(separators.begin());
    }
    for (std::size_t at : separators) {
        folders.names.emplace_back(base.substr(start, at - start));
        start = at + 1;
    }
    if (start < base.size()) {
        folders.names.emplace_back(base.substr(start));
    }
    return folders;
}

} // namespace

std::string CombinePath(std::string_view relative, std::string_view base) {
    if (HasDrive(relative)) {
        return std::string(relative);
    }
    char separator = HoldsBackslash(relative) || HoldsBackslash(base) ? '\\' : '/';

    std::string drive;
    if (HasDrive(base)) {
        drive = base.substr(0, 2);
        base.remove_prefix(2);
    }
    Folders folders = SplitBase(base);

    std::vector<std::size_t> separators = SeparatorPositions(relative);
    std::size_t start = 0;
    for (std::size_t index = 0; index < separators.size(); ++index) {
        std::string_view segment = relative.substr(start, separators[index] - start);
        start = separators[index] + 1;
        if (index == 0 && segment.empty()) {
            // Starts with a separator: from the root of the base on.
            folders.rooted = true;
            folders.names.clear();
        } else if (segment == "..") {
            folders.Up();
        } else if (segment != ".") {
            folders.names.emplace_back(segment);
        }
    }
    // For relative "..\\b.txt" and base "data/maps/": '\\' is chosen, the ".." segment pops
    // "maps", Text gives "data\\" and the tail "b.txt" follows, giving "data\\b.txt". A last piece
    // with no separator after it is appended as written, even "..".
    std::string result = drive + folders.Text(separator) + std::string(relative.substr(start));
    return WithSeparator(std::move(result), separator);
}

} // namespace engine
