// Feeds arbitrary files to the saved-accounts decoder, keyed with the identification text
// the fixture files were made with (they are the seeds). Every entry that loads must fit
// its fields, and writing the entries back must read back as the same entries.
#include "login_panel/saved_accounts/saved_accounts_file.h"

#include <cstdlib>

namespace {

const std::string kHardwareCode = "Gbfebfbff000906ea00000000 S3Z9NB0K123456X";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace login_panel;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SavedAccountsContent content = DecodeSavedAccounts(bytes, kHardwareCode);
    for (const SavedAccount& entry : content.entries) {
        if (!entry.FitsFields()) {
            std::abort();
        }
    }
    size_t skipped = 0;
    std::string again = EncodeSavedAccounts(content.entries, kHardwareCode, &skipped);
    SavedAccountsContent reread = DecodeSavedAccounts(again, kHardwareCode);
    if (skipped != 0 || !reread.refused.empty() || reread.entries != content.entries) {
        std::abort();
    }
    return 0;
}
