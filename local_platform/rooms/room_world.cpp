/*
 * Simulates one room: its tables and seats, real players joined through RoomPeer sessions, and
 * simulated players with generated fields. All players are kept in players_ under a key built from
 * area and id, and order_ holds the order in which they arrived. Seat changes go through SetState,
 * which keeps each table's seat keys in step with the players' fields and broadcasts state and
 * table changes to every real player. The first Tick only sets the clock; later ticks end timed
 * games, run or end Gomoku tables, and apply random arrivals, departures, sits, stands, readiness,
 * queue seating, chats, invitations and notices. Gomoku tables with a real player run a
 * GomokuTable fed by the game messages that sessions forward, and its result changes the players'
 * numbers.
 */
#include "local_platform/rooms/room_world.h"

#include "local_platform/wire.h"
#include "platform/text/code_page.h"

#include <algorithm>
#include <cstring>

namespace local_platform {
namespace {

using namespace room_wire;

// Player states as held in PlayerFields.state, followed by the table states.
constexpr int16_t kStand = 0, kSitDown = 1, kReady = 2, kGaming = 4, kSeeing = 5;
constexpr uint8_t kIdle = 0, kWaiting = 1, kPlaying = 2;
// Table numbers are 1-based in the fields and on the wire, and this value marks no table.
constexpr uint16_t kNoTable = 0xFFFF;
// A queued player is seated no sooner than this many milliseconds after asking.
constexpr uint64_t kQueueMs = 2000;
// Seat held by standing players and watchers; it fails every seat < seats check, so they occupy no
// seat.
constexpr uint8_t kNoSeat = 255;

std::string Gbk(const std::string& utf8) {
    return platform::Utf8ToGbk(utf8);
}

// A seat answer is the result byte alone, with a system notice carrying the text appended only for
// result 1.
std::string SeatAnswer(uint8_t result, const std::string& textUtf8) {
    PayloadWriter w;
    w.U8(result);
    if (result == 1) {
        return w.bytes() + Notice(Gbk("系统提示"), Gbk(textUtf8), 5, 0, 2);
    }
    return w.bytes();
}

// What an auto-seat room's queue hint says while the player stands, and while it waits.
constexpr uint32_t kHintTitleColour = 0xFF0000C0;
constexpr uint32_t kHintTextColour = 0xFF000000;

std::string StandingHint() {
    return TeamHint(HintStep::kKeepAndShow, Gbk("本房间为自动排座房间"), kHintTitleColour,
                    Gbk("点击确定按钮开始排队，系统将为您安排座位。"), kHintTextColour);
}

std::string WaitingHint() {
    return TeamHint(HintStep::kShow, Gbk("正在为您安排座位"), kHintTitleColour,
                    Gbk("请稍候，有空位时系统会让您自动入座。"), kHintTextColour);
}

// Lines that simulated players say in chat, picked at random by SimulateChats.
const char* const kSimulatedLines[] = {
    "大家好！", "快点出牌啊", "这局我赢定了", "有人一起玩吗？", "再来一局", "谢谢大家",
};

} // namespace

// The engine is seeded with the plan's seed plus the room id, so rooms sharing one seed still draw
// different sequences. Every table gets plan_.seats empty seats (key 0). The population is then
// added, and half of it, rounded down, is asked to sit.
RoomWorld::RoomWorld(RoomPlan plan, int32_t area, std::map<int32_t, Purse>& purses, Log log)
    : plan_(std::move(plan)), area_(area), purses_(purses), log_(std::move(log)),
      random_(plan_.simulation.seed + static_cast<uint32_t>(plan_.id)) {
    tables_.resize(plan_.tables);
    for (Table& table : tables_) {
        table.seats.assign(plan_.seats, 0);
    }
    for (int i = 0; i < plan_.simulation.population; ++i) {
        AddSimulated();
    }
    // The room starts with some of its tables already in use.
    SimulateSits(plan_.simulation.population / 2);
}

// Area goes in the high 32 bits and id in the low 32, so area 1 with id 42 gives
// 0x000000010000002A.
uint64_t RoomWorld::Key(int32_t area, int32_t id) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(area)) << 32) | static_cast<uint32_t>(id);
}

RoomWorld::Player* RoomWorld::Find(uint64_t key) {
    auto it = players_.find(key);
    return it == players_.end() ? nullptr : &it->second;
}

// Finds a real player by its session with a linear scan, since players_ is keyed by area and id.
// Simulated players have no peer and never match.
RoomWorld::Player* RoomWorld::FindPeer(RoomPeer& peer) {
    for (auto& [key, player] : players_) {
        if (player.peer == &peer) {
            return &player;
        }
    }
    return nullptr;
}

// The const queries reuse the non-const lookup through const_cast, and FindPeer changes nothing.
bool RoomWorld::Has(RoomPeer& peer) const {
    return const_cast<RoomWorld*>(this)->FindPeer(peer) != nullptr;
}

bool RoomWorld::IsPlaying(RoomPeer& peer) const {
    const Player* player = const_cast<RoomWorld*>(this)->FindPeer(peer);
    return player && player->fields.state == kGaming;
}

// A peer that is not in the room scores 0.
int64_t RoomWorld::Score(RoomPeer& peer) const {
    const Player* player = const_cast<RoomWorld*>(this)->FindPeer(peer);
    return player ? player->fields.score : 0;
}

