#pragma once

#include "local_platform/accounts.h"
#include "local_platform/room_catalogue.h"
#include "local_platform/rooms/prop_shop.h"
#include "local_platform/rooms/room_world.h"

#include "channel/channel_keys.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace local_platform {

struct RoomServerOptions {
    std::string data_folder;
    // Serve every room on this one port instead of the catalogue's (-1: the catalogue's;
    // 0: a free port). Tests use it to keep off fixed ports.
    int port = -1;
    std::function<void(const std::string&)> log; // defaults to stderr
};

// The room servers of the local platform: one listener per port of the catalogue's rooms,
// each serving the rooms at that port, with their simulated players, run by one poll loop.
class RoomServers {
  public:
    explicit RoomServers(RoomServerOptions options);
    ~RoomServers();
    RoomServers(const RoomServers&) = delete;
    RoomServers& operator=(const RoomServers&) = delete;

    bool Open(std::string* error);
    // Port of each room after Open (the catalogue's or the override).
    std::map<int32_t, uint16_t> RoomPorts() const;
    // The rooms whose port another program holds, with that port: they are not served.
    const std::map<int32_t, uint16_t>& UnservedRooms() const { return unserved_; }
    void Run();
    void Stop();

  private:
    class Loop;
    RoomServerOptions options_;
    Accounts accounts_;
    channel::ChannelKeys keys_;
    int32_t area_ = 1;
    std::map<int32_t, Purse> purses_;
    PropPrices prices_;
    std::map<int32_t, uint16_t> unserved_;
    std::unique_ptr<Loop> loop_;
};

} // namespace local_platform
