#pragma once

// Every player's props as the server reports them: gold, charm and prop counts, kept per
// player key from the wealth record (11051, the own player's), 11054 and 11055, and
// lowered when a prop is used (11053).

#include "room/core/room_messages.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace room::props {

struct PropsRecord {
    static constexpr std::size_t kMostProps = 99;

    std::int32_t gold = 0;
    std::int32_t charm = 0;
    std::vector<IdPair> props; // (prop id, count), in the server's order
    std::vector<std::int32_t> list1;
    std::vector<IdPair> list3;

    std::int32_t Count(std::int32_t prop) const;
};

class PropsRecords {
  public:
    // The own player's record (from 11051, which may come before the room names the own
    // player) moves with it.
    void SetOwn(PlayerKey own);
    PlayerKey own() const { return own_; }

    void ApplyWealth(const WealthRecord& record);           // 11051
    void ApplyPlayerProps(const PlayerProps& props);        // 11054
    void ApplyPlayerPropCounts(const PlayerPropCounts& pc); // 11055
    // 11053 accepted: `used` of `prop` and `charmCost` charm are spent by `player`.
    void UseProp(PlayerKey player, std::int32_t prop, std::int32_t used, std::int32_t charmCost);

    const PropsRecord* Find(PlayerKey player) const;
    const PropsRecord* Own() const { return Find(own_); }
    bool OwnsProp(PlayerKey player, std::int32_t prop) const;
    std::int32_t Charm(PlayerKey player) const;
    std::int32_t Count(PlayerKey player, std::int32_t prop) const;
    void Forget(PlayerKey player) { records_.erase(player); }

  private:
    PlayerKey own_ = 0;
    std::unordered_map<PlayerKey, PropsRecord> records_;
};

} // namespace room::props
