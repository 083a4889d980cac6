#include "lobby/update/update_texts.h"

#include "platform/text/code_page.h"
#include "platform/text/markup_escape.h"

namespace lobby::update::texts {
namespace {

std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

} // namespace

std::string AlreadyQueued() {
    return Gbk("游戏已经存在于下载任务中...");
}

std::string TooManyTasks() {
    return Gbk("超出游戏下载最大任务数...");
}

std::string AlreadyNewest(const std::string& keyword) {
    return Gbk("无需下载,") + keyword + Gbk("已经是最新版本!");
}

std::string Downloading(const std::string& caption) {
    return Gbk("正在下载 ") + caption;
}

std::string DownloadStopped(const std::string& caption) {
    return Gbk("下载未完成 ") + caption;
}

std::string AddRefusal(DownloadTasks::AddResult result) {
    switch (result) {
    case DownloadTasks::AddResult::kAlreadyQueued:
        return AlreadyQueued();
    case DownloadTasks::AddResult::kTooMany:
        return TooManyTasks();
    case DownloadTasks::AddResult::kAdded:
        break;
    }
    return {};
}

std::string EscapeHtml(const std::string& text) {
    return platform::EscapeMarkup(text);
}

std::string GameCheckFailedPage(bool manual, const std::string& caption,
                                const std::string& homePage, const std::string& downloadPage) {
    std::string head = Gbk("<div id=\"outer\" style=\"width:366px;height:71px\" ><div "
                           "id=\"middle\" ><div id=\"inner\">");
    std::string lead = manual
                           ? Gbk("无法完成游戏［") + EscapeHtml(caption) +
                                 Gbk("］客户端的自动下载,请自行到<a href=\"")
                           : Gbk("游戏［") + EscapeHtml(caption) +
                                 Gbk("］客户端版本校验失败,如果游戏中遇到异常情况,请到<a href=\"");
    return head + lead + EscapeHtml(homePage) +
           Gbk("\" target=\"_blank\">官网</a>下载最新的客户端版本(<a href=\"") +
           EscapeHtml(downloadPage) + Gbk("\" target=\"_blank\">点击下载</a> )!</div></div></div>");
}

std::string DownloadPage(const std::string& setting, const std::string& homePage) {
    if (!setting.empty()) {
        return setting;
    }
    if (homePage.empty()) {
        return {};
    }
    return homePage + (homePage.back() == '/' ? "down.htm" : "/down.htm");
}

} // namespace lobby::update::texts
