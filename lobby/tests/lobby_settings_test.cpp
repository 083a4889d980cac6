/*
 * Checks how lobby settings are filled. ReadLobbyIni reads an INI profile into a LobbySettings
 * that ResetSettings has prepared. ReadSettings reads a program folder's Lobby.ini, then lets the
 * XML in its lobby.zip override advert pages. ReadToolButtons turns that same XML into the toolbar
 * list. Text fields are fixed-size byte arrays compared through FieldText, and non-ASCII text is
 * held as GBK, so expected strings are converted before comparing.
 */
#include "lobby/core/fixed_text.h"
#include "lobby/core/lobby_settings.h"
#include "lobby/tests/scratch_folder.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

namespace {

using lobby::FieldText;

// Settings and button captions hold GBK bytes, so every non-ASCII expectation is written as UTF-8
// in the source and converted here before the byte-wise comparison.
std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

TEST(LobbySettings, LobbyIniFillsEveryField) {
    // One key from each INI section the reader handles (CONFIG, WEB, LOBBY, AD); the title is
    // converted so the reader sees GBK bytes, as a real file would hold.
    const std::string ini = Gbk("[CONFIG]\nDOMAIN=http://home/\nONLINE=http://count/online\n"
                                "TITLE=游戏大厅\nSUBTITLE=sub\nVERSION=2.2010.1.15\nLOGO=3\n"
                                "AREAID=7\n[WEB]\nREGISTER=r\nPROTOCOL=p\nLOSTPASS=l\nLOBBYFAQ=f\n"
                                "[LOBBY]\nHOST=auth.local\nPORT=9000\n[AD]\nMainTop=top\n"
                                "JoinMsg=msg\nJoinTop=jtop\nJoinBottom=jbottom\n");
    lobby::LobbySettings s;
    // The settings are reset before reading, so fields the INI does not name keep whatever
    // ResetSettings left in them.
    lobby::ResetSettings(s);
    lobby::ReadLobbyIni(platform::ProfileFile(ini), s);
    EXPECT_EQ(FieldText(s.home_page), "http://home/");
    EXPECT_EQ(FieldText(s.online_address), "http://count/online");
    EXPECT_EQ(FieldText(s.title), Gbk("游戏大厅"));
    EXPECT_EQ(FieldText(s.version), "2.2010.1.15");
    EXPECT_EQ(s.logo, 3);
    EXPECT_EQ(s.area_id, 7);
    EXPECT_EQ(FieldText(s.faq_page), "f");
    EXPECT_EQ(FieldText(s.lobby_host), "auth.local");
    EXPECT_EQ(s.lobby_port, 9000);
    EXPECT_EQ(FieldText(s.main_top_banner), "top");
    EXPECT_EQ(FieldText(s.login_bottom_page), "jbottom");
    // The INI names no close-page size, so these check the value kept when nothing supplies one:
    // 100 by 100.
    EXPECT_EQ(s.close_page_width, 100);
    EXPECT_EQ(s.close_page_height, 100);
}

// The title field keeps at most 255 bytes: a 300-byte value is cut, not refused, and nothing past
// the cut is kept.
TEST(LobbySettings, LongTitleIsCutTo255Bytes) {
    lobby::LobbySettings s;
    lobby::ResetSettings(s);
    lobby::ReadLobbyIni(platform::ProfileFile("[CONFIG]\nTITLE=" + std::string(300, 'a') + "\n"),
                        s);
    EXPECT_EQ(FieldText(s.title), std::string(255, 'a'));
}

// One row per case: the XML written as lobby.zip and the fields expected after ReadSettings; an
// empty string expects a field no source filled.
struct ZipCase {
    const char* name;
    const char* document;
    const char* main_top;
    const char* download;
    const char* login_message;
    const char* room_right;
    int close_width;
    int close_height;
    const char* close_page;
};

class LobbyZip : public ::testing::TestWithParam<ZipCase> {};

TEST_P(LobbyZip, Applies) {
    const ZipCase& c = GetParam();
    lobby_test::ScratchFolder folder;
    // The INI supplies the main-top banner and the login message, so an expected ini-top or
    // ini-msg shows the XML left that field alone, and any other value shows it overrode the INI.
    folder.Write("Lobby.ini", "[AD]\nMainTop=ini-top\nJoinMsg=ini-msg\n");
    folder.Write("lobby.zip", c.document);
    lobby::LobbySettings s;
    // No ResetSettings call comes first, so the expected empty fields and 100 sizes rest on
    // ReadSettings preparing the settings itself.
    lobby::ReadSettings(folder.path(), s);
    EXPECT_EQ(FieldText(s.main_top_banner), c.main_top);
    EXPECT_EQ(FieldText(s.download_page), c.download);
    EXPECT_EQ(FieldText(s.login_message_page), c.login_message);
    EXPECT_EQ(FieldText(s.room_right_page), c.room_right);
    EXPECT_EQ(s.close_page_width, c.close_width);
    EXPECT_EQ(s.close_page_height, c.close_height);
    EXPECT_EQ(FieldText(s.close_page), c.close_page);
}

// Together the cases fix the rules. Inside lobby, only the first ad counts and its caption must
// match exactly. Login-dialog and room captions match in any case, and an empty target changes
// nothing. The close dialog takes its size from 'width,height' and its page from the last ad,
// whatever its caption. A later domain element overwrites an earlier one, and text that is not XML
// leaves the INI values in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, LobbyZip,
    ::testing::Values(
        ZipCase{"first_ad_top_wins_over_ini",
                "<domain><lobby><ad caption='top' target='zip-top'/></lobby></domain>", "zip-top",
                "", "ini-msg", "", 100, 100, ""},
        ZipCase{"second_ad_of_lobby_is_ignored",
                "<domain><lobby><ad caption='download' target='d'/><ad caption='top' "
                "target='zip-top'/></lobby></domain>",
                "ini-top", "d", "ini-msg", "", 100, 100, ""},
        ZipCase{"lobby_caption_is_case_sensitive",
                "<domain><lobby><ad caption='TOP' target='zip-top'/></lobby></domain>", "ini-top",
                "", "ini-msg", "", 100, 100, ""},
        ZipCase{"empty_target_changes_nothing",
                "<DOMAIN><LoginDlg><AD caption='MSG' target=''/></LoginDlg></DOMAIN>", "ini-top",
                "", "ini-msg", "", 100, 100, ""},
        ZipCase{"login_and_room_captions_ignore_case",
                "<domain><logindlg><ad caption='Msg' target='m'/></logindlg><room><ad "
                "caption='RIGHT' target='rr'/></room></domain>",
                "ini-top", "", "m", "rr", 100, 100, ""},
        ZipCase{"close_page_size_and_last_target",
                "<domain><closedlg size='640,480'><ad target='c1'/><ad caption='x' "
                "target='c2'/></closedlg></domain>",
                "ini-top", "", "ini-msg", "", 640, 480, "c2"},
        ZipCase{"close_page_without_size_keeps_100",
                "<domain><closedlg><ad target='c1'/></closedlg></domain>", "ini-top", "", "ini-msg",
                "", 100, 100, "c1"},
        ZipCase{"later_domain_overwrites",
                "<domain><room><ad caption='right' target='a'/></room></domain><domain><room><ad "
                "caption='right' target='b'/></room></domain>",
                "ini-top", "", "ini-msg", "b", 100, 100, ""},
        ZipCase{"not_xml_keeps_ini", "this is not xml <", "ini-top", "", "ini-msg", "", 100, 100,
                ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Buttons with an empty caption or no target are dropped, and a login button with an empty target
// is put first. An http target gains the version as a query string, while a $WEB: target is kept
// as written. Of four button elements two survive, which with the login button makes three.
TEST(ToolButtons, LoginFirstThenEveryButtonWithCaptionAndTarget) {
    lobby_test::ScratchFolder folder;
    folder.Write("lobby.zip", Gbk("<domain><lobby><toolbuttons>"
                                  "<button caption='主页' target='http://home/'/>"
                                  "<button caption='' target='http://skipped/'/>"
                                  "<button caption='没有目标'/>"
                                  "<button caption='充值' target='$WEB:pay'/>"
                                  "</toolbuttons></lobby></domain>"));
    auto buttons = lobby::ReadToolButtons(folder.File("lobby.zip"), "2.1");
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].caption.Bytes(), Gbk("登 录"));
    EXPECT_EQ(buttons[0].target, "");
    EXPECT_EQ(buttons[1].target, "http://home/?version=2.1");
    EXPECT_EQ(buttons[2].target, "$WEB:pay");
}

} // namespace
