/*
 * Starts a proxy program on a loopback port chosen just before, writes its configuration into a
 * fresh scratch folder, and stops it together with its process group on destruction. The
 * constructor calls Start up to three times. Each Start picks a new port and folder, builds the
 * argument vector for the kind, spawns it with its output logged in the folder, and waits up to
 * five seconds for the port to accept. A missing program or a failed step leaves an empty vector
 * and sets error_. Only the credentials kind sets unavailable_, which ends the retries at once.
 */
#include "test_support/proxy_daemons.h"

#include "test_support/private_accounts.h"
#include "test_support/spawn_logged.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace test_support {
namespace {

namespace fs = std::filesystem;

std::string FindProgram(const std::vector<std::string>& candidates) {
    for (const std::string& path : candidates) {
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

// The pid plus a counter keeps folder names apart within a test process and across processes; for
// example danted_1234_1, then danted_1234_2 on a retry.
std::string MakeScratch(const char* name) {
    static int counter = 0;
    fs::path folder =
        fs::temp_directory_path() /
        (std::string(name) + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    // Leftovers from an earlier process that had the same pid are removed first, so the daemon
    // starts with an empty folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all); // the daemon may drop to an unprivileged user
    return folder.string();
}

} // namespace

// Binding port 0 lets the kernel pick an unused port, which getsockname reads back; the port is
// held only until the close below. Returns 0 when bind or getsockname fails.
int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

bool WaitForLoopbackPort(int port, int milliseconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // Each attempt uses a fresh socket because a socket whose connect failed cannot portably
        // be reused; with a 20 ms pause, 5000 ms allows about 250 tries.
        bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (up) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

ProxyDaemon::ProxyDaemon(Kind kind, std::string user, std::string password) {
    // Stops as soon as a Start leaves pid_ set or marks the machine unavailable, so there are at
    // most three attempts, each with a new port and folder.
    for (int attempt = 0; attempt < 3 && !running() && !unavailable(); ++attempt) {
        Start(kind, user, password);
    }
}

std::vector<std::string> ProxyDaemon::DanteCommand(const std::string& method) {
    std::string program = FindProgram({"/usr/sbin/danted", "/usr/sbin/sockd"});
    if (program.empty()) {
        error_ = "dante-server is not installed";
        return {};
    }
    // The username method reads the shadow file, which takes root; the rest runs as nobody.
    std::ofstream conf(folder_ + "/danted.conf");
    conf << "logoutput: " << folder_ << "/danted.log\n"
         << "internal: 127.0.0.1 port = " << port_ << "\n"
         << "external: 127.0.0.1\n"
         << "socksmethod: " << method << "\nclientmethod: none\n"
         << (::geteuid() == 0 ? "user.privileged: root\nuser.unprivileged: nobody\n" : "")
         << "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
         << "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n";
    return {program, "-f", folder_ + "/danted.conf", "-N", "1"};
}

std::vector<std::string> ProxyDaemon::DanteWithCredentialsCommand(const std::string& user,
                                                                  const std::string& password) {
    PrivateAccounts accounts(folder_, user, password);
    // WhyUnavailable returns empty when the files failed, so asking it before error() reports a
    // machine problem as unavailable and a bad name or folder as a plain error.
    if (std::string why = accounts.WhyUnavailable(); !why.empty()) {
        unavailable_ = true;
        error_ = "a SOCKS5 proxy with credentials cannot run here: " + why;
        return {};
    }
    if (!accounts.error().empty()) {
        error_ = accounts.error();
        return {};
    }
    std::vector<std::string> dante = DanteCommand("username");
    // An empty dante vector passes through so Start sees the failure; otherwise the whole dante
    // command becomes the arguments after the wrapper script.
    return dante.empty() ? dante : accounts.Wrap(dante);
}

std::vector<std::string> ProxyDaemon::TinyproxyCommand(const std::string& user,
                                                       const std::string& password) {
    std::string program = FindProgram({"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy"});
    if (program.empty()) {
        error_ = "tinyproxy is not installed";
        return {};
    }
    std::ofstream conf(folder_ + "/tinyproxy.conf");
    conf << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
         << "Allow 127.0.0.1\nLogLevel Info\n";
    // Basic authentication is configured only when a user is given, and the password is written
    // into the file as given.
    if (!user.empty()) {
        conf << "BasicAuth " << user << " " << password << "\n";
    }
    // As root the daemon is told to run as nobody, which the world-writable scratch folder allows.
    if (::geteuid() == 0) {
        conf << "User nobody\nGroup nogroup\n";
    }
    // -d keeps tinyproxy in the foreground, so the spawned pid is the daemon itself and the
    // destructor can wait on it.
    return {program, "-d", "-c", folder_ + "/tinyproxy.conf"};
}

bool ProxyDaemon::Start(Kind kind, const std::string& user, const std::string& password) {
    // Chosen before the command is built because every configuration embeds the port.
    port_ = FreeLoopbackPort();
    std::vector<std::string> argv;
    switch (kind) {
    case Kind::kSocks5:
        folder_ = MakeScratch("danted");
        argv = DanteCommand("none");
        break;
    case Kind::kSocks5WithCredentials:
        folder_ = MakeScratch("danted_credentials");
        argv = DanteWithCredentialsCommand(user, password);
        break;
    case Kind::kHttp:
        folder_ = MakeScratch("tinyproxy");
        argv = TinyproxyCommand(user, password);
        break;
    }
    if (argv.empty()) {
        return false;
    }
    // The log sits in the same folder that the destructor removes.
    pid_t pid = SpawnLogged(argv, folder_ + "/output.log");
    if (pid <= 0) {
        error_ = "cannot start " + argv[0];
        return false;
    }
    pid_ = pid;
    // On a timeout the group is killed and reaped so a retry starts with no stray daemon, and
    // resetting pid_ keeps running() false.
    if (!WaitForLoopbackPort(port_, 5000)) {
        error_ = argv[0] + " did not listen on port " + std::to_string(port_);
        ::kill(-pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return false;
    }
    return true;
}

ProxyDaemon::~ProxyDaemon() {
    if (pid_ > 0) {
        ::kill(-pid_, SIGTERM); // the daemon's own process group: it and its children
        // Up to 100 polls at 20 ms, about two seconds, for the daemon to exit after SIGTERM before
        // the group gets SIGKILL.
        for (int i = 0; i < 100; ++i) {
            // Equals pid_ only once the child has exited and been reaped; 0 means it is still
            // running.
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    std::error_code ignored;
    // Errors are ignored because the destructor has nowhere to report them.
    if (!folder_.empty()) {
        fs::remove_all(folder_, ignored);
    }
}

} // namespace test_support
