/*
 * Reads the update servers from AutoServer.ini and fetches the lobby's key file through
 * FetchKeyFile, passing the site on unless it is SERVER0. Only entries under "Lobby\\" are kept,
 * with that prefix stripped. CompareWithLocalFiles compares the stripped names with the program
 * folder and builds a download request. Names in the request get the prefix back before reporting.
 * A DownloadTask then fetches what differs, counting fetched and failed reports, and those counts
 * choose the 32-bit code that main turns into an exit status.
 */
#include "lobby/self_update/lobby_files_update.h"

#include "lobby/update/key_file_source.h"

#include <strings.h>
#include <sys/stat.h>

namespace lobby::self_update {
namespace {

using namespace lobby::update;

// Keeps the trailing slash, so "/r/Lobby/AutoServer.ini" gives "/r/Lobby/" and file names can be
// appended directly.
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// True only for a regular file with the owner's execute bit. A missing file or a directory gives
// false, so a file new to the program folder is not kept executable by this test.
bool IsExecutable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

// "Lobby\\x" or "Lobby/x" (any case) becomes "x"; false for other names.
bool StripLobbyFolder(std::string& name) {
    // The size must exceed 6 so a name follows the separator: "Lobby\\" alone is refused. The
    // match ignores case, so "lobby/RES/x" becomes "RES/x".
    if (name.size() <= 6 || ::strncasecmp(name.c_str(), "Lobby", 5) != 0 ||
        (name[5] != '\\' && name[5] != '/')) {
        return false;
    }
    name.erase(0, 6);
    return true;
}

void Log(const LobbyFilesUpdate& update, const platform::GbkText& line) {
    if (update.log) {
        update.log(line);
    }
}

} // namespace

// Splits at ';' and compares the text before each pair's first '=' case-insensitively; the first
// match wins. For example, key "updatesite" in "UPDATEMODE=1;UPDATESITE=SERVER1;" gives "SERVER1".
// A pair without '=' is skipped, and "UPDATESITE=" gives the same empty result as a missing key.
std::string OptionValue(const std::string& optionText, const std::string& key) {
    std::size_t start = 0;
    while (start < optionText.size()) {
        std::size_t end = optionText.find(';', start);
        if (end == std::string::npos) {
            end = optionText.size();
        }
        std::string pair = optionText.substr(start, end - start);
        std::size_t equals = pair.find('=');
        if (equals != std::string::npos &&
            ::strcasecmp(pair.substr(0, equals).c_str(), key.c_str()) == 0) {
            return pair.substr(equals + 1);
        }
        start = end + 1;
    }
    return {};
}

std::uint32_t UpdateLobbyFiles(const LobbyFilesUpdate& update) {
    std::string programFolder = FolderOf(update.auto_server_path);
    KeyFileSource source;
    source.servers = ReadUpdateServers(update.auto_server_path, update.log);
    // Only SERVER0, in any case, is dropped. Any other value is passed on as given, even one that
    // names no listed server.
    if (::strcasecmp(update.chosen_site.c_str(), "SERVER0") != 0) {
        source.chosen_site = update.chosen_site;
    }
    source.download.error_log_path = programFolder + "Error.Log";
    source.log = update.log;
    // A server that gives no valid key file never makes the lobby look up to date; when none does,
    // the result is kCheckFailed.
    auto fetched = FetchKeyFile(
        source, [](const UpdateServer& server) { return server.site + "VudeVori/Lobby.key"; });
    if (!fetched) {
        Log(update, platform::GbkText::FromUtf8(
                        "update check failed: no update server gave the lobby's key file"));
        return kCheckFailed;
    }
    // Names are relative to "VudeVori/" and start with the lobby's folder "Lobby\\"; what
    // follows is relative to the program folder. Other names are not the lobby's.
    std::vector<KeyFileEntry> entries;
    std::vector<RefusedEntry> refused;
    // Each entry is copied, so stripping its name leaves the fetched key file unchanged. Entries
    // that name no file are skipped silently, while names outside the lobby's folder are refused
    // and later count as failures.
    for (KeyFileEntry entry : fetched->file.entries) {
        if (!entry.NamesFile()) {
            continue;
        }
        if (!StripLobbyFolder(entry.name)) {
            refused.push_back({entry.name, "not in the lobby's folder"});
            continue;
        }
        entries.push_back(std::move(entry));
    }
    // The lobby program stays a program; a file that was executable stays so.
    DownloadRequest request = CompareWithLocalFiles(
        programFolder, fetched->server.site + "VudeVori/Lobby/", entries,
        [](const ConfinedPath& path) {
            // Decides which local files are still executable after replacement: the top-level
            // "Lobby" program, and any file that already was.
            return (path.components.size() == 1 && path.components[0] == "Lobby") ||
                   IsExecutable(path.path);
        });
    // Reports name files as the key file does.
    for (DownloadItem& item : request.items) {
        item.name = "Lobby\\" + item.name;
    }
    for (RefusedEntry& entry : request.refused) {
        entry.name = "Lobby\\" + entry.name;
    }
    // These refusals already carry their full key-file names, so they are appended only after the
    // prefixing loops.
    request.refused.insert(request.refused.end(), refused.begin(), refused.end());
    // Up to date is returned only here, before any download starts.
    if (request.DifferingCount() == 0) {
        return kUpToDate;
    }

    request.keyword = "Lobby";
    std::size_t replaced = 0;
    // Counting starts at the refusals. A key file whose names were all refused thus ends with
    // nothing replaced and some failed, which is a failed check.
    std::size_t failed = request.refused.size();
    DownloadTask task(request, source.download,
                      [&](const FileReport& report) {
                          // Runs once per file report. The counters are captured by reference and
                          // read only after Wait returns.
                          report.fetched ? ++replaced : ++failed;
                          if (update.on_file) {
                              update.on_file(report);
                          }
                      },
                      {});
    task.Start();
    task.Wait();
    // A restart is asked for only when nothing failed, refusals included.
    if (failed == 0) {
        return kMustRestart;
    }
    // Some files are new, some are not: a second run fetches what is still missing.
    return replaced > 0 ? kRunAgain : kCheckFailed;
}

} // namespace lobby::self_update
