/*
 * Turns a Windows-style GBK path into a native UTF-8 path. MapPath runs the steps in a fixed
 * order. Separators are normalised while the text is still GBK, because only then can a 0x5C trail
 * byte be told apart from a backslash. After conversion to UTF-8 the suffix is mapped, a relative
 * path is joined to the base folder and dots are resolved as text. Last, each component is looked
 * up on disk ignoring ASCII case. The helpers keep no state, and only ResolveCase and
 * FindIgnoringCase touch the file system.
 */
#include "platform/path_mapping.h"

#include "platform/text/code_page.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case folding of ASCII letters only: UTF-8 file names keep their multi-byte characters
// byte for byte.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

// lstat, so a dangling symbolic link still counts as existing and is kept as written rather than
// replaced by a case match.
bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` that equals `name` ignoring ASCII case, or empty.
std::string FindIgnoringCase(const std::string& folder, std::string_view name) {
    struct CloseDir {
        void operator()(DIR* dir) const { closedir(dir); }
    };
    // An empty folder means the current folder, which is where the first component of a relative
    // path is looked up.
    std::unique_ptr<DIR, CloseDir> dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) {
        return {};
    }
    std::string best;
    while (dirent* entry = readdir(dir.get())) {
        std::string_view candidate = entry->d_name;
        // Keeps the smallest match in byte order, so the choice does not depend on readdir's
        // order: with "Data" and "DATA" both present, "DATA" wins.
        if (EqualIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    return best;
}

std::vector<std::string_view> SplitOnSlash(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The `<=` yields a final empty part for a trailing '/', and "" yields one empty part; "a//b"
    // gives "a", "", "b".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

std::string NormaliseSeparators(std::string_view gbkPath) {
    std::string result(gbkPath);
    for (size_t i = 0; i < result.size();) {
        size_t length = GbkCharLength(result, i);
        if (length == 1 && result[i] == '\\') {
            result[i] = '/';
        }
        i += length;
    }
    return result;
}

std::size_t FindLastSeparator(std::string_view gbkPath) {
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < gbkPath.size();) {
        size_t length = GbkCharLength(gbkPath, i);
        if (length == 1 && (gbkPath[i] == '\\' || gbkPath[i] == '/')) {
            last = i;
        }
        i += length;
    }
    return last;
}

std::string MapSuffix(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A bare ".dll" or ".exe" is a hidden file's name, not a suffix.
    if (name.size() > 4 && EndsWithIgnoringCase(name, ".dll")) {
        return std::string(path.substr(0, path.size() - 4)) + ".so";
    }
    if (name.size() > 4 && EndsWithIgnoringCase(name, ".exe")) {
        return std::string(path.substr(0, path.size() - 4));
    }
    return std::string(path);
}

std::string ResolveDots(std::string_view path) {
    bool absolute = !path.empty() && path.front() == '/';
    bool folder = !path.empty() && (path.back() == '/' || path.ends_with("/.") ||
                                    path.ends_with("/..") || path == "." || path == "..");
    std::vector<std::string_view> kept;
    for (std::string_view part : SplitOnSlash(path)) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // A ".." cancels the last kept name. In a relative path it is kept when there is
            // nothing to cancel, so "../a/.." becomes "../". In an absolute path it is dropped at
            // the root.
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(part);
            }
            continue;
        }
        kept.push_back(part);
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) {
            result += '/';
        }
        result += kept[i];
    }
    if (result.empty()) {
        // When everything cancels out, "a/.." becomes "./" because it names a folder, and the root
        // stays "/".
        return absolute ? "/" : (folder ? "./" : "");
    }
    if (folder && result.back() != '/') {
        result += '/';
    }
    return result;
}

std::string ResolveCase(std::string_view nativePath) {
    bool absolute = !nativePath.empty() && nativePath.front() == '/';
    std::string resolved = absolute ? "/" : "";
    std::vector<std::string_view> parts =
        SplitOnSlash(absolute ? nativePath.substr(1) : nativePath);
    bool matching = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        std::string candidate = resolved + std::string(part);
        // Only real names are looked up, and only while every earlier component was found; once
        // one is missing its folder cannot be listed, so the rest stays as written.
        if (matching && !part.empty() && part != "." && part != ".." && !Exists(candidate)) {
            std::string match = FindIgnoringCase(resolved, part);
            if (match.empty()) {
                matching = false;
            } else {
                candidate = resolved + match;
            }
        }
        resolved = std::move(candidate);
        // No '/' is added after the last part; a trailing '/' of the input survives as an empty
        // last part.
        if (i + 1 < parts.size()) {
            resolved += '/';
        }
    }
    return resolved;
}

std::string MapPath(std::string_view windowsStylePath, const std::string& baseFolder) {
    std::string path = MapSuffix(GbkToUtf8(NormaliseSeparators(windowsStylePath)));
    // An empty path is joined too, giving the base folder itself.
    if (path.empty() || path.front() != '/') {
        std::string base = baseFolder;
        if (!base.empty() && base.back() != '/') {
            base += '/';
        }
        path = base + path;
    }
    return ResolveCase(ResolveDots(path));
}

} // namespace platform
