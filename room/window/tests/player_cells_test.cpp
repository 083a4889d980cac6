/*
 * Tests the player list's per-column cells, the row background and the header-click sort on a
 * RoomModel. PlayerCell and RowBackground are checked on single hand-built entries. The
 * PlayerSorting fixture fills a room with the own player plus six others whose fields vary. It
 * then runs HeaderSort and RoomModel::SortBy for each column and compares the result with a
 * per-column key. The own player must stay at the front of Order() whatever the column or
 * direction.
 */
#include "room/window/player_cells.h"

#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <functional>

namespace room::window {
namespace {

// A minimal record: area 1, the given id and nickname, and sex '1'. Each test sets the other
// fields it needs itself.
PlayerRecord Player(std::int32_t id, const char* nickname) {
    PlayerRecord r;
    r.area = 1;
    r.id = id;
    r.nickname = nickname;
    r.sex = '1';
    return r;
}

TEST(PlayerCells, CellsOfTheColumnTable) {
    PlayerEntry entry;
    entry.record = Player(4242, "Ann");
    entry.record.wins = 3;
    entry.record.losses = 1;
    // A score below the 32-bit range checks that the cell prints the whole 64-bit value.
    entry.record.score = -5000000000LL;
    entry.record.wealth = 123;
    entry.record.member_level = 2;
    entry.record.state = US_GAMING;
    entry.record.sex = '0';
    entry.friend_mark = -1;
    // Three wins out of four games gives 75%.
    EXPECT_EQ(PlayerCell(SI_WINRATE, entry).text.Bytes(), "75%");
    EXPECT_EQ(PlayerCell(SI_SCORE, entry).text.Bytes(), "-5000000000");
    EXPECT_EQ(PlayerCell(SI_NUMBERID, entry).text.Bytes(), "4242");
    // The games count is wins plus losses (the sort key below also adds draws), here 3 + 1 = 4.
    EXPECT_EQ(PlayerCell(SI_ROUND, entry).text.Bytes(), "4");
    // Sex '0' is expected as the GBK bytes of the word converted here, not as UTF-8.
    EXPECT_EQ(PlayerCell(SI_SEX, entry).text.Bytes(), platform::Utf8ToGbk("女"));
    const ListCell vip = PlayerCell(SI_VIP, entry);
    EXPECT_EQ(vip.text.Bytes(), platform::Utf8ToGbk("会员"));
    EXPECT_EQ(vip.colour, kMemberTextColour);
    // In the state column, a playing player is expected to show kPictureReady.
    EXPECT_EQ(PlayerCell(SI_STATE, entry).picture, kPictureReady);
    // A friend mark of -1 picks the black-list picture.
    EXPECT_EQ(PlayerCell(SI_FRIEND, entry).picture, kPictureBlackList);
    EXPECT_EQ(PlayerCell(SI_FLAG, entry).picture, kPictureNoMark);
    // Prop 12 and 10 owned: 12 comes first in the order 11, 12, 13, 10 (slice at x 60).
    EXPECT_EQ(PlayerCell(SI_FLAG, entry, {0, (1u << 2) | 1u}).picture, kPictureFirstItem + 4);
    // A record whose table was never set shows an empty cell; once set to 17 the cell prints the
    // number.
    EXPECT_EQ(PlayerCell(SI_TABLEID, entry).text.Bytes(), "");
    entry.record.table = 17;
    EXPECT_EQ(PlayerCell(SI_TABLEID, entry).text.Bytes(), "17");
    entry.record.wins = entry.record.losses = 0;
    // With no games played the rate is 0% instead of a division by zero.
    EXPECT_EQ(PlayerCell(SI_WINRATE, entry).text.Bytes(), "0%");
    // An unknown column gives an empty cell rather than failing.
    EXPECT_EQ(PlayerCell(kUnknownColumn, entry).text.Bytes(), "");
}

// The member colour applies only when the parsed columns include SI_VIP. The own-row flag (true)
// wins over membership, and a level of 0 falls back to the plain colour.
TEST(PlayerCells, RowsStayWhiteWithoutAMembershipColumn) {
    PlayerEntry member;
    member.record = Player(1, "m");
    member.record.member_level = 1;
    // ParseColumns reads an XML snippet of column elements, each with a caption, a flag name and a
    // width.
    ColumnSet none = ParseColumns("<c><column caption='n' flag='SI_NICKNAME' width='50'/></c>");
    EXPECT_EQ(RowBackground(none, member, true), kPlainRowColour);
    ColumnSet with = ParseColumns("<c><column caption='v' flag='SI_VIP' width='50'/></c>");
    EXPECT_EQ(RowBackground(with, member, true), kOwnRowColour);
    EXPECT_EQ(RowBackground(with, member, false), kMemberRowColour);
    member.record.member_level = 0;
    EXPECT_EQ(RowBackground(with, member, false), kPlainRowColour);
}

class PlayerSorting : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(model_.BuildTables(20, 4));
        // The own key is set before its record arrives; the record is then applied like any other
        // player's.
        model_.SetOwn(MakePlayerKey(1, 500));
        // The own player would sort anywhere; it stays first.
        PlayerRecord own = Player(500, "mmm");
        own.score = 50;
        model_.ApplyPlayerInfo(own);
        // The last name is two bytes above 0x80, a double-byte GBK name, used to check the byte
        // order of nickname sorting.
        const char* names[] = {"dora", "Bob", "carl", "al", "eve", "\xB0\xA1"};
        for (int i = 0; i < 6; ++i) {
            // (i * 37) % 6 runs 0, 1, 2, 3, 4, 5 for i = 0..5, so the ids are 100 to 105, all
            // distinct.
            PlayerRecord r = Player(100 + (i * 37) % 6, names[i]);
            // Scores come out as -2, 0, 2, -1, 1, -2, so two players tie and the sort must cope
            // with equal keys.
            r.score = (i * 7) % 5 - 2;
            r.wealth = 1000 - i * 100;
            r.experience = (i * 3) % 4;
            r.member_level = i % 2;
            r.state = static_cast<std::int16_t>(i % 3);
            r.sex = i % 2 ? '0' : '1';
            // Player 2 sits at no table; each other player sits at the table equal to its index.
            r.table = i == 2 ? kNoTable : static_cast<std::uint16_t>(i);
            r.wins = i;
            r.losses = 5 - i;
            r.draws = i % 2;
            r.escapes = (i * 5) % 3;
            model_.ApplyPlayerInfo(r);
        }
        // Only 101 and 103 get friend marks, 1 and -1, so the friend column sorts a mix of marked
        // and unmarked players.
        model_.SetFriendMark(MakePlayerKey(1, 101), 1);
        model_.SetFriendMark(MakePlayerKey(1, 103), -1);
    }
    RoomModel model_;
};

