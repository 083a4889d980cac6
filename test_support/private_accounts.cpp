/*
 * Builds a private passwd and shadow pair in a test folder, and the argument vector that
 * bind-mounts that pair over /etc inside a fresh mount namespace before running a command. The
 * constructor checks the folder, the name and the mount program in that order, then writes both
 * files. Any failure lands in error_, which Wrap does not consult, so callers check error() and
 * WhyUnavailable() before running the vector. WhyUnavailable tests for root and for unshare, then
 * runs /bin/true through Wrap once, with its log beside the account files. The fixed script
 * receives the mount program and both paths as positional arguments, so no path is spliced into
 * shell text.
 */
#include "test_support/private_accounts.h"

#include "test_support/spawn_logged.h"

#include <crypt.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test_support {
namespace {

namespace fs = std::filesystem;

// Fixed path; WhyUnavailable checks that it is executable before any wrapped vector is run.
constexpr char kUnshare[] = "/usr/bin/unshare";

// Lays $2 over /etc/passwd and $3 over /etc/shadow with the mount program $1, then becomes
// the rest of the arguments. Constant: every path arrives as an argument.
constexpr char kLayAccountsScript[] = "mount=$1 passwd=$2 shadow=$3; shift 3; "
                                      "\"$mount\" --bind \"$passwd\" /etc/passwd && "
                                      "\"$mount\" --bind \"$shadow\" /etc/shadow && exec \"$@\"";

// Returns the first executable of the two usual locations, or empty, which the constructor turns
// into an error.
std::string FindMount() {
    for (const char* path : {"/usr/bin/mount", "/bin/mount"}) {
        if (::access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

// Names that fit a passwd line and that every account tool accepts.
bool IsPlainUserName(const std::string& user) {
    auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    };
    // Example: "test_user" passes; "1abc" fails on the leading digit, "-x" on the leading dash,
    // "Bob" on the capital, and a 33-character name on length.
    return !user.empty() && user.size() <= 32 && !(user[0] >= '0' && user[0] <= '9') &&
           user[0] != '-' && std::all_of(user.begin(), user.end(), plain);
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string whole = text.str();
    // Trailing newlines and spaces are trimmed so the log can close a one-line reason; a file that
    // cannot be read yields an empty string.
    while (!whole.empty() && (whole.back() == '\n' || whole.back() == ' ')) {
        whole.pop_back();
    }
    return whole;
}

} // namespace

std::string ShadowHash(const std::string& password) {
    // c_str() would cut the password at an embedded NUL and hash a shorter one, so such a password
    // is refused outright.
    if (password.find('\0') != std::string::npos) {
        return {};
    }
    // CRYPT_GENSALT_OUTPUT_SIZE is the library's bound for a setting string, and the _rn call is
    // told that size.
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // No random bytes given: the library draws the salt from the system's random source.
    if (crypt_gensalt_rn("$6$", 0, nullptr, 0, salt, sizeof salt) == nullptr) {
        return {};
    }
    // crypt_data must start zeroed for crypt_r; the hash lives inside it and is copied into the
    // returned string before data goes out of scope.
    crypt_data data{};
    const char* hash = crypt_r(password.c_str(), salt, &data);
    // A crypt failure may come back as a string starting with '*' rather than null, so only a
    // result starting with '$' counts as a hash.
    if (hash == nullptr || hash[0] != '$') {
        return {};
    }
    return hash;
}

// passwd_, shadow_ and mount_ are set even when a check below fails, so Wrap can still build a
// vector; its paths only mean something when error() is empty.
PrivateAccounts::PrivateAccounts(const std::string& folder, const std::string& user,
                                 const std::string& password)
    : passwd_(folder + "/passwd"), shadow_(folder + "/shadow"), mount_(FindMount()) {
    if (!fs::path(folder).is_absolute()) {
        error_ = "the account folder must be an absolute path";
    } else if (!IsPlainUserName(user)) {
        error_ = "'" + user + "' is not a plain account name";
    } else if (mount_.empty()) {
        error_ = "the mount program is missing";
    } else {
        WriteFiles(user, password);
    }
}

bool PrivateAccounts::WriteFiles(const std::string& user, const std::string& password) {
    const std::string hash = ShadowHash(password);
    if (hash.empty()) {
        error_ = "cannot hash the test password with crypt(3)";
        return false;
    }
    // root keeps its name for the daemon's privileged work, nobody for its unprivileged
    // work; neither can log in with a password here.
    std::ofstream(passwd_) << "root:x:0:0:root:/root:/bin/sh\n"
                           << "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n"
                           << user << ":x:4242:65534:" << user
                           << ":/nonexistent:/usr/sbin/nologin\n";
    {
        // The file is narrowed to owner read/write right after opening and before any line is
        // written, so the hash is never written into a more open file.
        std::ofstream shadow(shadow_);
        std::error_code ignored; // a file that did not open fails the flush below
        fs::permissions(shadow_, fs::perms::owner_read | fs::perms::owner_write, ignored);
        shadow << "root:*:19000:0:99999:7:::\n"
               << "nobody:*:19000:0:99999:7:::\n"
               << user << ":" << hash << ":19000:0:99999:7:::\n";
        // flush fails both for a stream that never opened and for a failed write; the inner scope
        // then closes the stream before passwd's mode is set.
        if (!shadow.flush()) {
            error_ = "cannot write " + shadow_;
            return false;
        }
    }
    std::error_code failed;
    // passwd stays readable by all, like the machine's own; a passwd that failed to open does not
    // exist, so setting its mode fails and is reported here.
    fs::permissions(passwd_,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read,
                    failed);
    if (failed) {
        error_ = "cannot write " + passwd_;
        return false;
    }
    return true;
}

// Example with mount /usr/bin/mount and folder /tmp/a: unshare --mount --propagation private
// /bin/sh -c SCRIPT lay-accounts /usr/bin/mount /tmp/a/passwd /tmp/a/shadow CMD...; sh takes
// lay-accounts as $0, the three paths as $1 to $3, and the command follows. Private propagation
// keeps the bind mounts out of the machine's namespace.
std::vector<std::string> PrivateAccounts::Wrap(const std::vector<std::string>& command) const {
    std::vector<std::string> argv = {
        kUnshare,           "--mount",      "--propagation", "private", "/bin/sh", "-c",
        kLayAccountsScript, "lay-accounts", mount_,          passwd_,   shadow_};
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

std::string PrivateAccounts::WhyUnavailable() const {
    if (::geteuid() != 0) {
        return "laying private account files over /etc needs root (a mount namespace and bind "
               "mounts); this process runs as uid " +
               std::to_string(::geteuid());
    }
    if (::access(kUnshare, X_OK) != 0) {
        return std::string(kUnshare) + " is missing (util-linux)";
    }
    if (!error_.empty()) {
        return {}; // not the machine's fault: the caller reports error()
    }
    // The probe runs the full wrapper, so a refused namespace or either refused bind mount shows
    // as a non-zero exit, with the reason in the log.
    const std::string log = fs::path(passwd_).parent_path() / "private_mounts_probe.log";
    if (!RunLogged(Wrap({"/bin/true"}), log)) {
        return "this machine refuses a private mount namespace with bind mounts: " + ReadWhole(log);
    }
    return {};
}

} // namespace test_support
