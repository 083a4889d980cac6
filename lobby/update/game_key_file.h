#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lobby::update {

constexpr std::uint32_t kKeyFileMagic = 0x79656B89; // the bytes 0x89 'k' 'e' 'y'
constexpr std::uint32_t kKeyFileHeaderSize = 16;
// Record size, kind, file size and the fourth value open every entry.
constexpr std::size_t kEntryFixedBytes = 16;
// What an entry of kind 0 holds before its name: the fixed values, the digest, the length.
constexpr std::size_t kFileEntryBytesBeforeName = kEntryFixedBytes + 16 + 4;
// A name must fit the 256-byte field it was made for, terminator included.
constexpr std::size_t kMaxNameLength = 255;

using Md5Digest = std::array<std::uint8_t, 16>;

struct KeyFileHeader {
    std::uint32_t magic = 0;
    std::uint32_t header_size = 0;
    std::uint32_t third = 0;
    std::uint32_t count = 0;
};

// One entry. Only kind 0 names a file; other kinds are kept with an empty name and a zero
// digest and are never fetched (their empty name would name the games folder itself).
struct KeyFileEntry {
    std::uint32_t record_size = 0;
    std::uint32_t kind = 0;
    std::uint32_t file_size = 0;
    std::uint32_t fourth = 0;
    Md5Digest digest{};
    std::string name; // GBK, relative to the games folder, '\\' separators, as sent

    bool NamesFile() const { return kind == 0; }
};

struct KeyFile {
    KeyFileHeader header;
    std::vector<KeyFileEntry> entries;
};

// Parses a whole key file. Refuses (no value, the reason in `error`) a wrong magic or
// header size, an entry count the received bytes cannot hold, an entry that runs past the
// end, and a name longer than its record or than 255 bytes. Bytes after the last entry
// are ignored. Names are not judged here (see ConfineToFolder).
std::optional<KeyFile> ParseKeyFile(std::span<const std::uint8_t> bytes, std::string* error);

} // namespace lobby::update
