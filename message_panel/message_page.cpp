/*
 * Builds the message panel's page. Plain text is escaped and its line breaks become <br>, and the
 * result is wrapped in a fixed GBK frame whose OK link points to app:1. The whole page can then be
 * turned into a UTF-8 data address. The frame texts are converted to GBK once and reused for every
 * page.
 */
#include "message_panel/message_page.h"

#include "platform/text/code_page.h"
#include "platform/text/markup_escape.h"

#include <cctype>

namespace message_panel {

std::string EscapeHtml(std::string_view text) {
    return platform::EscapeMarkup(text);
}

std::string PlainMessageBody(std::string_view text) {
    // Escaping comes first so the <br> tags added below are not escaped themselves. The loop works
    // byte by byte, so a multi-byte character passes through unless one of its bytes is '\n' or
    // '\r'. For "c'\r\nd" the result is "c&#39;<br>d".
    std::string escaped = EscapeHtml(text);
    std::string out;
    for (char c : escaped) {
        if (c == '\n') {
            out += "<br>";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

std::string PageAddress(const std::string& gbk_page) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string address = "data:text/html;charset=utf-8,";
    // Iterating as unsigned char keeps c >> 4 within 0..15. For example, '<' (0x3C) becomes %3C
    // and a space becomes %20.
    for (unsigned char c : platform::GbkToUtf8(gbk_page)) {
        if (std::isalnum(c) && c < 0x80) {
            address += static_cast<char>(c);
        } else {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 0x0F];
        }
    }
    return address;
}

std::string MessagePage(const std::string& body_html) {
    // The frame is ours; only `body_html` varies. No scripts: the button is an app: link.
    static const std::string head = platform::Utf8ToGbk(
        "<!DOCTYPE html><html><head><style>"
        "html,body{margin:0;height:100%;overflow:hidden;font:13px 'WenQuanYi Zen Hei',sans-serif;"
        "color:#1f2328;background:#f6f8fb;user-select:none}"
        ".frame{box-sizing:border-box;height:100%;display:flex;flex-direction:column;"
        "border:1px solid #2f6fd6}"
        ".title{background:linear-gradient(#3d7fe6,#2f6fd6);color:#fff;padding:6px 10px;"
        "font-weight:bold}"
        ".body{flex:1;display:flex;align-items:center;justify-content:center;padding:8px 16px;"
        "text-align:center;line-height:1.6;overflow:auto}"
        ".body a{color:#2f6fd6}"
        ".buttons{padding:0 0 12px;text-align:center}"
        ".ok{display:inline-block;min-width:72px;padding:5px 0;border-radius:4px;color:#fff;"
        "text-decoration:none;background:linear-gradient(#4b8ef0,#2f6fd6)}"
        "</style></head><body><div class=\"frame\"><div class=\"title\">提示</div>"
        "<div class=\"body\"><div id=\"message\">");
    static const std::string tail = platform::Utf8ToGbk(
        "</div></div><div class=\"buttons\"><a class=\"ok\" id=\"ok\" href=\"app:1\">确 定</a>"
        "</div></div></body></html>");
    // body_html is inserted as given, unescaped.
    return head + body_html + tail;
}

} // namespace message_panel
