#pragma once

#include "local_platform/room_catalogue.h"
#include "local_platform/rooms/gomoku_table.h"
#include "local_platform/rooms/room_payloads.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace local_platform {

// A connected client as a room sees it.
class RoomPeer {
  public:
    virtual void Send(uint16_t id, const std::string& payload) = 0;

  protected:
    ~RoomPeer() = default;
};

// Money and props of the platform's accounts, shared by every room server.
struct Purse {
    int64_t wallet = 10000;
    int64_t bank = 50000;
    std::string password; // the bank password (GBK); empty: none set
    int32_t gold = 500;
    int32_t charm = 0;
    // Prop number -> count. A prop used up stays listed with 0 (the lucky star, 304, is
    // one), so its next use buys it.
    std::map<int32_t, int32_t> props = {{5, 1}, {50, 5}, {51, 2}, {301, 3}, {304, 0}};
};

// One room: its tables, its players (real clients and simulated ones) and its games.
class RoomWorld {
  public:
    using Log = std::function<void(const std::string&)>;
    RoomWorld(RoomPlan plan, int32_t area, std::map<int32_t, Purse>& purses, Log log);

    const RoomPlan& plan() const { return plan_; }
    size_t playerCount() const { return players_.size(); }

    // A real player enters: it gets the tables and players, the others get it.
    void Join(RoomPeer& peer, const room_wire::PlayerFields& player);
    void Leave(RoomPeer& peer);
    bool Has(RoomPeer& peer) const;

    // `password`: the table password the client sends with a seat (at most 21 bytes).
    void SeatAction(RoomPeer& peer, uint8_t action, uint16_t table, uint8_t seat,
                    const std::string& password = {});
    // A desk rule (11022). Its table password locks the table the player sits at, now or
    // at the next empty table it takes; the lock goes when the table empties. The limits are
    // kept with the rule and not enforced.
    void DeskRule(RoomPeer& peer, const std::string& record);
    void Kick(RoomPeer& peer, int32_t area, int32_t id);
    void Invite(RoomPeer& peer, const std::string& payload, int32_t area, int32_t id);
    // A queue request (11351). Only auto-seat rooms queue: a standing player is told it is
    // queued and, two seconds on, takes the next free seat, ready at once.
    void AutoQueue(RoomPeer& peer);
    bool IsAutoSeat() const { return plan_.kind == 3; }
    void Speaker(RoomPeer& peer, const std::string& textGbk);
    // A chat line of a real player, passed to the room under the player's own identity.
    void ChatFrom(RoomPeer& peer, uint8_t channel, const std::string& textGbk);
    void Gift(RoomPeer& peer, int32_t kind, int32_t count, int32_t area, int32_t id);
    // The peer's wallet or score changed: everyone sees its numbers again.
    void NumbersChanged(RoomPeer& peer);
    bool IsPlaying(RoomPeer& peer) const;
    // A message of the peer's game client, forwarded by its room (113, 11101, 11105 and
    // the game's own messages). False when the room has no game for it.
    bool GameMessage(RoomPeer& peer, uint16_t id, const std::string& payload);
    // Gomoku rooms run real games with a bot at the seat a simulated player takes.
    bool IsGomoku() const;
    int64_t Score(RoomPeer& peer) const;

    // Moves the simulation on to `nowMs` (a monotonic clock in milliseconds).
    void Tick(uint64_t nowMs);

  private:
    struct Player {
        room_wire::PlayerFields fields;
        RoomPeer* peer = nullptr;   // null for simulated players
        std::string table_password; // from the player's last desk rule; empty: none
    };
    struct Table {
        uint8_t state = 0;
        std::vector<uint64_t> seats; // player keys, 0 = free
        std::string password;        // empty: the table is open
        uint64_t game_ends = 0;
        // A Gomoku game with a real player: it starts once every real player's game client
        // has announced itself, and is given up if that does not happen in time.
        std::unique_ptr<GomokuTable> gomoku;
        std::vector<bool> client_ready;
        uint64_t gomoku_start_by = 0;
    };

    static uint64_t Key(int32_t area, int32_t id);
    Player* Find(uint64_t key);
    Player* FindPeer(RoomPeer& peer);
    void Broadcast(uint16_t id, const std::string& payload, RoomPeer* except = nullptr);
    void SetState(Player& player, int16_t state, uint16_t table, uint8_t seat);
    void TableStateChanged(uint16_t number);
    void BroadcastTableState(uint16_t number);
    // Sits a real player; at an empty table the player's desk-rule password locks it.
    void TakeSeat(Player& player, uint16_t number, uint8_t seat);
    bool Locked(size_t index) const { return !tables_[index].password.empty(); }
    void MaybeStartGame(uint16_t number);
    void EndGame(uint16_t number);
    void StartGomoku(uint16_t number);
    void EndGomoku(uint16_t number);
    void SeatBotBeside(uint16_t number);
    Table* TableOf(RoomPeer& peer, int* seat);
    void AddSimulated();
    void RemovePlayer(uint64_t key);
    void SimulateSits(int count);
    void SimulateStands(int count);
    void SimulateDepartures(int count);
    void SimulateChats(int count);
    void SimulateReady();
    void SeatQueued();
    void SimulateInvitations();
    int Events(double perSecond, double seconds);

    RoomPlan plan_;
    int32_t area_;
    std::map<int32_t, Purse>& purses_;
    Log log_;
    std::vector<Table> tables_; // index = number - 1
    std::unordered_map<uint64_t, Player> players_;
    std::vector<uint64_t> order_; // arrival order, for the entry batch
    std::mt19937 random_;
    int32_t next_simulated_id_ = 900000;
    uint64_t last_tick_ = 0;
    uint64_t next_notice_ = 0;
    uint64_t next_invitation_ = 0;
    // Real players waiting for a seat in an auto-seat room, with the time from which
    // they may be seated (a moment later, as a real queue takes).
    std::vector<std::pair<uint64_t, uint64_t>> queue_;
};

} // namespace local_platform