// Sends to every real player, skipping simulated ones and the one given as except.
void RoomWorld::Broadcast(uint16_t id, const std::string& payload, RoomPeer* except) {
    for (auto& [key, player] : players_) {
        if (player.peer && player.peer != except) {
            player.peer->Send(id, payload);
        }
    }
}

// Simulated ids count up from next_simulated_id_, and each field is drawn from the room's engine,
// so wealth falls in 1000 to 100999 and score in -500 to 1499. The face is 0x0100 with a number
// from 1 to 8 in the low bits. The new player is broadcast to every real player.
void RoomWorld::AddSimulated() {
    Player player;
    PlayerFields& f = player.fields;
    f.area = area_;
    f.id = next_simulated_id_++;
    f.account = "sim" + std::to_string(f.id);
    f.nickname = Gbk("玩家") + std::to_string(f.id % 100000);
    f.sex = random_() % 2 ? '1' : '0';
    f.wealth = 1000 + static_cast<int64_t>(random_() % 100000);
    f.score = static_cast<int64_t>(random_() % 2000) - 500;
    f.experience = static_cast<int32_t>(random_() % 5000);
    f.wins = static_cast<int32_t>(random_() % 200);
    f.losses = static_cast<int32_t>(random_() % 200);
    f.draws = static_cast<int32_t>(random_() % 20);
    f.face = 0x0100 | static_cast<int32_t>(1 + random_() % 8);
    f.member = random_() % 5 == 0 ? 1 : 0;
    const uint64_t key = Key(f.area, f.id);
    players_[key] = player;
    order_.push_back(key);
    Broadcast(kPlayerInfo, PlayerInfo(f));
}

// A join replaces any entry under the same key. A different session holding that key is made to
// leave first, then RemovePlayer clears any seat and queue entry, so the new entry starts at the
// end of order_.
void RoomWorld::Join(RoomPeer& peer, const PlayerFields& fields) {
    const uint64_t key = Key(fields.area, fields.id);
    if (Player* old = Find(key)) {
        if (old->peer && old->peer != &peer) {
            Leave(*old->peer);
        }
    }
    RemovePlayer(key);
    Player& player = players_[key];
    player.fields = fields;
    player.peer = &peer;
    order_.push_back(key);
    // Other players hear of the newcomer. The newcomer instead gets the full table list and player
    // list, itself included, each framed by batch markers 0 and 1.
    Broadcast(kPlayerInfo, PlayerInfo(fields), &peer);

    peer.Send(kBatch, Batch(0, kTableInfo, static_cast<uint16_t>(tables_.size())));
    for (size_t i = 0; i < tables_.size(); ++i) {
        const Table& table = tables_[i];
        peer.Send(kTableInfo, TableInfo(static_cast<uint16_t>(i + 1), table.state,
                                        static_cast<uint8_t>(table.seats.size()), Locked(i)));
    }
    peer.Send(kBatch, Batch(1, kTableInfo, static_cast<uint16_t>(tables_.size())));
    // The player count in the batch markers is capped at 0xFFFF to fit its 16-bit field.
    const auto count = static_cast<uint16_t>(std::min<size_t>(order_.size(), 0xFFFF));
    peer.Send(kBatch, Batch(0, kPlayerInfo, count));
    for (uint64_t each : order_) {
        peer.Send(kPlayerInfo, PlayerInfo(players_.at(each).fields));
    }
    peer.Send(kBatch, Batch(1, kPlayerInfo, count));
    // Auto-seat rooms show the standing hint, which invites the player to queue.
    if (IsAutoSeat()) {
        peer.Send(kTeamHint, StandingHint());
    }
    log_("room " + std::to_string(plan_.id) + ": player " + std::to_string(fields.id) +
         " entered, " + std::to_string(players_.size()) + " present");
}

// Clears the seat only if the table still records this key there, refreshes that table's state,
// drops any queue entry, and erases the player from players_ and order_. The fields are copied
// before erasing because f points into the erased entry.
void RoomWorld::RemovePlayer(uint64_t key) {
    Player* player = Find(key);
    if (!player) {
        return;
    }
    PlayerFields& f = player->fields;
    if (f.table != kNoTable && f.table <= tables_.size() && f.seat < plan_.seats) {
        Table& table = tables_[f.table - 1];
        if (table.seats[f.seat] == key) {
            table.seats[f.seat] = 0;
        }
        TableStateChanged(f.table);
    }
    const PlayerFields left = f;
    std::erase_if(queue_, [key](const auto& queued) { return queued.first == key; });
    players_.erase(key);
    order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
    Broadcast(kPlayerLeft, PlayerLeft(left));
}

// The table and seat are read before the player is removed, because removal erases the fields
// TableOf needs; a running Gomoku game then ends with the leaver's seat given up.
void RoomWorld::Leave(RoomPeer& peer) {
    int seat = 0;
    Table* table = TableOf(peer, &seat);
    if (Player* player = FindPeer(peer)) {
        const int32_t id = player->fields.id;
        RemovePlayer(Key(player->fields.area, id));
        log_("room " + std::to_string(plan_.id) + ": player " + std::to_string(id) + " left");
    }
    if (table && table->gomoku) {
        // Leaving the room in the middle of a game gives it up; the one who left is no
        // longer told anything.
        table->gomoku->OnPlayerGone(seat, last_tick_);
        EndGomoku(static_cast<uint16_t>(table - tables_.data() + 1));
    }
}

