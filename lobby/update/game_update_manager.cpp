/*
 * Decides, per game, whether the lobby may enter, must download, or can skip a check. Per-game
 * state lives in games_, keyed by the lowercase keyword and guarded by mutex_. CheckGame marks a
 * game busy under the lock, then fetches its key file and compares the entries with local files
 * without holding the lock. A BusyGuard clears the flag on every way out. Download tasks are only
 * counted and looked up here; the DownloadRequest in the result is what the caller hands on to
 * start one.
 */
#include "lobby/update/game_update_manager.h"

#include "lobby/update/confined_path.h"
#include "lobby/update/key_file_source.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace lobby::update {
namespace {

std::string Lower(std::string text) {
    // The cast to unsigned char keeps std::tolower defined for GBK bytes above 0x7F, which it
    // leaves unchanged.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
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

// A missing key file still lets the player in; kBusy, kTaskRunning, kTooManyTasks and
// kFilesToFetch do not.
bool MayEnterRoom(CheckStatus status) {
    return status == CheckStatus::kNoKeyFile || status == CheckStatus::kUpToDate ||
           status == CheckStatus::kRecentlyChecked;
}

bool WantsDownloadTask(CheckStatus status) {
    return status == CheckStatus::kFilesToFetch || status == CheckStatus::kTaskRunning ||
           status == CheckStatus::kTooManyTasks;
}

// The site must carry its own trailing '/': "S/" with keyword "Go" gives
// "S/VudeVori/Games/Go.key". Any '\\' in either part becomes '/'.
std::string KeyFileAddress(const std::string& site, const std::string& keyword) {
    std::string address = site + "VudeVori/Games/" + keyword + ".key";
    std::replace(address.begin(), address.end(), '\\', '/');
    return address;
}

GameUpdateManager::GameUpdateManager(UpdateSettings settings, const platform::Clock& clock)
    : settings_(std::move(settings)), clock_(clock), tasks_(settings_.download) {
    // A program folder of "/p" or "/p/" gives "/p/Games"; an empty one gives the relative "Games".
    games_folder_ = settings_.program_folder;
    if (!games_folder_.empty() && games_folder_.back() != '/') {
        games_folder_ += '/';
    }
    games_folder_ += "Games";
}

std::string GameUpdateManager::DownloadBase() const {
    std::lock_guard lock(mutex_);
    return download_base_;
}

void GameUpdateManager::ForgetCheck(const std::string& keyword) {
    std::lock_guard lock(mutex_);
    auto it = games_.find(Lower(keyword));
    if (it != games_.end()) {
        // A zero last_check means never checked, so the next CheckGame for this game runs in full.
        it->second.last_check = 0;
    }
}

void GameUpdateManager::ForgetCheckedGames() {
    std::lock_guard lock(mutex_);
    for (auto it = games_.begin(); it != games_.end();) {
        // Busy entries are kept because a running CheckGame holds a pointer to its entry.
        it = it->second.busy ? std::next(it) : games_.erase(it);
    }
}

CheckResult GameUpdateManager::CheckGame(const std::string& keyword,
                                         const platform::GbkText& caption, CheckMode mode,
                                         const std::string& chosen_site) {
    CheckResult result;
    GameEntry* entry = nullptr;
    {
        std::lock_guard lock(mutex_);
        // operator[] creates the entry for a new game, so this lookup never fails.
        entry = &games_[Lower(keyword)];
        // Returning kBusy leaves last_check and busy untouched, so the running check keeps them.
        if (entry->busy) {
            result.status = CheckStatus::kBusy;
            return result;
        }
        if (tasks_.Has(keyword)) {
            result.status = CheckStatus::kTaskRunning;
            return result;
        }
        if (tasks_.Count() >= DownloadTasks::kMaxTasks) {
            // Clearing last_check keeps the next attempt, once a task slot frees, from ending as
            // kRecentlyChecked.
            entry->last_check = 0;
            result.status = CheckStatus::kTooManyTasks;
            return result;
        }
        if (mode == CheckMode::kManual) {
            entry->last_check = 0;
        }
        std::uint32_t now = clock_.Now();
        // Both tick tests must pass: now must be at or after last_check, and at most
        // kRecheckAfterMs after it.
        if (entry->last_check != 0 && platform::TickReached(now, entry->last_check) &&
            platform::TicksBetween(entry->last_check, now) <= kRecheckAfterMs) {
            result.status = CheckStatus::kRecentlyChecked;
            return result;
        }
        // Stamping the time before the fetch makes a failed fetch count as a recent check too.
        entry->last_check = now;
        entry->busy = true;
    }
    // The entry stays in the map while busy: ForgetCheckedGames keeps busy entries.
    BusyGuard guard(mutex_, entry->busy);

    // The chosen site is passed along with all configured servers; FetchKeyFile builds each
    // server's address from its site.
    KeyFileSource source{settings_.servers, chosen_site, settings_.download,
                         settings_.max_key_file_bytes, settings_.log};
    std::optional<FetchedKeyFile> fetched = FetchKeyFile(
        source, [&](const UpdateServer& server) { return KeyFileAddress(server.site, keyword); });
    if (!fetched) {
        result.status = CheckStatus::kNoKeyFile;
        return result;
    }
    // The download base names the server that actually answered, which may differ from the chosen
    // site.
    std::string base = fetched->server.site + "VudeVori/Games/";
    {
        std::lock_guard lock(mutex_);
        entry->header = fetched->file.header;
        entry->entries = fetched->file.entries;
        // download_base_ is shared by all games, so DownloadBase gives the base of whichever check
        // stored last.
        download_base_ = base;
    }
    result.server = fetched->server.name;
    // The game's program is Games/<keyword>/<keyword>; nothing else it fetches is.
    result.request = CompareWithLocalFiles(
        games_folder_, base, fetched->file.entries, [&keyword](const ConfinedPath& path) {
            // Components are compared with the keyword exactly, by case, unlike the lowercase key
            // of games_.
            return path.components.size() == 2 && path.components[0] == keyword &&
                   path.components[1] == keyword;
        });
    result.request.caption = caption;
    result.request.keyword = keyword;
    // Refused entries count as differences, so a key file whose only differing entries are refused
    // still ends as kFilesToFetch.
    result.status =
        result.request.DifferingCount() == 0 ? CheckStatus::kUpToDate : CheckStatus::kFilesToFetch;
    return result;
}

} // namespace lobby::update
