#pragma once

// What the room knows: the server's room list, the tables of the current room and the
// players in it. Sized for large rooms: tables in a vector by number, players in a hash
// map on their 64-bit key, each player knowing the seat it holds, and a player order with
// the room's own player first, sorted on precomputed keys.
//
// The model holds no lock of its own: its owner (RoomLink) applies messages to it under
// the room's one lock, and readers take that lock through RoomLink::WithModel.

#include "room/core/room_messages.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace room {

struct TableEntry {
    std::uint16_t number = 0;
    bool known = false; // a table record has arrived for it
    std::uint8_t state = DS_IDLE;
    std::uint8_t type = 0;
    std::uint8_t password = 0;
    std::uint8_t seats = 0;
    std::array<PlayerKey, kMostSeats> occupants{}; // 0 = free

    PlayerKey Occupant(std::uint8_t seat) const { return seat < seats ? occupants[seat] : 0; }
};

struct PlayerEntry {
    PlayerRecord record;
    // The seat of the table area this player holds, if any (what the seat shows, which
    // may lag behind the record's own table and seat).
    std::uint16_t held_table = kNoTable;
    std::uint8_t held_seat = kNoSeat;
    std::int8_t friend_mark = 0; // 1 friend, -1 blacklisted; set by the window's friend store
};

// Columns the player order can be sorted by (the player list's identifiers).
enum class SortColumn {
    kNone,
    kFriend,
    kState,
    kNickname,
    kMember,
    kNumberId,
    kScore,
    kWealth,
    kExperience,
    kSex,
    kTable,
    kWinRate,
    kRounds,
    kEscapes,
};

enum class SortDirection { kAscending, kDescending };

// What one applied message changed, for the notifications the window draws from.
struct ModelChange {
    bool players_changed = false;
    bool tables_changed = false;
    bool own_changed = false;
    bool arrived = false; // a player new to the store (its key is `player`)
    PlayerKey player = 0;
    std::vector<std::uint16_t> tables; // tables whose seats or state changed
    void Merge(const ModelChange& other);
};

class RoomModel {
  public:
    // The room list, kept for the life of the room.
    void StoreRoom(RoomRecord record);
    const RoomRecord* FindRoom(std::int32_t number) const;
    std::size_t RoomCount() const { return rooms_.size(); }

    // Lays out tables 1..count with `seats` seats each; false (nothing changed) for more
    // than kMostSeats seats. Empties the players too: a new room starts clean.
    bool BuildTables(std::uint16_t count, std::uint16_t seats);
    void ClearRoom();
    std::uint16_t TableCount() const { return static_cast<std::uint16_t>(tables_.size()); }
    std::uint16_t SeatsPerTable() const { return seats_per_table_; }
    const TableEntry* FindTable(std::uint16_t number) const;
    PlayerKey Occupant(std::uint16_t table, std::uint8_t seat) const;

    void SetOwn(PlayerKey key);
    PlayerKey own() const { return own_; }
    const PlayerEntry* FindPlayer(PlayerKey key) const;
    const PlayerEntry* FindPlayerById(std::int32_t id) const;
    const PlayerEntry* FindPlayerByNickname(std::string_view nickname) const;
    const PlayerEntry* Own() const { return FindPlayer(own_); }
    std::size_t PlayerCount() const { return players_.size(); }
    std::size_t PlayersAt(std::uint16_t table) const;
    void SetFriendMark(PlayerKey key, std::int8_t mark);

    // Messages. Each answers what changed; nothing when the message named an unknown
    // player or table (the caller logs that).
    ModelChange ApplyPlayerInfo(const PlayerRecord& record);
    std::optional<ModelChange> ApplyPlayerState(const PlayerStateRecord& state);
    std::optional<ModelChange> ApplyPlayerNumbers(const PlayerNumbers& numbers);
    std::optional<ModelChange> RemovePlayer(PlayerKey key);
    std::optional<ModelChange> ApplyTableInfo(const TableRecord& record);
    std::optional<ModelChange> ApplyTableState(const TableStateRecord& record);
    // Shows (or, with key 0, clears) a seat at once, before the server confirms it.
    void ShowSeat(std::uint16_t table, std::uint8_t seat, PlayerKey key);

    // A batch of player records is applied as one change: arrivals are appended to the
    // order unsorted and the order is sorted once when the batch ends.
    void BeginPlayerBatch();
    void EndPlayerBatch();
    bool InPlayerBatch() const { return player_batch_; }

    // The player order: the own player first, then the others by the sort column.
    const std::vector<PlayerKey>& Order() const { return order_; }
    void SortBy(SortColumn column, SortDirection direction);
    SortColumn sortColumn() const { return sort_column_; }

    // Own marks for the table area: the own table frame and the own position.
    std::uint16_t ownTableMark() const { return own_table_mark_; }
    std::uint16_t ownPositionTable() const { return own_position_table_; }
    std::uint8_t ownPositionSeat() const { return own_position_seat_; }
    // The current room's kind (0-2 tables, 3 auto-seat); sets the own-table rule.
    void SetRoomKind(std::uint16_t kind) { room_kind_ = kind; }
    std::uint16_t roomKind() const { return room_kind_; }

    // Debug dumps and the console's view of the data.
    void ForEachPlayer(const std::function<void(const PlayerEntry&)>& visit) const;

  private:
    TableEntry* Table(std::uint16_t number);
    ModelChange Update(PlayerEntry& entry);
    void ReleaseSeat(PlayerEntry& entry, ModelChange& change);
    void TakeSeat(PlayerEntry& entry, std::uint16_t table, std::uint8_t seat, ModelChange& change);
    void UpdateOwnMarks(const PlayerEntry& entry);
    std::int64_t SortKey(const PlayerEntry& entry) const;
    bool Before(const PlayerEntry& a, const PlayerEntry& b) const;
    void Resort();
    void PlaceInOrder(PlayerKey key);
    void DropFromOrder(PlayerKey key);

    std::map<std::int32_t, RoomRecord> rooms_;
    std::vector<TableEntry> tables_; // index = table number - 1
    std::uint16_t seats_per_table_ = 0;
    std::unordered_map<PlayerKey, PlayerEntry> players_;
    std::vector<PlayerKey> order_;
    PlayerKey own_ = 0;
    bool player_batch_ = false;
    SortColumn sort_column_ = SortColumn::kNone;
    SortDirection sort_direction_ = SortDirection::kAscending;
    std::uint16_t room_kind_ = 0;
    std::uint16_t own_table_mark_ = kNoTable;
    std::uint16_t own_position_table_ = kNoTable;
    std::uint8_t own_position_seat_ = kNoSeat;
};

// Texts the room prints for states ("(unknown)" for other values).
const char* UserStateName(std::int16_t state);
const char* TableStateName(std::uint8_t state);

} // namespace room
