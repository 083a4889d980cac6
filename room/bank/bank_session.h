#pragma once

// The bank of one room window: balances, transfer limits, the request in flight and the
// mask that blocks the pages from a request until its answer's message is dismissed.
// Every operation answers what the bank window must change.

#include "room/bank/bank_checks.h"
#include "room/bank/bank_texts.h"
#include "room/props/props_catalogue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace room::bank {

class BankSender {
  public:
    virtual bool SendBankInfo() = 0;
    virtual bool SendBankRequest(const BankRequest& request) = 0;

  protected:
    ~BankSender() = default;
};

struct BankView {
    std::optional<std::string> message; // UTF-8, shown in the message box with the mask
    bool refresh_balances = false;
    bool clear_passwords = false;
    std::optional<BankPage> show_page;
    bool operator==(const BankView&) const = default;
};

inline constexpr std::string_view kTextBankOffline = "您已经与服务器失去连接，请重新进入房间！";

class BankSession {
  public:
    explicit BankSession(BankSender& sender) : sender_(sender) {}

    // Each time the room has entered a room: the limits from the props file (none without
    // the file), then the bank information request.
    void LoadLimitsAndAsk(const props::BankLimits& limits);
    // The limits alone, for a room whose link asks for the bank information by itself.
    void LoadLimits(const props::BankLimits& limits) { limits_ = limits; }

    BankView Deposit(const DepositForm& form);
    BankView Fetch(const FetchForm& form);
    BankView Transfer(const TransferForm& form);
    BankView ChangePassword(const PasswordForm& form);

    // Answers 11061, 11063, 11065, 11067.
    BankView OnAnswer(std::uint16_t answerId, std::uint8_t result, std::int64_t wallet,
                      std::int64_t bank, bool no_password);
    // Either button of the message box.
    void DismissMessage() { masked_ = false; }

    const Balances& balances() const { return balances_; }
    const props::BankLimits& limits() const { return limits_; }
    bool masked() const { return masked_; }
    const std::optional<BankRequest>& inFlight() const { return in_flight_; }

  private:
    BankView Submit(const BankCheck& check);
    BankView Message(std::string text);

    BankSender& sender_;
    Balances balances_;
    props::BankLimits limits_;
    std::optional<BankRequest> in_flight_;
    bool masked_ = false;
    std::string formatted_;
};

} // namespace room::bank
