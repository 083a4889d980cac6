#pragma once

#include "platform/text/gbk_text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace login_panel {

// One account the dialog remembers. Texts are shorter than their fields.
struct SavedAccount {
    int32_t save_password = 0;
    platform::GbkText account;  // under kAccountField bytes
    platform::GbkText password; // under kPasswordField bytes; empty unless save_password
    platform::GbkText third;    // under kThirdField bytes; always empty when we write it

    static constexpr size_t kAccountField = 128;
    static constexpr size_t kPasswordField = 128;
    static constexpr size_t kThirdField = 8;

    // Every text fits its field with its terminator.
    bool FitsFields() const;
    friend bool operator==(const SavedAccount&, const SavedAccount&) = default;
};

// The saved accounts in the order of their last successful login, the most recent last;
// each account text at most once.
class SavedAccountList {
  public:
    SavedAccountList() = default;
    // Takes entries in file order; a later entry with the same account replaces an earlier.
    explicit SavedAccountList(const std::vector<SavedAccount>& entries);

    // After a successful login: the entry with exactly this account text moves to the end,
    // with the password kept only when the save-password flag is not 0. False (nothing
    // changed) when a text does not fit its field.
    bool Remember(int32_t save_password, const platform::GbkText& account,
                  const platform::GbkText& password);
    // Forgets every entry whose whole account equals `account`, ignoring the case of ASCII
    // letters. True when one was removed.
    bool Forget(const platform::GbkText& account);

    // The most recent entry, or null.
    const SavedAccount* Latest() const;
    // The most recent entry whose account equals `account` ignoring ASCII case, preferring
    // one with exactly that text; null when none does.
    const SavedAccount* Find(const platform::GbkText& account) const;

    const std::vector<SavedAccount>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

  private:
    std::vector<SavedAccount> entries_;
};

} // namespace login_panel
