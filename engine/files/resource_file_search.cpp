/*
 * Lists a folder once, at construction: the pattern is split into folder and name pattern, names
 * are matched with fnmatch in UTF-8, sorted, and kept as GBK, and Next hands them out in order.
 * FindResourceFiles keeps one such search for the whole process behind a mutex.
 */
#include "engine/files/resource_file_search.h"

#include "engine/files/resource_files.h"
#include "platform/path_mapping.h"
#include "platform/text/code_page.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace engine {
namespace {

bool IsRegularFile(const std::string& folder, const dirent* entry) {
    if (entry->d_type == DT_REG) {
        return true;
    }
    // DT_UNKNOWN and DT_LNK fall back to stat, which follows links, so a link to a regular file
    // counts.
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) {
        return false;
    }
    struct stat info {};
    return stat((folder + "/" + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

ResourceFileSearch::ResourceFileSearch(std::string_view pattern) {
    std::size_t separator = platform::FindLastSeparator(pattern);
    std::string folder = separator == std::string_view::npos
                             ? std::string(".")
                             : std::string(pattern.substr(0, separator + 1));
    std::string wanted = platform::GbkToUtf8(
        separator == std::string_view::npos ? pattern : pattern.substr(separator + 1));
    // fnmatch would require a dot for "*.*", so it becomes "*".
    if (wanted == "*.*") {
        wanted = "*";
    }
    std::string native_folder = platform::MapPath(folder, std::string());

    std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(native_folder.c_str()), &closedir);
    // A pattern that ends in a separator leaves `wanted` empty and finds nothing.
    if (!directory || wanted.empty()) {
        return;
    }
    std::vector<std::string> found;
    while (const dirent* entry = readdir(directory.get())) {
        if (fnmatch(wanted.c_str(), entry->d_name, FNM_CASEFOLD | FNM_NOESCAPE) == 0 &&
            IsRegularFile(native_folder, entry)) {
            found.emplace_back(entry->d_name);
        }
    }
    // Sorting happens on the UTF-8 names, before they are converted to GBK.
    std::sort(found.begin(), found.end());
    for (const std::string& name : found) {
        names_.push_back(platform::Utf8ToGbk(name));
    }
}

std::optional<std::string> ResourceFileSearch::Next() {
    if (next_ >= names_.size()) {
        return std::nullopt;
    }
    return names_[next_++];
}

std::optional<std::string> FindResourceFiles(const char* pattern) {
    static std::mutex lock;
    static std::unique_ptr<ResourceFileSearch> search;
    std::lock_guard guard(lock);
    if (pattern != nullptr) {
        search = std::make_unique<ResourceFileSearch>(ResolveResourcePath(pattern));
    }
    if (!search) {
        return std::nullopt;
    }
    auto name = search->Next();
    if (!name) {
        // An exhausted search is dropped, so further null calls give no value until a new pattern
        // is passed.
        search.reset();
    }
    return name;
}

} // namespace engine
