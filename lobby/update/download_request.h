#pragma once

#include "lobby/update/game_key_file.h"
#include "platform/text/gbk_text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lobby::update {

// One file a check found different or missing.
struct DownloadItem {
    std::string name;   // GBK, as the key file gives it
    std::string remote; // address, '/' separators
    std::string local;  // native path inside the games folder
    std::uint64_t size = 0;
    Md5Digest digest{};
    bool executable = false; // the game's program: made executable once its digest matches
};

// A differing entry whose name may not be used.
struct RefusedEntry {
    std::string name;
    std::string reason;
};

// What a check hands to a download task.
struct DownloadRequest {
    platform::GbkText caption;
    std::string keyword;
    std::uint64_t total = 0; // bytes of every item
    std::vector<DownloadItem> items;
    std::vector<RefusedEntry> refused;

    // Entries that differ from the local files, refused ones included.
    std::size_t DifferingCount() const { return items.size() + refused.size(); }
};

} // namespace lobby::update
