/*
 * Resolves engine resource names and reads their bytes. A name is first opened on disk under the
 * resource folder and streamed in 64 KiB pieces; only when no regular file is there, the name is
 * relative and disk reading is not forced is it looked up in the attached packs. The whole-file
 * readers collect the streamed pieces into a string. lock_ guards only resource_directory_,
 * module_directory_ never changes, and packs_ is handled by ResourcePackList. One process-wide
 * instance from EngineResourceFiles backs the free functions at the end.
 */
#include "engine/files/resource_files.h"
#include "platform/unique_fd.h"

#include "engine/files/combine_path.h"
#include "engine/log/engine_log.h"
#include "engine/text/gbk_text.h"
#include "platform/path_mapping.h"
#include "platform/program_folder.h"
#include "platform/text/code_page.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace engine {
namespace {

bool IsAbsoluteName(std::string_view name) {
    // A drive form is recognised only by ':' as the second character.
    return (!name.empty() && (name[0] == '\\' || name[0] == '/')) ||
           (name.size() >= 2 && name[1] == ':');
}

std::string NativePath(std::string_view engine_path) {
    return platform::MapPath(engine_path, std::string());
}

std::string EngineText(const std::string& native) {
    auto gbk = platform::TryUtf8ToGbk(native);
    // When the folder name has no GBK form, the native bytes come back as they are.
    return gbk ? *gbk : native;
}

// Opens a regular file for reading; -1 when there is none (a folder counts as none).
int OpenRegularFile(const std::string& native, std::uint64_t* size) {
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    // open succeeds on a folder, so the type is checked on the opened descriptor; the size
    // recorded here is what StreamDiskFile expects.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    *size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

// Streams the file; true when exactly the size it had when opened was read.
bool StreamDiskFile(int fd, std::uint64_t expected, const ResourcePack::ChunkSink& sink) {
    std::vector<unsigned char> chunk(64 * 1024);
    std::uint64_t total = 0;
    while (true) {
        ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::uint64_t>(got);
        // A file that grew since it was opened fails here, before the extra bytes reach the sink.
        if (total > expected) {
            return false;
        }
        sink(std::span<const unsigned char>(chunk.data(), static_cast<std::size_t>(got)));
    }
    // A file that shrank ends short: with 100 expected and 60 read this gives false, but the sink
    // has already seen those 60 bytes.
    return total == expected;
}

} // namespace

// resource_directory_ can copy module_directory_ because the header declares module_directory_
// first.
ResourceFiles::ResourceFiles(std::string module_directory)
    : module_directory_(std::move(module_directory)), resource_directory_(module_directory_) {}

std::string ResourceFiles::GetResourceDirectory() const {
    std::lock_guard guard(lock_);
    return resource_directory_;
}

int ResourceFiles::SetResourceDirectory(const char* path) {
    std::string folder;
    if (path == nullptr) {
        folder = module_directory_;
    } else if (*path != '\0') {
        folder = platform::NormaliseSeparators(path);
        if (folder.front() != '/') {
            return 0; // relative folders are refused
        }
        // Trailing slashes go before the check: "/data/res//" is checked as "/data/res" and stored
        // as "/data/res/"; "/" alone is checked as "/" and stored as "/".
        while (!folder.empty() && folder.back() == '/') {
            folder.pop_back();
        }
        std::error_code error;
        if (!std::filesystem::is_directory(NativePath(folder.empty() ? "/" : folder), error)) {
            return 0;
        }
        folder += '/';
    }
    // The folder is checked without the lock, which is taken only to store the result.
    std::lock_guard guard(lock_);
    resource_directory_ = std::move(folder);
    return 1;
}

std::string ResourceFiles::MakeResourcePath(std::string_view name) const {
    // Unlike ResolveResourcePath, CombinePath resolves "." and ".." segments against the folder.
    return platform::NormaliseSeparators(CombinePath(name, GetResourceDirectory()));
}

std::string ResourceFiles::ResolveResourcePath(std::string_view name) const {
    if (IsAbsoluteName(name)) {
        return platform::NormaliseSeparators(name);
    }
    // Plain concatenation: with the folder "/res/", "a\\b.txt" becomes "/res/a/b.txt"; an empty
    // folder leaves the name relative.
    return platform::NormaliseSeparators(GetResourceDirectory() + std::string(name));
}

std::optional<std::uint64_t>
ResourceFiles::StreamResourceFile(std::string_view name, bool disk_only,
                                  const ResourcePack::ChunkSink& sink) const {
    if (name.empty()) {
        return std::nullopt;
    }
    // The std::string copy gives the log calls a terminated text.
    std::string text(name);
    std::uint64_t size = 0;
    platform::UniqueFd file(OpenRegularFile(NativePath(ResolveResourcePath(name)), &size));
    if (file.get() >= 0) {
        // A disk file that fails to stream is not looked up in the packs.
        if (StreamDiskFile(file.get(), size, sink)) {
            return size;
        }
        LogPrintf(0, "Can't load '%s' from local disk.", text.c_str());
        return std::nullopt;
    }
    // Absolute names are never looked up in the packs.
    if (IsAbsoluteName(name)) {
        LogPrintf(0, "Can't load '%s' from local disk.", text.c_str());
        return std::nullopt;
    }
    if (disk_only) {
        LogPrintf(0, "Can't find '%s' from local disk.", text.c_str());
        return std::nullopt;
    }
    return StreamFromPacks(name, {}, sink);
}

std::optional<std::uint64_t>
ResourceFiles::StreamFromPacks(std::string_view name, std::string_view pack_path,
                               const ResourcePack::ChunkSink& sink) const {
    std::string text(name);
    std::string key = PackEntryKey(name);
    std::string resolved_pack = pack_path.empty() ? std::string() : ResolveResourcePath(pack_path);
    // Packs are tried in the order the list gives; the first pack holding the entry decides, and a
    // damaged entry ends the search without trying later packs.
    for (const auto& pack : packs_.Packs(resolved_pack)) {
        std::uint64_t size = 0;
        switch (pack->StreamEntry(key, sink, &size)) {
        case ResourcePack::ReadResult::kRead:
            return size;
        case ResourcePack::ReadResult::kDamaged:
            LogPrintf(0, "Can't load '%s' from packs '%s'.", text.c_str(), pack->path().c_str());
            return std::nullopt;
        case ResourcePack::ReadResult::kMissing:
            break;
        }
    }
    if (resolved_pack.empty()) {
        LogPrintf(0, "Can't find '%s' from all packs.", text.c_str());
    } else {
        LogPrintf(0, "Can't find '%s' from packs '%s'.", text.c_str(), resolved_pack.c_str());
    }
    return std::nullopt;
}

std::optional<std::string> ResourceFiles::ReadResourceFile(std::string_view name,
                                                           bool disk_only) const {
    std::string bytes;
    auto size = StreamResourceFile(name, disk_only, [&bytes](std::span<const unsigned char> c) {
        bytes.append(reinterpret_cast<const char*>(c.data()), c.size());
    });
    // On failure the bytes gathered so far are dropped.
    if (!size) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> ResourceFiles::ReadFromPacks(std::string_view name,
                                                        std::string_view pack_path) const {
    std::string bytes;
    auto size = StreamFromPacks(name, pack_path, [&bytes](std::span<const unsigned char> c) {
        bytes.append(reinterpret_cast<const char*>(c.data()), c.size());
    });
    if (!size) {
        return std::nullopt;
    }
    return bytes;
}

int ResourceFiles::AttachPack(std::string_view file, const char* password, bool close_after_open) {
    if (file.empty()) {
        return 0;
    }
    std::string path = ResolveResourcePath(file);
    // A null password is passed on as an empty one, and the list's keep-open argument is the
    // inverse of close_after_open.
    return packs_.Attach(path, NativePath(path), password ? password : "", !close_after_open) ? 1
                                                                                              : 0;
}

void ResourceFiles::DetachPack(std::string_view file) {
    packs_.Detach(ResolveResourcePath(file));
}

void ResourceFiles::DetachAllPacks() {
    packs_.DetachAll();
}

// ---- the module's own ----------------------------------------------------------------

const void* GetEngineModule() {
    Dl_info info{};
    // This function's address lies in the module that holds this copy of the engine, so dladdr
    // gives that module's base.
    if (dladdr(reinterpret_cast<const void*>(&GetEngineModule), &info) == 0) {
        return nullptr;
    }
    return info.dli_fbase;
}

std::string GetModuleDirectory(const void* address_in_module) {
    if (address_in_module == nullptr) {
        // Null reuses the folder already stored in the module's own instance.
        return EngineResourceFiles().GetModuleDirectory();
    }
    return EngineText(platform::ModuleFolderOf(address_in_module));
}

ResourceFiles& EngineResourceFiles() {
    // A function-local static is built once, on first use, even when several threads call at the
    // same time.
    static ResourceFiles files(
        EngineText(platform::ModuleFolderOf(reinterpret_cast<const void*>(&GetEngineModule))));
    return files;
}

std::string GetResourceDirectory() {
    return EngineResourceFiles().GetResourceDirectory();
}
int SetResourceDirectory(const char* path) {
    return EngineResourceFiles().SetResourceDirectory(path);
}
std::string MakeResourcePath(std::string_view name) {
    return EngineResourceFiles().MakeResourcePath(name);
}
std::string ResolveResourcePath(std::string_view name) {
    return EngineResourceFiles().ResolveResourcePath(name);
}
std::optional<std::string> ReadResourceFile(std::string_view name, bool disk_only) {
    return EngineResourceFiles().ReadResourceFile(name, disk_only);
}
std::optional<std::string> ReadFromPacks(std::string_view name, std::string_view pack_path) {
    return EngineResourceFiles().ReadFromPacks(name, pack_path);
}
int AttachPack(std::string_view file, const char* password, bool close_after_open) {
    return EngineResourceFiles().AttachPack(file, password, close_after_open);
}
void DetachPack(std::string_view file) {
    EngineResourceFiles().DetachPack(file);
}
void DetachAllPacks() {
    EngineResourceFiles().DetachAllPacks();
}

} // namespace engine
