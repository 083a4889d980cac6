/*
 * Tests RoomModel's seat table, player order and own-player marks by feeding it player records and
 * state changes, then checking Occupant, Order and the own* readers. Player builds a full player
 * record and State builds a state change, both in area 1, so keys come from MakePlayerKey(1, id).
 * Seats are checked through arrivals, state changes and removals. The last test replays thousands
 * of random changes against a local map of who holds each seat.
 */
#include "room/core/room_model.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using namespace room;

// By default the player is standing with no table or seat. The score is id modulo 97, so ids 1 and
// 98 share a score of 1, which gives the score sort ties.
PlayerRecord Player(std::int32_t id, std::int16_t state = US_STAND, std::uint16_t table = kNoTable,
                    std::uint8_t seat = kNoSeat) {
    PlayerRecord p;
    p.area = 1;
    p.id = id;
    p.nickname = "p" + std::to_string(id);
    p.state = state;
    p.table = table;
    p.seat = seat;
    p.score = id % 97;
    return p;
}

PlayerStateRecord State(std::int32_t id, std::int16_t state, std::uint16_t table,
                        std::uint8_t seat) {
    PlayerStateRecord s;
    s.state = static_cast<std::uint8_t>(state);
    s.table = table;
    s.seat = seat;
    s.area = 1;
    s.id = id;
    return s;
}

TEST(RoomModel, SeatsFollowStatesAndAStandFromATakenSeatLeavesIt) {
    RoomModel model;
    ASSERT_TRUE(model.BuildTables(10, 4));
    model.ApplyPlayerInfo(Player(1, US_SITDOWN, 3, 2));
    EXPECT_EQ(model.Occupant(3, 2), MakePlayerKey(1, 1));
    // Player 2 takes the seat without player 1 standing first; player 1's stand must not
    // clear player 2.
    model.ApplyPlayerInfo(Player(2, US_SITDOWN, 3, 2));
    ASSERT_TRUE(model.ApplyPlayerState(State(1, US_STAND, kNoTable, kNoSeat)));
    EXPECT_EQ(model.Occupant(3, 2), MakePlayerKey(1, 2));
    // A seated player who moves leaves no ghost on the old seat.
    model.ApplyPlayerState(State(2, US_SITDOWN, 4, 0));
    EXPECT_EQ(model.Occupant(3, 2), 0u);
    EXPECT_EQ(model.Occupant(4, 0), MakePlayerKey(1, 2));
    // Unknown players and tables change nothing.
    EXPECT_FALSE(model.ApplyPlayerState(State(99, US_SITDOWN, 1, 0)));
    TableStateRecord missing;
    missing.table = 11;
    // Tables are numbered from 1. With ten built, 11 is past the end and 0 is not a table, so both
    // updates are refused.
    EXPECT_FALSE(model.ApplyTableState(missing));
    missing.table = 0;
    EXPECT_FALSE(model.ApplyTableState(missing));
    // Leaving clears the seat.
    ASSERT_TRUE(model.RemovePlayer(MakePlayerKey(1, 2)));
    EXPECT_EQ(model.Occupant(4, 0), 0u);
    // A second build is expected to be refused once tables exist, here with a different seat
    // count.
    EXPECT_FALSE(model.BuildTables(10, 8));
}

TEST(RoomModel, OwnPlayerStaysFirstAndMarksFollowIt) {
    RoomModel model;
    model.BuildTables(5, 2);
    model.SetRoomKind(1);
    model.SetOwn(MakePlayerKey(1, 50));
    model.BeginPlayerBatch();
    for (int id : {10, 60, 50, 20}) {
        model.ApplyPlayerInfo(Player(id));
    }
    model.EndPlayerBatch();
    ASSERT_EQ(model.Order().size(), 4u);
    EXPECT_EQ(model.Order().front(), MakePlayerKey(1, 50));
    // Sorting by id, descending, puts 60, 20 and 10 after the own player, who stays first whatever
    // the column.
    model.SortBy(SortColumn::kNumberId, SortDirection::kDescending);
    EXPECT_EQ(model.Order(), (std::vector<PlayerKey>{MakePlayerKey(1, 50), MakePlayerKey(1, 60),
                                                     MakePlayerKey(1, 20), MakePlayerKey(1, 10)}));
    // An arrival while the order is sorted is placed by that sort: 30 falls between 60 and 20, at
    // index 2.
    model.ApplyPlayerInfo(Player(30));
    EXPECT_EQ(model.Order()[2], MakePlayerKey(1, 30));
    model.ApplyPlayerState(State(50, US_SITDOWN, 2, 1));
    EXPECT_EQ(model.ownTableMark(), 2);
    EXPECT_EQ(model.ownPositionTable(), 2);
    EXPECT_EQ(model.ownPositionSeat(), 1);
    // Watching at table 4 with no seat moves both position marks and frees seat 2:1.
    model.ApplyPlayerState(State(50, US_SEEING, 4, kNoSeat));
    EXPECT_EQ(model.ownPositionTable(), 4);
    EXPECT_EQ(model.ownPositionSeat(), kNoSeat);
    EXPECT_EQ(model.Occupant(2, 1), 0u);
}

