#include "game_launch/game_launcher.h"
#include "game_launch/launch_command.h"
#include "game_launch/launch_texts.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace game_launch {

GameLauncher::GameLauncher(std::string program_folder, SharedDataLibrary* shared)
    : program_folder_(std::move(program_folder)), shared_(shared) {}

LaunchOutcome GameLauncher::Launch(const LaunchRequest& request) {
    LaunchOutcome outcome;
    const std::string& ticket = request.data.ticket;
    if (!IsPlainKeyword(request.keyword) || !IsPrintableTicket(ticket)) {
        outcome.tip = RefusedLaunchTip();
        return outcome;
    }
    // The ticket stays the same for every game of a login, so the previous game's block
    // and handles go before the new block takes the name.
    EndClient();
    debug_expecting_ = false;

    if (shared_ != nullptr && shared_->Loaded()) {
        block_ = shared_->Create(ticket, static_cast<std::int32_t>(kLaunchBlockSize));
        std::span<std::uint8_t> bytes = block_.Bytes();
        if (bytes.size() != kLaunchBlockSize) {
            // A name someone else holds is never written into: its owner would read the
            // ticket, and the client would connect where that owner said.
            block_.Reset();
            outcome.tip = NoLaunchBlockTip();
            return outcome;
        }
        LaunchBlock block = BuildLaunchBlock(request.data);
        std::memcpy(bytes.data(), block.data(), block.size());
        outcome.block_written = true;
    }
    debug_text_ = ticket;

    if (debug_mode_) {
        debug_expecting_ = true;
        outcome.tip = DebugModeTip();
        return outcome;
    }
    LaunchCommand command = games_folder_.empty()
                                ? MakeLaunchCommand(program_folder_, request.keyword, ticket)
                                : MakeLaunchCommandIn(games_folder_, request.keyword, ticket);
    process_ = platform::Process::Start(command.program, command.arguments);
    if (!process_) {
        int code = errno;
        block_.Reset();
        outcome.tip = StartFailedTip(code);
        return outcome;
    }
    outcome.started = true;
    return outcome;
}

bool GameLauncher::ClientRunning() {
    if (!process_) {
        return false;
    }
    if (process_->Poll()) {
        block_.Reset();
        return false;
    }
    return true;
}

std::optional<pid_t> GameLauncher::ClientProcess() {
    if (!ClientRunning()) {
        return std::nullopt;
    }
    return process_->Id();
}

bool GameLauncher::ExpectingClient() {
    return debug_expecting_ || ClientRunning();
}

void GameLauncher::EndClient() {
    block_.Reset();
    process_.reset();
    debug_expecting_ = false;
}

} // namespace game_launch
