#pragma once

#include <string>
#include <string_view>

namespace message_panel {

// Escapes the characters that could end a text or an attribute in HTML. GBK-safe: none of
// them is ever a trail byte.
std::string EscapeHtml(std::string_view text);

// The page the message panel shows (GBK): `body_html` inside the panel's own frame with an
// OK button ("app:1"). A plain message goes through PlainMessageBody first.
std::string MessagePage(const std::string& body_html);
// A plain text as page content: escaped, line breaks kept.
std::string PlainMessageBody(std::string_view text);

// A page as a data address (UTF-8, every byte outside [A-Za-z0-9] percent-encoded), so a
// browser can load it like any other address.
std::string PageAddress(const std::string& gbk_page);

// The number of the "app:" address of the OK button.
inline constexpr unsigned kAppClose = 1;

} // namespace message_panel