// The old seat is emptied only if it still holds this player's key, and the new seat gets the key.
// After the state broadcast, the old table and the new one, when they differ, each re-evaluate
// their state.
void RoomWorld::SetState(Player& player, int16_t state, uint16_t table, uint8_t seat) {
    PlayerFields& f = player.fields;
    const uint64_t key = Key(f.area, f.id);
    const uint16_t oldTable = f.table;
    if (f.table != kNoTable && f.table <= tables_.size() && f.seat < plan_.seats &&
        tables_[f.table - 1].seats[f.seat] == key) {
        tables_[f.table - 1].seats[f.seat] = 0;
    }
    f.state = state;
    f.table = table;
    f.seat = seat;
    if (table != kNoTable && table <= tables_.size() && seat < plan_.seats) {
        tables_[table - 1].seats[seat] = key;
    }
    Broadcast(kPlayerState, PlayerState(f));
    if (oldTable != kNoTable && oldTable != table) {
        TableStateChanged(oldTable);
    }
    if (table != kNoTable) {
        TableStateChanged(table);
    }
}

// Ignored for out-of-range numbers and tables in a game. Otherwise a table with anyone seated is
// waiting and an empty one is idle, and a broadcast goes out only when the state changed or a lock
// was dropped.
void RoomWorld::TableStateChanged(uint16_t number) {
    if (number == 0 || number > tables_.size()) {
        return;
    }
    Table& table = tables_[number - 1];
    if (table.state == kPlaying) {
        return;
    }
    const bool anyone =
        std::any_of(table.seats.begin(), table.seats.end(), [](uint64_t k) { return k != 0; });
    const uint8_t state = anyone ? kWaiting : kIdle;
    // The lock belongs to the players at the table: it goes with the last of them.
    const bool unlocked = !anyone && !table.password.empty();
    if (unlocked) {
        table.password.clear();
    }
    if (state != table.state || unlocked) {
        table.state = state;
        BroadcastTableState(number);
    }
}

void RoomWorld::BroadcastTableState(uint16_t number) {
    Broadcast(kTableState,
              room_wire::TableState(number, tables_[number - 1].state, Locked(number - 1)));
}

// Starts only when every seat holds a present player in the ready state, so one empty seat or
// unready player keeps the table waiting. The timed end is the last tick plus game_seconds, and
// StartGomoku clears it again for Gomoku tables with a real player.
void RoomWorld::MaybeStartGame(uint16_t number) {
    Table& table = tables_[number - 1];
    if (table.state == kPlaying) {
        return;
    }
    for (uint64_t key : table.seats) {
        Player* player = key ? Find(key) : nullptr;
        if (!player || player->fields.state != kReady) {
            return;
        }
    }
    table.state = kPlaying;
    table.game_ends = last_tick_ + static_cast<uint64_t>(plan_.simulation.game_seconds) * 1000;
    for (uint64_t key : table.seats) {
        Player& player = *Find(key);
        SetState(player, kGaming, player.fields.table, player.fields.seat);
    }
    BroadcastTableState(number);
    for (uint64_t key : table.seats) {
        if (Player* player = Find(key); player && player->peer) {
            // Each real player at the table gets the start message, a single byte 1.
            player->peer->Send(kGameStart, std::string(1, '\x01'));
        }
    }
    if (IsGomoku()) {
        StartGomoku(number);
    }
}

// Gomoku handling applies only to two-seat rooms whose keyword is wuziqi.
bool RoomWorld::IsGomoku() const {
    return plan_.keyword == "wuziqi" && plan_.seats == 2;
}

// A real player got ready at a Gomoku table: a simulated player takes the other seat, if
// it is free, and is ready at once, so the player always has an opponent.
void RoomWorld::SeatBotBeside(uint16_t number) {
    if (number == 0 || number > tables_.size()) {
        return;
    }
    Table& table = tables_[number - 1];
    // Seats with a real player are skipped. An empty seat gets a new simulated player, found
    // through order_ because AddSimulated appends it last, and a simulated player that has sat
    // down is made ready.
    for (uint8_t seat = 0; seat < table.seats.size(); ++seat) {
        uint64_t key = table.seats[seat];
        Player* sitting = key ? Find(key) : nullptr;
        if (sitting && sitting->peer) {
            continue;
        }
        if (!sitting) {
            AddSimulated();
            sitting = Find(order_.back());
            SetState(*sitting, kSitDown, number, seat);
        }
        if (sitting->fields.state == kSitDown) {
            SetState(*sitting, kReady, number, seat);
        }
    }
}

// A seat counts as a bot when it is empty or simulated. Bot seats have their client ready at once,
// while real seats wait for their game client's version message. The table gets 30 seconds from
// the last tick before Tick ends it unstarted, and its timed end is cleared so EndGame never fires
// for it. The game's send callback looks up the seat's current player at send time, so messages
// for bots or vacated seats go nowhere.
void RoomWorld::StartGomoku(uint16_t number) {
    Table& table = tables_[number - 1];
    bool anyReal = false;
    std::array<GomokuTable::Seat, 2> seats;
    for (size_t i = 0; i < 2; ++i) {
        const Player* player = Find(table.seats[i]);
        seats[i].name = player ? player->fields.nickname : std::string();
        seats[i].bot = !player || !player->peer;
        anyReal = anyReal || !seats[i].bot;
    }
    if (!anyReal) {
        return; // simulated players only: the timed game of the other rooms
    }
    table.game_ends = 0;
    table.client_ready.assign(2, false);
    for (size_t i = 0; i < 2; ++i) {
        table.client_ready[i] = seats[i].bot;
    }
    table.gomoku_start_by = last_tick_ + 30'000;
    table.gomoku = std::make_unique<GomokuTable>(
        seats, 600,
        [this, number](int seat, uint16_t id, const std::string& payload) {
            Table& t = tables_[number - 1];
            if (Player* player = Find(t.seats[seat]); player && player->peer) {
                player->peer->Send(id, payload);
            }
        },
        static_cast<uint32_t>(random_()));
    log_("room " + std::to_string(plan_.id) + ": Gomoku at table " + std::to_string(number) +
         " waits for its game clients");
}

