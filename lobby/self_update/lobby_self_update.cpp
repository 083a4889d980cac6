/*
 * Starts the updater with the arguments from UpdaterArguments and polls it every 20 ms until it
 * ends or its time limit passes, then lets ReactToUpdater decide. On kRunAgain the same arguments
 * are used again with the run counter raised. ReactToUpdater gives kRunAgain only for the first
 * run, so there are at most two runs. ReactionText turns the final reaction into the GBK text the
 * user is shown.
 */
#include "lobby/self_update/lobby_self_update.h"

#include <thread>

namespace lobby::self_update {
namespace {

using namespace std::chrono_literals;

// pump runs once per poll, so a 300 ms limit gives about fifteen pump calls before the kill.
constexpr auto kPollInterval = 20ms;

// The lines name native paths: UTF-8, made GBK for the update log.
void Log(const SelfUpdateSettings& settings, const std::string& utf8Line) {
    if (settings.log) {
        settings.log(platform::GbkText::FromUtf8(utf8Line));
    }
}

// One run; no value when the updater could not be started or was killed.
std::optional<platform::ExitStatus> RunOnce(const SelfUpdateSettings& settings,
                                            const std::vector<std::string>& arguments) {
    std::string error;
    auto process = platform::Process::Start(settings.updater_path, arguments, {}, &error);
    if (!process) {
        Log(settings, "update check failed: cannot start " + settings.updater_path + ": " + error);
        return std::nullopt;
    }
    // The deadline is taken per run, so a second run gets the full time limit again.
    auto deadline = std::chrono::steady_clock::now() + settings.time_limit;
    for (;;) {
        if (auto status = process->Poll()) {
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // Wait follows Kill so the process has ended before the failure is logged and
            // reported.
            process->Kill();
            process->Wait();
            Log(settings, "update check failed: the updater took longer than " +
                              std::to_string(settings.time_limit.count()) + " ms");
            return std::nullopt;
        }
        if (settings.pump) {
            settings.pump();
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

} // namespace

UpdaterReaction RunLobbySelfUpdate(const SelfUpdateSettings& settings, bool manual,
                                   const std::string& site) {
    std::vector<std::string> arguments = UpdaterArguments(settings.auto_server_path, manual, site);
    // The loop stops because ReactToUpdater gives kRunAgain only while run is 1.
    for (int run = 1;; ++run) {
        UpdaterReaction reaction = ReactToUpdater(RunOnce(settings, arguments), run);
        if (reaction != UpdaterReaction::kRunAgain) {
            return reaction;
        }
    }
}

platform::GbkText ReactionText(UpdaterReaction reaction, bool manual) {
    switch (reaction) {
    case UpdaterReaction::kContinue:
        // An automatic check that finds nothing to update shows no text; only a check the user
        // asked for reports it.
        return manual ? platform::GbkText::FromUtf8("无需更新，目前已是最新版本！")
                      : platform::GbkText();
    case UpdaterReaction::kUpdaterFailed:
        return platform::GbkText::FromUtf8("大厅更新检查失败，请稍后再试！");
    // kRunAgain, kClose, kRestart and kLobbyCheckFailed give empty text.
    default:
        return {};
    }
}

} // namespace lobby::self_update
