#pragma once

#include "engine/download/internet_download.h"
#include "lobby/update/download_tasks.h"
#include "lobby/update/game_key_file.h"
#include "lobby/update/key_file_source.h"
#include "lobby/update/update_servers.h"
#include "platform/tick.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace lobby::update {

enum class CheckMode { kAutomatic, kManual };

enum class CheckStatus {
    kNoKeyFile,       // no server gave a valid key file
    kUpToDate,        // every file matches
    kRecentlyChecked, // checked less than two hours ago: taken as up to date
    kFilesToFetch,    // the request lists what differs
    kTaskRunning,     // a download of this game runs already
    kTooManyTasks,    // two downloads run already
    kBusy,            // a check of this game is under way
};

struct CheckResult {
    CheckStatus status = CheckStatus::kNoKeyFile;
    DownloadRequest request; // with kFilesToFetch
    std::string server;      // name of the server whose key file was used
};

// Whether a room may be entered after an automatic check with this result.
bool MayEnterRoom(CheckStatus status);
// Whether the result asks for a download task (whose refusal, if any, the user sees).
bool WantsDownloadTask(CheckStatus status);

struct UpdateSettings {
    std::string program_folder; // native; "Games/" below it holds the games
    std::vector<UpdateServer> servers;
    engine::Downloader::Options download;
    // A key file larger than this is no key file: the bound keeps a hostile server from
    // filling memory.
    std::size_t max_key_file_bytes = 16u << 20;
    LogLine log;
};

// Keeps the games under "Games/" current: compares each file a game's key file lists
// with the local copy by MD5 and hands what differs to a download task. Checks may run on
// any thread; a game that is being checked refuses a second check of itself instead of
// waiting for the first.
class GameUpdateManager {
  public:
    static constexpr std::uint32_t kRecheckAfterMs = 7'200'000;

    explicit GameUpdateManager(UpdateSettings settings,
                               const platform::Clock& clock = platform::SystemClock::Instance());

    // The game version check. `chosen_site` names the one server to ask (empty: all).
    CheckResult CheckGame(const std::string& keyword, const platform::GbkText& caption,
                          CheckMode mode, const std::string& chosen_site = {});

    DownloadTasks& tasks() { return tasks_; }

    // The next check of the game asks the server again (a stopped download, a room server
    // that rejected the client's version).
    void ForgetCheck(const std::string& keyword);
    // After every login.
    void ForgetCheckedGames();

    // The site of the last server that gave a valid key file, followed by
    // "VudeVori/Games/"; empty before.
    std::string DownloadBase() const;
    const std::string& gamesFolder() const { return games_folder_; }

  private:
    struct GameEntry {
        std::uint32_t last_check = 0; // 0: never
        bool busy = false;
        KeyFileHeader header;
        std::vector<KeyFileEntry> entries;
    };

    UpdateSettings settings_;
    const platform::Clock& clock_;
    std::string games_folder_;
    DownloadTasks tasks_;
    mutable std::mutex mutex_;
    std::map<std::string, GameEntry> games_; // by lower-case keyword
    std::string download_base_;
};

// The key file's address: site, "VudeVori/Games/", keyword, ".key", '\\' made '/'.
std::string KeyFileAddress(const std::string& site, const std::string& keyword);

} // namespace lobby::update