// Returns the table of a seated real player and writes its seat; standing players and watchers get
// null.
RoomWorld::Table* RoomWorld::TableOf(RoomPeer& peer, int* seat) {
    Player* player = FindPeer(peer);
    if (!player || player->fields.table == kNoTable || player->fields.table > tables_.size() ||
        player->fields.seat >= plan_.seats) {
        return nullptr;
    }
    *seat = player->fields.seat;
    return &tables_[player->fields.table - 1];
}

// Returns false when the peer sits at no Gomoku table, so the message is dropped. Leaving notes
// are swallowed and a closed client gives up its seat. Everything else goes to the game, and a
// game that is then over is settled.
bool RoomWorld::GameMessage(RoomPeer& peer, uint16_t id, const std::string& payload) {
    int seat = 0;
    Table* table = TableOf(peer, &seat);
    if (!table || !table->gomoku) {
        return false;
    }
    const uint16_t number = static_cast<uint16_t>(table - tables_.data() + 1);
    switch (id) {
    case kClientVersion:
        // The game client announced itself through the room's relay: the game starts once
        // every real player's client has.
        table->client_ready[seat] = true;
        if (std::all_of(table->client_ready.begin(), table->client_ready.end(),
                        [](bool ready) { return ready; })) {
            log_("room " + std::to_string(plan_.id) + ": Gomoku at table " +
                 std::to_string(number) + " begins");
            table->gomoku->Start(last_tick_);
        }
        return true;
    case kGameClientClosed:
        table->gomoku->OnPlayerGone(seat, last_tick_);
        break;
    case kGameClientLeaving:
        return true;
    default:
        table->gomoku->OnPlayerMessage(seat, id, payload, last_tick_);
        break;
    }
    if (table->gomoku->Over()) {
        EndGomoku(number);
    }
    return true;
}

// The result of a Gomoku game: scores and numbers as written in the game's rules, then
// the end notice that makes the room close the game client's link.
void RoomWorld::EndGomoku(uint16_t number) {
    Table& table = tables_[number - 1];
    // The game is moved out of the table first, so neither GameMessage nor Tick reaches it again
    // while the players' states change.
    std::unique_ptr<GomokuTable> game = std::move(table.gomoku);
    table.state = kWaiting;
    table.game_ends = 0;
    auto result = game->result();
    // Without a result, as when the game never started, no numbers change and the notice says so;
    // players still return to sitting and are told.
    const std::string text = result ? game->ResultText() : Gbk("对局未能开始，本局不计分。");
    for (size_t i = 0; i < table.seats.size(); ++i) {
        Player* player = table.seats[i] ? Find(table.seats[i]) : nullptr;
        if (!player) {
            continue;
        }
        PlayerFields& f = player->fields;
        // A winner below zero means a draw. The winner gains 10 score and the other player loses
        // 10, and both gain 2 experience.
        if (result) {
            if (result->winner < 0) {
                f.draws += 1;
            } else if (static_cast<size_t>(result->winner) == i) {
                f.wins += 1;
                f.score += 10;
            } else {
                f.losses += 1;
                f.score -= 10;
            }
            f.experience += 2;
            Broadcast(kPlayerNumbers, PlayerNumbers(f));
        }
        SetState(*player, kSitDown, f.table, f.seat);
        if (player->peer) {
            player->peer->Send(kGameEnd, Notice(Gbk("系统提示"), text, 5, 0, 2));
        }
    }
    BroadcastTableState(number);
    log_("room " + std::to_string(plan_.id) + ": Gomoku at table " + std::to_string(number) +
         " ended");
}

// The timed game picks one seat at random as winner. At a full four-seat table the winner gains
// 300 wealth and each other player loses 100; the winner gains 10 score and losers lose 5. For
// real players the purse wallet changes too and becomes the shown wealth.
void RoomWorld::EndGame(uint16_t number) {
    Table& table = tables_[number - 1];
    table.state = kWaiting;
    table.game_ends = 0;
    const size_t winner = random_() % table.seats.size();
    for (size_t i = 0; i < table.seats.size(); ++i) {
        Player* player = table.seats[i] ? Find(table.seats[i]) : nullptr;
        if (!player) {
            continue;
        }
        PlayerFields& f = player->fields;
        const bool won = i == winner;
        const int64_t change = won ? 100 * static_cast<int64_t>(table.seats.size() - 1) : -100;
        (won ? f.wins : f.losses) += 1;
        f.score += won ? 10 : -5;
        f.experience += 2;
        f.wealth += change;
        if (player->peer) {
            Purse& purse = purses_[f.id];
            purse.wallet += change;
            f.wealth = purse.wallet;
        }
        Broadcast(kPlayerNumbers, PlayerNumbers(f));
        // An auto-seat room seats its players for one game: they queue again after it.
        if (IsAutoSeat() && player->peer) {
            SetState(*player, kStand, kNoTable, kNoSeat);
        } else {
            SetState(*player, kSitDown, f.table, f.seat);
        }
        if (player->peer) {
            player->peer->Send(
                kGameEnd,
                Notice(Gbk("系统提示"),
                       Gbk(won ? "本局游戏结束，你赢了！" : "本局游戏结束，你输了。"), 5, 0, 2));
        }
    }
    BroadcastTableState(number);
}

