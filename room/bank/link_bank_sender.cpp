/*
 * Sends each bank request through the room-link call that matches its id. An unrecognised id sends
 * nothing and returns false.
 */
#include "room/bank/link_bank_sender.h"

namespace room::bank {

bool LinkBankSender::SendBankRequest(const BankRequest& r) {
    switch (r.id) {
    case kBankMove:
        return link_.BankMove(r.operation, r.amount, r.password);
    case kBankTransfer:
        return link_.BankTransfer(r.account, r.amount, r.password);
    case kBankPassword:
        return link_.BankPassword(r.password, r.new_password);
    default:
        return false;
    }
}

} // namespace room::bank
