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
#include "login_panel/probe/saved_accounts_command.h"
#include "login_panel/proxy/proxy_settings.h"
#include "login_panel/version_number.h"
#include "network_link/link_library.h"
#include "platform/program_folder.h"
#include "platform/text/code_page.h"
#include "platform/tick.h"
#include "tool_support/command_line.h"
#include "tool_support/login_fields.h"
#include "tool_support/login_waiter.h"
#include "tool_support/proxy_option.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

namespace {

using namespace login_panel;

constexpr int kExitRefused = 1;
constexpr int kExitNoConnection = 2;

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
    auto text = [](const auto& field) { return platform::GbkText::FromField(field).ToUtf8(); };
    std::cout << "VersionNumber=" << r.VersionNumber << "\n"
              << "N1=" << r.N1 << "\n"
              << "T1=" << text(r.T1) << "\n"
              << "T2=" << text(r.T2) << "\n"
              << "T3=" << text(r.T3) << "\n"
              << "T4=" << text(r.T4) << "\n"
              << "password=(" << strnlen(r.password, sizeof r.password) << " bytes, not shown)\n"
              << "N2=" << r.N2 << "\n";
    const int32_t values[] = {r.N3, r.N4,  r.N5,  r.N6,  r.N7,  r.N8,
                              r.N9, r.N10, r.N11, r.N12, r.N13, r.N14};
    for (int i = 0; i < 12; ++i) {
        std::cout << "N" << (i + 3) << "=" << values[i] << "\n";
    }
}

// The proxy of the options, or else the one of the folder's "lobby.pxy"; nothing when
// --proxy names no kind.
std::optional<ProxyRecord> ChosenProxy(const tool_support::CommandLine& options,
                                       const std::string& folder) {
    if (!options.Has("proxy")) {
        return ReadProxyFile(folder + "/lobby.pxy");
    }
    return tool_support::ProxyFromCommandLine(options);
}

int Run(const tool_support::CommandLine& options) {
    for (const char* needed : {"ini", "host", "port", "account", "password"}) {
        if (!options.Has(needed)) {
            return Usage();
        }
    }
    LoginSettings settings;
    std::string error;
    if (!ReadLoginSettings(options.Get("ini"), settings, &error)) {
        std::cerr << "login-probe: " << error << "\n";
        return kExitNoConnection;
    }
    const std::string password = tool_support::PasswordFromOption(options.Get("password"));
    std::string folder = options.Has("dir") ? options.Get("dir") : ".";
    std::string cordex = options.Has("cordex") ? options.Get("cordex")
                                               : platform::ProgramFolder() + "../Lobby/Cordex.so";
    int port = std::atoi(options.Get("port").c_str());
    if (port < 1 || port > 65535) {
        return Usage();
    }

    const std::optional<ProxyRecord> proxy = ChosenProxy(options, folder);
    if (!proxy) {
        return Usage();
    }
    if (!IsProxyComplete(*proxy)) {
        std::cout << "status: "
                  << "无效的代理服务器地址或端口！" << std::endl;
    }

    LineServers lines;
    bool haveLines =
        options.Has("lines") && lines.Load(options.Get("lines"), folder + "/LineServer.Cfg",
                                           options.Get("host"), static_cast<uint16_t>(port));
    lines.StartAttempt();
    std::string host = options.Get("host");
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
    tool_support::LoginWaiter listener(tool_support::PrintStatusLine);
    if (haveLines) {
        listener.FollowLineServers(&lines);
    }
    if (std::getenv("LOGIN_PROBE_LOG")) {
        listener.PrintLog(
            [](const std::string& line) { std::cerr << "log: " << line << std::endl; });
    }
    LoginLink link(*socket, listener, settings.keys, platform::SystemClock::Instance(), folder);
    socket->SetSink(&link);
    LoginRequestFields request =
        tool_support::LoginRequestFor(settings, options.Get("account"), password);
    request.platform_version = PlatformVersionWord();
    if (!link.SetRequest(request, VersionNumber(settings.version_text))) {
        socket->Release();
        std::cerr << "login-probe: the account or the password is too long\n";
        return kExitRefused;
    }
    link.SetProxy(*proxy);
    link.Start(connectPort, host);
    listener.Wait(link);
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
    const std::optional<tool_support::CommandLine> options =
        tool_support::ParseCommandLine(argc, argv, tool_support::OptionGrammar{});
    if (!options) {
        return Usage();
    }
    try {
        return Run(*options);
    } catch (const std::exception& failure) {
        std::cerr << "login-probe: " << failure.what() << "\n";
        return kExitNoConnection;
    }
}
