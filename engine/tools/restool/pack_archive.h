#pragma once

// Resource packs as the tool sees them: standard ZIP archives whose entry names are GBK
// bytes, optionally encrypted with the traditional ZIP password scheme.

#include <cstdint>
#include <string>
#include <vector>

namespace restool {

struct PackEntry {
    std::string name; // GBK bytes as stored in the archive
    std::uint64_t size = 0;
    std::uint64_t compressed_size = 0;
    bool encrypted = false;
};

struct PackFile {
    std::string name; // GBK entry name, '/' separated
    std::string data;
};

// Largest entry the tool will read into memory; a pack announcing more is damaged.
inline constexpr std::uint64_t kMaxEntrySize = 256ull * 1024 * 1024;

// Writes the files into a new archive at `path` (replaced atomically). Entries are
// deflated, stamped with a fixed date so a pack built twice is identical, and encrypted
// when the password is not empty. Returns an empty string or the error.
std::string WritePack(const std::string& path, const std::vector<PackFile>& files,
                      const std::string& password);

// Collects the regular files under `folder` (names relative to it, converted from the
// file system's UTF-8 to GBK, sorted). Returns an empty string or the error.
std::string CollectFolder(const std::string& folder, std::vector<PackFile>& files);

std::string ListPack(const std::string& path, std::vector<PackEntry>& entries);

// Reads every entry (checking sizes and CRCs). Returns an empty string or the error.
std::string ReadPack(const std::string& path, const std::string& password,
                     std::vector<PackFile>& files);

// The file-system path (UTF-8, '/' separated) of an entry name, or empty when the name
// would leave the folder it is extracted into (absolute, "..", drive letter, empty).
std::string SafeRelativePath(const std::string& gbk_name);

// Writes every entry under `folder`; entries whose names would leave the folder are
// refused. Returns the errors (empty on success).
std::vector<std::string> ExtractPack(const std::string& path, const std::string& password,
                                     const std::string& folder);

// Entry names are compared as the engine compares them: '/' as '\\', ASCII upper-cased.
std::string PackKey(const std::string& gbk_name);

} // namespace restool
