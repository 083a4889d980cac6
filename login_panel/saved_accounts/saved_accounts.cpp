/*
 * Keeps the remembered accounts in a vector ordered oldest to newest. Each change removes the old
 * entry and appends the new one, so the back is always the latest login. The constructor and
 * Remember match account bytes exactly, Forget ignores ASCII case, and Find prefers an exact
 * match.
 */
#include "login_panel/saved_accounts/saved_accounts.h"

#include "engine/text/gbk_text.h"

#include <algorithm>

namespace login_panel {

bool SavedAccount::FitsFields() const {
    // Strict less-than leaves room for the terminator: a 127-byte account fits, a 128-byte one
    // does not.
    return account.Size() < kAccountField && password.Size() < kPasswordField &&
           third.Size() < kThirdField;
}

SavedAccountList::SavedAccountList(const std::vector<SavedAccount>& entries) {
    for (const SavedAccount& entry : entries) {
        // File entries [A, B, A] become [B, A], and the later A keeps its own data.
        std::erase_if(entries_,
                      [&](const SavedAccount& held) { return held.account == entry.account; });
        entries_.push_back(entry);
    }
}

bool SavedAccountList::Remember(int32_t save_password, const platform::GbkText& account,
                                const platform::GbkText& password) {
    // The entry is built before the size check, so a refusal leaves the list untouched.
    SavedAccount entry;
    entry.save_password = save_password;
    entry.account = account;
    if (save_password) {
        entry.password = password;
    }
    if (!entry.FitsFields()) {
        return false;
    }
    // This is an exact-byte match: "Bob" and "bob" stay separate entries here, though Forget
    // removes both.
    std::erase_if(entries_, [&](const SavedAccount& held) { return held.account == account; });
    entries_.push_back(std::move(entry));
    return true;
}

bool SavedAccountList::Forget(const platform::GbkText& account) {
    return std::erase_if(entries_, [&](const SavedAccount& held) {
               return engine::GbkEqualsNoCase(held.account.Bytes(), account.Bytes());
           }) > 0;
}

const SavedAccount* SavedAccountList::Latest() const {
    return entries_.empty() ? nullptr : &entries_.back();
}

const SavedAccount* SavedAccountList::Find(const platform::GbkText& account) const {
    const SavedAccount* found = nullptr;
    // Scans newest first. It returns the first exact match, and otherwise remembers the newest
    // case-insensitive one. Example: [bob, Bob] searched for "bob" records "Bob" first, then
    // returns "bob".
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->account == account) {
            return &*it;
        }
        if (!found && engine::GbkEqualsNoCase(it->account.Bytes(), account.Bytes())) {
            found = &*it;
        }
    }
    return found;
}

} // namespace login_panel
