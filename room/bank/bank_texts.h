#pragma once

// The texts of the bank's answers, and the two lines of its message box.

#include "room/bank/bank_checks.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace room::bank {

// The text of a refused answer (11061, 11063, 11065 or 11067); empty when the table of that
// answer has none.
std::string_view BankResultText(std::uint16_t answerId, std::uint8_t result);

// The message after an accepted request. `account_text` is the transfer's account as typed.
std::string BankSuccessText(BankPage page, std::int64_t amount,
                            const platform::GbkText& account_text);

// "您钱包中有%I64d两银子".
std::string WalletLine(std::int64_t wallet);

inline constexpr std::string_view kTextNoBankPassword =
    "银行密码为空，请设置密码后再使用银行功能！";

// The message box's two lines: a text of fewer than 31 bytes is the first line alone; a
// longer one keeps on the first line every character that starts before byte 30, so a
// double-byte character is never cut, and the rest goes on the second.
std::pair<platform::GbkText, platform::GbkText> SplitMessageLines(const platform::GbkText& text);

} // namespace room::bank
