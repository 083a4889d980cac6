/*
 * Tests the code that reads the game catalogue and shows it in the lobby's tree. GameCatalogue
 * parses an XML document into areas, games and rooms and keeps per-room online counts.
 * CatalogueTree then writes that catalogue into a panel tree, here FakeTree, which records every
 * inserted item so captions, images, parents and expansion can be checked. The catalogue must be
 * parsed before Build, and counts set before RefreshCaptions for them to appear. Further cases
 * cover the fixed-size room entry record, the parsing of the online-count answer, and the checks
 * on tool targets and web addresses.
 */
#include "lobby/core/catalogue_tree.h"
#include "lobby/core/game_catalogue.h"
#include "lobby/core/online_count_fetcher.h"
#include "platform/file_io.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The test sources are UTF-8 while the catalogue holds GBK bytes, so expected texts are converted
// before they are compared.
std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

// A tree that keeps what the lobby put into it.
class FakeTree final : public panel::GameListPanelObject {
  public:
    // One recorded node; `parent` holds the handle passed to InsertItem, and `expanded` becomes
    // true only through Expand.
    struct Item {
        std::string text;
        panel::TreeItem parent = 0;
        std::int32_t image = -1;
        bool expanded = false;
    };
    void Destroy() override {}
    platform::WindowHandle CreatePanelWindow(const char*, platform::WindowHandle, std::intptr_t,
                                             const char*) override {
        return nullptr;
    }
    platform::WindowHandle Window() override { return nullptr; }
    std::int32_t DestroyPanelWindow() override { return 0; }
    std::int32_t Move(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return 1; }
    std::int32_t Show(std::int32_t) override { return 1; }
    std::int32_t SetName(const char*) override { return 0; }
    const char* Name() override { return nullptr; }
    std::int32_t Reserved8() override { return 0; }
    std::int32_t AddBitmap(const char*, std::int32_t) override { return -1; }
    std::int32_t AddIcon(platform::IconHandle) override { return -1; }
    panel::TreeItem InsertItem(const char* text, panel::TreeItem parent, std::int32_t image,
                               std::int32_t) override {
        // Handles start at 1 and grow with each insert. `next` is never reset, so a handle is
        // never reused after DeleteItem or DeleteAllItems, and 0 never names an item.
        items[++next] = {text, parent, image, false};
        return next;
    }
    std::int32_t SetItemData(panel::TreeItem, std::uint32_t) override { return 1; }
    std::uint32_t ItemData(panel::TreeItem) override { return 0; }
    std::int32_t SetItemText(panel::TreeItem item, const char* text) override {
        // `at` throws std::out_of_range for a handle that was never inserted or was already
        // deleted, so such a call fails the test instead of passing silently.
        items.at(item).text = text;
        return 1;
    }
    const char* ItemText(panel::TreeItem item) override { return items.at(item).text.c_str(); }
    std::int32_t SetItemImages(panel::TreeItem item, std::int32_t image, std::int32_t) override {
        items.at(item).image = image;
        return 1;
    }
    std::int32_t ItemImages(panel::TreeItem, std::int32_t*, std::int32_t*) override { return 0; }
    // Returns 1 only when the handle was present.
    std::int32_t DeleteItem(panel::TreeItem item) override { return items.erase(item) ? 1 : 0; }
    std::int32_t DeleteAllItems() override {
        items.clear();
        return 1;
    }
    std::int32_t Expand(panel::TreeItem item, std::int32_t) override {
        items.at(item).expanded = true;
        return 1;
    }
    std::int32_t Reserved21(std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Reserved22(std::int32_t) override { return 0; }

    // Keyed by handle in a std::map, so iterating it visits items in the order they were inserted;
    // the grouping test relies on this.
    std::map<panel::TreeItem, Item> items;
    panel::TreeItem next = 0;
};

const std::string kDemo = std::string(LOBBY_SOURCE_DIR) + "/local_platform/demo_data";

TEST(GameCatalogue, ReadsTheDemoCatalogueInDocumentOrder) {
    lobby::GameCatalogue catalogue;
    // Areas, games and rooms keep the order they have in the document.
    ASSERT_TRUE(catalogue.Read(kDemo + "/catalogue/vimbry.xml"));
    ASSERT_GE(catalogue.areas().size(), 2u);
    const auto& chess = catalogue.areas()[0];
    // The source file is UTF-8; the platform pushes GBK.
    EXPECT_EQ(chess.caption.Bytes(), "棋类游戏");
    ASSERT_GE(chess.games.size(), 2u);
    EXPECT_EQ(chess.games[1].keyword, "wuziqi");
    EXPECT_EQ(chess.games[1].room_module, "ZarnetOne");
    // The third room of the first game in the demo file.
    const auto& room = chess.games[0].rooms[2];
    EXPECT_EQ(room.id, 103);
    EXPECT_EQ(room.address, "127.0.0.1");
    EXPECT_EQ(room.port, "17101");
    EXPECT_EQ(room.type, 1);
    EXPECT_EQ(room.max_players, 100);
    EXPECT_EQ(room.table_count, 25);
    EXPECT_EQ(room.chairs_per_table, 2);
    EXPECT_EQ(room.play_type, 1);
    // No count has arrived yet, so `online` starts at 0.
    EXPECT_EQ(room.online, 0);
}

TEST(GameCatalogue, HostileDocuments) {
    lobby::GameCatalogue catalogue;
    // A failed parse leaves the catalogue empty.
    EXPECT_FALSE(catalogue.Parse("not xml at all"));
    EXPECT_TRUE(catalogue.areas().empty());
    // Well-formed XML whose root is not a domain element is rejected.
    EXPECT_FALSE(catalogue.Parse("<other caption='x'><game/></other>"));
    // Missing attributes read as 0 and empty texts; names match in any case; other
    // elements are skipped.
    ASSERT_TRUE(catalogue.Parse("<skip/><DOMAIN><Game><junk/><ROOM/></Game></DOMAIN>"));
    const auto& game = catalogue.areas().at(0).games.at(0);
    EXPECT_EQ(game.caption.Bytes(), "");
    EXPECT_EQ(game.id, 0);
    EXPECT_EQ(game.rooms.at(0).port, "");
    EXPECT_EQ(game.rooms.at(0).id, 0);
    // Numbers that are not numbers read like atoi.
    ASSERT_TRUE(
        catalogue.Parse("<domain><game id='12abc'><room id='x' tablecnt='-3'/></game></domain>"));
    // Like atoi, "12abc" gives 12, "x" gives 0, and "-3" stays negative.
    EXPECT_EQ(catalogue.areas()[0].games[0].id, 12);
    EXPECT_EQ(catalogue.areas()[0].games[0].rooms[0].id, 0);
    EXPECT_EQ(catalogue.areas()[0].games[0].rooms[0].table_count, -3);
}

TEST(GameCatalogue, OverlongTextsAreCutOnCharacterBoundariesEverywhere) {
    std::string long_caption = "a";
    // Each added character is two GBK bytes, so the text is 1 + 10000 bytes; the leading "a" puts
    // the two-byte characters on even offsets.
    for (int i = 0; i < 5000; ++i) {
        long_caption += Gbk("长");
    }
    const std::string document = "<domain caption='" + long_caption + "'><game caption='" +
                                 long_caption + "' keyword='" + long_caption + "' comroom='" +
                                 long_caption + "'><room caption='" + long_caption + "' ip='" +
                                 long_caption + "' port='" + long_caption + "'/></game></domain>";
    lobby::GameCatalogue catalogue;
    ASSERT_TRUE(catalogue.Parse(document));
    const auto& game = catalogue.areas()[0].games[0];
    // A caption is capped at 255 bytes, which here is "a" plus 127 two-byte characters with no
    // split character.
    EXPECT_EQ(catalogue.areas()[0].caption.Size(), 255u); // "a" + 127 characters
    EXPECT_EQ(game.caption.Bytes(), long_caption.substr(0, 255));
    // The record has fixed char arrays that keep one byte for the terminating NUL.
    panel::RoomEntryRecord record = lobby::MakeRoomEntry(game, game.rooms[0]);
    // 64-byte fields take "a" and 31 characters (63 bytes); 128-byte fields "a" and 63.
    EXPECT_EQ(std::string(record.server_address), long_caption.substr(0, 63));
    EXPECT_EQ(std::string(record.server_port), long_caption.substr(0, 63));
    EXPECT_EQ(std::string(record.game_caption), long_caption.substr(0, 127));
    EXPECT_EQ(std::string(record.room_module), long_caption.substr(0, 127));
    EXPECT_EQ(record.extra[0], '\0');

    // Without the leading "a" a character straddles each limit and is left out whole.
    lobby::CatalogueGame wide;
    // With the text starting on a two-byte character, 63 bytes would split the 32nd character, so
    // 31 characters (62 bytes) are kept; a limit of 127 keeps 63 characters (126 bytes).
    wide.caption = platform::GbkText::FromBytes(long_caption.substr(1));
    lobby::CatalogueRoom room;
    room.address = long_caption.substr(1);
    record = lobby::MakeRoomEntry(wide, room);
    EXPECT_EQ(std::string(record.server_address).size(), 62u);
    EXPECT_EQ(std::string(record.game_caption).size(), 126u);
}

TEST(GameCatalogue, TenThousandRoomsAreReadAndShown) {
    std::string document = "<domain caption='d'><game caption='g' id='1' keyword='k'>";
    for (int i = 0; i < 10000; ++i) {
        document += "<room caption='r" + std::to_string(i) + "' id='" + std::to_string(i) + "'/>";
    }
    document += "</game></domain>";
    lobby::GameCatalogue catalogue;
    ASSERT_TRUE(catalogue.Parse(document));
    ASSERT_EQ(catalogue.areas()[0].games[0].rooms.size(), 10000u);
    FakeTree tree;
    lobby::CatalogueTree shown(catalogue, tree);
    // Build takes the tree options, a status text for the area captions, and a callback that picks
    // each game's image.
    shown.Build({}, platform::GbkText::FromUtf8("..."),
                [](const lobby::CatalogueGame&) { return lobby::kImageGame; });
    // 10002 = one area + one game + 10000 rooms; no group nodes are made without sort_node.
    EXPECT_EQ(tree.items.size(), 10002u);
    EXPECT_EQ(shown.item_count(), 10002u);
    // NodeOf maps a tree handle back to its place in the catalogue; here that is room index 9999.
    auto node = shown.NodeOf(catalogue.areas()[0].games[0].rooms[9999].item);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->kind, lobby::CatalogueNode::Room);
    EXPECT_EQ(node->room, 9999u);
}

