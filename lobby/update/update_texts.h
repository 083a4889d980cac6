#pragma once

#include "lobby/update/download_tasks.h"

#include <string>

// The texts the user sees from the install and update manager, in GBK.
namespace lobby::update::texts {

std::string AlreadyQueued();                           // 游戏已经存在于下载任务中...
std::string TooManyTasks();                            // 超出游戏下载最大任务数...
std::string AlreadyNewest(const std::string& keyword); // 无需下载,%s已经是最新版本!
std::string Downloading(const std::string& caption);   // 正在下载 %s
// A task that ended without every file fetched and checked: 下载未完成 %s
std::string DownloadStopped(const std::string& caption);
// The refusal text of a task that could not be added; empty for kAdded.
std::string AddRefusal(DownloadTasks::AddResult result);

// The page message of a failed game check: asked by the user (`manual`) or before
// entering a room. Addresses and the caption are HTML-escaped.
std::string GameCheckFailedPage(bool manual, const std::string& caption,
                                const std::string& homePage, const std::string& downloadPage);

// The download page: the setting, else the home page followed by "down.htm".
std::string DownloadPage(const std::string& setting, const std::string& homePage);

std::string EscapeHtml(const std::string& text);

} // namespace lobby::update::texts
