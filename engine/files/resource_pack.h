#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

// One ZIP archive of resources (stored or deflated entries, optionally with the classic
// ZIP password). Entry names are GBK; they are looked up after turning '/' into '\\' and
// upper-casing ASCII letters (PackEntryKey). The central directory is indexed when the
// pack is opened; a pack that does not keep its archive open re-indexes when the file has
// been replaced since. Safe to use from several threads.
class ResourcePack {
  public:
    // Larger entries are refused as damaged: the size an archive declares is not trusted.
    static constexpr std::uint64_t kMaxEntrySize = 256u << 20;

    enum class ReadResult { kRead, kMissing, kDamaged };
    using ChunkSink = std::function<void(std::span<const unsigned char>)>;

    // `path` is the engine's (GBK) name of the archive, `native_path` the file on disk.
    // No pack when the archive cannot be opened as a ZIP file.
    static std::unique_ptr<ResourcePack> Open(std::string path, std::string native_path,
                                              std::string password, bool keep_open);
    ~ResourcePack();
    ResourcePack(const ResourcePack&) = delete;
    ResourcePack& operator=(const ResourcePack&) = delete;

    const std::string& path() const { return path_; }

    // Hands the entry's bytes to `sink` in order. kRead only when every byte arrived, the
    // count equals the declared size and the CRC matched; after kDamaged the bytes already
    // handed over must be dropped.
    ReadResult StreamEntry(std::string_view key, const ChunkSink& sink, std::uint64_t* size);
    // The whole entry.
    ReadResult ReadEntry(std::string_view key, std::string* bytes);

    std::size_t EntryCount();

  private:
    struct Archive;
    struct FileStamp {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified_ns = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Position {
        std::uint64_t directory_offset;
        std::uint64_t entry_number;
    };

    ResourcePack(std::string path, std::string native_path, std::string password, bool keep_open);
    std::unique_ptr<Archive> OpenArchive(FileStamp* stamp) const;
    bool IndexLocked(Archive& archive);
    // The open archive for one look-up (kept or freshly opened, re-indexed when replaced).
    Archive* ArchiveForLookupLocked(std::unique_ptr<Archive>& temporary);

    const std::string path_;
    const std::string native_path_;
    const std::string password_;
    const bool keep_open_;

    std::mutex lock_;
    std::unique_ptr<Archive> archive_; // when kept open
    FileStamp stamp_;                  // of the file the index was made from
    std::unordered_map<std::string, Position> index_;
};

// The look-up form of an entry name: '/' turned into '\\', ASCII letters upper-cased.
std::string PackEntryKey(std::string_view name);

} // namespace engine
