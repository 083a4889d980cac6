#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class ResourceFiles;

using Md5Digest = std::array<unsigned char, 16>;

// MD5 (RFC 1321) of a memory block; an empty block gives false.
bool ComputeMD5(Md5Digest& digest, const void* block, std::size_t size);

// MD5 of a whole file, read in pieces: from disk, or (without `disk_only`) from disk and
// then the packs, as ReadResourceFile finds it. A missing, damaged or empty file gives
// false.
bool ComputeMD5(Md5Digest& digest, const ResourceFiles& files, std::string_view file_name,
                bool disk_only);
// The same through the module's own resource files.
bool ComputeMD5(Md5Digest& digest, std::string_view file_name, bool disk_only);

// Lower-case hexadecimal, as digests are written in key files.
std::string Md5Hex(const Md5Digest& digest);

} // namespace engine
