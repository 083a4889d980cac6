#pragma once

// What the room tests share: a peer that keeps what the room sends it, and a room whose
// simulated players stay still unless a test turns something on.

#include "local_platform/rooms/room_world.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace local_platform_test {

class RecordingPeer : public local_platform::RoomPeer {
  public:
    void Send(uint16_t id, const std::string& payload) override { sent.emplace_back(id, payload); }
    std::vector<std::string> All(uint16_t id) const {
        std::vector<std::string> out;
        for (const auto& [each, payload] : sent) {
            if (each == id) {
                out.push_back(payload);
            }
        }
        return out;
    }
    bool Got(uint16_t id) const {
        return std::any_of(sent.begin(), sent.end(), [&](const auto& m) { return m.first == id; });
    }
    std::string Last(uint16_t id) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            if (it->first == id) {
                return it->second;
            }
        }
        return {};
    }
    std::vector<std::pair<uint16_t, std::string>> sent;
};

// `population` simulated players that neither come, go, sit, stand, chat nor invite, no
// server notices, and games long enough to outlast a test.
inline local_platform::RoomPlan StillRoomPlan(int32_t id, const std::string& keyword,
                                              uint16_t tables, uint16_t seats, int population) {
    local_platform::RoomPlan plan;
    plan.id = id;
    plan.keyword = keyword;
    plan.tables = tables;
    plan.seats = seats;
    plan.simulation.population = population;
    plan.simulation.most = population;
    plan.simulation.arrivals = 0;
    plan.simulation.departures = 0;
    plan.simulation.sits = 0;
    plan.simulation.stands = 0;
    plan.simulation.chats = 0;
    plan.simulation.notice_seconds = 0;
    plan.simulation.game_seconds = 1000;
    plan.simulation.invite_seconds = 0;
    return plan;
}

} // namespace local_platform_test
