/*
 * Checks that RoomFromCatalogue finds a room by id in GBK catalogue text and fills a record from
 * the room, its game and their attributes. It also checks that SetField cuts text into a fixed
 * char array without splitting a double-byte character. One catalogue serves every lookup case: it
 * mixes lower- and upper-case element names, an unrelated child element and a room outside any
 * domain.
 */
#include "room/viewer/room_catalogue.h"

#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <cstring>

namespace room::viewer {
namespace {

// Converted to GBK so the parser gets the bytes the lobby would, and the caption checks convert
// their expectations the same way.
const std::string kCatalogue = platform::Utf8ToGbk(R"(<?xml version="1.0" encoding="GBK" ?>
<domain caption="棋类游戏">
  <game caption="五子棋" id="2" keyword="wuziqi" comroom="ZarnetOne">
    <room caption="自由房" ip="127.0.0.1" port="17102" id="201" type="3" playtype="1"/>
  </game>
</domain>
<DOMAIN caption="牌类游戏">
  <GAME caption="升级" id="4" keyword="shengji" comroom="Zarnet">
    <note/>
    <ROOM caption="普通场" ip="10.0.0.9" port="17104" id="401" tablecnt="50"/>
  </GAME>
</DOMAIN>
<other><game id="9"><room id="901" ip="x" port="1"/></game></other>)");

TEST(RoomCatalogue, TheRoomRecordAsTheLobbyBuildsIt) {
    const auto record = RoomFromCatalogue(kCatalogue, 201);
    ASSERT_TRUE(record);
    EXPECT_STREQ(record->server_address, "127.0.0.1");
    EXPECT_STREQ(record->server_port, "17102");
    EXPECT_EQ(std::string(record->game_caption), platform::Utf8ToGbk("五子棋"));
    EXPECT_EQ(std::string(record->room_caption), platform::Utf8ToGbk("自由房"));
    EXPECT_STREQ(record->game_keyword, "wuziqi");
    EXPECT_STREQ(record->room_module, "ZarnetOne");
    EXPECT_STREQ(record->extra, "");
    EXPECT_EQ(record->game_id, 2);
    EXPECT_EQ(record->room_id, 201);
    EXPECT_EQ(record->room_type, 3);
    EXPECT_EQ(record->play_type, 1);
}

TEST(RoomCatalogue, NamesIgnoreCaseAndOtherElementsAreSkipped) {
    const auto record = RoomFromCatalogue(kCatalogue, 401);
    ASSERT_TRUE(record);
    EXPECT_STREQ(record->server_address, "10.0.0.9");
    EXPECT_EQ(record->game_id, 4);
    EXPECT_EQ(record->play_type, 0);                  // missing numbers read 0
    EXPECT_FALSE(RoomFromCatalogue(kCatalogue, 901)); // outside any area
    EXPECT_FALSE(RoomFromCatalogue(kCatalogue, 5));
    EXPECT_FALSE(RoomFromCatalogue("", 201));
    // Markup that stops mid-element yields no record at all, not a partial one.
    EXPECT_FALSE(RoomFromCatalogue("<domain><game", 201));
}

TEST(RoomCatalogue, LongTextsAreCutOnWholeCharacters) {
    char field[8];
    const std::string text = platform::Utf8ToGbk("一二三四五"); // 10 bytes
    SetField(field, text);
    // An 8-byte field keeps at most 7 bytes plus the terminator. The fourth two-byte character
    // would need bytes 7 and 8, so the cut falls after 6.
    EXPECT_EQ(std::string(field), text.substr(0, 6));
    SetField(field, "abcdef\xC4\xE3xyz");
    // The two-byte character starts at byte 7 and cannot fit whole, so it and everything after it
    // are dropped.
    EXPECT_EQ(std::string(field), "abcdef");
}

} // namespace
} // namespace room::viewer