// Refused outright during a game. Sit and move need a valid, empty seat at a table not in a game,
// and the table's password unless the player already sits at that table. The success answer is
// sent before the seat is taken, so it comes ahead of the state broadcasts.
void RoomWorld::SeatAction(RoomPeer& peer, uint8_t action, uint16_t tableNumber, uint8_t seat,
                           const std::string& password) {
    Player* player = FindPeer(peer);
    if (!player) {
        return;
    }
    PlayerFields& f = player->fields;
    const bool validSeat = tableNumber >= 1 && tableNumber <= tables_.size() && seat < plan_.seats;
    if (f.state == kGaming) {
        peer.Send(kSeatAnswer, SeatAnswer(1, "游戏中不能更换座位！"));
        return;
    }
    switch (action) {
    case 1: // sit
    case 5: // move while starting
    case 7: // move
        if (!validSeat || tables_[tableNumber - 1].seats[seat] != 0 ||
            tables_[tableNumber - 1].state == kPlaying) {
            peer.Send(kSeatAnswer, SeatAnswer(1, "该座位已经有人了！"));
            return;
        }
        if (Locked(tableNumber - 1u) && tableNumber != f.table &&
            password != tables_[tableNumber - 1u].password) {
            peer.Send(kSeatAnswer, SeatAnswer(1, "桌子密码错误，不能入座！"));
            return;
        }
        peer.Send(kSeatAnswer, SeatAnswer(0, ""));
        TakeSeat(*player, tableNumber, seat);
        return;
    case 2: // stand
        peer.Send(kSeatAnswer, SeatAnswer(0, ""));
        SetState(*player, kStand, kNoTable, kNoSeat);
        return;
    // Ready works only after sitting down. At a Gomoku table a simulated opponent is seated and
    // readied first, so MaybeStartGame can start at once.
    case 3: // ready
        if (f.state != kSitDown) {
            peer.Send(kSeatAnswer, SeatAnswer(1, "请先坐下！"));
            return;
        }
        peer.Send(kSeatAnswer, SeatAnswer(0, ""));
        SetState(*player, kReady, f.table, f.seat);
        if (IsGomoku()) {
            SeatBotBeside(f.table);
        }
        MaybeStartGame(f.table);
        return;
    // Watching checks the seat number too, so an out-of-range seat is refused even though the
    // watcher takes no seat.
    case 4: // watch
        if (!validSeat) {
            peer.Send(kSeatAnswer, SeatAnswer(1, "该桌不存在！"));
            return;
        }
        peer.Send(kSeatAnswer, SeatAnswer(0, ""));
        SetState(*player, kSeeing, tableNumber, kNoSeat);
        return;
    default:
        peer.Send(kSeatAnswer, SeatAnswer(1, "未知的座位操作！"));
    }
}

// Emptiness is checked before sitting down, so the first player at an empty table puts the
// password from its own desk rule on it.
void RoomWorld::TakeSeat(Player& player, uint16_t number, uint8_t seat) {
    Table& table = tables_[number - 1u];
    const bool empty =
        std::all_of(table.seats.begin(), table.seats.end(), [](uint64_t k) { return k == 0; });
    SetState(player, kSitDown, number, seat);
    if (empty && table.password != player.table_password) {
        table.password = player.table_password;
        BroadcastTableState(number);
    }
}

// The record must be 64 bytes. The password is kept on the player for tables it sits at later and,
// when the player is already at a table, applied to that table at once, where an empty password
// unlocks it.
void RoomWorld::DeskRule(RoomPeer& peer, const std::string& record) {
    Player* player = FindPeer(peer);
    if (!player || record.size() != 64) {
        return;
    }
    constexpr uint8_t kPasswordGiven = 0x02;
    constexpr size_t kPasswordAt = 2, kPasswordRoom = 21; // bytes 2 to 23, with the terminator
    const auto flags = static_cast<uint8_t>(record[0]);
    std::string password;
    if (flags & kPasswordGiven) {
        const std::string field = record.substr(kPasswordAt, kPasswordRoom);
        // The password ends at the first zero byte, or after all 21 bytes when there is none.
        password = field.substr(0, field.find('\0'));
    }
    player->table_password = password;
    const uint16_t number = player->fields.table;
    log_("room " + std::to_string(plan_.id) + ": desk rule of " +
         std::to_string(player->fields.id) + " flags=" + std::to_string(flags) +
         (password.empty() ? " open" : " locked"));
    if (number == kNoTable || number > tables_.size()) {
        return;
    }
    Table& table = tables_[number - 1u];
    if (table.password != password) {
        table.password = password;
        BroadcastTableState(number);
    }
}

