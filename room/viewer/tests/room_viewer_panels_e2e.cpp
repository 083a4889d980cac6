// Panels of the room window through room-viewer against the local platform, on the X
// display with its real pointer and keyboard.
//
// The find-user panel: a member opens it from the tool bar's find button, types a nickname
// and finds. The own player serves as the player whose seat is known: standing first (in
// the room, no seat), then seated through the join panel (located); a nickname nobody has
// is not found.
//
// The web pages: the addresses the lobby hands over show the platform's pages in the bar
// under the table area and in the right-hand column.
//
// The desk rule: the tool bar's setup button opens the panel; a lock, a table password and a
// minimum score ticked, typed and confirmed reach the platform, which locks the own table
// (the lock comes back in the table's state), and the panel opens again with the rule kept.
//
// The player information panel: from the player card's item and from a left click on a row
// of the player list.

#include "room/viewer/tests/room_viewer_fixture.h"

#include <gdk/gdk.h>

namespace {

using namespace room_viewer_e2e;

// The nickname of the demo member account "huiyuan" (local_platform/demo_data/accounts.ini).
constexpr const char* kOwnNickname = "会员小明";

class RoomPanelsEndToEnd : public RoomViewerFixture {
  protected:
    // The room is open and its entry batches are in: the player count came to the lobby.
    bool WaitForRoomAndPlayers() {
        return WaitForRoom() &&
               WaitFor([&] { return Output().find("event kind=5 first=401") != std::string::npos; },
                       20s);
    }

    // Opens the panel from the tool bar, types `nickname` over what the box holds and finds,
    // with the find button or with Enter.
    void Find(const std::string& nickname, bool withEnter) {
        const std::size_t opened = WholeLines("FIND-USER-PANEL: ");
        ASSERT_TRUE(platform::test::ClickAt(LayoutPoint("find")));
        ASSERT_TRUE(WaitForLines("FIND-USER-PANEL: ", opened + 1)) << LogTail();
        ASSERT_TRUE(platform::test::ClickAt(PointOf("FIND-USER-PANEL: ", "box")));
        ASSERT_TRUE(platform::test::Xdotool({"key", "--repeat", "20", "--delay", "20", "End"}));
        ASSERT_TRUE(
            platform::test::Xdotool({"key", "--repeat", "20", "--delay", "20", "BackSpace"}));
        ASSERT_TRUE(platform::test::Xdotool({"type", "--delay", "60", nickname}));
        if (withEnter) {
            ASSERT_TRUE(platform::test::Xdotool({"key", "Return"}));
        } else {
            ASSERT_TRUE(platform::test::ClickAt(PointOf("FIND-USER-PANEL: ", "find")));
        }
    }

    // Takes the first free seat of an empty table through the join panel; the table number.
    int SitAtAnEmptyTable() {
        int table = 0;
        EXPECT_TRUE(platform::test::ClickAt(LayoutPoint("join")));
        EXPECT_TRUE(WaitForLines("FIND-SEAT-PANEL: ", 1)) << LogTail();
        EXPECT_TRUE(platform::test::ClickAt(PointOf("FIND-SEAT-PANEL: ", "any-table")));
        EXPECT_TRUE(platform::test::ClickAt(PointOf("FIND-SEAT-PANEL: ", "join")));
        EXPECT_TRUE(WaitFor(
            [&] {
                const std::string log = RoomLog();
                const std::size_t at = log.find("OWN-STATE: state=1 table=");
                return at != std::string::npos &&
                       std::sscanf(log.c_str() + at, "OWN-STATE: state=1 table=%d", &table) == 1;
            },
            10s))
            << LogTail();
        return table;
    }

    // The screen point of a row of the player list: the first column, `row` rows under the
    // header (the own player is the first row).
    platform::Point ListRow(int row) const {
        const std::string log = RoomLog();
        const std::size_t line = log.rfind("LAYOUT: size=1024x720");
        const std::size_t at = line == std::string::npos ? line : log.find(" headers=", line);
        int x = 0, y = 0;
        if (at != std::string::npos) {
            std::sscanf(log.c_str() + at + 9, "%d,%d", &x, &y);
        }
        constexpr int kRowHeight = 18; // the header's height, and every row's
        return {origin_->x + x, origin_->y + y + kRowHeight * (row + 1)};
    }

    // Types `text` into the box at `at`, over what it holds.
    static void TypeInto(platform::Point at, const std::string& text) {
        ASSERT_TRUE(platform::test::ClickAt(at));
        ASSERT_TRUE(platform::test::Xdotool({"key", "--repeat", "4", "--delay", "20", "End"}));
        ASSERT_TRUE(
            platform::test::Xdotool({"key", "--repeat", "24", "--delay", "20", "BackSpace"}));
        ASSERT_TRUE(platform::test::Xdotool({"type", "--delay", "60", text}));
    }

