#pragma once

#include "platform/text/gbk_text.h"

#include <string>

// The user-visible texts of the lobby, kept in UTF-8 here and handed out as GBK, the
// system's code page.
namespace lobby::texts {

platform::GbkText CloseGameFirst();         // 请先关闭游戏客户端或退出游戏！
platform::GbkText UpToDate();               // 无需更新，目前已是最新版本！
platform::GbkText NothingToUpdate();        // 无需更新，未发现新版本！
platform::GbkText UpdateCheckFailed();      // 大厅更新检查失败，请稍后再试！
platform::GbkText LoginPanelMissing();      // the login panel could not be loaded
platform::GbkText HotKeyTaken(char letter); // 系统快捷键 ALT + %c 注册失败!
// 进入 <game> 游戏的房间失败!
platform::GbkText EnterRoomFailed(const platform::GbkText& game_caption);
// The page message of a failed lobby version check, the two addresses made safe for an
// HTML attribute.
platform::GbkText LobbyCheckFailedPage(const std::string& home_page,
                                       const std::string& download_page);

} // namespace lobby::texts
