#pragma once

#include "login_panel/saved_accounts/saved_accounts.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace login_panel {

// "Userinfo.dat": a 16-byte header, then one 516-byte record per saved account (u32 n,
// then 512 bytes holding the entry serialised to n bytes and enciphered in whole blocks
// with the machine's identification text). Files without the header are the older form,
// whose records hold a zlib stream of a fixed 268-byte entry; they are read and written
// back in the current form.
inline constexpr uint32_t kSavedAccountsMagic = 0x32525189;
inline constexpr uint32_t kSavedAccountsHeaderSize = 16;
inline constexpr uint32_t kSavedAccountsStamp = 0x0132B4D7;
inline constexpr size_t kSavedAccountRecordSize = 516;
inline constexpr size_t kSavedAccountBlockSize = 512;
inline constexpr size_t kLegacyEntrySize = 268;

// A record that was left out, numbered from 0 in file order, and why (for logs and
// operators; never holds a password).
struct RefusedRecord {
    size_t index = 0;
    std::string reason;
};

struct SavedAccountsContent {
    std::vector<SavedAccount> entries; // in file order
    std::vector<RefusedRecord> refused;
    bool legacy = false;
};

// Decodes a whole file; a damaged record is refused on its own and the others still load.
SavedAccountsContent DecodeSavedAccounts(std::string_view bytes, std::string_view hardware_code);

// The whole file for these entries. An entry whose texts do not fit is skipped (counted
// in `skipped` when given).
std::string EncodeSavedAccounts(const std::vector<SavedAccount>& entries,
                                std::string_view hardware_code, size_t* skipped = nullptr);

// The saved accounts of one file as the dialog keeps them: loaded once, changed by logins
// and by forgetting, written back whole.
class SavedAccountsStore {
  public:
    SavedAccountsStore(std::string nativePath, std::string hardware_code);

    // Replaces the list with what the file holds; a missing file gives an empty list.
    // What was refused is in the result.
    SavedAccountsContent Load();

    SavedAccountList& list() { return list_; }
    const SavedAccountList& list() const { return list_; }

    // Remembers a login (see SavedAccountList::Remember).
    bool Remember(int32_t save_password, const platform::GbkText& account,
                  const platform::GbkText& password);
    // Forgets an account; the next Save writes the file even when the list is now empty,
    // so a cleared last account does not come back.
    bool Forget(const platform::GbkText& account);

    // Writes the file atomically, readable by its owner only. An empty list that nobody
    // emptied (a missing file, or one that did not decode here) leaves the file as it is.
    bool Save();

  private:
    std::string path_;
    std::string hardware_code_;
    SavedAccountList list_;
    bool forgotten_ = false;
};

} // namespace login_panel
