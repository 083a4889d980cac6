#pragma once

#include "lobby/update/download_tasks.h"
#include "platform/text/gbk_text.h"

#include <string>

// The texts the user sees from the install and update manager.
namespace lobby::update::texts {

platform::GbkText AlreadyQueued(); // 游戏已经存在于下载任务中...
platform::GbkText TooManyTasks();  // 超出游戏下载最大任务数...
// 无需下载,%s已经是最新版本! The keyword is the catalogue's, as its bytes.
platform::GbkText AlreadyNewest(const std::string& keyword);
platform::GbkText Downloading(const platform::GbkText& caption); // 正在下载 %s
// A task that ended without every file fetched and checked: 下载未完成 %s
platform::GbkText DownloadStopped(const platform::GbkText& caption);
// The refusal text of a task that could not be added; empty for kAdded.
platform::GbkText AddRefusal(DownloadTasks::AddResult result);

// The page message of a failed game check: asked by the user (`manual`) or before
// entering a room. Addresses and the caption are HTML-escaped; the addresses are the
// settings' bytes.
platform::GbkText GameCheckFailedPage(bool manual, const platform::GbkText& caption,
                                      const std::string& homePage, const std::string& downloadPage);

// The download page: the setting, else the home page followed by "down.htm".
std::string DownloadPage(const std::string& setting, const std::string& homePage);

std::string EscapeHtml(const std::string& text);

} // namespace lobby::update::texts
