/*
 * Looks up a game's key file on the update servers and turns its entries into a download request.
 * FetchKeyFile tries each server in the order ServersToAsk gives, reads the whole file under a
 * size bound and keeps the first one that parses; each failure is logged and the next server is
 * tried. CompareWithLocalFiles confines each file name to the folder, hashes the local copy and
 * keeps only files that are missing or differ, each addressed through FileAddress.
 */
#include "lobby/update/key_file_source.h"

#include "lobby/update/file_fetch.h"
#include "lobby/update/md5_stream.h"
#include "platform/path_mapping.h"

#include <cctype>
#include <cstdio>

namespace lobby::update {
namespace {

// The lines quote an address made of the servers' file bytes, with ASCII reasons: GBK
// as they stand.
void Log(const KeyFileSource& source, const std::string& gbkLine) {
    if (source.log) {
        source.log(platform::GbkText::FromBytes(gbkLine));
    }
}

// These are the bytes FileAddress copies as they are. Passing an unsigned char keeps std::isalnum
// defined for bytes above 0x7F.
bool IsUnreservedOrSlash(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

// A failed open, a read error or a body over max_key_file_bytes all give no value, so FetchKeyFile
// moves on to the next server.
std::optional<std::string> ReadWhole(const KeyFileSource& source, const std::string& url) {
    auto downloader = engine::Downloader::Create(url, source.download);
    if (!downloader || !downloader->Open(url)) {
        if (downloader) {
            // When Create itself fails there is no downloader to ask for error text, so nothing is
            // logged.
            Log(source, "key file " + url + ": " + downloader->GetErrorText());
        }
        return std::nullopt;
    }
    std::string bytes;
    char piece[kPieceBytes];
    for (;;) {
        int got = downloader->Read(piece, sizeof piece);
        if (got < 0) {
            Log(source, "key file " + url + ": " + downloader->GetErrorText());
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        // The check runs before the append, so the buffer never grows past the bound. With the
        // default of 16777216 bytes, a body of exactly that size passes and one more byte fails.
        if (bytes.size() + static_cast<std::size_t>(got) > source.max_key_file_bytes) {
            Log(source, "key file " + url + ": larger than " +
                            std::to_string(source.max_key_file_bytes) + " bytes");
            return std::nullopt;
        }
        bytes.append(piece, static_cast<std::size_t>(got));
    }
}

} // namespace

std::optional<FetchedKeyFile>
FetchKeyFile(const KeyFileSource& source,
             const std::function<std::string(const UpdateServer&)>& address) {
    for (const UpdateServer& server : ServersToAsk(source.servers, source.chosen_site)) {
        std::string url = address(server);
        std::optional<std::string> bytes = ReadWhole(source, url);
        if (!bytes) {
            continue;
        }
        std::string error;
        // The parse error text goes into the log line, so the log says why this server's file was
        // refused.
        auto parsed = ParseKeyFile(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), &error);
        if (!parsed) {
            Log(source, "key file " + url + ": " + error);
            continue;
        }
        return FetchedKeyFile{std::move(*parsed), server};
    }
    return std::nullopt;
}

DownloadRequest CompareWithLocalFiles(const std::string& folder, const std::string& base,
                                      const std::vector<KeyFileEntry>& entries,
                                      const std::function<bool(const ConfinedPath&)>& executable) {
    DownloadRequest request;
    for (const KeyFileEntry& entry : entries) {
        if (!entry.NamesFile()) {
            continue;
        }
        // A name is confined before any disk access, so a refused name is only reported with its
        // reason and is never hashed or fetched.
        ConfinedPath local = ConfineToFolder(folder, entry.name);
        if (!local.accepted()) {
            request.refused.push_back({entry.name, local.refusal});
            continue;
        }
        // A missing or unreadable local file gives no digest and so counts as differing.
        std::optional<Md5Digest> digest = Md5OfFile(local.path);
        if (digest && *digest == entry.digest) {
            continue;
        }
        DownloadItem item;
        item.name = entry.name;
        item.remote = FileAddress(base, entry.name);
        item.local = local.path;
        item.size = entry.file_size;
        item.digest = entry.digest;
        // An empty function marks no file executable.
        item.executable = executable && executable(local);
        // The total sums the key file's declared sizes; for example, differing files of 50003 and
        // 15 bytes give 50018.
        request.total += item.size;
        request.items.push_back(std::move(item));
    }
    return request;
}

// Each byte outside the unreserved set becomes '%' and two upper-case hex digits; for example, a
// space (0x20) becomes %20, so "a b.txt" gives base + "a%20b.txt".
std::string FileAddress(const std::string& base, const std::string& gbkName) {
    std::string address = base;
    for (char c : platform::NormaliseSeparators(gbkName)) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (IsUnreservedOrSlash(byte)) {
            address += c;
        } else {
            char encoded[4];
            std::snprintf(encoded, sizeof encoded, "%%%02X", byte);
            address += encoded;
        }
    }
    return address;
}

} // namespace lobby::update
