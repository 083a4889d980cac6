/*
 * Runs the bank's form checks. Each Check function parses the typed text, tests its rules in a
 * fixed order and returns a refusal with the text of the first rule that fails; otherwise it
 * returns a filled BankRequest. BuildBankRequest then picks the outgoing message by the request's
 * id. A refusal's text is a view, either of a literal or of the caller's `formatted` string.
 */
#include "room/bank/bank_checks.h"

#include "engine/text/number_text.h"
#include "room/core/text_format.h"

namespace room::bank {

namespace {

// Held as 64-bit so the comparison with a parsed 64-bit amount cannot overflow.
constexpr std::int64_t kMostSent = INT32_MAX;

BankCheck Refuse(std::string_view text) {
    return {std::nullopt, text};
}

// Anything passing this fits an int32 unchanged, which makes the casts below exact.
bool Sendable(std::int64_t value) {
    return value >= 1 && value <= kMostSent;
}

} // namespace

int BackgroundFrame(BankPage page) {
    switch (page) {
    case BankPage::kDeposit:
        return 1;
    case BankPage::kFetch:
        return 4;
    case BankPage::kTransfer:
        return 0;
    case BankPage::kPassword:
        return 5;
    }
    // Reached only by a page value outside the four listed ones.
    return 4;
}

// Text with no digits gives 0, so an empty or non-numeric box fails each `<= 0` check below.
std::int64_t ParseAmount(std::string_view text) {
    return engine::ParseLeadingLong(text, 0);
}

BankCheck CheckDeposit(const DepositForm& form, const Balances& balances) {
    const std::int64_t amount = ParseAmount(form.amount);
    // Zero, negative and non-numeric amounts get the enter-an-amount text. Amounts above the
    // wallet or above INT32_MAX get the other text: with a wallet of 100, "150" is refused, and so
    // is "3000000000" even with a larger wallet.
    if (amount <= 0) {
        return Refuse("请输入存入的金额!");
    }
    if (amount > balances.wallet || !Sendable(amount)) {
        return Refuse("请检查存入的金额是否有误!");
    }
    BankRequest r;
    r.id = kBankMove;
    r.page = BankPage::kDeposit;
    r.operation = kBankDeposit;
    r.amount = static_cast<std::int32_t>(amount);
    return {r, {}};
}

BankCheck CheckFetch(const FetchForm& form, const Balances& balances) {
    const std::int64_t amount = ParseAmount(form.amount);
    if (amount <= 0) {
        return Refuse("请输入正确的金额!");
    }
    if (amount > balances.bank || !Sendable(amount)) {
        return Refuse("请检查取出的金额是否有误!");
    }
    BankRequest r;
    r.id = kBankMove;
    r.page = BankPage::kFetch;
    r.operation = kBankFetch;
    r.amount = static_cast<std::int32_t>(amount);
    // The password is passed on as typed; it is not checked here.
    r.password = form.password;
    return {r, {}};
}

BankCheck CheckTransfer(const TransferForm& form, const Balances& balances,
                        const props::BankLimits& limits, std::string* formatted) {
    // Order: both boxes filled, both equal as typed, account in 1..INT32_MAX, amount positive, the
    // remit_left floor, the per-transfer minimum and maximum, then the balance and int32 range.
    // With a bank balance of 1000 and remit_left 100, an amount of 950 leaves 50 and is refused by
    // the floor check.
    if (form.account.empty() || form.account_again.empty()) {
        return Refuse("请输入转帐的帐号!");
    }
    if (form.account != form.account_again) {
        return Refuse("请检查两次帐号输入是否一致!");
    }
    const std::int64_t account = ParseAmount(form.account_again);
    if (!Sendable(account)) {
        return Refuse("请输入正确的转帐帐号!");
    }
    const std::int64_t amount = ParseAmount(form.amount);
    if (amount <= 0) {
        return Refuse("请输入正确的转帐金额!");
    }
    // The texts with a number are made here; `formatted` keeps them alive for the caller.
    if (balances.bank - amount < limits.remit_left) {
        *formatted = Format("转帐后帐户金额少于:%d无法完成转帐!", limits.remit_left);
        // The refusal's text views *formatted, so the string must outlive the returned BankCheck.
        return Refuse(*formatted);
    }
    if (amount < limits.remit_per_time_min) {
        *formatted = Format("每次转帐最少金额为:%d 请确认后重新操作!", limits.remit_per_time_min);
        return Refuse(*formatted);
    }
    if (amount > limits.remit_per_time_max) {
        *formatted = Format("每次转帐最高金额为:%d 请确认后重新操作!", limits.remit_per_time_max);
        return Refuse(*formatted);
    }
    if (amount > balances.bank || !Sendable(amount)) {
        return Refuse("请检查转帐金额是否有误!");
    }
    BankRequest r;
    r.id = kBankTransfer;
    r.page = BankPage::kTransfer;
    r.account = static_cast<std::int32_t>(account);
    r.amount = static_cast<std::int32_t>(amount);
    // Keeps the typed bytes so the success message can show the account as entered.
    r.account_text = platform::GbkText::FromBytes(form.account_again);
    r.password = form.password;
    return {r, {}};
}

BankCheck CheckPassword(const PasswordForm& form) {
    // Checked before emptiness, so two empty new boxes get the cannot-be-empty text, while one
    // empty box gets the mismatch text.
    if (form.new_password != form.new_password_again) {
        return Refuse("请检查两次新密码输入是否一致!");
    }
    if (form.new_password.empty()) {
        return Refuse("重设密码不能为空!");
    }
    if (form.new_password == form.old_password) {
        return Refuse("新旧密码不能相同,请重输新密码!");
    }
    BankRequest r;
    r.id = kBankPassword;
    r.page = BankPage::kPassword;
    r.password = form.old_password;
    r.new_password = form.new_password;
    return {r, {}};
}

codec::Outgoing BuildBankRequest(const BankRequest& request) {
    switch (request.id) {
    case kBankMove:
        return codec::BuildBankMove(request.operation, request.amount, request.password);
    case kBankTransfer:
        return codec::BuildBankTransfer(request.account, request.amount, request.password);
    // Every id other than move and transfer builds the password message. Only the move message
    // carries the operation byte.
    default:
        return codec::BuildBankPassword(request.password, request.new_password);
    }
}

} // namespace room::bank
