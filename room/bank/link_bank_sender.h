#pragma once

// The bank's requests sent over the room link.

#include "room/bank/bank_session.h"
#include "room/core/room_link.h"

namespace room::bank {

class LinkBankSender : public BankSender {
  public:
    explicit LinkBankSender(RoomLink& link) : link_(link) {}

    bool SendBankInfo() override { return link_.BankInfo(); }
    bool SendBankRequest(const BankRequest& request) override;

  private:
    RoomLink& link_;
};

} // namespace room::bank
