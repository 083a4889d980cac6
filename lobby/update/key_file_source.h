#pragma once

#include "engine/download/internet_download.h"
#include "lobby/update/confined_path.h"
#include "lobby/update/download_request.h"
#include "lobby/update/game_key_file.h"
#include "lobby/update/update_servers.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lobby::update {

struct KeyFileSource {
    std::vector<UpdateServer> servers;
    std::string chosen_site; // empty: every server in order
    engine::Downloader::Options download;
    // A key file larger than this is no key file: the bound keeps a hostile server from
    // filling memory.
    std::size_t max_key_file_bytes = 16u << 20;
    LogLine log;
};

struct FetchedKeyFile {
    KeyFile file;
    UpdateServer server;
};

// The valid key file of the first server that gives one, its address made by `address`
// from the server; no value when none does. Damaged key files are logged and skipped.
std::optional<FetchedKeyFile>
FetchKeyFile(const KeyFileSource& source,
             const std::function<std::string(const UpdateServer&)>& address);

// The entries of kind 0 whose file below `folder` is missing or has another MD5 digest,
// as download items below `base`; entries whose names may not be used are refused.
// `executable` tells which accepted names become executable programs.
DownloadRequest CompareWithLocalFiles(const std::string& folder, const std::string& base,
                                      const std::vector<KeyFileEntry>& entries,
                                      const std::function<bool(const ConfinedPath&)>& executable);

// A file's address below a download base: its name with '/' separators, and the bytes
// an address cannot carry as they are percent-encoded.
std::string FileAddress(const std::string& base, const std::string& gbkName);

} // namespace lobby::update