TEST(GameCatalogue, RoomCountChanges) {
    lobby::GameCatalogue catalogue;
    // Two rooms share id 5, so a change reaches only the first one found.
    ASSERT_TRUE(catalogue.Parse("<domain><game><room id='5'/><room id='5'/></game></domain>"));
    auto& rooms = catalogue.areas()[0].games[0].rooms;
    // The room is found, so the result is true; 0 + (-1) is clamped to 0.
    EXPECT_TRUE(catalogue.AddToRoomCount(5, -1));
    EXPECT_EQ(rooms[0].online, 0); // never below 0
    EXPECT_TRUE(catalogue.AddToRoomCount(5, 3));
    EXPECT_EQ(rooms[0].online, 3); // the first room with the id
    EXPECT_EQ(rooms[1].online, 0);
    // A negative value is refused and the count stays at 3.
    EXPECT_FALSE(catalogue.SetRoomCount(5, -2));
    EXPECT_EQ(rooms[0].online, 3);
    EXPECT_TRUE(catalogue.SetRoomCount(5, 9));
    EXPECT_EQ(rooms[0].online, 9);
    // No room has id 6.
    EXPECT_FALSE(catalogue.AddToRoomCount(6, 1));
}

class CatalogueTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One area with three games: 象棋 has rooms 101 and 102, 连连看 has none, and 五子棋 has room 301.
        // The comroom values are written in different letter cases.
        ASSERT_TRUE(catalogue_.Parse(Gbk(
            "<domain caption='棋'><game caption='象棋' id='1' keyword='xiangqi' comroom='zarnet'>"
            "<room caption='新手' id='101'/><room caption='高手' id='102'/></game>"
            "<game caption='连连看' id='2' keyword='lianliankan' comroom='GameRun'/>"
            "<game caption='五子棋' id='3' keyword='wuziqi' comroom='ZARNETONE'>"
            "<room caption='自由' id='301'/></game></domain>")));
    }
    std::string Text(std::uint32_t item) { return tree_.items.at(item).text; }
    lobby::CatalogueGame& Game(int g) { return catalogue_.areas()[0].games[g]; }

    lobby::GameCatalogue catalogue_;
    FakeTree tree_;
    // Members are built in declaration order, so the catalogue and the tree exist before `shown_`
    // binds to them.
    lobby::CatalogueTree shown_{catalogue_, tree_};
};

