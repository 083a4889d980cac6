#pragma once

#include "local_platform/data_file.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace local_platform {

// One player of the platform, as the accounts file describes it (texts in UTF-8).
struct Account {
    std::string name; // the account the player types
    std::string password_hash;
    int32_t id = 0;
    std::string name2;
    std::string name3;
    std::string nickname;
    uint8_t sex = '1';
    int32_t face = 0;
    std::array<int32_t, 10> n4to13{}; // carried to the lobby, not interpreted
    int32_t member_level = 0;
    int32_t n15 = 0;
    bool locked = false;
    int forced_result = 0; // a result code this account always gets (for trying the texts)
    std::string message;   // the message that goes with result code 1
};

// The outcome of one login request: code 0 with the account, or a refusal code.
struct LoginDecision {
    uint8_t code = 0;
    const Account* account = nullptr;
    std::string message; // UTF-8
};

// Result codes the platform answers with; the client's table gives their texts.
inline constexpr uint8_t kResultServerMessage = 1;
inline constexpr uint8_t kResultNoSuchAccount = 3;
inline constexpr uint8_t kResultWrongPassword = 4;
inline constexpr uint8_t kResultLocked = 22;
inline constexpr uint8_t kResultWrongArea = 54;

class Accounts {
  public:
    static Accounts FromFile(const DataFile& file);

    // `areaId` 0 in the platform settings accepts every area.
    LoginDecision Decide(const std::string& account, const std::string& password,
                         int32_t requestedArea, int32_t platformArea) const;
    const Account* Find(const std::string& account) const;
    const Account* FindById(int32_t id) const;
    size_t size() const { return accounts_.size(); }

  private:
    std::map<std::string, Account> accounts_; // by account name in lower case
};

} // namespace local_platform
