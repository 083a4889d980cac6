#pragma once

#include "local_platform/data_file.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace local_platform {

// A file the platform hands to clients during login, compressed once at start.
struct PushedFile {
    uint16_t id = 0;
    std::string tag;                // GBK
    std::string name_gbk;           // relative path on the client, '\\' separators
    std::string compressed;         // zlib stream
    uint32_t size = 0;              // uncompressed
    std::set<std::string> accounts; // lower-case names; empty: everyone
};

// The files of "pushed.ini": one [file] section each with name, source (relative to the
// data folder), optional tag, optional "accounts" (comma-separated) and optional
// "convert = gbk" for UTF-8 text sources the client reads as GBK. The catalogue's rooms
// are pushed with the ports in `room_ports` (by room id) where the room servers listen.
class PushedFiles {
  public:
    static PushedFiles Load(const std::string& data_folder, const DataFile& list,
                            std::string* problems,
                            const std::map<int32_t, uint16_t>& room_ports = {});

    std::vector<const PushedFile*> For(const std::string& account) const;
    const PushedFile* ById(uint16_t id) const;
    size_t size() const { return files_.size(); }

  private:
    std::vector<PushedFile> files_;
};

} // namespace local_platform
