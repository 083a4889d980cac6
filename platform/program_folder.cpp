/*
 * Finds the folder, with a trailing '/', of the running executable through the /proc/self/exe
 * link, or of the loaded object holding an address through dladdr.
 */
#include "platform/program_folder.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>

namespace platform {
namespace {

// Keeps everything up to and including the last '/', so "/opt/app/bin/game" gives "/opt/app/bin/".
// A path without '/' gives empty.
std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return path.substr(0, slash + 1);
}

} // namespace

std::string ProgramFolder() {
    std::string buffer(PATH_MAX, '\0');
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0) {
        return "./";
    }
    // readlink writes no terminating NUL, so the length it returns sets the string's size.
    buffer.resize(static_cast<size_t>(length));
    return FolderOf(buffer);
}

std::string ModuleFolderOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::unique_ptr<char, decltype(&free)> resolved(realpath(info.dli_fname, nullptr), &free);
    return FolderOf(resolved ? resolved.get() : info.dli_fname);
}

} // namespace platform
