#pragma once

// One real login from a tool's main thread, through the login side as the login panel does
// it: the listener that follows the conversation to its end while the main thread ticks
// the link's watchdog, as the panel's frames would.

#include "login_panel/line_servers.h"
#include "login_panel/login_link.h"
#include "login_panel/login_settings.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tool_support {

class LoginWaiter : public login_panel::LoginLinkListener {
  public:
    // Each status text, in UTF-8, goes to `printStatus` (called under the waiter's lock,
    // so lines of the link's thread do not interleave).
    using TextPrinter = std::function<void(const std::string& utf8)>;
    explicit LoginWaiter(TextPrinter printStatus);

    // The line servers to fall back on when a connect fails; none without this.
    void FollowLineServers(login_panel::LineServers* lines) { lines_ = lines; }
    // The link's log lines, in UTF-8; dropped without this.
    void PrintLog(TextPrinter printLog) { print_log_ = std::move(printLog); }

    void OnStatus(const platform::GbkText& text, uint32_t argb) override;
    void OnBusy(bool) override {}
    void OnLoginAccepted(const panel::LoginResultRecord&) override {}
    void OnLoginComplete() override;
    void OnLoginRefused(int) override;
    void OnPushedFileWritten(const std::string& path) override;
    bool NextLineServer(uint16_t& port, std::string& host) override;
    void Log(const platform::GbkText& line) override;

    // Ticks the watchdog until the login ends, or `limit` passed; true when it completed.
    bool Wait(login_panel::LoginLink& link,
              std::optional<std::chrono::seconds> limit = std::nullopt);

    bool complete() const;
    bool refused() const;
    std::vector<std::string> files() const;

  private:
    TextPrinter print_status_;
    TextPrinter print_log_;
    login_panel::LineServers* lines_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;
    bool complete_ = false;
    bool refused_ = false;
    std::vector<std::string> files_;
};

// A status text as the probes print it: "status: TEXT" on standard output.
void PrintStatusLine(const std::string& utf8);

// The request the login panel sends for this account and password (both UTF-8): the area,
// the account in the server's letter case, the password.
login_panel::LoginRequestFields LoginRequestFor(const login_panel::LoginSettings& settings,
                                                const std::string& accountUtf8,
                                                const std::string& passwordUtf8);

// A scratch folder (for the files a login pushes), removed with everything in it when it
// goes.
class ScratchFolder {
  public:
    // `pattern` ends in "XXXXXX", as mkdtemp wants it.
    explicit ScratchFolder(std::string pattern);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Made() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

} // namespace tool_support
