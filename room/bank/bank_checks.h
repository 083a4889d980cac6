#pragma once

// The bank's four pages as forms: the checks made before anything is sent, each failure
// with the text the player sees, and the request that goes out when every check passes.
// Amounts and the transfer target travel in 32-bit fields, so only 1..2147483647 is ever
// sent: a larger number would arrive as its low bits, a negative amount or someone else's
// account.

#include "platform/text/gbk_text.h"
#include "room/core/room_codec.h"
#include "room/props/props_catalogue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace room::bank {

enum class BankPage : int { kDeposit = 0, kFetch = 1, kTransfer = 2, kPassword = 3 };

// The frame of "Bank.BankBG" that each page shows.
int BackgroundFrame(BankPage page);

struct Balances {
    std::int64_t wallet = 0;
    std::int64_t bank = 0;
};

struct BankRequest {
    std::uint16_t id = 0; // 11060, 11064 or 11066
    BankPage page = BankPage::kDeposit;
    std::uint8_t operation = 0; // 11060: 1 fetch, 2 deposit
    std::int32_t amount = 0;
    std::int32_t account = 0;
    platform::GbkText account_text; // as typed, for the success message
    std::string password;           // GBK; the old one for 11066
    std::string new_password;       // 11066

    bool operator==(const BankRequest&) const = default;
};

struct BankCheck {
    std::optional<BankRequest> request;
    std::string_view text; // UTF-8, for the message box when no request
};

// What the boxes hold, as typed (GBK).
struct DepositForm {
    std::string amount;
};
struct FetchForm {
    std::string amount, password;
};
struct TransferForm {
    std::string account, account_again, amount, password;
};
struct PasswordForm {
    std::string old_password, new_password, new_password_again;
};

BankCheck CheckDeposit(const DepositForm& form, const Balances& balances);
BankCheck CheckFetch(const FetchForm& form, const Balances& balances);
BankCheck CheckTransfer(const TransferForm& form, const Balances& balances,
                        const props::BankLimits& limits, std::string* formatted);
BankCheck CheckPassword(const PasswordForm& form);

// The request's message (throws channel::PayloadError for a password over 20 bytes).
codec::Outgoing BuildBankRequest(const BankRequest& request);

// A box's text as a 64-bit decimal number: leading blanks and a sign, digits up to the
// first other character, 0 without digits; past the 64-bit range it saturates.
std::int64_t ParseAmount(std::string_view text);

} // namespace room::bank
