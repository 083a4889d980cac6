#pragma once

#include "engine/testing/scratch_folder.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace engine::test {

// Builds `archive` from every file under `folder` with the Info-ZIP command-line tool,
// names relative to the folder as the tool stores them (raw bytes), optionally with the
// classic ZIP password.
inline bool MakeZip(const std::filesystem::path& folder, const std::filesystem::path& archive,
                    const std::string& password = {}) {
    std::string command = "cd '" + folder.string() + "' && zip -q -r -X ";
    if (!password.empty()) {
        command += "-P '" + password + "' ";
    }
    command += "'" + archive.string() + "' . >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// What the central directory says of each entry, read straight from the archive bytes
// (end record, then the 46-byte central headers), so that tests can damage one entry.
struct ZipEntryLayout {
    std::size_t central_header = 0; // offset of the entry's central header
    std::size_t local_header = 0;
    std::size_t data = 0; // offset of the entry's (compressed) data
    std::uint32_t compressed_size = 0;
    std::uint32_t uncompressed_size = 0;
    std::uint16_t method = 0;
};

inline std::uint32_t ReadLittle(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

inline void WriteLittle32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

inline std::map<std::string, ZipEntryLayout> ReadZipLayout(const std::string& bytes) {
    std::map<std::string, ZipEntryLayout> entries;
    std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) {
        return entries;
    }
    std::size_t count = ReadLittle(bytes, end + 10, 2);
    std::size_t at = ReadLittle(bytes, end + 16, 4);
    for (std::size_t i = 0; i < count; ++i) {
        ZipEntryLayout entry;
        entry.central_header = at;
        entry.method = static_cast<std::uint16_t>(ReadLittle(bytes, at + 10, 2));
        entry.compressed_size = ReadLittle(bytes, at + 20, 4);
        entry.uncompressed_size = ReadLittle(bytes, at + 24, 4);
        std::size_t name_length = ReadLittle(bytes, at + 28, 2);
        std::size_t extra_length = ReadLittle(bytes, at + 30, 2);
        std::size_t comment_length = ReadLittle(bytes, at + 32, 2);
        entry.local_header = ReadLittle(bytes, at + 42, 4);
        std::string name = bytes.substr(at + 46, name_length);
        std::size_t local_name = ReadLittle(bytes, entry.local_header + 26, 2);
        std::size_t local_extra = ReadLittle(bytes, entry.local_header + 28, 2);
        entry.data = entry.local_header + 30 + local_name + local_extra;
        entries[name] = entry;
        at += 46 + name_length + extra_length + comment_length;
    }
    return entries;
}

} // namespace engine::test
