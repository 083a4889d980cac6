// login-probe: runs one real login against an authentication server through the network
// link library, as the login panel would, and prints what the panel would show.
//
//   login-probe --ini LOBBY_INI --host H --port P --account A --password W
//               [--proxy socks5|http --proxy-host H --proxy-port P
//                --proxy-user U --proxy-password W] [--lines LINESERVER_INI] [--dir FOLDER]
//               [--cordex PATH]
//
// A password given as "-" is read from standard input (typed without echo on a
// terminal), which keeps it off the command line. Exit status: 0 logged in, 1 refused by the
// server, 2 no connection or time-out.
//
//   login-probe saved-accounts list FILE [--hardware-code TEXT]
//   login-probe saved-accounts add FILE --account A --password P|- [--flag N]
//               [--hardware-code TEXT]
//
// read and fill a saved-accounts file (see saved_accounts_command.h).

#include "login_panel/line_servers.h"
#include "login_panel/login_link.h"
#include "login_panel/login_settings.h"
#include "login_panel/probe/password_prompt.h"
#include "login_panel/probe/saved_accounts_command.h"
#include "login_panel/proxy/proxy_settings.h"
#include "login_panel/version_number.h"
#include "network_link/link_library.h"
#include "platform/program_folder.h"
#include "platform/text/code_page.h"
#include "platform/tick.h"

#include <sys/utsname.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace login_panel;

constexpr int kExitRefused = 1;
constexpr int kExitNoConnection = 2;

class ProbeListener : public LoginLinkListener {
  public:
    explicit ProbeListener(LineServers* lines) : lines_(lines) {}

