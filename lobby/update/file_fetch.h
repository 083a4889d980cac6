#pragma once

#include "engine/download/internet_download.h"
#include "lobby/update/download_request.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace lobby::update {

// Fetches one file the safe way: into a temporary file beside its place, checked for the
// length and the MD5 digest the key file gives, and only then renamed into place (made
// executable first when the item says so). Any failure removes the temporary file and
// leaves the old file as it was. Each piece read is added to `fetched`; `stop` is read
// between pieces. Empty on success, otherwise the reason.
std::string FetchFile(const DownloadItem& item, const engine::Downloader::Options& options,
                      std::atomic<std::uint64_t>& fetched, const std::atomic<bool>& stop);

// Transfers use pieces of this size.
constexpr int kPieceBytes = 1024;

} // namespace lobby::update
