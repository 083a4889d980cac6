/*
 * Runs one bank window. BankSession holds the balances and limits the checks use, sends requests
 * through sender_, and turns each server answer into a BankView. masked_ is set whenever a request
 * goes out or a message is shown. in_flight_ keeps the last sent request, so its answer can name
 * the amount and account.
 */
#include "room/bank/bank_session.h"

namespace room::bank {

// The limits are in place before the info request goes out, so a transfer checked after the answer
// uses them.
void BankSession::LoadLimitsAndAsk(const props::BankLimits& limits) {
    LoadLimits(limits);
    sender_.SendBankInfo();
}

BankView BankSession::Message(std::string text) {
    masked_ = true;
    BankView view;
    view.message = std::move(text);
    return view;
}

BankView BankSession::Submit(const BankCheck& check) {
    if (!check.request) {
        return Message(std::string(check.text));
    }
    // A request is remembered only once sending succeeds, so a failed send leaves no request
    // waiting for an answer.
    if (!sender_.SendBankRequest(*check.request)) {
        // No answer will come to lift the mask: say so now.
        return Message(std::string(kTextBankOffline));
    }
    in_flight_ = check.request;
    masked_ = true;
    return {};
}

BankView BankSession::Deposit(const DepositForm& form) {
    return Submit(CheckDeposit(form, balances_));
}

BankView BankSession::Fetch(const FetchForm& form) {
    return Submit(CheckFetch(form, balances_));
}

BankView BankSession::Transfer(const TransferForm& form) {
    return Submit(CheckTransfer(form, balances_, limits_, &formatted_));
}

BankView BankSession::ChangePassword(const PasswordForm& form) {
    return Submit(CheckPassword(form));
}

BankView BankSession::OnAnswer(std::uint16_t answerId, std::uint8_t result, std::int64_t wallet,
                               std::int64_t bank, bool no_password) {
    // An info answer neither uses nor clears in_flight_, so one arriving between a request and its
    // answer leaves that request for its own answer.
    const std::optional<BankRequest> request =
        answerId == kBankInfoAnswer ? std::nullopt : in_flight_;
    if (answerId != kBankInfoAnswer) {
        in_flight_.reset();
    }
    // in_flight_ is already cleared for non-info answers, so a failure also ends the wait.
    if (result != 0) {
        return Message(std::string(BankResultText(answerId, result)));
    }
    BankView view;
    switch (answerId) {
    case kBankMoveAnswer:
        balances_ = {wallet, bank};
        view = Message(request ? BankSuccessText(request->page, request->amount, {}) : "");
        view.refresh_balances = true;
        view.clear_passwords = true;
        return view;
    case kBankInfoAnswer:
        balances_ = {wallet, bank};
        if (no_password) {
            view = Message(std::string(kTextNoBankPassword));
            view.show_page = BankPage::kPassword;
        }
        view.refresh_balances = true;
        return view;
    case kBankTransferAnswer:
        // A transfer answer updates only the bank balance; the wallet keeps its old value.
        balances_.bank = bank;
        view = Message(
            request ? BankSuccessText(BankPage::kTransfer, request->amount, request->account_text)
                    : "");
        view.refresh_balances = true;
        view.clear_passwords = true;
        return view;
    case kBankPasswordAnswer:
        view = Message(BankSuccessText(BankPage::kPassword, 0, {}));
        view.clear_passwords = true;
        return view;
    // Unknown ids show nothing, although any in-flight request was already dropped above.
    default:
        return {};
    }
}

} // namespace room::bank
