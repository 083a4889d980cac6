#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Open flags of EngineFile, as the modules pass them.
namespace engine_file_flags {
constexpr std::uint32_t kAccessMask = 0x0003; // 0 read, 1 write, 2 read and write
constexpr std::uint32_t kRead = 0x0000;
constexpr std::uint32_t kWrite = 0x0001;
constexpr std::uint32_t kReadWrite = 0x0002;
constexpr std::uint32_t kShareMask = 0x0070; // 0x00..0x40: who else may read or write
constexpr std::uint32_t kNoInherit = 0x0080;
constexpr std::uint32_t kCreate = 0x1000;     // create, truncating an existing file
constexpr std::uint32_t kOpenAlways = 0x2000; // with kCreate: keep an existing file
constexpr std::uint32_t kInvalid = 0x4000;
constexpr std::uint32_t kNoBuffering = 0x10000;
constexpr std::uint32_t kWriteThrough = 0x20000;
constexpr std::uint32_t kRandomAccess = 0x40000;
constexpr std::uint32_t kSequentialScan = 0x80000;
} // namespace engine_file_flags

// A file opened with the flags above. Paths are engine texts (GBK, '\\' or '/'); relative
// ones start at the program folder. The descriptor is never inherited by programs the
// system starts, and sharing modes are checked but not enforced (Linux has no mandatory
// sharing); byte-range locks are real and conflict between any two open files.
class EngineFile {
  public:
    EngineFile() = default;
    ~EngineFile();
    EngineFile(const EngineFile&) = delete;
    EngineFile& operator=(const EngineFile&) = delete;

    // Refused when already open or the flags are invalid.
    bool Open(const std::string& path, std::uint32_t flags);
    bool IsOpen() const { return fd_ >= 0; }
    bool Flush();
    void CloseFile();

    // Bytes transferred; 0 for a missing buffer or count, or on failure.
    std::size_t ReadBytes(void* buffer, std::size_t count);
    std::size_t WriteBytes(const void* buffer, std::size_t count);
    // Origin 0 start, 1 current, 2 end: the new position; another origin gives 0, a
    // failure -1.
    std::int64_t Seek(std::int64_t distance, int origin);
    std::int64_t GetPosition() const;
    // Moves to `length` and ends the file there.
    bool SetLength(std::int64_t length);
    std::int64_t GetLength() const;
    // Exclusive lock of a byte range (not waiting); a range of length 0 is refused.
    bool LockRange(std::int64_t offset, std::int64_t length);
    bool UnlockRange(std::int64_t offset, std::int64_t length);

    static bool ValidFlags(std::uint32_t flags);

  private:
    int fd_ = -1;
};

// An open file, or none when it cannot be opened.
std::unique_ptr<EngineFile> OpenEngineFile(const std::string& path, std::uint32_t flags);

} // namespace engine
