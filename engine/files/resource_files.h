#pragma once

#include "engine/files/resource_pack.h"
#include "engine/files/resource_pack_list.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Where resource names lead: a resource folder against which relative names are resolved,
// the folder of the engine's module, and the attached packs. A file is looked for on disk
// first and in the packs second. Paths are engine texts (GBK, '/' or '\\' separators);
// they meet the disk through the platform's path mapping, so "..\\" and names that differ
// in case from the files on disk work. Safe to use from several threads.
class ResourceFiles {
  public:
    // `module_directory`: the engine text of the module's folder, ending in '/'.
    explicit ResourceFiles(std::string module_directory);

    const std::string& GetModuleDirectory() const { return module_directory_; }
    std::string GetResourceDirectory() const;
    // Null: back to the module folder. Empty: no resource folder. Otherwise an absolute
    // path of an existing folder, stored with one trailing '/'. 1 on success, else 0 with
    // nothing changed.
    int SetResourceDirectory(const char* path);

    // `name` joined onto the resource folder (CombinePath), with '/' separators.
    std::string MakeResourcePath(std::string_view name) const;
    // An absolute name ("/...", "\\...", "X:...") as it is, otherwise the resource folder
    // followed by the name; separators become '/'.
    std::string ResolveResourcePath(std::string_view name) const;

    // The whole file: from disk when it is there, otherwise (unless `disk_only`, and not
    // for absolute names) from the packs. Failures are logged.
    std::optional<std::string> ReadResourceFile(std::string_view name, bool disk_only) const;
    // The whole entry from all packs, or (`pack_path` given) from that pack only.
    std::optional<std::string> ReadFromPacks(std::string_view name,
                                             std::string_view pack_path = {}) const;
    // Like ReadResourceFile, handing the bytes to `sink` in pieces; gives the size when
    // every byte was delivered and checked.
    std::optional<std::uint64_t> StreamResourceFile(std::string_view name, bool disk_only,
                                                    const ResourcePack::ChunkSink& sink) const;

    // 1 when the archive was attached; 0 when a pack of that path is attached already or
    // the file is not a readable ZIP archive. `password` null or empty: none.
    int AttachPack(std::string_view file, const char* password, bool close_after_open);
    void DetachPack(std::string_view file);
    void DetachAllPacks();
    std::size_t PackCount() const { return packs_.size(); }

  private:
    std::optional<std::uint64_t> StreamFromPacks(std::string_view name, std::string_view pack_path,
                                                 const ResourcePack::ChunkSink& sink) const;

    const std::string module_directory_;
    mutable std::mutex lock_;
    std::string resource_directory_;
    ResourcePackList packs_;
};

// The module's own: module folder taken from the module that holds this copy of the
// engine, resource folder starting there.
ResourceFiles& EngineResourceFiles();

// The module's own paths and packs, as free functions.
// Base address of the module that holds this copy of the engine.
const void* GetEngineModule();
// The folder of the module holding `address_in_module` (null: the engine's module), as an
// engine text ending in '/'.
std::string GetModuleDirectory(const void* address_in_module = nullptr);
std::string GetResourceDirectory();
int SetResourceDirectory(const char* path);
std::string MakeResourcePath(std::string_view name);
std::string ResolveResourcePath(std::string_view name);
std::optional<std::string> ReadResourceFile(std::string_view name, bool disk_only = false);
std::optional<std::string> ReadFromPacks(std::string_view name, std::string_view pack_path = {});
int AttachPack(std::string_view file, const char* password = nullptr,
               bool close_after_open = false);
void DetachPack(std::string_view file);
void DetachAllPacks();

} // namespace engine
