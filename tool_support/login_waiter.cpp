/*
 * Follows one login from a tool's main thread. The link's thread reports through the listener
 * methods, which record the outcome under one mutex and notify changed_. Meanwhile Wait ticks the
 * link's watchdog about every 100 ms until the login ends or the limit passes. Also holds the
 * probes' status printer, the request builder and a scratch folder that removes itself.
 */
#include "tool_support/login_waiter.h"

#include <stdlib.h>

#include <filesystem>
#include <iostream>

namespace tool_support {

LoginWaiter::LoginWaiter(TextPrinter printStatus) : print_status_(std::move(printStatus)) {}

void LoginWaiter::OnStatus(const platform::GbkText& text, uint32_t argb) {
    std::lock_guard guard(mutex_);
    print_status_(text.ToUtf8());
    // Only a status in the error colour ends the wait; any other status is only printed.
    if (argb == login_panel::kErrorColour) {
        ended_ = true;
        changed_.notify_all();
    }
}

void LoginWaiter::OnLoginComplete() {
    std::lock_guard guard(mutex_);
    complete_ = true;
    ended_ = true;
    changed_.notify_all();
}

void LoginWaiter::OnLoginRefused(int) {
    std::lock_guard guard(mutex_);
    // A refusal leaves ended_ unset, so Wait goes on until an error status, completion or the
    // limit.
    refused_ = true;
}

void LoginWaiter::OnPushedFileWritten(const std::string& path) {
    std::lock_guard guard(mutex_);
    files_.push_back(path);
}

bool LoginWaiter::NextLineServer(uint16_t& port, std::string& host) {
    if (!lines_) {
        return false;
    }
    auto next = lines_->NextServer();
    if (!next) {
        return false;
    }
    port = next->port;
    host = next->host;
    return true;
}

void LoginWaiter::Log(const platform::GbkText& line) {
    if (print_log_) {
        print_log_(line.ToUtf8());
    }
}

bool LoginWaiter::Wait(login_panel::LoginLink& link, std::optional<std::chrono::seconds> limit) {
    const auto start = std::chrono::steady_clock::now();
    auto timeLeft = [&] { return !limit || std::chrono::steady_clock::now() - start < *limit; };
    std::unique_lock guard(mutex_);
    // The lock is released around WatchdogTick so the link's thread can reach the listener
    // meanwhile. The 100 ms cap on wait_for keeps the ticks coming even when nothing notifies.
    while (!ended_ && timeLeft()) {
        guard.unlock();
        link.WatchdogTick();
        guard.lock();
        changed_.wait_for(guard, std::chrono::milliseconds(100));
    }
    return complete_;
}

bool LoginWaiter::complete() const {
    std::lock_guard guard(mutex_);
    return complete_;
}

bool LoginWaiter::refused() const {
    std::lock_guard guard(mutex_);
    return refused_;
}

std::vector<std::string> LoginWaiter::files() const {
    std::lock_guard guard(mutex_);
    return files_;
}

void PrintStatusLine(const std::string& utf8) {
    std::cout << "status: " << utf8 << std::endl;
}

login_panel::LoginRequestFields LoginRequestFor(const login_panel::LoginSettings& settings,
                                                const std::string& accountUtf8,
                                                const std::string& passwordUtf8) {
    login_panel::LoginRequestFields request;
    request.area_id = settings.area_id;
    request.account = login_panel::AccountForLogin(platform::GbkText::FromUtf8(accountUtf8),
                                                   settings.account_case);
    request.password = platform::GbkText::FromUtf8(passwordUtf8);
    return request;
}

ScratchFolder::ScratchFolder(std::string pattern) {
    // mkdtemp rewrites the trailing XXXXXX in place. On failure path_ stays empty, so Made is
    // false and the destructor removes nothing.
    if (::mkdtemp(pattern.data())) {
        path_ = std::move(pattern);
    }
}

ScratchFolder::~ScratchFolder() {
    if (!path_.empty()) {
        std::error_code ignored;
        // The error code keeps remove_all from throwing out of a destructor.
        std::filesystem::remove_all(path_, ignored);
    }
}

} // namespace tool_support
