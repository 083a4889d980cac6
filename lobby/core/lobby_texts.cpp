/*
 * Builds each lobby message by converting a UTF-8 literal to GBK with GbkText::FromUtf8. Texts
 * that splice in outside values join GBK bytes instead. EnterRoomFailed puts the game caption's
 * bytes, unchanged, between two converted pieces. LobbyCheckFailedPage HTML-escapes the two
 * addresses and inserts them, so only the fixed template goes through conversion.
 */
#include "lobby/core/lobby_texts.h"

#include "message_panel/message_page.h"

namespace lobby::texts {

namespace {
platform::GbkText Gbk(const char* utf8) {
    return platform::GbkText::FromUtf8(utf8);
}
} // namespace

platform::GbkText CloseGameFirst() {
    return Gbk("请先关闭游戏客户端或退出游戏！");
}

platform::GbkText UpToDate() {
    return Gbk("无需更新，目前已是最新版本！");
}

platform::GbkText NothingToUpdate() {
    return Gbk("无需更新，未发现新版本！");
}

platform::GbkText UpdateCheckFailed() {
    return Gbk("大厅更新检查失败，请稍后再试！");
}

platform::GbkText LoginPanelMissing() {
    return Gbk(
        "登录面板未能加载（Panels/Ostrel.so），无法登录。请安装登录面板后重新启动游戏大厅。");
}

platform::GbkText HotKeyTaken(char letter) {
    return platform::GbkText::FromUtf8("系统快捷键 ALT + " + std::string(1, letter) + " 注册失败!");
}

platform::GbkText EnterRoomFailed(const platform::GbkText& game_caption) {
    // The caption is already GBK, so it is joined as bytes rather than passed through FromUtf8.
    return platform::GbkText::FromBytes(Gbk("进入 ").Bytes() + game_caption.Bytes() +
                                        Gbk(" 游戏的房间失败!").Bytes());
}

platform::GbkText LobbyCheckFailedPage(const std::string& home_page,
                                       const std::string& download_page) {
    // The addresses are the settings' bytes as they are; only the template is converted.
    return platform::GbkText::FromBytes(
        Gbk("<div id=\"outer\" style=\"width:366px;height:71px\" ><div id=\"middle\" ><div "
            "id=\"inner\" >大厅版本校验失败，如果出现异常情况，请到<a href=\"")
            .Bytes() +
        message_panel::EscapeHtml(home_page) +
        Gbk("\" target=\"_blank\">官网</a>下载最新大厅安装版本(<a href=\"").Bytes() +
        message_panel::EscapeHtml(download_page) +
        Gbk("\" target=\"_blank\">点击下载</a> )!</div></div></div>").Bytes());
}

} // namespace lobby::texts
