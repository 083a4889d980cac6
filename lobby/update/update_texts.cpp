#include "lobby/update/update_texts.h"

#include "platform/text/markup_escape.h"

#include <initializer_list>
#include <string_view>

namespace lobby::update::texts {
namespace {

platform::GbkText Gbk(const char* utf8) {
    return platform::GbkText::FromUtf8(utf8);
}

platform::GbkText Joined(std::initializer_list<std::string_view> gbk_parts) {
    std::string bytes;
    for (std::string_view part : gbk_parts) {
        bytes += part;
    }
    return platform::GbkText::FromBytes(std::move(bytes));
}

} // namespace

platform::GbkText AlreadyQueued() {
    return Gbk("游戏已经存在于下载任务中...");
}

platform::GbkText TooManyTasks() {
    return Gbk("超出游戏下载最大任务数...");
}

platform::GbkText AlreadyNewest(const std::string& keyword) {
    return Joined({Gbk("无需下载,").Bytes(), keyword, Gbk("已经是最新版本!").Bytes()});
}

platform::GbkText Downloading(const platform::GbkText& caption) {
    return Joined({Gbk("正在下载 ").Bytes(), caption.Bytes()});
}

platform::GbkText DownloadStopped(const platform::GbkText& caption) {
    return Joined({Gbk("下载未完成 ").Bytes(), caption.Bytes()});
}

platform::GbkText AddRefusal(DownloadTasks::AddResult result) {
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

platform::GbkText GameCheckFailedPage(bool manual, const platform::GbkText& caption,
                                      const std::string& homePage,
                                      const std::string& downloadPage) {
    const platform::GbkText head = Gbk("<div id=\"outer\" style=\"width:366px;height:71px\" ><div "
                                       "id=\"middle\" ><div id=\"inner\">");
    const platform::GbkText lead =
        manual
            ? Joined({Gbk("无法完成游戏［").Bytes(), EscapeHtml(caption.Bytes()),
                      Gbk("］客户端的自动下载,请自行到<a href=\"").Bytes()})
            : Joined({Gbk("游戏［").Bytes(), EscapeHtml(caption.Bytes()),
                      Gbk("］客户端版本校验失败,如果游戏中遇到异常情况,请到<a href=\"").Bytes()});
    return Joined({head.Bytes(), lead.Bytes(), EscapeHtml(homePage),
                   Gbk("\" target=\"_blank\">官网</a>下载最新的客户端版本(<a href=\"").Bytes(),
                   EscapeHtml(downloadPage),
                   Gbk("\" target=\"_blank\">点击下载</a> )!</div></div></div>").Bytes()});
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
