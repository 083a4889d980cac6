#include "lobby/core/lobby_texts.h"

#include "message_panel/message_page.h"
#include "platform/text/code_page.h"

namespace lobby::texts {

namespace {
std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}
} // namespace

std::string CloseGameFirst() {
    return Gbk("请先关闭游戏客户端或退出游戏！");
}

std::string UpToDate() {
    return Gbk("无需更新，目前已是最新版本！");
}

std::string NothingToUpdate() {
    return Gbk("无需更新，未发现新版本！");
}

std::string UpdateCheckFailed() {
    return Gbk("大厅更新检查失败，请稍后再试！");
}

std::string LoginPanelMissing() {
    return Gbk(
        "登录面板未能加载（Panels/Ostrel.so），无法登录。请安装登录面板后重新启动游戏大厅。");
}

std::string HotKeyTaken(char letter) {
    return Gbk("系统快捷键 ALT + ") + std::string(1, letter) + Gbk(" 注册失败!");
}

std::string LobbyCheckFailedPage(const std::string& home_page, const std::string& download_page) {
    return Gbk("<div id=\"outer\" style=\"width:366px;height:71px\" ><div id=\"middle\" ><div "
               "id=\"inner\" >大厅版本校验失败，如果出现异常情况，请到<a href=\"") +
           message_panel::EscapeHtml(home_page) +
           Gbk("\" target=\"_blank\">官网</a>下载最新大厅安装版本(<a href=\"") +
           message_panel::EscapeHtml(download_page) +
           Gbk("\" target=\"_blank\">点击下载</a> )!</div></div></div>");
}

} // namespace lobby::texts
