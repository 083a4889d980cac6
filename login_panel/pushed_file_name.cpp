/*
 * Checks a file name pushed by the server, and the file already on disk, before a pushed file is
 * written. ConfinedPushedName refuses, in this order, an empty or over-long name, control bytes or
 * colons, empty, "." or ".." components (a leading separator gives an empty one), a first
 * component "panels" in any case, and a last component with a program or library suffix. Otherwise
 * it returns the components joined with '/'. LooksExecutable inspects the existing target so that
 * a program is not overwritten.
 */
#include "login_panel/pushed_file_name.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <vector>

namespace login_panel {
namespace {

// The limit applies to the raw name. The joined result has the same length, because each separator
// becomes one '/'.
constexpr size_t kLongestName = 259; // the receiving field is 260 bytes with its NUL

bool IsGbkLead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// Splits at '\\' and '/' without ever splitting a two-byte GBK character.
std::vector<std::string> Components(std::string_view name) {
    // Starting with one empty part means a leading separator leaves an empty first part, and
    // "a//b" or "a/" leave empty parts too; the caller refuses all of these.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // A GBK trail byte can be 0x5C, the '\\' byte, so a lead byte and its trail are taken
        // together to keep that byte from counting as a separator. A lead byte at the very end is
        // kept as a single byte.
        if (IsGbkLead(c) && i + 1 < name.size()) {
            parts.back() += name.substr(i, 2);
            ++i;
        } else if (c == '\\' || c == '/') {
            parts.emplace_back();
        } else {
            parts.back() += static_cast<char>(c);
        }
    }
    return parts;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        // Used only for comparisons; the returned path keeps the original bytes.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool NamesProgramOrLibrary(const std::string& lastComponent) {
    static constexpr std::array<std::string_view, 12> kSuffixes{".exe", ".dll", ".so",  ".ax",
                                                                ".ocx", ".sys", ".com", ".bat",
                                                                ".cmd", ".sh",  ".scr", ".cpl"};
    std::string lower = Lower(lastComponent);
    // Catches versioned library names such as "libz.so.1", which no suffix matches.
    if (lower.find(".so.") != std::string::npos) {
        return true;
    }
    // "SETUP.EXE" lowers to "setup.exe" and matches ".exe".
    return std::any_of(kSuffixes.begin(), kSuffixes.end(), [&](std::string_view suffix) {
        return lower.size() >= suffix.size() &&
               lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
}

bool HasControlOrColon(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        // A byte-wise check is enough for GBK text, because GBK trail bytes start at 0x40, above
        // the control range and ':' (0x3A), and do not include 0x7F.
        return static_cast<unsigned char>(c) < 0x20 || c == ':' || c == 0x7F;
    });
}

} // namespace

std::optional<std::string> ConfinedPushedName(std::string_view name_gbk, std::string* why) {
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (why) {
            *why = reason;
        }
        return std::nullopt;
    };
    if (name_gbk.empty()) {
        return refuse("empty name");
    }
    if (name_gbk.size() > kLongestName) {
        return refuse("name too long");
    }
    if (HasControlOrColon(name_gbk)) {
        return refuse("control character, drive or stream in name");
    }
    std::vector<std::string> parts = Components(name_gbk);
    std::string joined;
    for (const std::string& part : parts) {
        if (part.empty()) {
            return refuse("absolute path or empty component");
        }
        if (part == "." || part == "..") {
            return refuse("relative component");
        }
        if (!joined.empty()) {
            joined += '/';
        }
        joined += part;
    }
    // Only the first component is compared, ignoring case: "Panels/x.dat" is refused, but
    // "data/panels/x.dat" is not.
    if (Lower(parts.front()) == "panels") {
        return refuse("the modules folder");
    }
    if (NamesProgramOrLibrary(parts.back())) {
        return refuse("names a program or library");
    }
    return joined;
}

bool LooksExecutable(const std::string& pathOnDisk) {
    struct stat info {};
    // A missing file gives false, so a new name may be written. stat follows symbolic links.
    if (::stat(pathOnDisk.c_str(), &info) != 0) {
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        return true; // a folder or device is never replaced by a pushed file
    }
    if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) {
        return true;
    }
    std::ifstream file(pathOnDisk, std::ios::binary);
    char magic[4] = {};
    // A file shorter than 4 bytes is not treated as a program by this check.
    file.read(magic, 4);
    return file.gcount() == 4 && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' &&
           magic[3] == 'F';
}

} // namespace login_panel