// Checks run in order and the first failing one sets the result: a kicker that is not a member
// gets 1, one not at a table 2, a target that is absent or elsewhere 3, the kicker itself 6, a
// target in a game 4, and a member target 5. Only result 0 stands the target up.
void RoomWorld::Kick(RoomPeer& peer, int32_t area, int32_t id) {
    Player* kicker = FindPeer(peer);
    Player* target = Find(Key(area, id));
    if (!kicker) {
        return;
    }
    uint8_t result = 0;
    if (kicker->fields.member <= 0) {
        result = 1;
    } else if (kicker->fields.table == kNoTable) {
        result = 2;
    } else if (!target || target->fields.table != kicker->fields.table) {
        result = 3;
    } else if (target == kicker) {
        result = 6;
    } else if (target->fields.state == kGaming) {
        result = 4;
    } else if (target->fields.member > 0) {
        result = 5;
    }
    peer.Send(kKickAnswer, std::string(1, static_cast<char>(result)));
    if (result == 0) {
        SetState(*target, kStand, kNoTable, kNoSeat);
    }
}

void RoomWorld::Invite(RoomPeer& peer, const std::string& payload, int32_t area, int32_t id) {
    Player* inviter = FindPeer(peer);
    Player* target = Find(Key(area, id));
    if (!inviter || !target) {
        return;
    }
    if (target->peer) {
        // Real targets receive the inviter's payload unchanged.
        target->peer->Send(kInvite, payload);
        return;
    }
    // A simulated player accepts an invitation to the inviter's table when it stands and
    // the table has a free seat that is not in a game.
    int32_t kind = 0;
    // The invitation kind is the 32-bit value at byte 16, read in host byte order; shorter
    // payloads leave it 0 and are ignored.
    if (payload.size() >= 20) {
        std::memcpy(&kind, payload.data() + 16, sizeof kind);
    }
    const uint16_t number = inviter->fields.table;
    if (kind != 1 || target->fields.state != kStand || number < 1 || number > tables_.size()) {
        return;
    }
    Table& table = tables_[number - 1];
    if (table.state == kPlaying) {
        return;
    }
    for (size_t s = 0; s < table.seats.size(); ++s) {
        if (table.seats[s] == 0) {
            SetState(*target, kSitDown, number, static_cast<uint8_t>(s));
            return;
        }
    }
}

// The answer is 0 when the room is auto-seat and the player stands, and 2 otherwise; only the
// first case queues. A player already queued keeps its original due time but sees the waiting hint
// again.
void RoomWorld::AutoQueue(RoomPeer& peer) {
    Player* player = FindPeer(peer);
    if (!player) {
        return;
    }
    const uint64_t key = Key(player->fields.area, player->fields.id);
    const bool queued = std::any_of(queue_.begin(), queue_.end(),
                                    [key](const auto& waiting) { return waiting.first == key; });
    PayloadWriter w;
    w.U8(IsAutoSeat() && player->fields.state == kStand ? 0 : 2);
    w.I32(0);
    w.I32(0);
    peer.Send(kAutoQueueAnswer, w.bytes());
    if (!IsAutoSeat() || player->fields.state != kStand) {
        return;
    }
    if (!queued) {
        queue_.emplace_back(key, last_tick_ + kQueueMs);
    }
    peer.Send(kTeamHint, WaitingHint());
    log_("room " + std::to_string(plan_.id) + ": player " + std::to_string(player->fields.id) +
         " queues for a seat");
}

// Queued players take the free seat of the fullest table that is not playing, and are
// ready at once: the room's table view takes no clicks.
void RoomWorld::SeatQueued() {
    // Entries that are not yet due are skipped, and entries whose player left or no longer stands
    // are dropped. When no table has a free seat, the loop stops and the rest wait for a later
    // tick. Example: with tables holding 1, 3 and 4 of 4 seats, the player goes to the second, the
    // fullest with room; ties go to the lowest table number.
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->second > last_tick_) {
            ++it;
            continue;
        }
        Player* player = Find(it->first);
        if (!player || player->fields.state != kStand) {
            it = queue_.erase(it);
            continue;
        }
        int best = -1;
        size_t bestTaken = 0;
        for (size_t t = 0; t < tables_.size(); ++t) {
            const Table& table = tables_[t];
            const size_t taken = static_cast<size_t>(std::count_if(
                table.seats.begin(), table.seats.end(), [](uint64_t k) { return k; }));
            if (table.state != kPlaying && taken < table.seats.size() &&
                (best < 0 || taken > bestTaken)) {
                best = static_cast<int>(t);
                bestTaken = taken;
            }
        }
        if (best < 0) {
            return;
        }
        const Table& table = tables_[static_cast<size_t>(best)];
        const auto seat = static_cast<uint8_t>(
            std::find(table.seats.begin(), table.seats.end(), uint64_t{0}) - table.seats.begin());
        const auto number = static_cast<uint16_t>(best + 1);
        it = queue_.erase(it);
        if (player->peer) {
            // The hint is hidden before the seat changes are broadcast.
            player->peer->Send(kTeamHint, TeamHint(HintStep::kHide));
        }
        SetState(*player, kSitDown, number, seat);
        SetState(*player, kReady, number, seat);
        MaybeStartGame(number);
    }
}

