#pragma once

#include "local_platform/accounts.h"
#include "local_platform/rooms/prop_shop.h"
#include "local_platform/rooms/room_world.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace local_platform {

// Where a session's messages go: framed and enciphered by the server loop.
class RoomOutbox {
  public:
    virtual void Send(uint16_t id, const std::string& payload) = 0;
    // Puts a connection key in force for everything after the message sent last.
    virtual void SetKey(const std::string& key) = 0;

  protected:
    ~RoomOutbox() = default;
};

// What the sessions of one room server share.
struct RoomServerContext {
    const Accounts* accounts = nullptr;
    std::map<int32_t, Purse>* purses = nullptr;
    const PropPrices* prices = nullptr;                              // what props sell for at use
    std::map<int32_t, std::unique_ptr<RoomWorld>>* worlds = nullptr; // rooms on this port
    int32_t area = 1;
    std::function<void(const std::string&)> log;
};

// The launch ticket of a room login: "T", the account id and 32 random bits, in hex. Game
// clients find their launch block by it, so no two logins may share one.
std::string NewLaunchTicket(int32_t accountId);

// One client's conversation with a room server, independent of sockets and ciphers:
// deciphered payloads in, messages out through the outbox. Texts on the wire are GBK.
class RoomSession : public RoomPeer {
  public:
    RoomSession(RoomServerContext& context, RoomOutbox& outbox);
    ~RoomSession();
    RoomSession(const RoomSession&) = delete;
    RoomSession& operator=(const RoomSession&) = delete;

    // False when the client broke the conversation and the connection should end.
    bool OnMessage(uint16_t id, const std::string& payload);
    void Send(uint16_t id, const std::string& payload) override { outbox_.Send(id, payload); }

  private:
    enum class Stage { kNew, kVersioned, kKeyed, kClientChecked, kLoggedIn, kListed, kJoined };

    bool OnLogin(const std::string& payload);
    void SendRoomList();
    bool OnJoin(const std::string& payload);
    bool OnJoined(uint16_t id, const std::string& payload);
    bool OnUseProp(const std::string& payload);
    bool OnBankMove(const std::string& payload);
    bool OnTransfer(const std::string& payload);
    bool OnBankPassword(const std::string& payload);
    void SendWealth();
    void SendBankAnswer(uint16_t id, uint8_t result);
    Purse& purse();

    RoomServerContext& context_;
    RoomOutbox& outbox_;
    Stage stage_ = Stage::kNew;
    const Account* account_ = nullptr;
    RoomWorld* world_ = nullptr;
};

} // namespace local_platform
