#pragma once

#include <string>

// The user-visible texts of the lobby, kept in UTF-8 here and handed out as GBK, the
// system's code page.
namespace lobby::texts {

std::string CloseGameFirst();         // 请先关闭游戏客户端或退出游戏！
std::string UpToDate();               // 无需更新，目前已是最新版本！
std::string NothingToUpdate();        // 无需更新，未发现新版本！
std::string UpdateCheckFailed();      // 大厅更新检查失败，请稍后再试！
std::string LoginPanelMissing();      // the login panel could not be loaded
std::string HotKeyTaken(char letter); // 系统快捷键 ALT + %c 注册失败!
// The page message of a failed lobby version check, the two addresses made safe for an
// HTML attribute.
std::string LobbyCheckFailedPage(const std::string& home_page, const std::string& download_page);

} // namespace lobby::texts
