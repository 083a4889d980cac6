/*
 * Keeps the room's tables and players as decoded from server messages: seat occupants per table,
 * player records keyed by area and id, and a display order of keys. That order puts the room's own
 * player first and sorts the rest by the chosen column. Each Apply or Remove call updates a
 * record, moves the player's held seat through TakeSeat and ReleaseSeat, and returns a ModelChange
 * naming what moved, which callers can Merge. BuildTables must run first, because Table rejects
 * any number outside the built range. Between BeginPlayerBatch and EndPlayerBatch, new players are
 * appended unsorted, and one Resort orders them all at the end.
 */
#include "room/core/room_model.h"

#include <algorithm>

namespace room {

int PlayerRecord::WinRate() const {
    // Sums in 64 bits so large counts cannot overflow; escapes do not count as games. For example,
    // 3 wins, 1 loss and 0 draws give 300 / 4 = 75.
    const std::int64_t games = static_cast<std::int64_t>(wins) + losses + draws;
    if (games <= 0) {
        return 0;
    }
    return static_cast<int>(static_cast<std::int64_t>(wins) * 100 / games);
}

void ModelChange::Merge(const ModelChange& other) {
    players_changed |= other.players_changed;
    tables_changed |= other.tables_changed;
    own_changed |= other.own_changed;
    arrived |= other.arrived;
    // Key 0 means no player, so merging a change that names none keeps the earlier key. Table
    // lists are concatenated, duplicates included.
    if (other.player != 0) {
        player = other.player;
    }
    tables.insert(tables.end(), other.tables.begin(), other.tables.end());
}

const char* UserStateName(std::int16_t state) {
    switch (state) {
    case US_STAND:
        return "US_STAND";
    case US_SITDOWN:
        return "US_SITDOWN";
    case US_READY:
        return "US_READY";
    case US_START:
        return "US_START";
    case US_GAMING:
        return "US_GAMING";
    case US_SEEING:
        return "US_SEEING";
    default:
        return "(unknown)";
    }
}

const char* TableStateName(std::uint8_t state) {
    switch (state) {
    case DS_IDLE:
        return "空桌子";
    case DS_READY:
        return "等待中";
    case DS_GAME:
        return "游戏中";
    default:
        return "(unknown)";
    }
}

void RoomModel::StoreRoom(RoomRecord record) {
    // The number is read before the move, because the record is moved into the map. A later record
    // with the same number replaces the earlier one.
    const std::int32_t number = record.room_number;
    rooms_[number] = std::move(record);
}

const RoomRecord* RoomModel::FindRoom(std::int32_t number) const {
    auto found = rooms_.find(number);
    return found == rooms_.end() ? nullptr : &found->second;
}

bool RoomModel::BuildTables(std::uint16_t count, std::uint16_t seats) {
    // More than kMostSeats seats is rejected before anything is cleared, so the model stays as it
    // was.
    if (seats > kMostSeats) {
        return false;
    }
    // Wipes every table, player and own mark, so players must be applied again after a rebuild.
    // The room list, the own key and the sort settings survive.
    ClearRoom();
    tables_.resize(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        tables_[i].number = static_cast<std::uint16_t>(i + 1);
        tables_[i].seats = static_cast<std::uint8_t>(seats);
    }
    seats_per_table_ = seats;
    return true;
}

void RoomModel::ClearRoom() {
    tables_.clear();
    seats_per_table_ = 0;
    players_.clear();
    order_.clear();
    player_batch_ = false;
    own_table_mark_ = kNoTable;
    own_position_table_ = kNoTable;
    own_position_seat_ = kNoSeat;
}

TableEntry* RoomModel::Table(std::uint16_t number) {
    // Table numbers are 1-based: with 10 tables, number 10 maps to index 9, while 0 and 11 give
    // null.
    if (number == 0 || number > tables_.size()) {
        return nullptr;
    }
    return &tables_[number - 1];
}

const TableEntry* RoomModel::FindTable(std::uint16_t number) const {
    return const_cast<RoomModel*>(this)->Table(number);
}

PlayerKey RoomModel::Occupant(std::uint16_t table, std::uint8_t seat) const {
    const TableEntry* entry = FindTable(table);
    // An unknown table gives 0, the same value an empty seat holds.
    return entry ? entry->Occupant(seat) : 0;
}

void RoomModel::SetOwn(PlayerKey key) {
    own_ = key;
    // Any old position is dropped first. The key goes to the front only if the player is already
    // known; otherwise ApplyPlayerInfo puts it first when it arrives.
    DropFromOrder(key);
    if (players_.count(key)) {
        order_.insert(order_.begin(), key);
    }
}

const PlayerEntry* RoomModel::FindPlayer(PlayerKey key) const {
    auto found = players_.find(key);
    return found == players_.end() ? nullptr : &found->second;
}

const PlayerEntry* RoomModel::FindPlayerById(std::int32_t id) const {
    // A linear scan over all players returns the first match found. Ids are not unique across
    // areas, so the result can be either of two players.
    for (const auto& [key, entry] : players_) {
        if (entry.record.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

const PlayerEntry* RoomModel::FindPlayerByNickname(std::string_view nickname) const {
    for (const auto& [key, entry] : players_) {
        if (entry.record.nickname == nickname) {
            return &entry;
        }
    }
    return nullptr;
}

// Counts by each record's table field rather than by seat occupants, so watchers at the table are
// included.
std::size_t RoomModel::PlayersAt(std::uint16_t table) const {
    std::size_t count = 0;
    for (const auto& [key, entry] : players_) {
        if (entry.record.table == table) {
            ++count;
        }
    }
    return count;
}

void RoomModel::SetFriendMark(PlayerKey key, std::int8_t mark) {
    auto found = players_.find(key);
    if (found != players_.end()) {
        found->second.friend_mark = mark;
    }
}

void RoomModel::ForEachPlayer(const std::function<void(const PlayerEntry&)>& visit) const {
    for (PlayerKey key : order_) {
        // at() throws if order_ holds a key missing from players_, so every removal must also drop
        // the key from order_.
        visit(players_.at(key));
    }
}

void RoomModel::ReleaseSeat(PlayerEntry& entry, ModelChange& change) {
    TableEntry* table = Table(entry.held_table);
    const PlayerKey key = entry.record.key();
    // Clears the slot only if this player still holds it, since TakeSeat by another player may
    // already have taken it over. The held position is reset either way.
    if (table && entry.held_seat < table->seats && table->occupants[entry.held_seat] == key) {
        table->occupants[entry.held_seat] = 0;
        change.tables.push_back(table->number);
        change.tables_changed = true;
    }
    entry.held_table = kNoTable;
    entry.held_seat = kNoSeat;
}

void RoomModel::TakeSeat(PlayerEntry& entry, std::uint16_t tableNumber, std::uint8_t seat,
                         ModelChange& change) {
    // Repeating the same seat reports no table change.
    if (entry.held_table == tableNumber && entry.held_seat == seat) {
        return;
    }
    ReleaseSeat(entry, change);
    TableEntry* table = Table(tableNumber);
    // An invalid table or seat leaves the player seated nowhere, because the old seat was already
    // released.
    if (!table || seat >= table->seats) {
        return;
    }
    const PlayerKey key = entry.record.key();
    PlayerKey& occupant = table->occupants[seat];
    // The displaced player keeps its record, but its held position is cleared so its later
    // ReleaseSeat does not empty the new occupant's slot.
    if (occupant != 0 && occupant != key) {
        // The seat changed hands without the previous player's stand message: that
        // player no longer holds it.
        auto previous = players_.find(occupant);
        if (previous != players_.end()) {
            previous->second.held_table = kNoTable;
            previous->second.held_seat = kNoSeat;
        }
    }
    occupant = key;
    entry.held_table = tableNumber;
    entry.held_seat = seat;
    change.tables.push_back(tableNumber);
    change.tables_changed = true;
}

void RoomModel::UpdateOwnMarks(const PlayerEntry& entry) {
    const PlayerRecord& r = entry.record;
    // The mark is set only in state US_SITDOWN in room kinds 1 and 2. Ready or gaming players
    // clear it.
    own_table_mark_ =
        (r.state == US_SITDOWN && (room_kind_ == 1 || room_kind_ == 2)) ? r.table : kNoTable;
    switch (r.state) {
    case US_SITDOWN:
    case US_READY:
    case US_START:
    case US_GAMING:
        own_position_table_ = r.table;
        own_position_seat_ = r.seat;
        break;
    case US_SEEING:
        // A watcher keeps the table but no seat.
        own_position_table_ = r.table;
        own_position_seat_ = kNoSeat;
        break;
    default:
        own_position_table_ = kNoTable;
        own_position_seat_ = kNoSeat;
        break;
    }
}

ModelChange RoomModel::Update(PlayerEntry& entry) {
    ModelChange change;
    change.players_changed = true;
    change.player = entry.record.key();
    const PlayerRecord& r = entry.record;
    // Only the four seated states hold a seat; standing, watching and unknown states release it.
    switch (r.state) {
    case US_SITDOWN:
    case US_READY:
    case US_START:
    case US_GAMING:
        TakeSeat(entry, r.table, r.seat, change);
        break;
    default:
        ReleaseSeat(entry, change);
        break;
    }
    if (change.player == own_) {
        UpdateOwnMarks(entry);
        change.own_changed = true;
    }
    return change;
}

ModelChange RoomModel::ApplyPlayerInfo(const PlayerRecord& record) {
    const PlayerKey key = record.key();
    // try_emplace keeps a known player's entry, so its friend mark and held seat survive when the
    // record is replaced.
    auto [it, created] = players_.try_emplace(key);
    PlayerEntry& entry = it->second;
    // A known player is moved only outside a batch and only under a sort column, because the new
    // record may change its sort key. It leaves the order here and goes back in after the update.
    const bool reposition = !created && !player_batch_ && sort_column_ != SortColumn::kNone;
    if (reposition) {
        DropFromOrder(key);
    }
    entry.record = record;
    ModelChange change = Update(entry);
    if (created) {
        change.arrived = true;
        // In a batch, new players are appended and sorted once at EndPlayerBatch; the own player
        // always goes to the front.
        if (player_batch_ || key == own_) {
            if (key == own_) {
                order_.insert(order_.begin(), key);
            } else {
                order_.push_back(key);
            }
        } else {
            PlaceInOrder(key);
        }
    } else if (reposition) {
        PlaceInOrder(key);
    }
    return change;
}

std::optional<ModelChange> RoomModel::ApplyPlayerState(const PlayerStateRecord& state) {
    const PlayerKey key = MakePlayerKey(state.area, state.id);
    auto found = players_.find(key);
    if (found == players_.end()) {
        return std::nullopt;
    }
    // Only the state and table sort keys depend on these fields, so under any other column the
    // player keeps its place.
    const bool reposition =
        sort_column_ == SortColumn::kState || sort_column_ == SortColumn::kTable;
    if (reposition && !player_batch_) {
        DropFromOrder(key);
    }
    PlayerRecord& r = found->second.record;
    r.table = state.table;
    r.state = static_cast<std::int16_t>(state.state);
    r.seat = state.seat;
    ModelChange change = Update(found->second);
    if (reposition && !player_batch_) {
        PlaceInOrder(key);
    }
    return change;
}

std::optional<ModelChange> RoomModel::ApplyPlayerNumbers(const PlayerNumbers& numbers) {
    const PlayerKey key = MakePlayerKey(numbers.area, numbers.id);
    auto found = players_.find(key);
    if (found == players_.end()) {
        return std::nullopt;
    }
    // Seats are not touched here, so Update is not called and the own marks stay unchanged.
    const bool reposition = sort_column_ != SortColumn::kNone && !player_batch_;
    if (reposition) {
        DropFromOrder(key);
    }
    PlayerRecord& r = found->second.record;
    r.wealth = numbers.wealth;
    r.score = numbers.score;
    r.experience = numbers.experience;
    r.wins = numbers.wins;
    r.losses = numbers.losses;
    r.draws = numbers.draws;
    r.escapes = numbers.escapes;
    if (reposition) {
        PlaceInOrder(key);
    }
    ModelChange change;
    change.players_changed = true;
    change.player = key;
    change.own_changed = key == own_;
    return change;
}

std::optional<ModelChange> RoomModel::RemovePlayer(PlayerKey key) {
    auto found = players_.find(key);
    if (found == players_.end()) {
        return std::nullopt;
    }
    ModelChange change;
    change.players_changed = true;
    change.player = key;
    // The seat is released before the erase so the table slot does not keep a key with no player
    // behind it.
    ReleaseSeat(found->second, change);
    DropFromOrder(key);
    players_.erase(found);
    return change;
}

std::optional<ModelChange> RoomModel::ApplyTableInfo(const TableRecord& record) {
    TableEntry* table = Table(record.table);
    if (!table) {
        return std::nullopt;
    }
    table->known = true;
    table->state = record.state;
    table->type = record.type;
    table->password = record.password;
    // The seat count is capped at kMostSeats. Occupants beyond the new count are evicted and their
    // held position is cleared, so a table going from 4 seats to 2 frees seats 2 and 3.
    const std::uint8_t seats = std::min(record.seats, kMostSeats);
    for (std::uint8_t seat = seats; seat < table->seats; ++seat) {
        if (PlayerKey occupant = table->occupants[seat]) {
            auto previous = players_.find(occupant);
            if (previous != players_.end()) {
                previous->second.held_table = kNoTable;
                previous->second.held_seat = kNoSeat;
            }
            table->occupants[seat] = 0;
        }
    }
    table->seats = seats;
    ModelChange change;
    change.tables_changed = true;
    change.tables.push_back(record.table);
    return change;
}

std::optional<ModelChange> RoomModel::ApplyTableState(const TableStateRecord& record) {
    TableEntry* table = Table(record.table);
    if (!table) {
        return std::nullopt;
    }
    // Unlike ApplyTableInfo, this leaves known, type and seats as they are.
    table->state = record.state;
    table->password = record.password;
    ModelChange change;
    change.tables_changed = true;
    change.tables.push_back(record.table);
    return change;
}

void RoomModel::ShowSeat(std::uint16_t tableNumber, std::uint8_t seat, PlayerKey key) {
    TableEntry* table = Table(tableNumber);
    // Sets the slot directly without touching any player's held seat, so a later ReleaseSeat by
    // that player leaves the slot as it is.
    if (table && seat < table->seats) {
        table->occupants[seat] = key;
    }
}

void RoomModel::BeginPlayerBatch() {
    player_batch_ = true;
}

void RoomModel::EndPlayerBatch() {
    player_batch_ = false;
    Resort();
}

std::int64_t RoomModel::SortKey(const PlayerEntry& entry) const {
    const PlayerRecord& r = entry.record;
    switch (sort_column_) {
    // Each column maps to one 64-bit key. kNickname and kNone fall to the default 0; Before
    // handles nickname order separately.
    case SortColumn::kFriend:
        return entry.friend_mark;
    case SortColumn::kState:
        return r.state;
    case SortColumn::kMember:
        return r.member_level;
    case SortColumn::kNumberId:
        // The id is read unsigned, so negative ids sort after every positive one.
        return static_cast<std::uint32_t>(r.id);
    case SortColumn::kScore:
        return r.score;
    case SortColumn::kWealth:
        return r.wealth;
    case SortColumn::kExperience:
        return r.experience;
    case SortColumn::kSex:
        return r.sex;
    case SortColumn::kTable:
        return r.table;
    case SortColumn::kWinRate:
        return r.WinRate();
    case SortColumn::kRounds:
        return static_cast<std::int64_t>(r.wins) + r.losses + r.draws;
    case SortColumn::kEscapes:
        return r.escapes;
    default:
        return 0;
    }
}

bool RoomModel::Before(const PlayerEntry& a, const PlayerEntry& b) const {
    const bool ascending = sort_direction_ == SortDirection::kAscending;
    if (sort_column_ == SortColumn::kNickname) {
        // Compares the GBK bytes, not any language collation.
        const int order = a.record.nickname.compare(b.record.nickname);
        return ascending ? order < 0 : order > 0;
    }
    const std::int64_t ka = SortKey(a);
    const std::int64_t kb = SortKey(b);
    return ascending ? ka < kb : ka > kb;
}

void RoomModel::SortBy(SortColumn column, SortDirection direction) {
    sort_column_ = column;
    sort_direction_ = direction;
    Resort();
}

void RoomModel::Resort() {
    // The own player stays at the front and is left out of the sort, but only if it is first and
    // known.
    const bool ownFirst = !order_.empty() && order_.front() == own_ && players_.count(own_);
    auto first = order_.begin() + (ownFirst ? 1 : 0);
    if (sort_column_ == SortColumn::kNone) {
        return;
    }
    // The keys are computed once per player, not once per comparison.
    struct Keyed {
        std::int64_t key;
        const PlayerEntry* entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<std::size_t>(order_.end() - first));
    for (auto it = first; it != order_.end(); ++it) {
        const PlayerEntry& entry = players_.at(*it);
        keyed.push_back({SortKey(entry), &entry});
    }
    const bool ascending = sort_direction_ == SortDirection::kAscending;
    if (sort_column_ == SortColumn::kNickname) {
        // stable_sort keeps ties in their earlier relative order, so equal keys keep their arrival
        // order.
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
            const int order = a.entry->record.nickname.compare(b.entry->record.nickname);
            return ascending ? order < 0 : order > 0;
        });
    } else {
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
            return ascending ? a.key < b.key : a.key > b.key;
        });
    }
    // Writes the sorted keys back over the same range, leaving the own player untouched at the
    // front.
    for (const Keyed& k : keyed) {
        *first++ = k.entry->record.key();
    }
}

void RoomModel::PlaceInOrder(PlayerKey key) {
    if (key == own_) {
        order_.insert(order_.begin(), key);
        return;
    }
    auto first = order_.begin();
    if (first != order_.end() && *first == own_) {
        ++first;
    }
    if (sort_column_ == SortColumn::kNone) {
        order_.push_back(key);
        return;
    }
    const PlayerEntry& entry = players_.at(key);
    // upper_bound assumes the rest is already sorted and finds the first entry the new player
    // sorts before, so it goes after all its equals. Inserting score 50 into 90, 50, 10 in
    // descending order lands between the 50 and the 10.
    auto at = std::upper_bound(first, order_.end(), key, [&](PlayerKey, PlayerKey other) {
        return Before(entry, players_.at(other));
    });
    order_.insert(at, key);
}

void RoomModel::DropFromOrder(PlayerKey key) {
    // Removes only the first occurrence of the key.
    auto found = std::find(order_.begin(), order_.end(), key);
    if (found != order_.end()) {
        order_.erase(found);
    }
}

} // namespace room