// Each standing real player is invited by a simulated player who sits at a table that is
// not playing and has a free seat.
void RoomWorld::SimulateInvitations() {
    // Hosts are simulated players seated, not in a game, at a table that is not playing and has a
    // free seat; one is picked at random for each standing real player. When no host exists, the
    // pass ends for every remaining player.
    for (auto& [key, real] : players_) {
        if (!real.peer || real.fields.state != kStand) {
            continue;
        }
        std::vector<const Player*> hosts;
        for (const auto& [otherKey, other] : players_) {
            const uint16_t t = other.fields.table;
            if (other.peer || t == kNoTable || t > tables_.size() ||
                other.fields.state == kGaming) {
                continue;
            }
            const Table& table = tables_[t - 1];
            if (table.state != kPlaying &&
                std::count(table.seats.begin(), table.seats.end(), uint64_t{0}) > 0) {
                hosts.push_back(&other);
            }
        }
        if (hosts.empty()) {
            return;
        }
        const Player& host = *hosts[random_() % hosts.size()];
        real.peer->Send(kInvite, Invitation(host.fields.area, host.fields.id, real.fields.area,
                                            real.fields.id, 1));
        log_("room " + std::to_string(plan_.id) + ": player " + std::to_string(host.fields.id) +
             " invites " + std::to_string(real.fields.id) + " to table " +
             std::to_string(host.fields.table));
    }
}

void RoomWorld::Speaker(RoomPeer& peer, const std::string& textGbk) {
    Player* player = FindPeer(peer);
    if (!player) {
        return;
    }
    // Speaker lines go to every real player, with the speaker prefix and the sender's nickname
    // before the text.
    Broadcast(kChat, Chat(2, 4, player->fields.area, player->fields.id,
                          Gbk("[小喇叭]") + player->fields.nickname + ": " + textGbk));
}

void RoomWorld::ChatFrom(RoomPeer& peer, uint8_t channel, const std::string& textGbk) {
    Player* player = FindPeer(peer);
    // Only channels 2 and 3 are relayed, and other channels are dropped without an answer.
    if (!player || (channel != 2 && channel != 3)) {
        return;
    }
    Broadcast(kChat, Chat(channel, 2, player->fields.area, player->fields.id, textGbk));
}

// The gift record names sender and receiver by area and id, then the prop and the count, and goes
// to every real player, the sender included.
void RoomWorld::Gift(RoomPeer& peer, int32_t kind, int32_t count, int32_t area, int32_t id) {
    Player* sender = FindPeer(peer);
    if (!sender) {
        return;
    }
    PayloadWriter w;
    w.I32(sender->fields.area);
    w.I32(sender->fields.id);
    w.I32(area);
    w.I32(id);
    w.I32(kind);
    w.I32(count);
    w.Text("");
    Broadcast(kGift, w.bytes());
}

// Copies the purse wallet into the shown wealth after a bank move and broadcasts the player's
// numbers.
void RoomWorld::NumbersChanged(RoomPeer& peer) {
    if (Player* player = FindPeer(peer)) {
        player->fields.wealth = purses_[player->fields.id].wallet;
        Broadcast(kPlayerNumbers, PlayerNumbers(player->fields));
    }
}

// Turns a rate into a whole count: the integer part of rate times seconds, plus one more with
// probability equal to the fraction. For example, 0.3 per second over 5 seconds expects 1.5,
// giving 1 or 2 with equal chance.
int RoomWorld::Events(double perSecond, double seconds) {
    const double expected = perSecond * seconds;
    int count = static_cast<int>(expected);
    if (std::uniform_real_distribution<double>(0, 1)(random_) < expected - count) {
        ++count;
    }
    return count;
}

// Each sit picks a random standing simulated player, then samples up to 64 random tables and keeps
// the fullest one that is not playing, not locked and has room.
void RoomWorld::SimulateSits(int count) {
    for (int i = 0; i < count; ++i) {
        std::vector<uint64_t> standing;
        for (auto& [key, player] : players_) {
            if (!player.peer && player.fields.state == kStand) {
                standing.push_back(key);
            }
        }
        if (standing.empty() || tables_.empty()) {
            return;
        }
        Player& player = players_[standing[random_() % standing.size()]];
        // Tables that already have players fill first, so games start.
        int best = -1;
        size_t bestCount = 0;
        for (int tries = 0; tries < 64; ++tries) {
            const int t = static_cast<int>(random_() % tables_.size());
            const Table& table = tables_[static_cast<size_t>(t)];
            if (table.state == kPlaying || Locked(static_cast<size_t>(t))) {
                continue;
            }
            const size_t taken = static_cast<size_t>(std::count_if(
                table.seats.begin(), table.seats.end(), [](uint64_t k) { return k; }));
            if (taken < table.seats.size() && (best < 0 || taken > bestCount)) {
                best = t;
                bestCount = taken;
            }
        }
        // A real player's table fills first of all, so it gets its games.
        for (auto& [key, real] : players_) {
            if (!real.peer || real.fields.table == kNoTable || real.fields.table > tables_.size()) {
                continue;
            }
            const Table& table = tables_[real.fields.table - 1];
            if (table.state != kPlaying && !Locked(real.fields.table - 1u) &&
                std::count(table.seats.begin(), table.seats.end(), uint64_t{0}) > 0) {
                best = real.fields.table - 1;
                break;
            }
        }
        if (best < 0) {
            return;
        }
        Table& table = tables_[static_cast<size_t>(best)];
        for (size_t s = 0; s < table.seats.size(); ++s) {
            if (table.seats[s] == 0) {
                SetState(player, kSitDown, static_cast<uint16_t>(best + 1),
                         static_cast<uint8_t>(s));
                break;
            }
        }
    }
}