TEST_F(CatalogueTreeTest, CaptionsShowTheStatusThenTheCounts) {
    const auto status = platform::GbkText::FromBytes(Gbk("正在获取在线人数"));
    // Game 1 gets image 5 and every other game gets 11.
    shown_.Build({}, status, [](const lobby::CatalogueGame& g) { return g.id == 1 ? 5 : 11; });
    // The status in brackets goes on the area caption only; games and rooms show their bare
    // captions.
    EXPECT_EQ(Text(catalogue_.areas()[0].item), Gbk("棋 [正在获取在线人数]"));
    EXPECT_EQ(Text(Game(0).item), Gbk("象棋"));
    EXPECT_EQ(Text(Game(0).rooms[0].item), Gbk("新手"));
    EXPECT_EQ(tree_.items.at(Game(0).item).image, 5);
    EXPECT_EQ(tree_.items.at(Game(1).item).image, 11);
    EXPECT_EQ(tree_.items.at(Game(0).rooms[1].item).image, lobby::kImageRoom);
    EXPECT_TRUE(tree_.items.at(catalogue_.areas()[0].item).expanded);

    catalogue_.SetRoomCount(101, 12);
    catalogue_.SetRoomCount(102, 5);
    catalogue_.SetRoomCount(301, 1);
    shown_.RefreshCaptions({}, nullptr);
    // The area sums all its rooms (12 + 5 + 1 = 18), while 象棋 sums only its own (12 + 5 = 17).
    EXPECT_EQ(Text(catalogue_.areas()[0].item), Gbk("棋 [18人]"));
    EXPECT_EQ(Text(Game(0).item), Gbk("象棋 [17人]"));
    EXPECT_EQ(Text(Game(0).rooms[1].item), Gbk("高手 [5人]"));
    EXPECT_EQ(Text(Game(1).item), Gbk("连连看 [0人]")); // no rooms: a sum of 0

    lobby::TreeOptions keys;
    keys.show_game_key = true;
    shown_.RefreshCaptions(keys, nullptr);
    // With show_game_key, the keyword takes the place of the count in a game's caption.
    EXPECT_EQ(Text(Game(0).item), Gbk("象棋 [xiangqi]"));
}

