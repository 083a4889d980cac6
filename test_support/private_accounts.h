#pragma once

// Account files for a daemon that checks passwords against the system's accounts (dante's
// username method): a passwd and shadow pair holding root, nobody and one test account,
// laid over /etc/passwd and /etc/shadow only inside a private mount namespace of that
// daemon. The machine's own accounts never change, and the pair goes with its folder.

#include <string>
#include <vector>

namespace test_support {

class PrivateAccounts {
  public:
    // Writes the pair into `folder` (an absolute path); check error(), empty when ready.
    PrivateAccounts(const std::string& folder, const std::string& user,
                    const std::string& password);

    const std::string& error() const { return error_; }

    // The argument vector that runs `command` in a mount namespace of its own where the
    // pair stands in for the machine's account files. The paths travel as arguments of a
    // fixed script, never as part of it.
    std::vector<std::string> Wrap(const std::vector<std::string>& command) const;

    // Why a command cannot be wrapped on this machine (not root, or private mount
    // namespaces refused), after trying it once; empty when it can.
    std::string WhyUnavailable() const;

  private:
    bool WriteFiles(const std::string& user, const std::string& password);

    std::string passwd_;
    std::string shadow_;
    std::string mount_;
    std::string error_;
};

// A SHA-512 crypt(3) hash of `password` with a fresh random salt; empty on failure.
std::string ShadowHash(const std::string& password);

} // namespace test_support