    // The colour the display shows at a screen point, as 0xRRGGBB.
    static std::optional<std::uint32_t> ScreenColour(platform::Point at) {
        GdkWindow* root = gdk_get_default_root_window();
        GdkPixbuf* shot = root ? gdk_pixbuf_get_from_window(root, at.x, at.y, 1, 1) : nullptr;
        if (!shot) {
            return std::nullopt;
        }
        const guchar* p = gdk_pixbuf_get_pixels(shot);
        const std::uint32_t rgb = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        g_object_unref(shot);
        return rgb;
    }
};

TEST_F(RoomPanelsEndToEnd, AMemberFindsPlayersByNickname) {
    StartViewer();
    ASSERT_TRUE(WaitForRoomAndPlayers()) << Output();
    std::this_thread::sleep_for(1000ms);
    {
        SCOPED_TRACE("the own player, standing, is in the room but has no seat");
        Find(kOwnNickname, false);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(WaitForLines("FIND-USER: tip=该玩家正在房间中，但未在座位上！", 1))
            << LogTail();
    }
    {
        SCOPED_TRACE("a nickname nobody has, found with Enter");
        Find("无此玩家", true);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(WaitForLines("FIND-USER: tip=未找到符合条件的玩家。", 1)) << LogTail();
    }
    int table = 0;
    {
        SCOPED_TRACE("the own player takes a seat through the join panel");
        table = SitAtAnEmptyTable();
        ASSERT_NE(table, 0);
    }
    {
        SCOPED_TRACE("the seated own player is located on that table");
        const std::size_t tips = WholeLines("FIND-USER: tip=");
        const std::size_t located = WholeLines("LOCATE: table=" + std::to_string(table) + " ");
        Find(kOwnNickname, false);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(WaitForLines("LOCATE: table=" + std::to_string(table) + " ", located + 1))
            << LogTail();
        EXPECT_EQ(WholeLines("FIND-USER: tip="), tips) << LogTail();
    }
}

TEST_F(RoomPanelsEndToEnd, TheLobbysPagesShowUnderTheTablesAndInTheColumn) {
    const std::string site = "http://127.0.0.1:" + http_port_ + "/banner/";
    StartViewer("401", {"--bottom-page", site + "room_bottom.html", "--right-page",
                        site + "room_right.html"});
    ASSERT_TRUE(WaitForRoomAndPlayers()) << Output();
    // The room log is written in blocks: its lines come in time.
    EXPECT_TRUE(WaitForLines("WEB-PAGE: part=0 address=" + site + "room_bottom.html", 1));
    EXPECT_TRUE(WaitForLines("WEB-PAGE: part=1 address=" + site + "room_right.html", 1));
    ASSERT_TRUE(gdk_init_check(nullptr, nullptr));
    // The pages' own backgrounds, at the middle of each panel.
    const platform::Point bottom = LayoutPoint("bottom-page");
    const platform::Point right = LayoutPoint("right-page");
    std::optional<std::uint32_t> bottomShown, rightShown;
    EXPECT_TRUE(WaitFor(
        [&] {
            bottomShown = ScreenColour(bottom);
            rightShown = ScreenColour(right);
            return bottomShown == 0xFDF0C8u && rightShown == 0x2F6FD6u;
        },
        20s))
        << std::hex << "bottom " << bottomShown.value_or(0) << " right " << rightShown.value_or(0);
}

TEST_F(RoomPanelsEndToEnd, TheDeskRuleFromTheToolBarLocksTheOwnTableAndTheRoomMenuOpensItAgain) {
    StartViewer();
    ASSERT_TRUE(WaitForRoomAndPlayers()) << Output();
    std::this_thread::sleep_for(1000ms);
    const int table = SitAtAnEmptyTable();
    ASSERT_NE(table, 0);
    const std::string lockedTable = "设置第" + std::to_string(table) + "桌状态:";
    {
        SCOPED_TRACE("the setup button opens the panel with an empty rule");
        ASSERT_TRUE(platform::test::ClickAt(LayoutPoint("setup")));
        ASSERT_TRUE(WaitForLines("DESK-RULE-PANEL: ", 1)) << LogTail();
        EXPECT_NE(RoomLog().find("DESK-RULE-PANEL: flags=0x00 "), std::string::npos) << LogTail();
    }
    {
        SCOPED_TRACE("a lock, a password and a minimum score, confirmed");
        ASSERT_TRUE(platform::test::ClickAt(PointOf("DESK-RULE-PANEL: ", "lock")));
        ASSERT_TRUE(platform::test::ClickAt(PointOf("DESK-RULE-PANEL: ", "min-score")));
        TypeInto(PointOf("DESK-RULE-PANEL: ", "min-score-box"), "250");
        ASSERT_FALSE(HasFatalFailure());
        TypeInto(PointOf("DESK-RULE-PANEL: ", "password"), "k9x");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(platform::test::ClickAt(PointOf("DESK-RULE-PANEL: ", "ok")));
        ASSERT_TRUE(WaitForLines("DESK-RULE: ", 1)) << LogTail();
        EXPECT_NE(RoomLog().find(
                      "DESK-RULE: flags=0x13 password=set rate=0 min-score=250 max-score=0 sent\n"),
                  std::string::npos)
            << LogTail();
        EXPECT_EQ(RoomLog().find("k9x"), std::string::npos) << "the password stays out of the log";
    }
    {
        SCOPED_TRACE("the platform locks the own table: its state comes back with the lock");
        EXPECT_TRUE(WaitFor(
            [&] {
                const std::string log = RoomLog();
                for (std::size_t at = log.find(lockedTable); at != std::string::npos;
                     at = log.find(lockedTable, at + 1)) {
                    const std::size_t end = log.find('\n', at);
                    if (end != std::string::npos &&
                        log.substr(at, end - at).find(",密码:有") != std::string::npos) {
                        return true;
                    }
                }
                return false;
            },
            10s))
            << LogTail();
    }
    {
        SCOPED_TRACE("the room menu's 房间设置 opens the panel again with the rule it sent");
        // A right click beside the tables opens the room menu; its first item that can be
        // chosen is 房间设置 (the shop and the score reset are grey).
        platform::Point besideTables = LayoutPoint("tables");
        besideTables.x += 6;
        besideTables.y += 6;
        ASSERT_TRUE(platform::test::ClickAt(besideTables, 3));
        std::this_thread::sleep_for(700ms);
        ASSERT_TRUE(platform::test::Xdotool({"key", "Down"}));
        ASSERT_TRUE(platform::test::Xdotool({"key", "Return"}));
        ASSERT_TRUE(WaitForLines("DESK-RULE-PANEL: ", 2)) << LogTail();
        const std::string log = RoomLog();
        EXPECT_NE(log.find("DESK-RULE-PANEL: flags=0x13 ", log.rfind("DESK-RULE: ")),
                  std::string::npos)
            << LogTail();
        ASSERT_TRUE(platform::test::ClickAt(PointOf("DESK-RULE-PANEL: ", "close")));
    }
}

TEST_F(RoomPanelsEndToEnd, ThePlayerInformationPanelFromTheCardAndFromTheList) {
    StartViewer();
    ASSERT_TRUE(WaitForRoomAndPlayers()) << Output();
    std::this_thread::sleep_for(1000ms);
    const std::string own = std::string("PLAYER-INFO: player=100001 ");
    {
        SCOPED_TRACE("the card's item opens the panel for the player of the card");
        ASSERT_TRUE(platform::test::ClickAt(ListRow(0), 3));
        ASSERT_TRUE(WaitForLines("CARD-MENU: player=100001 ", 1)) << LogTail();
        ASSERT_TRUE(platform::test::ClickAt(PointOf("CARD-MENU: ", "item9")));
        ASSERT_TRUE(WaitForLines(own, 1)) << LogTail();
        const std::string log = RoomLog();
        const std::size_t at = log.find(own);
        const std::string line = log.substr(at, log.find('\n', at) - at);
        EXPECT_NE(line.find("text=用户昵称：" + std::string(kOwnNickname) +
                            " | 数字帐号：100001 | 会员标志：会员 积分："),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(" 胜率："), std::string::npos) << line;
    }
    {
        SCOPED_TRACE("a left click on another player's row opens it for that player");
        const std::size_t shown = WholeLines("PLAYER-INFO: ");
        ASSERT_TRUE(platform::test::ClickAt(ListRow(1)));
        ASSERT_TRUE(WaitForLines("PLAYER-INFO: ", shown + 1)) << LogTail();
        const std::string log = RoomLog();
        const std::size_t at = log.rfind("PLAYER-INFO: ");
        EXPECT_NE(log.compare(at, own.size(), own), 0) << "another player";
        EXPECT_NE(log.find(" text=用户昵称：", at), std::string::npos) << LogTail();
    }
}

} // namespace