    void OnStatus(const std::string& textGbk, uint32_t argb) override {
        std::lock_guard guard(mutex_);
        std::cout << "status: " << platform::GbkToUtf8(textGbk) << std::endl;
        if (argb == kErrorColour) {
            ended_ = true;
            changed_.notify_all();
        }
    }
    void OnBusy(bool) override {}
    void OnLoginAccepted(const panel::LoginResultRecord&) override {}
    void OnLoginComplete() override {
        std::lock_guard guard(mutex_);
        complete_ = true;
        ended_ = true;
        changed_.notify_all();
    }
    void OnLoginRefused(int) override {
        std::lock_guard guard(mutex_);
        refused_ = true;
    }
    void OnPushedFileWritten(const std::string& path) override {
        std::lock_guard guard(mutex_);
        files_.push_back(path);
    }
    bool NextLineServer(uint16_t& port, std::string& host) override {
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
    void Log(const std::string& line) override {
        if (std::getenv("LOGIN_PROBE_LOG")) {
            std::cerr << "log: " << platform::GbkToUtf8(line) << std::endl;
        }
    }

    // Waits for the end, ticking the watchdog as the panel's frames would.
    void WaitForEnd(LoginLink& link) {
        std::unique_lock guard(mutex_);
        while (!ended_) {
            guard.unlock();
            link.WatchdogTick();
            guard.lock();
            changed_.wait_for(guard, std::chrono::milliseconds(100));
        }
    }

    bool complete() const { return complete_; }
    bool refused() const { return refused_; }
    const std::vector<std::string>& files() const { return files_; }

  private:
    LineServers* lines_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;
    bool complete_ = false;
    bool refused_ = false;
    std::vector<std::string> files_;
};

int Usage() {
    std::cerr << "usage: login-probe --ini LOBBY_INI --host H --port P --account A --password W\n"
                 "       [--proxy socks5|http --proxy-host H --proxy-port P --proxy-user U\n"
                 "        --proxy-password W] [--lines LINESERVER_INI] [--dir FOLDER]\n"
                 "       [--cordex PATH]\n"
              << login_probe::kSavedAccountsUsage;
    return kExitNoConnection;
}

int32_t PlatformVersionWord() {
    // The kernel release in the layout of the classic version word: major in the low
    // byte, minor in the next.
    utsname name{};
    int major = 0, minor = 0;
    if (::uname(&name) == 0) {
        std::sscanf(name.release, "%d.%d", &major, &minor);
    }
    return (major & 0xFF) | ((minor & 0xFF) << 8);
}

void PrintRecord(const panel::LoginResultRecord& r) {
    auto text = [](const char* field, size_t width) {
        return platform::GbkToUtf8(std::string(field, strnlen(field, width)));
    };
    std::cout << "VersionNumber=" << r.VersionNumber << "\n"
              << "N1=" << r.N1 << "\n"
              << "T1=" << text(r.T1, sizeof r.T1) << "\n"
              << "T2=" << text(r.T2, sizeof r.T2) << "\n"
              << "T3=" << text(r.T3, sizeof r.T3) << "\n"
              << "T4=" << text(r.T4, sizeof r.T4) << "\n"
              << "password=(" << strnlen(r.password, sizeof r.password) << " bytes, not shown)\n"
              << "N2=" << r.N2 << "\n";
    const int32_t values[] = {r.N3, r.N4,  r.N5,  r.N6,  r.N7,  r.N8,
                              r.N9, r.N10, r.N11, r.N12, r.N13, r.N14};
    for (int i = 0; i < 12; ++i) {
        std::cout << "N" << (i + 3) << "=" << values[i] << "\n";
    }
}

int Run(std::map<std::string, std::string> options) {
    for (const char* needed : {"ini", "host", "port", "account", "password"}) {
        if (!options.count(needed)) {
            return Usage();
        }
    }
    LoginSettings settings;
    std::string error;
    if (!ReadLoginSettings(options["ini"], settings, &error)) {
        std::cerr << "login-probe: " << error << "\n";
        return kExitNoConnection;
    }
    std::string password = options["password"];
    if (password == "-") {
        password = login_probe::ReadPasswordLine();
    }
    std::string folder = options.count("dir") ? options["dir"] : ".";
    std::string cordex = options.count("cordex") ? options["cordex"]
                                                 : platform::ProgramFolder() + "../Lobby/Cordex.so";
    int port = std::atoi(options["port"].c_str());
    if (port < 1 || port > 65535) {
        return Usage();
    }

    ProxyRecord proxy = ReadProxyFile(folder + "/lobby.pxy");
    if (options.count("proxy")) {
        proxy = {};
        const std::string& kind = options["proxy"];
        proxy.type = kind == "socks5" ? kProxySocks5 : kind == "http" ? kProxyHttp11 : kProxyNone;
        if (proxy.type == kProxyNone && kind != "none") {
            return Usage();
        }
        SetProxyField(proxy.host, options["proxy-host"]);
        SetProxyField(proxy.port, options["proxy-port"]);
        SetProxyField(proxy.user, options["proxy-user"]);
        SetProxyField(proxy.password, options["proxy-password"]);
    }
    if (!IsProxyComplete(proxy)) {
        std::cout << "status: "
                  << "无效的代理服务器地址或端口！" << std::endl;
    }

    LineServers lines;
    bool haveLines =
        options.count("lines") && lines.Load(options["lines"], folder + "/LineServer.Cfg",
                                             options["host"], static_cast<uint16_t>(port));
    lines.StartAttempt();
    std::string host = options["host"];
    uint16_t connectPort = static_cast<uint16_t>(port);
    if (haveLines) {
        if (auto chosen = lines.ServerForAttempt()) {
            host = chosen->host;
            connectPort = chosen->port;
        }
    }

    auto library = network_link::LinkLibrary::Load(cordex, &error);
    if (!library) {
        std::cerr << "login-probe: " << error << "\n";
        return kExitNoConnection;
    }
    network_link::LinkSocket* socket = library->CreateSocket(network_link::kKindServerSocket);
    if (!socket) {
        std::cerr << "login-probe: Can't create socket.\n";
        return kExitNoConnection;
    }
    ProbeListener listener(haveLines ? &lines : nullptr);
    LoginLink link(*socket, listener, settings.keys, platform::SystemClock::Instance(), folder);
    socket->SetSink(&link);
    LoginRequestFields request;
    request.areaId = settings.areaId;
    request.account =
        AccountForLogin(platform::Utf8ToGbk(options["account"]), settings.accountCase);
    request.password = platform::Utf8ToGbk(password);
    request.platformVersion = PlatformVersionWord();
    if (!link.SetRequest(request, VersionNumber(settings.versionText))) {
        socket->Release();
        std::cerr << "login-probe: the account or the password is too long\n";
        return kExitRefused;
    }
    link.SetProxy(proxy);
    link.Start(connectPort, host);
    listener.WaitForEnd(link);
    panel::LoginResultRecord record = link.record();
    socket->Release(); // no event arrives after this, so the link can go
    if (listener.complete()) {
        PrintRecord(record);
        for (const std::string& file : listener.files()) {
            std::cout << "file: " << file << "\n";
        }
        return 0;
    }
    return listener.refused() ? kExitRefused : kExitNoConnection;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "saved-accounts") {
        return login_probe::RunSavedAccounts(argc - 2, argv + 2);
    }
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; i += 2) {
        std::string name = argv[i];
        if (name.rfind("--", 0) != 0 || i + 1 >= argc) {
            return Usage();
        }
        options[name.substr(2)] = argv[i + 1];
    }
    try {
        return Run(std::move(options));
    } catch (const std::exception& failure) {
        std::cerr << "login-probe: " << failure.what() << "\n";
        return kExitNoConnection;
    }
}
