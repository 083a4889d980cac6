#include "lobby/update/game_update_manager.h"

#include "lobby/update/confined_path.h"
#include "lobby/update/file_fetch.h"
#include "lobby/update/md5_stream.h"
#include "platform/path_mapping.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace lobby::update {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsUnreservedOrSlash(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

// Clears a game's busy flag when its check ends, however it ends.
class BusyGuard {
  public:
    BusyGuard(std::mutex& mutex, bool& busy) : mutex_(mutex), busy_(busy) {}
    ~BusyGuard() {
        std::lock_guard lock(mutex_);
        busy_ = false;
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

  private:
    std::mutex& mutex_;
    bool& busy_;
};

} // namespace

bool MayEnterRoom(CheckStatus status) {
    return status == CheckStatus::kNoKeyFile || status == CheckStatus::kUpToDate ||
           status == CheckStatus::kRecentlyChecked;
}

bool WantsDownloadTask(CheckStatus status) {
    return status == CheckStatus::kFilesToFetch || status == CheckStatus::kTaskRunning ||
           status == CheckStatus::kTooManyTasks;
}

std::string KeyFileAddress(const std::string& site, const std::string& keyword) {
    std::string address = site + "VudeVori/Games/" + keyword + ".key";
    std::replace(address.begin(), address.end(), '\\', '/');
    return address;
}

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

GameUpdateManager::GameUpdateManager(UpdateSettings settings, const platform::Clock& clock)
    : settings_(std::move(settings)), clock_(clock), tasks_(settings_.download) {
    gamesFolder_ = settings_.programFolder;
    if (!gamesFolder_.empty() && gamesFolder_.back() != '/')
        gamesFolder_ += '/';
    gamesFolder_ += "Games";
}

void GameUpdateManager::Log(const std::string& line) const {
    if (settings_.log)
        settings_.log(line);
}

std::string GameUpdateManager::DownloadBase() const {
    std::lock_guard lock(mutex_);
    return downloadBase_;
}

void GameUpdateManager::ForgetCheck(const std::string& keyword) {
    std::lock_guard lock(mutex_);
    auto it = games_.find(Lower(keyword));
    if (it != games_.end())
        it->second.lastCheck = 0;
}

void GameUpdateManager::ForgetCheckedGames() {
    std::lock_guard lock(mutex_);
    for (auto it = games_.begin(); it != games_.end();)
        it = it->second.busy ? std::next(it) : games_.erase(it);
}

CheckResult GameUpdateManager::CheckGame(const std::string& keyword, const std::string& caption,
                                         CheckMode mode, const std::string& chosenSite) {
    CheckResult result;
    GameEntry* entry = nullptr;
    {
        std::lock_guard lock(mutex_);
        entry = &games_[Lower(keyword)];
        if (entry->busy) {
            result.status = CheckStatus::kBusy;
            return result;
        }
        if (tasks_.Has(keyword)) {
            result.status = CheckStatus::kTaskRunning;
            return result;
        }
        if (tasks_.Count() >= DownloadTasks::kMaxTasks) {
            entry->lastCheck = 0;
            result.status = CheckStatus::kTooManyTasks;
            return result;
        }
        if (mode == CheckMode::kManual)
            entry->lastCheck = 0;
        std::uint32_t now = clock_.Now();
        if (entry->lastCheck != 0 && platform::TickReached(now, entry->lastCheck) &&
            platform::TicksBetween(entry->lastCheck, now) <= kRecheckAfterMs) {
            result.status = CheckStatus::kRecentlyChecked;
            return result;
        }
        entry->lastCheck = now;
        entry->busy = true;
    }
    // The entry stays in the map while busy: ForgetCheckedGames keeps busy entries.
    BusyGuard guard(mutex_, entry->busy);

    KeyFile file;
    std::string site;
    if (!FetchKeyFile(keyword, chosenSite, file, site)) {
        result.status = CheckStatus::kNoKeyFile;
        return result;
    }
    std::string base = site + "VudeVori/Games/";
    {
        std::lock_guard lock(mutex_);
        entry->header = file.header;
        entry->entries = file.entries;
        downloadBase_ = base;
    }
    for (const UpdateServer& server : settings_.servers)
        if (server.site == site)
            result.server = server.name;
    result.request = CompareWithLocalFiles(keyword, caption, base, file.entries);
    result.status =
        result.request.DifferingCount() == 0 ? CheckStatus::kUpToDate : CheckStatus::kFilesToFetch;
    return result;
}

bool GameUpdateManager::FetchKeyFile(const std::string& keyword, const std::string& chosenSite,
                                     KeyFile& file, std::string& site) {
    for (const UpdateServer& server : ServersToAsk(settings_.servers, chosenSite)) {
        std::string address = KeyFileAddress(server.site, keyword);
        std::optional<std::string> bytes = ReadWhole(address);
        if (!bytes)
            continue;
        std::string error;
        auto parsed = ParseKeyFile(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), &error);
        if (!parsed) {
            Log("key file " + address + ": " + error);
            continue;
        }
        file = std::move(*parsed);
        site = server.site;
        return true;
    }
    return false;
}

std::optional<std::string> GameUpdateManager::ReadWhole(const std::string& url) {
    auto downloader = engine::Downloader::Create(url, settings_.download);
    if (!downloader || !downloader->Open(url)) {
        if (downloader)
            Log("key file " + url + ": " + downloader->GetErrorText());
        return std::nullopt;
    }
    std::string bytes;
    char piece[kPieceBytes];
    for (;;) {
        int got = downloader->Read(piece, sizeof piece);
        if (got < 0) {
            Log("key file " + url + ": " + downloader->GetErrorText());
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        if (bytes.size() + static_cast<std::size_t>(got) > settings_.maxKeyFileBytes) {
            Log("key file " + url + ": larger than " + std::to_string(settings_.maxKeyFileBytes) +
                " bytes");
            return std::nullopt;
        }
        bytes.append(piece, static_cast<std::size_t>(got));
    }
}

DownloadRequest GameUpdateManager::CompareWithLocalFiles(const std::string& keyword,
                                                         const std::string& caption,
                                                         const std::string& base,
                                                         const std::vector<KeyFileEntry>& entries) {
    DownloadRequest request;
    request.caption = caption;
    request.keyword = keyword;
    for (const KeyFileEntry& entry : entries) {
        if (!entry.NamesFile())
            continue;
        ConfinedPath local = ConfineToFolder(gamesFolder_, entry.name);
        if (!local.accepted()) {
            request.refused.push_back({entry.name, local.refusal});
            continue;
        }
        std::optional<Md5Digest> digest = Md5OfFile(local.path);
        if (digest && *digest == entry.digest)
            continue;
        DownloadItem item;
        item.name = entry.name;
        item.remote = FileAddress(base, entry.name);
        item.local = local.path;
        item.size = entry.fileSize;
        item.digest = entry.digest;
        item.executable = local.components.size() == 2 && local.components[0] == keyword &&
                          local.components[1] == keyword;
        request.total += item.size;
        request.items.push_back(std::move(item));
    }
    return request;
}

} // namespace lobby::update