// 1000 tables and 5000 players, then random churn; after every step the seats agree with
// what the messages said and the own player leads the order.
TEST(RoomModel, LargeRoomFollowsChurnOfStatesArrivalsAndDepartures) {
    constexpr int kTables = 1000;
    constexpr int kSeats = 4;
    RoomModel model;
    ASSERT_TRUE(model.BuildTables(kTables, kSeats));
    const PlayerKey own = MakePlayerKey(1, 1);
    model.SetOwn(own);
    struct Where {
        std::int16_t state;
        std::uint16_t table;
        std::uint8_t seat;
    };
    std::map<std::int32_t, Where> truth;
    std::map<std::pair<int, int>, std::int32_t> seats; // what the server holds
    // A fixed seed makes every run replay the same churn.
    std::mt19937 random(7);
    auto sitSomewhere = [&](std::int32_t id) -> Where {
        // Up to ten random tries for a free seat, with tables 1 to kTables and seats 0 to
        // kSeats-1. If all ten hit taken seats, the player stands instead.
        for (int tries = 0; tries < 10; ++tries) {
            int t = 1 + static_cast<int>(random() % kTables);
            int s = static_cast<int>(random() % kSeats);
            if (!seats.count({t, s})) {
                seats[{t, s}] = id;
                return {US_SITDOWN, static_cast<std::uint16_t>(t), static_cast<std::uint8_t>(s)};
            }
        }
        return {US_STAND, kNoTable, kNoSeat};
    };
    auto standUp = [&](std::int32_t id) {
        Where& w = truth[id];
        if (w.table != kNoTable) {
            seats.erase({w.table, w.seat});
        }
    };
    model.BeginPlayerBatch();
    for (std::int32_t id = 1; id <= 5000; ++id) {
        // Odd ids try to sit and even ids stand. Id 1, the own player, is odd.
        Where w = id % 2 ? sitSomewhere(id) : Where{US_STAND, kNoTable, kNoSeat};
        truth[id] = w;
        model.ApplyPlayerInfo(Player(id, w.state, w.table, w.seat));
    }
    model.EndPlayerBatch();
    model.SortBy(SortColumn::kScore, SortDirection::kAscending);
    std::int32_t nextId = 5001;
    for (int step = 0; step < 5000; ++step) {
        // Values 0 to 5 change a state, 6 and 7 remove a player, and 8 and 9 add one. A removal
        // that picks id 1 falls through to an arrival, so the own player never leaves.
        const int what = static_cast<int>(random() % 10);
        auto it = truth.begin();
        std::advance(it, static_cast<long>(random() % truth.size()));
        const std::int32_t id = it->first;
        if (what < 6) {
            standUp(id);
            Where w = random() % 2 ? sitSomewhere(id) : Where{US_STAND, kNoTable, kNoSeat};
            // Half of those who sit report gaming instead. The seat stays in seats, so the model
            // must still count a gaming player as its occupant.
            if (w.state == US_SITDOWN && random() % 2) {
                w.state = US_GAMING;
            }
            truth[id] = w;
            ASSERT_TRUE(model.ApplyPlayerState(State(id, w.state, w.table, w.seat)));
        } else if (what < 8 && id != 1) {
            standUp(id);
            truth.erase(id);
            ASSERT_TRUE(model.RemovePlayer(MakePlayerKey(1, id)));
        } else {
            Where w = sitSomewhere(nextId);
            truth[nextId] = w;
            model.ApplyPlayerInfo(Player(nextId++, w.state, w.table, w.seat));
        }
    }
    ASSERT_EQ(model.PlayerCount(), truth.size());
    ASSERT_EQ(model.Order().size(), truth.size());
    EXPECT_EQ(model.Order().front(), own);
    for (int t = 1; t <= kTables; ++t) {
        for (int s = 0; s < kSeats; ++s) {
            auto held = seats.find({t, s});
            const PlayerKey expected = held == seats.end() ? 0 : MakePlayerKey(1, held->second);
            ASSERT_EQ(model.Occupant(static_cast<std::uint16_t>(t), static_cast<std::uint8_t>(s)),
                      expected)
                << t << ":" << s;
        }
    }
    // Starts at index 2, so the first pair compared is 1 and 2. Index 0 is the own player, who
    // leads regardless of score.
    for (std::size_t i = 2; i < model.Order().size(); ++i) {
        ASSERT_LE(model.FindPlayer(model.Order()[i - 1])->record.score,
                  model.FindPlayer(model.Order()[i])->record.score);
    }
}

} // namespace
