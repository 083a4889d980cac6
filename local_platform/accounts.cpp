/*
 * Loads player accounts from a sectioned data file and decides login requests against them.
 * FromFile turns each section into an Account keyed by its lower-cased name, so Find ignores case,
 * and a later section whose name differs only in case replaces an earlier one. Decide checks the
 * area, the account, the password, the lock and a forced result code, in that order, and returns
 * the first refusal or code 0 with the account.
 */
#include "local_platform/accounts.h"

#include "local_platform/password_hash.h"

#include <cctype>

namespace local_platform {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

Account AccountFrom(const DataFile& file, const DataFile::Section& section) {
    // A missing key reads as the fallback, 0 unless one is given, and the number is narrowed to 32
    // bits.
    auto number = [&](const char* key, long long fallback = 0) {
        return static_cast<int32_t>(file.GetNumber(section.name, key, fallback));
    };
    Account account;
    account.name = section.name;
    account.password_hash = file.Get(section.name, "password");
    account.id = number("id");
    account.name2 = file.Get(section.name, "name2");
    account.name3 = file.Get(section.name, "name3");
    account.nickname = file.Get(section.name, "nickname");
    // Only the first byte is kept; a missing key gives '1', an empty value gives 0.
    std::string sex = file.Get(section.name, "sex", "1");
    account.sex = sex.empty() ? 0 : static_cast<uint8_t>(sex[0]);
    account.face = number("face");
    for (size_t i = 0; i < account.n4to13.size(); ++i) {
        // Keys n4 to n13 fill the ten slots in order, index 0 from n4.
        account.n4to13[i] = number(("n" + std::to_string(i + 4)).c_str());
    }
    account.member_level = number("member");
    account.n15 = number("n15");
    account.locked = number("locked") != 0;
    account.forced_result = number("result");
    account.message = file.Get(section.name, "message");
    return account;
}

} // namespace

Accounts Accounts::FromFile(const DataFile& file) {
    Accounts accounts;
    for (const auto& section : file.sections()) {
        accounts.accounts_[Lower(section.name)] = AccountFrom(file, section);
    }
    return accounts;
}

const Account* Accounts::Find(const std::string& account) const {
    auto it = accounts_.find(Lower(account));
    return it == accounts_.end() ? nullptr : &it->second;
}

const Account* Accounts::FindById(int32_t id) const {
    for (const auto& [name, account] : accounts_) {
        if (account.id == id) {
            return &account;
        }
    }
    return nullptr;
}

LoginDecision Accounts::Decide(const std::string& name, const std::string& password,
                               int32_t requestedArea, int32_t platformArea) const {
    // A platform area of 0 skips this check; e.g. platform 5 and requested 7 give code 54 before
    // the account is even looked up.
    if (platformArea != 0 && requestedArea != platformArea) {
        return {kResultWrongArea, nullptr, {}};
    }
    const Account* account = Find(name);
    if (!account) {
        return {kResultNoSuchAccount, nullptr, {}};
    }
    if (!PasswordMatches(password, account->password_hash)) {
        return {kResultWrongPassword, nullptr, {}};
    }
    if (account->locked) {
        return {kResultLocked, nullptr, {}};
    }
    // Values outside 1 to 255 are ignored and the login succeeds; only this branch passes the
    // account's message on.
    if (account->forced_result > 0 && account->forced_result <= 255) {
        return {static_cast<uint8_t>(account->forced_result), nullptr, account->message};
    }
    return {0, account, {}};
}

} // namespace local_platform