// Stands up a random simulated player that has sat down or is ready; players in a game are never
// chosen.
void RoomWorld::SimulateStands(int count) {
    for (int i = 0; i < count; ++i) {
        std::vector<uint64_t> seated;
        for (auto& [key, player] : players_) {
            if (!player.peer &&
                (player.fields.state == kSitDown || player.fields.state == kReady)) {
                seated.push_back(key);
            }
        }
        if (seated.empty()) {
            return;
        }
        SetState(players_[seated[random_() % seated.size()]], kStand, kNoTable, kNoSeat);
    }
}

// Only standing simulated players leave, so no seat or game is disturbed.
void RoomWorld::SimulateDepartures(int count) {
    for (int i = 0; i < count; ++i) {
        std::vector<uint64_t> standing;
        for (auto& [key, player] : players_) {
            if (!player.peer && player.fields.state == kStand) {
                standing.push_back(key);
            }
        }
        if (standing.empty()) {
            return;
        }
        RemovePlayer(standing[random_() % standing.size()]);
    }
}

// A pick that lands on a real player uses up that event, so fewer lines than count may be said.
// The second chat value is drawn from 1 to 13.
void RoomWorld::SimulateChats(int count) {
    for (int i = 0; i < count && !order_.empty(); ++i) {
        const Player& player = players_.at(order_[random_() % order_.size()]);
        if (player.peer) {
            continue;
        }
        const char* line = kSimulatedLines[random_() % std::size(kSimulatedLines)];
        Broadcast(kChat, Chat(2, static_cast<int32_t>(1 + random_() % 13), player.fields.area,
                              player.fields.id, player.fields.nickname + ": " + Gbk(line)));
    }
}

// Each simulated player that has sat down becomes ready with even chance per tick, and its table
// is then checked for a start.
void RoomWorld::SimulateReady() {
    std::vector<uint64_t> waiting;
    for (auto& [key, player] : players_) {
        if (!player.peer && player.fields.state == kSitDown) {
            waiting.push_back(key);
        }
    }
    for (uint64_t key : waiting) {
        if (random_() % 2) {
            continue;
        }
        Player& player = players_[key];
        SetState(player, kReady, player.fields.table, player.fields.seat);
        MaybeStartGame(player.fields.table);
    }
}

// The first tick only sets the clock and the first notice and invitation times, so simulation
// starts from the second call.
void RoomWorld::Tick(uint64_t nowMs) {
    if (last_tick_ == 0) {
        last_tick_ = nowMs;
        next_notice_ = nowMs + static_cast<uint64_t>(plan_.simulation.notice_seconds) * 1000;
        next_invitation_ = nowMs + static_cast<uint64_t>(plan_.simulation.invite_seconds) * 1000;
        return;
    }
    // Event counts scale with the time since the last tick, so 250 ms gives 0.25 seconds.
    const double seconds = static_cast<double>(nowMs - last_tick_) / 1000.0;
    last_tick_ = nowMs;
    const RoomSimulation& sim = plan_.simulation;
    // Timed games end when due. A Gomoku table ticks its game only once every client is ready, and
    // ends when its game is over or it is still unstarted at its deadline.
    for (size_t i = 0; i < tables_.size(); ++i) {
        Table& table = tables_[i];
        if (table.state == kPlaying && table.game_ends != 0 && nowMs >= table.game_ends) {
            EndGame(static_cast<uint16_t>(i + 1));
        }
        if (!table.gomoku) {
            continue;
        }
        const bool started = std::all_of(table.client_ready.begin(), table.client_ready.end(),
                                         [](bool ready) { return ready; });
        if (started) {
            table.gomoku->Tick(nowMs);
        }
        if (table.gomoku->Over() || (!started && nowMs >= table.gomoku_start_by)) {
            EndGomoku(static_cast<uint16_t>(i + 1));
        }
    }
    // Arrivals stop once the simulated players reach sim.most.
    int simulated = 0;
    for (auto& [key, player] : players_) {
        simulated += player.peer ? 0 : 1;
    }
    for (int n = Events(sim.arrivals, seconds); n > 0 && simulated < sim.most; --n, ++simulated) {
        AddSimulated();
    }
    // Departures take only standing players, sits then fill tables, readiness may start games, and
    // queued real players are seated after the simulated moves.
    SimulateDepartures(Events(sim.departures, seconds));
    SimulateSits(Events(sim.sits, seconds));
    SimulateStands(Events(sim.stands, seconds));
    SimulateReady();
    SeatQueued();
    SimulateChats(Events(sim.chats, seconds));
    // Invitations and notices run at fixed intervals, and a zero interval turns them off.
    if (sim.invite_seconds > 0 && nowMs >= next_invitation_) {
        next_invitation_ = nowMs + static_cast<uint64_t>(sim.invite_seconds) * 1000;
        SimulateInvitations();
    }
    if (sim.notice_seconds > 0 && nowMs >= next_notice_) {
        next_notice_ = nowMs + static_cast<uint64_t>(sim.notice_seconds) * 1000;
        Broadcast(kNotice,
                  Notice(Gbk("系统公告"), Gbk("欢迎来到" + plan_.name + "，祝您游戏愉快！"), 10,
                         0x0000FF, 3));
    }
}

} // namespace local_platform