TEST_F(PlayerSorting, EverySortableColumnKeepsTheOwnPlayerFirstAndOrdersTheRest) {
    using Key = std::function<std::int64_t(const PlayerEntry&)>;
    struct Case {
        int column;
        Key key;
    } cases[] = {
        {SI_FRIEND, [](const PlayerEntry& p) { return p.friend_mark; }},
        {SI_STATE, [](const PlayerEntry& p) { return p.record.state; }},
        {SI_VIP, [](const PlayerEntry& p) { return p.record.member_level; }},
        {SI_NUMBERID, [](const PlayerEntry& p) { return std::uint32_t(p.record.id); }},
        {SI_SCORE, [](const PlayerEntry& p) { return p.record.score; }},
        {SI_MONEY, [](const PlayerEntry& p) { return p.record.wealth; }},
        {SI_EXP, [](const PlayerEntry& p) { return p.record.experience; }},
        {SI_SEX, [](const PlayerEntry& p) { return p.record.sex; }},
        {SI_TABLEID, [](const PlayerEntry& p) { return p.record.table; }},
        {SI_WINRATE, [](const PlayerEntry& p) { return p.record.WinRate(); }},
        {SI_ROUND,
         [](const PlayerEntry& p) { return p.record.wins + p.record.losses + p.record.draws; }},
        {SI_ESCAPE, [](const PlayerEntry& p) { return p.record.escapes; }},
    };
    for (const Case& c : cases) {
        for (SortDirection direction : {SortDirection::kAscending, SortDirection::kDescending}) {
            // HeaderSort is asked with the room's player count; an empty result means the column
            // does not sort.
            const auto column = HeaderSort(c.column, model_.PlayerCount());
            ASSERT_TRUE(column) << c.column;
            model_.SortBy(*column, direction);
            const auto& order = model_.Order();
            // Seven entries: the own player plus the six others.
            ASSERT_EQ(order.size(), 7u);
            EXPECT_EQ(order.front(), model_.own()) << c.column;
            // Comparison starts at index 2: index 0 holds the own player, who is exempt, so only
            // neighbouring pairs from index 1 on must be in order.
            for (std::size_t i = 2; i < order.size(); ++i) {
                const std::int64_t a = c.key(*model_.FindPlayer(order[i - 1]));
                const std::int64_t b = c.key(*model_.FindPlayer(order[i]));
                if (direction == SortDirection::kAscending) {
                    EXPECT_LE(a, b) << "column " << c.column << " at " << i;
                } else {
                    EXPECT_GE(a, b) << "column " << c.column << " at " << i;
                }
            }
        }
    }
}

TEST_F(PlayerSorting, NicknamesSortByteByByte) {
    // The result is dereferenced without a check, which holds because the room has 7 players and
    // SI_NICKNAME sorts.
    model_.SortBy(*HeaderSort(SI_NICKNAME, model_.PlayerCount()), SortDirection::kAscending);
    std::vector<std::string> names;
    for (PlayerKey key : model_.Order()) {
        names.push_back(model_.FindPlayer(key)->record.nickname);
    }
    // Upper case before lower case, a GBK name (bytes above 0x80) last.
    EXPECT_EQ(names,
              (std::vector<std::string>{"mmm", "Bob", "al", "carl", "dora", "eve", "\xB0\xA1"}));
}

TEST_F(PlayerSorting, ColumnsWithoutAKeyAndSmallRoomsDoNotSort) {
    // These columns have no sort key, so HeaderSort refuses them even in a room of 7.
    for (int column : {SI_FLAG, SI_CHARM, SI_WIN, SI_LOST, SI_PEACE, SI_NETSPEED, kUnknownColumn}) {
        EXPECT_FALSE(HeaderSort(column, model_.PlayerCount())) << column;
    }
    // The cut-off lies between 2 and 3 players: with 2 the score column is not sortable, with 3 it
    // is.
    EXPECT_FALSE(HeaderSort(SI_SCORE, 2));
    EXPECT_TRUE(HeaderSort(SI_SCORE, 3));
}

} // namespace
} // namespace room::window