// A game that finished downloading shows its new icon; the other games keep theirs.
TEST_F(CatalogueTreeTest, GameIconsAreReadAgainForOneKeyword) {
    std::map<std::string, std::int32_t> icons;
    auto image = [&](const lobby::CatalogueGame& g) {
        auto it = icons.find(g.keyword);
        return it == icons.end() ? lobby::kImageGame : it->second;
    };
    shown_.Build({}, platform::GbkText(), image);
    EXPECT_EQ(tree_.items.at(Game(2).item).image, lobby::kImageGame);
    icons["wuziqi"] = 13;
    icons["xiangqi"] = 14;
    // "WuZiQi" matches the game keyed "wuziqi". The result is the number of games given a new
    // image, and 象棋 keeps its old image even though a new icon exists for it.
    EXPECT_EQ(shown_.RefreshGameIcons("WuZiQi", image), 1u);
    EXPECT_EQ(tree_.items.at(Game(2).item).image, 13);
    EXPECT_EQ(tree_.items.at(Game(0).item).image, lobby::kImageGame);
    EXPECT_EQ(tree_.items.at(Game(2).rooms[0].item).image, lobby::kImageRoom);
    EXPECT_EQ(shown_.RefreshGameIcons("unknown", image), 0u);
    // An empty keyword refreshes all three games.
    EXPECT_EQ(shown_.RefreshGameIcons("", image), 3u);
    EXPECT_EQ(tree_.items.at(Game(0).item).image, 14);
}

