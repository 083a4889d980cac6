// update-probe: checks one game against its key file and installs what differs, as the
// lobby does before a room is entered, without the lobby.
//
//   update-probe --autoserver FILE --keyword KW --program-folder DIR [--site NAME]
//                [--check-only]
//
// Prints "check: <n> files to fetch", "check: up to date" or "check: no key file", then a
// line per differing file ("fetched <name>" or "refused <name>: <reason>") and
// "result: done|stopped|up-to-date". Exit status: 0 done or up to date, 1 stopped,
// 2 no key file or a usage error.

#include "lobby/update/confined_path.h"
#include "lobby/update/game_update_manager.h"
#include "platform/text/gbk_text.h"

#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace {

using namespace lobby::update;

constexpr const char* kUsage =
    "usage: update-probe --autoserver FILE --keyword KW --program-folder DIR [--site NAME]\n"
    "                    [--check-only]\n"
    "\n"
    "Checks the game KW under DIR/Games against its key file from the update servers of\n"
    "FILE (AutoServer.ini; --site asks only the server of that section, such as SERVER1)\n"
    "and fetches every file that differs.\n"
    "\n"
    "Output: \"check: <n> files to fetch\", \"check: up to date\" or \"check: no key file\";\n"
    "then one line per differing file, \"fetched <name>\" or \"refused <name>: <reason>\";\n"
    "then \"result: done\", \"result: stopped\" or \"result: up-to-date\".\n"
    "With --check-only nothing is fetched: only names that would be refused are listed,\n"
    "and the result line appears only when the game is up to date.\n"
    "\n"
    "Exit status: 0 done or up to date (with --check-only: the key file was read and no\n"
    "name was refused), 1 stopped (or a refused name), 2 no key file or a usage error.\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

std::optional<std::map<std::string, std::string>> ParseOptions(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--check-only") {
            options["check-only"] = "1";
            continue;
        }
        if (name != "--autoserver" && name != "--keyword" && name != "--program-folder" &&
            name != "--site") {
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        options[name.substr(2)] = argv[++i];
    }
    for (const char* required : {"autoserver", "keyword", "program-folder"}) {
        if (!options.count(required) || options[required].empty()) {
            return std::nullopt;
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kUsage;
            return 0;
        }
    }
    auto options = ParseOptions(argc, argv);
    if (!options) {
        return Usage();
    }

    auto log = [](const platform::GbkText& line) {
        std::cerr << "update-probe: " << line.ToUtf8() << "\n";
    };
    UpdateSettings settings;
    settings.program_folder = (*options)["program-folder"];
    settings.servers = ReadUpdateServers((*options)["autoserver"], log);
    settings.download.error_log_path = settings.program_folder + "/Error.Log";
    settings.log = log;
    GameUpdateManager manager(settings);

    const std::string keyword = (*options)["keyword"];
    // The probe shows no caption: the keyword stands in for it.
    CheckResult check = manager.CheckGame(keyword, platform::GbkText::FromUtf8(keyword),
                                          CheckMode::kManual, (*options)["site"]);
    if (check.status == CheckStatus::kNoKeyFile) {
        std::cout << "check: no key file\n";
        return 2;
    }
    if (check.status == CheckStatus::kUpToDate) {
        std::cout << "check: up to date\nresult: up-to-date\n";
        return 0;
    }
    std::cout << "check: " << check.request.DifferingCount() << " files to fetch\n";
    if (options->count("check-only")) {
        for (const RefusedEntry& refused : check.request.refused) {
            std::cout << "refused " << PrintableName(refused.name) << ": " << refused.reason
                      << "\n";
        }
        return check.request.refused.empty() ? 0 : 1;
    }

    std::mutex output;
    auto onFile = [&output](const FileReport& report) {
        std::lock_guard lock(output);
        if (report.fetched) {
            std::cout << "fetched " << PrintableName(report.name) << "\n";
        } else {
            std::cout << "refused " << PrintableName(report.name) << ": " << report.reason << "\n";
        }
        std::cout.flush();
    };
    manager.tasks().Add(std::move(check.request), onFile);
    TaskOutcome outcome = manager.tasks().Wait(keyword);
    manager.tasks().Remove(keyword);
    std::cout << (outcome == TaskOutcome::kDone ? "result: done\n" : "result: stopped\n");
    return outcome == TaskOutcome::kDone ? 0 : 1;
}