TEST_F(CatalogueTreeTest, SortNodeGroupsGamesByRoomModule) {
    lobby::TreeOptions options;
    options.sort_node = true;
    shown_.Build(options, platform::GbkText(),
                 [](const lobby::CatalogueGame&) { return lobby::kImageGame; });
    const auto area = catalogue_.areas()[0].item;
    std::vector<std::string> groups;
    for (const auto& [item, entry] : tree_.items) {
        if (entry.parent == area) {
            groups.push_back(entry.text);
            EXPECT_EQ(entry.image, lobby::kImageGroup);
            EXPECT_TRUE(entry.expanded);
            EXPECT_FALSE(shown_.NodeOf(item)); // groups are not catalogue nodes
        }
    }
    // Group nodes hang under the area in this order. Per the checks below, 'zarnet' lands in the
    // first, 'ZARNETONE' in the second and 'GameRun' in the third.
    EXPECT_EQ(groups, (std::vector<std::string>{Gbk("普通房间模块"), Gbk("单通讯房间模块"),
                                                Gbk("其他房间模块")}));
    auto group_of = [&](int g) { return tree_.items.at(tree_.items.at(Game(g).item).parent).text; };
    EXPECT_EQ(group_of(0), Gbk("普通房间模块"));
    EXPECT_EQ(group_of(1), Gbk("其他房间模块"));
    EXPECT_EQ(group_of(2), Gbk("单通讯房间模块"));
}

// `counts` is nullopt when the whole answer is rejected; `rooms` caps how many counts are kept.
struct CountsCase {
    const char* name;
    const char* answer;
    std::size_t rooms;
    std::optional<std::vector<std::int32_t>> counts;
};

class OnlineCountAnswer : public ::testing::TestWithParam<CountsCase> {};

TEST_P(OnlineCountAnswer, Parses) {
    EXPECT_EQ(lobby::ParseOnlineCounts(GetParam().answer, GetParam().rooms), GetParam().counts);
}

using Counts = std::vector<std::int32_t>;
// In these cases the colon must be the eighth character, so six or eight characters before it are
// rejected. Only comma-terminated numbers count, at most `rooms` of them are kept, non-numbers
// read as 0, and negative values stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, OnlineCountAnswer,
    ::testing::Values(CountsCase{"two_rooms", "ABCDEFG:12,5,", 2, Counts{12, 5}},
                      CountsCase{"colon_elsewhere", "ABCDEF:12,5,", 2, std::nullopt},
                      CountsCase{"colon_later", "ABCDEFGH:12,5,", 2, std::nullopt},
                      CountsCase{"no_colon", "<html>error</html>", 2, std::nullopt},
                      CountsCase{"more_counts_than_rooms", "ONLINE0:1,2,3,", 2, Counts{1, 2}},
                      CountsCase{"fewer_counts", "ONLINE0:7,", 3, Counts{7}},
                      CountsCase{"last_without_comma", "ONLINE0:7,8", 2, Counts{7}},
                      CountsCase{"not_numbers", "ONLINE0:x,-4,", 2, Counts{0, -4}},
                      CountsCase{"empty_list", "ONLINE0:", 2, Counts{}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "lobby/core/tool_target.h"
#include "platform/text/web_address.h"

namespace {

// A target must start with '$', then have a non-empty word of letters, digits or underscores, then
// a colon; a leading character, an empty word or a space makes it an ordinary target.
TEST(ToolTarget, WebCommandsAreADollarAWordAndAColon) {
    struct Case {
        const char* target;
        bool web_command;
    } cases[] = {
        {"$AUTH:http://x/", true}, {"$winexec:calc", true}, {"$A_1:", true},         {"$:x", false},
        {"x$AUTH:y", false},       {"$AU TH:y", false},     {"http://home/", false}, {"", false}};
    for (const Case& c : cases) {
        // Streaming the target names the failing case in the report.
        EXPECT_EQ(lobby::IsWebCommandTarget(c.target), c.web_command) << c.target;
    }
}

// The lobby hands the user's browser only what the platform's address check takes.
TEST(ToolTarget, TheBrowserTakesOnlyWebAddresses) {
    // The scheme is matched in any letter case. A file scheme, a space, and control characters
    // such as a newline or \x01 are all refused.
    EXPECT_TRUE(platform::IsWebAddress("https://a.example/x?y=1"));
    EXPECT_TRUE(platform::IsWebAddress("HTTP://A.EXAMPLE/"));
    EXPECT_FALSE(platform::IsWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(platform::IsWebAddress("http://a b"));
    EXPECT_FALSE(platform::IsWebAddress("http://a\n"));
    EXPECT_FALSE(platform::IsWebAddress("http://a\x01b"));
}

} // namespace
